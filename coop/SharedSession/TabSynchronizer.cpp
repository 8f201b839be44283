/*
 * Turns room events into work on the current link's tab. Slot list and file list events are handed
 * to the application thread, where SynchronizeRoom has the master raise its states again and has a
 * follower start a run. A run waits for downloads, settles missing files, lays the views out and
 * then asks for the slots' states; the order matters, since a layer needs its data item and a
 * state needs its layer. The flags under m_flagLock admit one run and collect requests made during
 * its waits. The pending mark on a link carries work that has to wait to a later SetLink or to the
 * end of the run.
 */
#include "TabSynchronizer.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "FileLinkData.h"
#include "OwnerThread.h"
#include "RoomTabLink.h"
#include "SharedSession.h"

#include <qvl/Result.h>
#include <qvl/helpers/Logger.h>
#include <qvl/utils/BackgroundWorker.h>
#include <ViewUtils.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IDataViewLayerState.h>

#include <QThread>

#include <algorithm>

namespace coop {

namespace {

// The layout a room gets when its slots name a view past the fourth: three
// columns of two views (there is no layout of five).
constexpr int kMostLayoutViews = 6;

// True when a slot names the view of that index or one of its layers.
bool SlotsNameView(const std::vector<std::string>& slotIds, int viewIndex)
{
    // For view 2 both "2" and "2_0" match, while "tab" and "12" do not. A layer slot alone is
    // enough to name its view.
    return std::any_of(slotIds.begin(), slotIds.end(), [viewIndex](const std::string& id) {
        int view = -1, layer = -1;
        return id == IntToString(viewIndex) ||
               (ParseLayerSlotId(QString::fromStdString(id), &view, &layer) && view == viewIndex);
    });
}

}  // namespace

// The number counts all names even when the list is cut: 12 names give "12 files", ten quoted
// names and ", ...", while exactly 10 names are all listed and end with a full stop.
QString MissingFilesMessage(const std::vector<QString>& names)
{
    const size_t count = names.size();
    QString message =
        QString::number(count) + " file" + (count >= 2 ? "s" : "") + " not found in local storage folders: ";
    const size_t listed = std::min<size_t>(count, 10);
    for (size_t index = 0; index < listed; ++index) {
        if (index > 0)
            message += ", ";
        message += "'" + names[index] + "'";
    }
    message += count > 10 ? ", ..." : ".";
    return message + " Please, add folders that contain all these files.";
}

// Layer slots do not count here, because "3_1" does not read as a whole integer: "tab", "0", "2"
// and "3_1" together give 2. A number too large for an int is passed over in the same way.
unsigned HighestViewIndex(const std::vector<std::string>& slotIds)
{
    // An id that reads as a whole integer names a view; the indexes are
    // compared as unsigned numbers, so a negative one names a view past the
    // last.
    unsigned highest = 0;
    for (const std::string& id : slotIds) {
        bool isNumber = false;
        const int index = QString::fromStdString(id).toInt(&isNumber, 10);
        if (isNumber)
            highest = std::max(highest, static_cast<unsigned>(index));
    }
    return highest;
}

// The comparison is made on the unsigned value before the cast, so the addition sees 0 to 3 at
// most. Index 2 gives 3 views, while index 4 already gives 6.
int ViewsNeededFor(unsigned highestViewIndex)
{
    return highestViewIndex <= 3 ? static_cast<int>(highestViewIndex) + 1 : kMostLayoutViews;
}

// The layout type is compared directly with the number of views: type 2 with 4 views needed
// becomes type 4, and type 6 with 3 needed stays.
int LayOutViews(vk::IViewTab* tab, int viewsNeeded)
{
    QVL_CHECK_PRECOND(tab != nullptr);
    qvl::Ref<vk::IViewTab3> layout = qvl::QueryRef<vk::IViewTab3>(tab);
    QVL_RETURN_FAIL_IF_NULL(layout.Get());
    int layoutType = 0;
    if (const int read = layout->GetViewLayoutType(&layoutType); read < 0)
        return read;
    // A positive result of SetViewLayoutType is folded into 0, so that callers see either 0 or a
    // negative failure.
    return layoutType < viewsNeeded ? std::min(layout->SetViewLayoutType(viewsNeeded), 0) : 0;
}

// Slots that cannot be fetched are left out, so a position in the result need not be the slot's
// index in the list. Callers look ids up by value. A null list gives an empty result.
std::vector<std::string> SlotIdsOf(ICoopEntitySlotList* slotList)
{
    std::vector<std::string> ids;
    if (slotList == nullptr)
        return ids;
    for (unsigned index = 0; index < slotList->GetCount(); ++index) {
        qvl::Ref<ICoopEntitySlot> slot;
        qvl::Ref<qvl::IString> id;
        if (slotList->GetAt(index, slot.OutParam()) >= 0 && slot) {
            slot->GetSlotId(id.OutParam());
            ids.push_back(TextOf(id.Get()));
        }
    }
    return ids;
}

namespace {

// The data items of the view's layer slotList, in the order of the slot list.
int DataOfViewSlots(ICoopDataServer* server, ICoopEntitySlotList* slotList, int viewIndex,
                    std::vector<qvl::Ref<vk::IData>>* items)
{
    // The position in this list becomes the layer's position in the view, for both ViewInSync and
    // RebuildView. With slots "0_0", "1_0" and "0_1", view 0 gets the items of the first and
    // third. A view without layer slots gets an empty list, which is a success.
    items->clear();
    for (unsigned index = 0; index < slotList->GetCount(); ++index) {
        qvl::Ref<ICoopEntitySlot> slot;
        if (slotList->GetAt(index, slot.OutParam()) < 0 || !slot)
            continue;
        qvl::Ref<qvl::IString> id, path;
        slot->GetSlotId(id.OutParam());
        int view = -1, layer = -1;
        // The layer number is parsed but does not place the item; the order of the slot list does.
        if (!ParseLayerSlotId(QString::fromStdString(TextOf(id.Get())), &view, &layer) || view != viewIndex)
            continue;
        slot->GetFilePath(path.OutParam());
        qvl::Ref<vk::IData> item;
        server->FindDataByGroupId(TextOf(path.Get()).c_str(), item.OutParam());
        // One item that the server cannot find fails the whole view. This happens before
        // RebuildView is reached, so the view keeps the layers it has.
        if (!item) {
            QVL_LOG_AS(CSharedSession, ::qvl::LOG_WARN, "CTabSynchronizer::SetupRoomToTab")
                << "Cannot load data for " + TextOf(path.Get()) + ". Delete combined file for it.";
            return -1;
        }
        items->push_back(item);
    }
    return 0;
}

// Compares by count, then by the identity of the data objects, position by position; the same
// items in another order are out of sync. The answer is in inSync, whereas a negative return means
// that the layers could not be read.
int ViewInSync(vk::IDataView2* view, const std::vector<qvl::Ref<vk::IData>>& items, bool* inSync)
{
    *inSync = false;
    qvl::Ref<qvl::ICollection> layers;
    view->GetLayers(layers.OutParam());
    QVL_RETURN_FAIL_IF_NULL(layers.Get());
    if (static_cast<size_t>(layers->GetCount()) != items.size())
        return 0;
    for (int index = 0; index < layers->GetCount(); ++index) {
        qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(index);
        QVL_RETURN_FAIL_IF_NULL(layer.Get());
        qvl::Ref<vk::IData> data;
        if (const int got = layer->GetData(data.OutParam()); got < 0)
            return got;
        QVL_RETURN_FAIL_IF_NULL(data.Get());
        if (data.Get() != items[static_cast<size_t>(index)].Get())
            return 0;
    }
    *inSync = true;
    return 0;
}

// The items are added in list order, which is the order ViewInSync compares later. The first
// failure ends the work, and layers added before it stay in the view.
int RebuildView(vk::IDataView2* view, const std::vector<qvl::Ref<vk::IData>>& items, const LayerMaker& makeLayer)
{
    if (const int removed = ViewUtils::ForEachLayer(view); removed < 0)
        return removed;
    for (const qvl::Ref<vk::IData>& item : items) {
        qvl::Ref<vk::IDataViewLayer> layer;
        int added = makeLayer(item.Get(), layer.OutParam());
        if (added >= 0)
            added = view->AddLayer(layer.Get());
        if (added < 0)
            return added;
    }
    return 0;
}

}  // namespace

// Works through the views from 0 to the highest one named, and leaves views past that alone. A
// view in this range that exists without layer slots is synchronized too: its item list is empty,
// so it counts as in sync only when it shows no layers. Views already in sync are not rebuilt,
// which keeps their layer objects. A failure midway leaves the earlier views as already set up.
int SetupRoomToTab(vk::IViewTab* tab, ICoopEntitySlotList* slotList, ICoopDataServer* server,
                   const LayerMaker& makeLayer)
{
    QVL_CHECK_PRECOND(tab != nullptr && slotList != nullptr && server != nullptr && makeLayer);
    bool synchronized = false;
    // Checked again here because the data items are looked up below by the slots' paths, and that
    // lookup needs the server's files to be complete.
    server->IsDataSynchronized(&synchronized);
    if (!synchronized) {
        QVL_LOG_AS(CSharedSession, ::qvl::LOG_WARN, "CTabSynchronizer::SetupRoomToTab")
            << "IsDataSynchronized return false";
        return -1;
    }
    const std::vector<std::string> slotIds = SlotIdsOf(slotList);
    const unsigned highest = HighestViewIndex(slotIds);
    // Each step's failure is handed on as it is; the caller reports it.
    if (const int laidOut = LayOutViews(tab, ViewsNeededFor(highest)); laidOut < 0)
        return laidOut;
    for (unsigned index = 0; index <= highest; ++index) {
        qvl::Ref<qvl::IObject> viewObject;
        if (const int got = tab->GetView(static_cast<int>(index), viewObject.OutParam()); got < 0)
            return got;
        // An empty place that a slot does name goes on to the null check below and fails the
        // set-up.
        if (!viewObject && !SlotsNameView(slotIds, static_cast<int>(index)))
            continue;
        qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(viewObject.Get());
        QVL_RETURN_FAIL_IF_NULL(view.Get());
        std::vector<qvl::Ref<vk::IData>> items;
        bool inSync = false;
        // From here step carries the first failure past the remaining calls, and it is returned
        // once at the end of the turn.
        int step = DataOfViewSlots(server, slotList, static_cast<int>(index), &items);
        if (step >= 0)
            step = ViewInSync(view.Get(), items, &inSync);
        if (step >= 0 && !inSync)
            step = RebuildView(view.Get(), items, makeLayer);
        if (step < 0)
            return step;
    }
    return 0;
}

// Blocks its thread between polls, which is why RunWaitAndSetup hands it to a background worker
// instead of calling it directly.
int WaitForDownloads(ICoopDataServer* server, IProgressReporter* reporter)
{
    QVL_CHECK_PRECOND(server != nullptr && reporter != nullptr);
    reporter->SetText(QObject::tr("Downloading room files..."));
    if (reporter->IsCancelled())
        return kSyncCancelled;
    // No time limit: the wait ends when every file is here, the user cancels
    // or the progress cannot be read.
    for (;;) {
        int present = 0, total = 0;
        if (server->GetSyncProgresses(&present, &total) < 0) {
            QVL_LOG_AS(CSharedSession, ::qvl::LOG_DEBUG, "`anonymous-namespace'::<lambda1>::operator ()")
                << "GetSyncProgresses failed";
            return -1;
        }
        // The total can shrink between polls. With progress at 5 and a new total of 3, the
        // progress goes down to 3 before the maximum does, so it does not stand above its maximum.
        if (total < reporter->GetProgress())
            reporter->SetProgress(total);
        reporter->SetMaximumProgress(total);
        reporter->SetProgress(present);
        // Equality is the sole success condition, so a room with no files, 0 of 0, is done at the
        // first poll.
        if (present == total)
            return 0;
        QThread::msleep(100);
        if (reporter->IsCancelled())
            return kSyncCancelled;
    }
}

// The client, the downloader and the opened rooms are held by weak references, so methods lock
// them at the time of use and must expect null. A null client leaves the object without slot list
// events.
CTabSynchronizer::CTabSynchronizer(ICooperativeClient* client, qvl::IObject* downloader, IOpenedRooms* openedRooms)
    : m_client(client),
      m_downloader(qvl::QueryRef<IDownloaderFromCooperativeServer>(downloader).Get()),
      m_openedRooms(openedRooms)
{
    // The client raises its events on its network thread; they are taken on
    // this object's own thread, in the same turns as the plug-in object's
    // presence and role updates, so that a link's role is the one the
    // events before the slot list gave it.
    if (client != nullptr)
        m_client.Connect(&ICooperativeClient::RoomSlotListChanged, this, &CTabSynchronizer::OnRoomSlotListChanged);
}

// Connections are released in the body, while the flags, the lock and the links that the handlers
// use still exist; the members are destroyed after it.
CTabSynchronizer::~CTabSynchronizer()
{
    m_room.ReleaseConnections();
    m_client.ReleaseConnections();
}

// The two base interface ids answer with the same ITabSynchronizer part, so comparing objects by
// their IObject pointer gives one identity.
int CTabSynchronizer::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<ITabSynchronizer>(ITabSynchronizer::IID(), this),
                                qvl::QueryPart<ITabSynchronizer>(qvl::IObject::IID(), this),
                                qvl::QueryPart<ITabSynchronizer>(qvl::IObjectBase::IID(), this)});
}

