/*
 * Keeps a list of data items in step with the file groups of one room and with the local cache. A
 * changed file list or a finished download leads to UpdateDataAndExpectedList, which loads cached
 * groups, notes the others in m_expected and drops items whose group left the room.
 * AddDataCollection, when publishing, and RemoveData, until detached, change the room first and
 * the list afterwards. An item finds its group through the user data under kCombinedRoomFileKey,
 * and group ids decide what matches. m_dataLock guards the items, m_expectedLock the waiting
 * groups; where both are needed, m_expectedLock comes first.
 */
#include "RoomDataServer.h"

#include "CoopShared.h"
#include "SharedSession.h"
#include "CoopUtils.h"
#include "OwnerThread.h"
#include "RoomFileLoading.h"

#include <qvl/Result.h>
#include <qvl/helpers/Logger.h>
#include <qvl/interfaces/IUserDataContainer.h>
#include <vk/IDragDropData.h>

#include <QFileInfo>

#include <algorithm>

namespace coop {

// The link from an item to its group is the user data that publishing sets with Bind. The result
// is empty when the item takes no user data, has none under this key, or holds something there
// that is no combined file.
qvl::Ref<ICombinedRoomFile> GetAttachedCombinedRoomFile(qvl::IObject* data)
{
    qvl::Ref<qvl::IUserDataContainer> container = qvl::QueryRef<qvl::IUserDataContainer>(data);
    qvl::Ref<qvl::IObject> value;
    if (!container || container->GetUserData(kCombinedRoomFileKey, value.OutParam()) < 0)
        return {};
    return qvl::QueryRef<ICombinedRoomFile>(value.Get());
}

// An empty string stands for no group as well as for an id that cannot be read, so callers cannot
// tell the two apart.
std::string GroupIdOf(ICombinedRoomFile* group)
{
    qvl::Ref<qvl::IString> id;
    if (group == nullptr || group->GetGroupId(id.OutParam()) < 0)
        return {};
    return TextOf(id.Get());
}

// An empty id never matches, so groups whose ids cannot be read are not taken for one another.
bool ContainsGroupId(const std::vector<qvl::Ref<ICombinedRoomFile>>& groups, const std::string& groupId)
{
    return !groupId.empty() && std::any_of(groups.begin(), groups.end(), [&](const qvl::Ref<ICombinedRoomFile>& g) {
        return g && GroupIdOf(g.Get()) == groupId;
    });
}

namespace {

std::vector<qvl::Ref<IRoomFile>> FilesOf(ICombinedRoomFile* group)
{
    qvl::Ref<IRoomFileList> list;
    if (group == nullptr || group->GetFileList(list.OutParam()) < 0)
        return {};
    return FilesOfList(list.Get());
}

// A missing downloader or a failed query counts as not downloaded, so a file is reported as cached
// only on a definite yes.
bool IsInCache(IDownloaderFromCooperativeServer* downloader, IRoomFile* file)
{
    bool downloaded = false;
    return downloader != nullptr && downloader->IsFileDownloaded(file, &downloaded) >= 0 && downloaded;
}

bool IsGroupInCache(IDownloaderFromCooperativeServer* downloader, ICombinedRoomFile* group)
{
    bool downloaded = false;
    return downloader != nullptr && downloader->IsCombinedFileDownloaded(group, &downloaded) >= 0 && downloaded;
}

}  // namespace

}  // namespace coop

// The server itself is known to Qt by its name outside the namespace.
using namespace coop;

