#include "RoomFileList.h"

#include "RoomFile.h"

using namespace qvl;

namespace coop {

CRoomFileList::CRoomFileList(const rapidjson::Value& array)
{
    if (!array.IsArray())
        return;
    m_files.reserve(array.Size());
    for (const rapidjson::Value& element : array.GetArray())
        m_files.emplace_back(new CRoomFile(element));
}

int CRoomFileList::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IRoomFileList>(IRoomFileList::IID(), this), QueryPart<IRoomFileList>(IObject::IID(), this),
         QueryPart<IRoomFileList>(IObjectBase::IID(), this)});
}

int CRoomFileList::GetCount(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = static_cast<int>(m_files.size());
    return 0;
}

int CRoomFileList::GetAt(unsigned index, IRoomFile** out)
{
    QVL_CHECK_PRECOND(out != nullptr && index < m_files.size());
    *out = Ref<IRoomFile>(m_files[index]).Detach();
    return 0;
}

int CRoomFileList::Add(IRoomFile* file)
{
    QVL_CHECK_PRECOND(file != nullptr);
    m_files.emplace_back(file);
    return 0;
}

int CRoomFileList::IsEqual(IRoomFileList* other, bool* out)
{
    QVL_CHECK_PRECOND(other != nullptr && out != nullptr);
    *out = false;
    int count = 0;
    if (other->GetCount(&count) < 0 || count != static_cast<int>(m_files.size()))
        return 0;
    for (int i = 0; i < count; ++i) {
        Ref<IRoomFile> theirs;
        bool equal = false;
        if (other->GetAt(static_cast<unsigned>(i), theirs.OutParam()) < 0 ||
            m_files[i]->IsEqual(theirs.Get(), &equal) < 0 || !equal)
            return 0;
    }
    *out = true;
    return 0;
}

int CRoomFileList::Contains(IRoomFile* file, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = false;
    if (file == nullptr)
        return 0;
    for (const Ref<IRoomFile>& entry : m_files) {
        bool equal = false;
        if (entry->IsEqual(file, &equal) == 0 && equal) {
            *out = true;
            break;
        }
    }
    return 0;
}

}  // namespace coop