// Call it with m_flagLock free: a receiver may call SetLink, which can reach WaitServerAndSetupTab
// and take that lock, and a std::mutex cannot be taken twice by one thread.
void CTabSynchronizer::RaiseCancelled(qvl::IObject* argument)
{
    m_events.Fire(ITabSynchronizer::IID(), "Cancelled", static_cast<ITabSynchronizer*>(this), argument);
}

qvl::Ref<IRoom> CTabSynchronizer::GetRoom(IRoomTabLink* link)
{
    const qvl::Ref<IDownloaderFromCooperativeServer> downloader = m_downloader.Lock();
    const qvl::Ref<ICooperativeClient> client = m_client.Lock();
    if (!downloader || !client || link == nullptr)
        return {};
    return FindRoomById(client.Get(), RoomIdOf(link));
}

// Does not stop a run that is going on for the former link. If the new link is marked, that run's
// end picks it up. A null link just drops the former room and link.
int CTabSynchronizer::SetLink(IRoomTabLink* link)
{
    // The former room's file list events end before the new room is looked up, so that two rooms
    // are never followed at once.
    m_room.ReleaseConnections();
    m_room = nullptr;
    // The link is stored before the synchronisation below, because SynchronizeRoom works on m_link
    // and would otherwise take the new room for one that is not current.
    if (link != m_link.Get())
        m_link = link;
    if (link == nullptr)
        return 0;
    if (qvl::Ref<IRoom> room = GetRoom(link)) {
        m_room = room.Get();
        m_room.Connect(&IRoom::FileListChanged, this, &CTabSynchronizer::OnRoomFileListChanged);
    }
    // This room's files are fetched first.
    if (const qvl::Ref<IDownloaderFromCooperativeServer> downloader = m_downloader.Lock())
        downloader->IncreasePriority(GetRoom(link).Get());
    // The mark was left by SynchronizeRoom when the slot list changed while this link was not
    // current or not connected, or when a run failed.
    if (link->IsResyncPending())
        QVL_FORWARD_FAILURE(SynchronizeRoom(RoomIdOf(link)));
    return 0;
}