CSimpleRoomDataServer::CSimpleRoomDataServer(ICooperativeClient* client, IRoom* room,
                                             IDownloaderFromCooperativeServer* downloader)
    : QObject(nullptr), m_client(client), m_room(room), m_downloader(downloader)
{
    // The room raises its event on the client's network thread; both
    // handlers run on this server's own thread.
    if (m_room)
        m_room.Connect(&IRoom::FileListChanged, this, &CSimpleRoomDataServer::OnRoomFileListChanged);
    // The delivery mode does the change of thread here, while the room's handler queues its own
    // work with RunOnOwnerThread.
    if (m_downloader)
        m_downloader.Connect(&IDownloaderFromCooperativeServer::Downloaded, this,
                             &CSimpleRoomDataServer::OnFileDownloaded, qvl::DELIVERY_OWNER_THREAD);
    // Groups already in the room and in the cache are items at once; a
    // failure is reported, and the server is kept all the same.
    [this] { QVL_ASSERT_AND_RETURN_IF_FAILED(UpdateDataAndExpectedList(false, nullptr)); }();
}

CSimpleRoomDataServer::~CSimpleRoomDataServer()
{
    // The event sources are let go before the members are destroyed. An update that
    // OnRoomFileListChanged has queued already is dropped by the QPointer in RunOnOwnerThread.
    m_room.ReleaseConnections();
    m_downloader = nullptr;
}

// The ids of the data server's base interfaces are answered through the one IDataServer1 part.
// With several interface bases a plain conversion to IObject would be ambiguous, and one object
// must give one identity.
int CSimpleRoomDataServer::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IDataServer1>(vk::IDataServer1::IID(), this),
                                qvl::QueryPart<vk::IDataServer1>(vk::IDataServer::IID(), this),
                                qvl::QueryPart<vk::IDataServer1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IDataServer1>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<vk::IGenericDataServer>(vk::IGenericDataServer::IID(), this),
                                qvl::QueryPart<ICoopDataServer>(ICoopDataServer::IID(), this),
                                qvl::QueryPart<vk::IServicesListItem>(vk::IServicesListItem::IID(), this)});
}

// Empty when there is no room or its id cannot be read; the value goes into the client's calls as
// it is.
std::string CSimpleRoomDataServer::RoomId() const
{
    qvl::Ref<qvl::IString> id;
    if (m_room)
        m_room->GetId(id.OutParam());
    return TextOf(id.Get());
}

int CSimpleRoomDataServer::GetName(qvl::IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    // A title that cannot be read leaves this empty, and the name becomes "Room <>" instead of a
    // failure.
    qvl::Ref<qvl::IString> title;
    if (m_room)
        m_room->GetTitle(title.OutParam());
    qvl::Ref<qvl::IString> name = MakeString("Room <" + TextOf(title.Get()) + ">");
    QVL_RETURN_FAIL_IF_NULL(name.Get());
    *out = name.Detach();
    return 0;
}

// Fails on every call and leaves the argument untouched.
int CSimpleRoomDataServer::GetFlags(uint64_t*) { return -11; }

int CSimpleRoomDataServer::GetTypeId(qvl::IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    qvl::Ref<qvl::IString> id = MakeString("com.velquor.vk.coopRoomServer/1.0");
    QVL_RETURN_FAIL_IF_NULL(id.Get());
    *out = id.Detach();
    return 0;
}

int CSimpleRoomDataServer::GetData(int32_t index, vk::IData** out)
{
    // Taken before the range check, because the check reads the size of m_data. The list may
    // change between GetDataCount and this call, so an index that was valid a moment ago can still
    // be refused. The caller owns the reference it gets.
    std::shared_lock<std::shared_mutex> hold(m_dataLock);
    QVL_CHECK_PRECOND(out != nullptr && index >= 0 && static_cast<size_t>(index) < m_data.size());
    *out = qvl::Ref<vk::IData>(m_data[static_cast<size_t>(index)]).Detach();
    return 0;
}

int32_t CSimpleRoomDataServer::GetDataCount()
{
    std::shared_lock<std::shared_mutex> hold(m_dataLock);
    return static_cast<int32_t>(m_data.size());
}

// Call it with m_dataLock released: handlers may read the list, and std::shared_mutex cannot be
// taken twice by one thread.
void CSimpleRoomDataServer::Raise(const char* event, vk::IData* data)
{
    m_events.Fire(vk::IDataServer::IID(), event, static_cast<vk::IGenericDataServer*>(this), data);
}

