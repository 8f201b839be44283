/*
 * Builds and compares bundles of room files that go by one group id. The factory checks its
 * arguments, fills a new bundle item by item and hands it out with a reference owned by the
 * caller; the bundle then answers from its stored id and list. Comparison asks the other object
 * through its interface, so that object may be a different implementation: group ids come first,
 * then the lists.
 */
#include "CombinedRoomFile.h"

#include "RoomFileList.h"

using namespace qvl;

namespace coop {

CCombinedRoomFile::CCombinedRoomFile(std::string groupId) : m_groupId(std::move(groupId)), m_files(new CRoomFileList())
{
}

int CCombinedRoomFile::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<ICombinedRoomFile>(ICombinedRoomFile::IID(), this),
         QueryPart<ICombinedRoomFile>(IObject::IID(), this), QueryPart<ICombinedRoomFile>(IObjectBase::IID(), this)});
}

// The extra Ref is detached so that the caller receives its own reference to the live list, not a
// copy.
int CCombinedRoomFile::GetFileList(IRoomFileList** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = Ref<IRoomFileList>(m_files).Detach();
    return 0;
}

int CCombinedRoomFile::GetGroupId(IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    StoreString(m_groupId, out);
    return 0;
}

int CCombinedRoomFile::IsSameGroup(ICombinedRoomFile* other, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = false;
    // Null is a valid argument that belongs to no group: the result is false with code 0.
    if (other == nullptr)
        return 0;
    Ref<IString> theirs;
    other->GetGroupId(theirs.OutParam());
    *out = theirs && theirs->GetString() != nullptr && m_groupId == theirs->GetString();
    return 0;
}

int CCombinedRoomFile::IsEqual(ICombinedRoomFile* other, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = false;
    bool same = false;
    // A failure here counts as unequal, not as an error, and differing ids spare the list
    // comparison.
    if (other == nullptr || IsSameGroup(other, &same) < 0 || !same)
        return 0;
    Ref<IRoomFileList> theirs;
    if (other->GetFileList(theirs.OutParam()) < 0 || !theirs)
        return 0;
    m_files->IsEqual(theirs.Get(), out);
    return 0;
}

int CCombinedRoomFileFactory::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<ICombinedRoomFileFactory>(ICombinedRoomFileFactory::IID(), this),
                           QueryPart<ICombinedRoomFileFactory>(IObject::IID(), this),
                           QueryPart<ICombinedRoomFileFactory>(IObjectBase::IID(), this),
                           QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

int CCombinedRoomFileFactory::CreateCombinedRoomFile(const char* groupId, ICollection* roomFiles,
                                                     ICombinedRoomFile** out)
{
    QVL_CHECK_PRECOND(groupId != nullptr);
    QVL_CHECK_PRECOND(roomFiles != nullptr && roomFiles->GetCount() > 0);
    QVL_CHECK_PRECOND(out != nullptr);
    Ref<CCombinedRoomFile> combined(new CCombinedRoomFile(groupId));
    for (int i = 0; i < roomFiles->GetCount(); ++i) {
        Ref<IObject> item;
        roomFiles->GetItem(i, item.OutParam());
        Ref<IRoomFile> file = QueryRef<IRoomFile>(item.Get());
        // One item that is not an IRoomFile fails the call; the local Ref then drops the
        // half-filled bundle and out stays untouched.
        QVL_RETURN_FAIL_IF_NULL(file.Get());
        combined->Files()->Add(file.Get());
    }
    *out = Ref<ICombinedRoomFile>(combined.Get()).Detach();
    return 0;
}

}  // namespace coop