void CTabSynchronizer::OnRoomSlotListChanged(qvl::NotifyData& data)
{
    // The room is taken out of the event data now, and the lambda keeps its own reference to it,
    // so that the later call does not depend on the data.
    qvl::Ref<IRoom> room = qvl::QueryRef<IRoom>(data.argument);
    RunOnApplicationThread<CTabSynchronizer, ITabSynchronizer>(this, [room](CTabSynchronizer* self) {
        QVL_ASSERT_AND_RETURN_IF_NULL(room.Get());
        qvl::Ref<qvl::IString> id;
        room->GetId(id.OutParam());
        self->SynchronizeRoom(TextOf(id.Get()));
    });
}

// Called for any room, current or not. If room B's slots change while room A is at work, B's link
// is marked and 0 is returned; the layout follows when SetLink receives B.
int CTabSynchronizer::SynchronizeRoom(const std::string& roomId)
{
    QVL_CHECK_PRECOND(!roomId.empty());
    const qvl::Ref<ICooperativeClient> client = m_client.Lock();
    const qvl::Ref<IOpenedRooms> openedRooms = m_openedRooms.Lock();
    if (!client || !openedRooms)
        return 0;
    // Marked until the slots are applied: a link that is not the current
    // one, or whose run fails, is laid out when it is handed over again.
    qvl::Ref<IRoomTabLink> marked;
    openedRooms->FindLinkByRoomId(roomId.c_str(), marked.OutParam());
    if (marked)
        marked->SetResyncPending(true);
    const qvl::Ref<IRoomTabLink> link = m_link.Lock();
    if (!link || link->GetStatus() != kLinkConnected || RoomIdOf(link.Get()) != roomId)
        return 0;
    int result = 0;
    if (link->GetRole() == kRoleMaster)
        result = ReapplyStates(link.Get());
    else
        result = WaitServerAndSetupTab(true);
    // A failure leaves here with the mark still set, so the next SetLink of this link tries again.
    QVL_FORWARD_FAILURE(result);
    // A request taken into a run, or waiting for one, keeps the mark.
    if (result == 0)
        link->SetResyncPending(false);
    return 0;
}