// The caller holds m_dataLock, shared or exclusive. An empty id would match an item that has no
// group, which is why AddDataCollection and ContainsCombinedFile test for that first.
bool CSimpleRoomDataServer::HasGroupLocked(const std::string& groupId)
{
    return std::any_of(m_data.begin(), m_data.end(), [&](const qvl::Ref<vk::IData>& item) {
        return GroupIdOf(GetAttachedCombinedRoomFile(item.Get()).Get()) == groupId;
    });
}

// The user must have entered the room as well as hold the master role; a failed lookup counts as
// not being master.
bool CSimpleRoomDataServer::IsThisUserMaster(ICooperativeClient* client)
{
    qvl::Ref<IUserInRoom> me;
    return client != nullptr && client->GetThisUserInRoom(RoomId().c_str(), me.OutParam()) >= 0 && me &&
           me->IsEntered() && me->GetRole() == kRoleMaster;
}

int CSimpleRoomDataServer::AddData(qvl::IObject* data, bool publish)
{
    QVL_CHECK_PRECOND(data != nullptr);
    qvl::Ref<qvl::ICollection> items = MakeCollection();
    QVL_RETURN_FAIL_IF_NULL(items.Get());
    items->Add(data);
    return AddDataCollection(items.Get(), publish);
}

// Works in four steps: choose the items that are new to the list, publish, insert, announce. A
// failure while publishing returns before the insertion, so the list stays as it was and no event
// is raised.
int CSimpleRoomDataServer::AddDataCollection(qvl::ICollection* items, bool publish)
{
    QVL_CHECK_PRECOND(items != nullptr);
    if (items->GetCount() == 0)
        return 0;
    std::vector<qvl::Ref<vk::IData>> added;
    {
        std::shared_lock<std::shared_mutex> hold(m_dataLock);
        for (int index = 0; index < items->GetCount(); ++index) {
            qvl::Ref<vk::IData> item = items->GetItemRef<vk::IData>(index);
            if (!item)
                continue;
            const std::string groupId = GroupIdOf(GetAttachedCombinedRoomFile(item.Get()).Get());
            // An item without a group cannot be matched with the list and is taken as new.
            if (groupId.empty() || !HasGroupLocked(groupId))
                added.push_back(item);
        }
    }
    // The lock of the block above must be free by now, since PublishItems calls
    // ContainsCombinedFile, which takes m_dataLock itself. The whole collection is handed over,
    // not just the items chosen above; PublishItems skips groups already held.
    if (publish) {
        const qvl::Ref<ICooperativeClient> client = m_client.Lock();
        // With the client gone the call ends as a success, but nothing is published or added.
        if (!client)
            return 0;
        QVL_FORWARD_FAILURE(PublishItems(items));
    }
    {
        std::unique_lock<std::shared_mutex> hold(m_dataLock);
        m_data.insert(m_data.end(), added.begin(), added.end());
    }
    // Announced with the lock released: a subscriber may read the list.
    for (const qvl::Ref<vk::IData>& item : added)
        Raise("DataAdded", item.Get());
    return 0;
}

// While attached, only the master can remove, and the room is changed before the list; for anyone
// else the call succeeds without effect. After DetachFromRoom only the local list is touched.
int CSimpleRoomDataServer::RemoveData(vk::IData* data)
{
    if (!m_detached) {
        qvl::Ref<ICooperativeClient> client = m_client.Lock();
        if (!client || !IsThisUserMaster(client.Get()) || data == nullptr)
            return 0;
        qvl::Ref<ICombinedRoomFile> group = GetAttachedCombinedRoomFile(data);
        QVL_RETURN_FAIL_IF_NULL(group.Get());
        // The room is asked to remove the group's first file, the same one by which PublishItems
        // adds a group. If that request fails, the item stays in the list.
        const std::vector<qvl::Ref<IRoomFile>> files = FilesOf(group.Get());
        QVL_FORWARD_FAILURE(
            client->RemoveFileFromRoom(RoomId().c_str(), files.empty() ? nullptr : files.front().Get()));
    }
    // Keeps the item alive after it is erased, so that it can still be passed to the event once
    // the lock is released.
    qvl::Ref<vk::IData> removed;
    {
        std::unique_lock<std::shared_mutex> hold(m_dataLock);
        auto found = std::find_if(m_data.begin(), m_data.end(),
                                  [&](const qvl::Ref<vk::IData>& item) { return item.Get() == data; });
        if (found != m_data.end()) {
            removed = *found;
            m_data.erase(found);
        }
    }
    if (removed)
        Raise("DataDeleted", removed.Get());
    return 0;
}