void CTabSynchronizer::OnRoomFileListChanged(qvl::NotifyData& data)
{
    qvl::Ref<IRoom> room = qvl::QueryRef<IRoom>(data.argument);
    if (!room)
        return;
    RunOnApplicationThread<CTabSynchronizer, ITabSynchronizer>(this, [room](CTabSynchronizer* self) {
        qvl::Ref<qvl::IString> id;
        room->GetId(id.OutParam());
        const std::string roomId = TextOf(id.Get());
        // The master does nothing here.
        const qvl::Ref<IRoomTabLink> link = self->m_link.Lock();
        // Tested inside the posted call, since the link, its status or its role may have changed
        // since the event. Passing false checks the files without asking for a new layout.
        if (link && link->GetStatus() == kLinkConnected && RoomIdOf(link.Get()) == roomId &&
            link->GetRole() != kRoleMaster)
            self->WaitServerAndSetupTab(false);
    });
}

// Returns 0 or a negative failure from its own run, and 1 when another run is busy.
// SynchronizeRoom relies on the 1 to keep the link marked.
int CTabSynchronizer::WaitServerAndSetupTab(bool setupRequested)
{
    const qvl::Ref<IRoomTabLink> link = m_link.Lock();
    {
        // The waits keep the event loop running: a request that comes in
        // meanwhile for the link at work only asks the run to check again.
        // Either way the request is not done yet (1): the link keeps its
        // mark until a run has laid its tab out.
        std::lock_guard<std::mutex> hold(m_flagLock);
        if (m_busy) {
            // Checking once more would check the other link's room: that
            // link waits for the run's end.
            if (link.Get() != m_running.Get())
                return 1;
            // The flags are joined with "or", so a file list change does not cancel a set-up
            // already asked for. If a run began with false and a slot list change brings true, the
            // run checks again and then lays the tab out.
            m_setupRequested = m_setupRequested || setupRequested;
            m_again = true;
            return 1;
        }
        m_setupRequested = setupRequested;
        m_busy = true;
        m_running = link.Get();
    }
    // Runs without the lock: a request that arrives through the event loop on this same thread
    // needs the lock to leave its flags.
    const int result = RunWaitAndSetup(link.Get());
    {
        std::lock_guard<std::mutex> hold(m_flagLock);
        m_busy = false;
        m_again = false;
        m_setupRequested = false;
        m_running = nullptr;
    }
    // The link handed over during the run, and marked for its slots, has
    // them laid out now.
    const qvl::Ref<IRoomTabLink> current = m_link.Lock();
    // This must follow the reset of m_busy, or the new run would be turned away as busy. The
    // result of this second synchronisation is not passed on; the caller gets that of its own run.
    if (current && current.Get() != link.Get() && current->IsResyncPending() && current->GetStatus() == kLinkConnected)
        SynchronizeRoom(RoomIdOf(current.Get()));
    return result;
}

// Each turn of the loop reads the server's state anew, so a request made during a wait or a
// folders dialog is answered by one more turn and not by a nested run.
int CTabSynchronizer::RunWaitAndSetup(IRoomTabLink* link)
{
    const qvl::Ref<ICoopDataServer> server = CoopDataServerOf(link);
    if (link == nullptr || !server)
        return 0;
    const qvl::Ref<IRoomTabLink> held(link);
    for (;;) {
        bool synchronized = false;
        server->IsDataSynchronized(&synchronized);
        int waited = 0;
        // With all files present no worker is started, and the turn goes straight to the missing
        // files.
        if (!synchronized) {
            CBackgroundWorker worker;
            waited =
                worker.Run([&server](IProgressReporter* reporter) { return WaitForDownloads(server.Get(), reporter); });
        }
        // Both endings stop the run, but they differ: a cancel (-101) raises "Cancelled", while
        // unreadable progress (-1) is just logged and returned.
        if (waited < 0) {
            if (waited == kSyncCancelled)
                RaiseCancelled(held.Get());
            QVL_LOG_AS(CSharedSession, ::qvl::LOG_DEBUG, "CTabSynchronizer::WaitServerAndSetupTab")
                << "resWork: " + std::to_string(waited);
            return waited;
        }
        if (ResolveMissingFiles(link) < 0) {
            RaiseCancelled(held.Get());
            return 0;
        }
        bool setup = false;
        {
            std::lock_guard<std::mutex> hold(m_flagLock);
            // The request to check again is consumed under the same lock that reads
            // m_setupRequested. That flag is not cleared by the extra turn, so the set-up is still
            // due after it.
            if (m_again) {
                m_again = false;
                continue;
            }
            setup = m_setupRequested;
        }
        // A run started by a file list change ends here, with the files checked and the tab
        // untouched.
        if (!setup)
            return 0;
        QVL_FORWARD_FAILURE(SetupTab(link));
        link->SetResyncPending(false);
        return 0;
    }
}