int CSimpleRoomDataServer::DeleteAllProjectData()
{
    // A copy is walked because RemoveData locks and shortens m_data itself. One removal that fails
    // does not stop the others, and its code is not passed on.
    std::vector<qvl::Ref<vk::IData>> items;
    {
        std::shared_lock<std::shared_mutex> hold(m_dataLock);
        items = m_data;
    }
    for (const qvl::Ref<vk::IData>& item : items)
        RemoveData(item.Get());
    return 0;
}

int CSimpleRoomDataServer::ContainsCombinedFile(ICombinedRoomFile* file, bool* found)
{
    QVL_CHECK_PRECOND(found != nullptr);
    *found = false;
    // No group is a valid question with the answer false; CanDrop relies on this for data that has
    // no group attached.
    if (file == nullptr)
        return 0;
    const std::string groupId = GroupIdOf(file);
    std::shared_lock<std::shared_mutex> hold(m_dataLock);
    *found = !groupId.empty() && HasGroupLocked(groupId);
    return 0;
}

// No match is a success with a null result, so callers must test the pointer as well as the code.
// A found item comes with a reference that the caller owns.
int CSimpleRoomDataServer::FindDataByGroupId(const char* groupId, vk::IData** out)
{
    QVL_CHECK_PRECOND(groupId != nullptr && out != nullptr);
    std::shared_lock<std::shared_mutex> hold(m_dataLock);
    *out = nullptr;
    for (const qvl::Ref<vk::IData>& item : m_data)
        if (GroupIdOf(GetAttachedCombinedRoomFile(item.Get()).Get()) == groupId) {
            *out = qvl::Ref<vk::IData>(item).Detach();
            break;
        }
    return 0;
}

// Reads the room anew at each call. A room that cannot be read gives an empty list, just like a
// room without groups. Entries are not tested for null here; FilesOf and GroupIdOf accept one.
std::vector<qvl::Ref<ICombinedRoomFile>> CSimpleRoomDataServer::RoomGroups()
{
    std::vector<qvl::Ref<ICombinedRoomFile>> groups;
    qvl::Ref<qvl::ICollection> combined;
    if (!m_room || m_room->GetCombinedFiles(combined.OutParam()) < 0 || !combined)
        return groups;
    for (int index = 0; index < combined->GetCount(); ++index)
        groups.push_back(combined->GetItemRef<ICombinedRoomFile>(index));
    return groups;
}

// Counts files, not groups: with groups of three and one files, of which two files are cached, the
// result is 2 of 4.
int CSimpleRoomDataServer::GetSyncProgresses(int* downloaded, int* total)
{
    const qvl::Ref<IDownloaderFromCooperativeServer> downloader = m_downloader.Lock();
    QVL_CHECK_PRECOND(downloaded != nullptr && total != nullptr && downloader);
    *downloaded = 0;
    *total = 0;
    for (const qvl::Ref<ICombinedRoomFile>& group : RoomGroups())
        for (const qvl::Ref<IRoomFile>& file : FilesOf(group.Get())) {
            ++*total;
            if (IsInCache(downloader.Get(), file.Get()))
                ++*downloaded;
        }
    return 0;
}