int CTabSynchronizer::ResolveMissingFiles(IRoomTabLink* link)
{
    const qvl::Ref<ICoopDataServer> server = CoopDataServerOf(link);
    if (!server)
        return 0;
    const qvl::Ref<ILocalStorage> storage = CSharedSession::OfClient(m_client.Lock().Get())->GetMemberRef();
    // The server is asked again after the folders were edited. If three files were missing and one
    // still is, the next dialog names that one; the loop ends when none is missing or the user
    // cancels.
    for (;;) {
        qvl::Ref<qvl::ICollection> missing;
        QVL_FORWARD_FAILURE(server->UpdateDataAndExpectedList(true, missing.OutParam()));
        if (!missing || missing->GetCount() == 0)
            return 0;
        std::vector<QString> names;
        // Entries that are not separate file links have no name to show and are skipped, so the
        // number in the message may be lower than the server's count.
        for (int index = 0; index < missing->GetCount(); ++index)
            if (qvl::Ref<ISeparateFileLinkData> file = missing->GetItemRef<ISeparateFileLinkData>(index))
                names.push_back(file->GetFileName());
        // Without a local storage there is no folder to add: the files stay
        // missing.
        bool cancelled = true;
        if (storage)
            QVL_FORWARD_FAILURE(storage->EditLocalFolders(MissingFilesMessage(names), true, &cancelled));
        if (cancelled)
            return kSyncCancelled;
    }
}

int CTabSynchronizer::SetupTab(IRoomTabLink* link)
{
    const qvl::Ref<ICooperativeClient> client = m_client.Lock();
    if (link == nullptr || !client)
        return 0;
    qvl::Ref<vk::IViewTab> tab;
    link->GetTab(tab.OutParam());
    const qvl::Ref<IRoom> room = GetRoom(link);
    const qvl::Ref<ICoopDataServer> server = CoopDataServerOf(link);
    // The layers of the room's data are made by the application.
    const qvl::Ref<vk::IApplication2> application =
        CSharedSession::OfClient(client.Get())->Import<vk::IApplication2>("Application");
    // The lambda holds its own reference to the application. Without an application it returns -1,
    // which RebuildView hands on as the failure of the first layer to be made.
    const LayerMaker makeLayer = [application](vk::IData* data, vk::IDataViewLayer** out) {
        return application ? application->CreateDataViewLayer(data, out) : -1;
    };
    const auto setUp = [&]() -> int {
        QVL_CHECK_PRECOND(tab && room && server);
        QVL_CHECK_PRECOND(m_downloader.Lock());
        qvl::Ref<ICoopEntitySlotList> slotList;
        room->GetSlots(slotList.OutParam());
        const int laidOut = SetupRoomToTab(tab.Get(), slotList.Get(), server.Get(), makeLayer);
        // States are requested after a successful layout, because CStateRouter does not apply a
        // publication for a view or layer that the tab does not have.
        return laidOut < 0 ? laidOut : client->RequestRoomSlotsState(RoomIdOf(link).c_str());
    };
    QVL_FORWARD_FAILURE(setUp());
    return 0;
}

// Reads each slotted item's state and sets the same state again; in a connected room, the router
// then publishes the master's changes. An item whose state cannot be read is skipped, and a tab
// without IViewTab9 is left alone with 0. A missing slot list is a failure.
int CTabSynchronizer::ReapplyStates(IRoomTabLink* link)
{
    QVL_CHECK_PRECOND(link != nullptr);
    const qvl::Ref<ICooperativeClient> client = m_client.Lock();
    if (!client)
        return 0;
    const qvl::Ref<ICoopEntitySlotList> slotList = RoomSlotsById(client.Get(), RoomIdOf(link));
    QVL_RETURN_FAIL_IF_NULL(slotList.Get());
    const std::vector<std::string> slotIds = SlotIdsOf(slotList.Get());
    auto slotted = [&slotIds](const std::string& id) {
        return std::find(slotIds.begin(), slotIds.end(), id) != slotIds.end();
    };
    qvl::Ref<vk::IViewTab> linked;
    link->GetTab(linked.OutParam());
    qvl::Ref<vk::IViewTab9> tab = qvl::QueryRef<vk::IViewTab9>(linked.Get());
    if (!tab)
        return 0;
    qvl::Ref<vk::IViewTabState> tabState;
    if (slotted("tab") && tab->GetState(tabState.OutParam()) >= 0 && tabState)
        tab->SetState(tabState.Get());
    // The tab goes first, then each view before its own layers. An empty place is skipped but
    // still uses up its index, so the ids keep matching the views' places.
    for (int index = 0; index < tab->GetViewsCount(); ++index) {
        qvl::Ref<qvl::IObject> viewObject;
        tab->GetView(index, viewObject.OutParam());
        qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(viewObject.Get());
        if (!view)
            continue;
        qvl::Ref<vk::IDataViewState> viewState;
        if (slotted(IntToString(index)) && view->GetState(viewState.OutParam()) >= 0 && viewState)
            view->PublishState(qvl::QueryRef<qvl::ISerializable>(viewState.Get()).Get());
        qvl::Ref<qvl::ICollection> layers;
        if (view->GetLayers(layers.OutParam()) < 0 || !layers)
            continue;
        for (int layer = 0; layer < layers->GetCount(); ++layer) {
            qvl::Ref<vk::IDataViewLayer> each = layers->GetItemRef<vk::IDataViewLayer>(layer);
            qvl::Ref<vk::IDataViewLayerState> layerState;
            // The id is built from the present positions: layer 0 of view 1 is looked up as "1_0",
            // and without such a slot it is not set again.
            if (each && slotted(MakeLayerSlotId(index, layer)) && each->GetState(layerState.OutParam()) >= 0 &&
                layerState)
                each->SetState(layerState.Get());
        }
    }
    return 0;
}

}  // namespace coop