// A room without files counts as synchronized, since 0 equals 0.
int CSimpleRoomDataServer::IsDataSynchronized(bool* synchronized)
{
    QVL_CHECK_PRECOND(synchronized != nullptr);
    *synchronized = false;
    int downloaded = 0, total = 0;
    QVL_FORWARD_FAILURE(GetSyncProgresses(&downloaded, &total));
    *synchronized = downloaded == total;
    return 0;
}

// One pass loads what is new and cached, then removes what has left the room, both judged by the
// same list of groups. With loadFromLocalStorage, link files are resolved too and the files they
// lack are collected for missingFiles.
int CSimpleRoomDataServer::UpdateDataAndExpectedList(bool loadFromLocalStorage, qvl::ICollection** missingFiles)
{
    // Held until the method returns, so that two updates cannot interleave and load one group
    // twice. m_dataLock is taken inside it, and code that needs both must keep this order.
    std::unique_lock<std::shared_mutex> expectedHold(m_expectedLock);
    qvl::Ref<ICooperativeClient> client = m_client.Lock();
    const qvl::Ref<IDownloaderFromCooperativeServer> downloader = m_downloader.Lock();
    QVL_CHECK_PRECOND(client && downloader);
    const std::vector<qvl::Ref<ICombinedRoomFile>> groups = RoomGroups();
    qvl::Ref<qvl::ICollection> notFound = MakeCollection();
    QVL_RETURN_FAIL_IF_NULL(notFound.Get());

    // A group that no loader reads is reported and passed over: otherwise
    // it would keep every later group of the room out of this server at
    // every update, and leave those loaded before it unannounced. Its code
    // is the result once the walk is done.
    int result = 0;
    // Collects the new items so that they can be announced after m_dataLock is released.
    std::vector<qvl::Ref<vk::IData>> added;
    {
        std::unique_lock<std::shared_mutex> hold(m_dataLock);
        for (const qvl::Ref<ICombinedRoomFile>& group : groups) {
            const std::string groupId = GroupIdOf(group.Get());
            // Already loaded or published from here; without this test each update would add the
            // group's item again.
            if (HasGroupLocked(groupId))
                continue;
            if (!IsGroupInCache(downloader.Get(), group.Get())) {
                // Not complete in the cache yet: the group waits in m_expected, once only, until
                // OnFileDownloaded sees it complete and starts another update.
                if (!ContainsGroupId(m_expected, groupId))
                    m_expected.push_back(group);
                continue;
            }
            m_expected.erase(std::remove_if(m_expected.begin(), m_expected.end(),
                                            [&](const qvl::Ref<ICombinedRoomFile>& entry) {
                                                bool equal = false;
                                                return entry && entry->IsEqual(group.Get(), &equal) >= 0 && equal;
                                            }),
                             m_expected.end());
            // A link file is resolved against the local folders only when
            // the caller asks for it.
            const bool localFile = IsFileLinkDataFile(group.Get());
            QVL_LOG_AS(CSharedSession, ::qvl::LOG_DEBUG, "CSimpleRoomDataServer::UpdateDataAndExpectedList")
                << "Load combined file for fileGroupID: " + groupId + ", bLocalFile = " + (localFile ? "1" : "0") +
                       ", loadFromLocalStorage = " + (loadFromLocalStorage ? "1" : "0");
            // The group is off the waiting list by now, so no download brings it back; it is
            // loaded by an update that asks for local storage.
            if (!loadFromLocalStorage && localFile)
                continue;
            qvl::Ref<vk::IData> item;
            qvl::Ref<qvl::ICollection> missing;
            // Runs with m_dataLock held exclusively, so nothing called from here may read this
            // server's list on the same thread.
            const int loaded = LoadCombinedRoomFile(group.Get(), client.Get(), item.OutParam(), loadFromLocalStorage,
                                                    missing.OutParam());
            if (loaded < 0) {
                // The macro returns on failure; inside a lambda that return only sets the result,
                // and the walk goes on. A later failure replaces an earlier one: if the first
                // group gives -5 and the third -7, the update returns -7.
                result = [loaded]() -> int {
                    QVL_FORWARD_FAILURE(loaded);
                    return 0;
                }();
                continue;
            }
            if (loadFromLocalStorage) {
                for (int index = 0; missing && index < missing->GetCount(); ++index) {
                    qvl::Ref<qvl::IObject> entry = missing->GetItemRef<qvl::IObject>(index);
                    QVL_RETURN_FAIL_IF_NULL(entry.Get());
                    notFound->Add(entry.Get());
                }
                // When local folders are searched, a group may yield no item because its files are
                // not there. That is reported through the missing files and is no failure.
                if (!item)
                    continue;
            }
            // Reached without an item only when local storage was not asked for; the loader then
            // claimed success with nothing to show, which counts as a failure.
            if (!item) {
                result = []() -> int {
                    QVL_RETURN_FAIL_IF(true);
                    return 0;
                }();
                continue;
            }
            m_data.push_back(item);
            added.push_back(item);
        }
    }
    for (const qvl::Ref<vk::IData>& item : added)
        Raise("DataAdded", item.Get());

    // Second half of the pass: items whose group the room no longer lists are taken out under the
    // lock and announced after it.
    std::vector<qvl::Ref<vk::IData>> deleted;
    {
        std::unique_lock<std::shared_mutex> hold(m_dataLock);
        for (auto item = m_data.begin(); item != m_data.end();) {
            const qvl::Ref<ICombinedRoomFile> group = GetAttachedCombinedRoomFile(item->Get());
            QVL_RETURN_FAIL_IF_NULL(group.Get());
            const std::string groupId = GroupIdOf(group.Get());
            if (ContainsGroupId(groups, groupId)) {
                ++item;
                continue;
            }
            QVL_LOG_AS(CSharedSession, ::qvl::LOG_DEBUG, "CSimpleRoomDataServer::UpdateDataAndExpectedList")
                << "Delete combined file for fileGroupID: " + groupId;
            deleted.push_back(*item);
            // Erasing invalidates the iterator, so the walk continues from the one that erase
            // returns.
            item = m_data.erase(item);
        }
    }
    for (const qvl::Ref<vk::IData>& item : deleted)
        Raise("DataDeleted", item.Get());

    // Groups that left the room before they were downloaded are forgotten, so that a late download
    // does not start an update for them.
    m_expected.erase(std::remove_if(m_expected.begin(), m_expected.end(),
                                    [&](const qvl::Ref<ICombinedRoomFile>& entry) {
                                        return !entry || !ContainsGroupId(groups, GroupIdOf(entry.Get()));
                                    }),
                     m_expected.end());
    // Set even when a group failed to load, so the list can be used beside a negative result. The
    // caller owns the collection; returns further up leave the argument untouched.
    if (missingFiles != nullptr)
        *missingFiles = notFound.Detach();
    return result;
}

// A link group has exactly one file, present in the cache, with the extension that
// CreateFileLinkForData gives. Only the part after the last dot counts: "a.b.qvlfilelinkdata" is a
// link, "a.qvlfilelinkdata.bak" is not.
bool CSimpleRoomDataServer::IsFileLinkDataFile(ICombinedRoomFile* group)
{
    const std::vector<qvl::Ref<IRoomFile>> files = FilesOf(group);
    const qvl::Ref<IDownloaderFromCooperativeServer> downloader = m_downloader.Lock();
    qvl::Ref<qvl::IString> path;
    if (files.size() != 1 || !downloader || downloader->GetLocalFilePath(files.front().Get(), path.OutParam()) < 0)
        return false;
    const QString local = QString::fromStdString(TextOf(path.Get()));
    if (local.isEmpty())
        return false;
    const QFileInfo cached(local);
    return cached.isFile() && cached.suffix() == "qvlfilelinkdata";
}

int CSimpleRoomDataServer::IsDropTarget(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = true;
    return 0;
}

// A refusal is a success with false in out; a negative code means that the question itself failed.
// Accepted is file data with a file name, dropped by the master, whose group the room does not
// hold yet.
int CSimpleRoomDataServer::CanDrop(vk::IDragDropData* drag, bool* out)
{
    QVL_CHECK_PRECOND(drag != nullptr && out != nullptr);
    *out = false;
    qvl::Ref<ICooperativeClient> client = m_client.Lock();
    if (!client || !IsThisUserMaster(client.Get()))
        return 0;
    qvl::Ref<qvl::IObject> dragged;
    drag->GetData(dragged.OutParam());
    qvl::Ref<vk::IData> data = qvl::QueryRef<vk::IData>(dragged.Get());
    // Data of a group the room holds already is not published again.
    bool held = false;
    ContainsCombinedFile(GetAttachedCombinedRoomFile(data.Get()).Get(), &held);
    if (held)
        return 0;
    qvl::Ref<vk::IFileData> file = qvl::QueryRef<vk::IFileData>(data.Get());
    if (!file)
        return 0;
    bool named = false;
    QVL_FORWARD_FAILURE(file->HasFileName(&named));
    *out = named;
    return 0;
}

// Dragged content that is no data item ends up as null and is refused by AddData's precondition.
int CSimpleRoomDataServer::Drop(vk::IDragDropData* drag)
{
    QVL_CHECK_PRECOND(drag != nullptr);
    qvl::Ref<qvl::IObject> dragged;
    drag->GetData(dragged.OutParam());
    qvl::Ref<vk::IData> data = qvl::QueryRef<vk::IData>(dragged.Get());
    return AddData(static_cast<qvl::IObject*>(data.Get()), true);
}

int CSimpleRoomDataServer::DetachFromRoom()
{
    // RemoveData works on the local list alone from now on. The event connections stay, so updates
    // still run.
    m_detached = true;
    return 0;
}

void CSimpleRoomDataServer::OnRoomFileListChanged(qvl::NotifyData&)
{
    // The update is queued and reads the room when it runs, not when the event was raised. After
    // several events in a row, the later updates find little or nothing left to do.
    RunOnOwnerThread(this, [](CSimpleRoomDataServer* self) {
        QVL_ASSERT_AND_RETURN_IF_FAILED(self->UpdateDataAndExpectedList(false, nullptr));
    });
}

void CSimpleRoomDataServer::OnFileDownloaded(qvl::NotifyData& data)
{
    qvl::Ref<IDownloadingResult> result = qvl::QueryRef<IDownloadingResult>(data.argument);
    QVL_ASSERT_AND_RETURN_IF_NULL(result.Get());
    const qvl::Ref<IDownloaderFromCooperativeServer> downloader = m_downloader.Lock();
    if (!downloader)
        return;
    qvl::Ref<IRoomFile> file;
    result->GetFile(file.OutParam());
    qvl::Ref<qvl::IString> fileGroup;
    if (file)
        file->GetGroupId(fileGroup.OutParam());
    const std::string groupId = TextOf(fileGroup.Get());
    // Starts as a failure, so a result whose error cannot be read does not count as a finished
    // download.
    int error = -1;
    result->GetError(&error);
    bool due = false;
    {
        std::unique_lock<std::shared_mutex> hold(m_expectedLock);
        for (const qvl::Ref<ICombinedRoomFile>& group : m_expected) {
            if (!file || !group || GroupIdOf(group.Get()) != groupId)
                continue;
            // The event concerns one file, but a group is loaded only when complete: for a group
            // of three files, the first two downloads leave this false and the third makes it
            // true.
            due = error == 0 && IsGroupInCache(downloader.Get(), group.Get());
            if (due)
                QVL_LOG_AS(CSharedSession, ::qvl::LOG_DEBUG, "CSimpleRoomDataServer::OnFileDownloaded")
                    << "OnFileDownloaded: all file parts for group " + groupId + " downloaded -> need to updated lists";
            break;
        }
    }
    // Called after the block above has released m_expectedLock, because the update takes the same
    // lock and would otherwise block on its own thread.
    if (due)
        UpdateDataAndExpectedList(false, nullptr);
}
