// Makes the tab of a room that this station follows show what the room's
// master shows. It works on one room-tab link at a time, the one the plug-in
// object hands it (the active tab's, or that of a room this user has just
// entered): it waits, behind a progress dialog that the user can cancel and
// without a time limit, until the room's files are on this station, asks for
// local folders while linked files are missing, gives the tab enough views,
// rebuilds each view whose layers do not show the slots' data items, and then
// asks the server for the slots' states. It follows by itself the slot lists
// of every room (a link that is not the one at work is marked for later) and
// the file list of the current room; on the master's station a new slot list
// makes every slotted item of the tab raise its state again. One run at a
// time; a request that arrives during a run makes the run check once more.
// "Cancelled" (with the link) tells that a wait was given up or missing files
// stayed missing; nothing is raised while a lock is held.
#pragma once

#include "IDownloaderFromCooperativeServer.h"
#include "RoomDataServer.h"

#include <vk/coopplugin/IOpenedRooms.h>
#include <vk/coopplugin/IRoomTabLink.h>

#include <coop/ICooperativeClient.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>

#include <QString>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class IProgressReporter;

namespace coop {

// The user cancelled a wait or the folders dialog.
constexpr int kSyncCancelled = -101;

// "3 files not found in local storage folders: 'a.avi', 'b.avi', 'c.jpg'.
// Please, add folders that contain all these files." (ten names at most).
QString MissingFilesMessage(const std::vector<QString>& names);
// The highest view index that a view slot names (0 when none does).
unsigned HighestViewIndex(const std::vector<std::string>& slotIds);
// The views a layout needs for that index: 1, 2, 3, 4, then 6, the most a
// tab lays out; slots of views past the sixth find no view.
int ViewsNeededFor(unsigned highestViewIndex);
// Sets the tab's layout type to that number of views when it shows fewer; a
// tab that already shows more keeps its layout.
int LayOutViews(vk::IViewTab* tab, int viewsNeeded);
std::vector<std::string> SlotIdsOf(ICoopEntitySlotList* slotList);

using LayerMaker = std::function<int(vk::IData* data, vk::IDataViewLayer** out)>;
// Lays the room's slots out in the tab from the server's data items, each
// new layer made by makeLayer. An empty place among the tab's views (a view
// taken from the middle) is left as it is unless a slot names it.
int SetupRoomToTab(vk::IViewTab* tab, ICoopEntitySlotList* slotList, ICoopDataServer* server,
                   const LayerMaker& makeLayer);

// Polls the server every 100 ms, showing its progress, until its files are
// all present (0), the user cancels (kSyncCancelled) or the progress cannot
// be read (-1). Runs on the background worker's thread.
int WaitForDownloads(ICoopDataServer* server, IProgressReporter* reporter);

struct ITabSynchronizer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.ITabSynchronizer/1.0")
    // Makes the link (null: none) the current one; a link marked for
    // resynchronisation is synchronized at once. 0, or the failure of that
    // synchronisation.
    virtual int SetLink(IRoomTabLink* link) = 0;
    virtual void Cancelled(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~ITabSynchronizer() = default;
};

class CTabSynchronizer : public ITabSynchronizer, public qvl::ObjectImpl {
public:
    // Tabs are laid out with the application, and missing files looked for
    // in the local storage, of the plug-in object that made the client.
    CTabSynchronizer(ICooperativeClient* client, qvl::IObject* downloader, IOpenedRooms* openedRooms);
    virtual ~CTabSynchronizer();

    QVL_IMPLEMENT_OBJECT(CTabSynchronizer)
    QVL_IMPLEMENT_EVENT(ITabSynchronizer, Cancelled, "Cancelled")
    int QueryInterface(const char* id, void** out) override;
    int SetLink(IRoomTabLink* link) override;

    virtual void RaiseCancelled(qvl::IObject* argument);

    qvl::Ref<IRoomTabLink> CurrentLink() const { return m_link.Lock(); }

private:
    // The room of the link as the client lists it; null without the
    // downloader, the client, the link or the room.
    qvl::Ref<IRoom> GetRoom(IRoomTabLink* link);
    void OnRoomSlotListChanged(qvl::NotifyData& data);
    void OnRoomFileListChanged(qvl::NotifyData& data);
    int SynchronizeRoom(const std::string& roomId);
    int WaitServerAndSetupTab(bool setupRequested);
    // The waits and the set-up of one run, on the link that was current when
    // the run began.
    int RunWaitAndSetup(IRoomTabLink* link);
    int ResolveMissingFiles(IRoomTabLink* link);
    int SetupTab(IRoomTabLink* link);
    // The master sets every slotted item of the link's tab to its own
    // current state, so that each raises it again for the room.
    int ReapplyStates(IRoomTabLink* link);

    qvl::NotifyWeakRef<ICooperativeClient> m_client;
    qvl::WeakRef<IRoomTabLink> m_link;
    qvl::WeakRef<IDownloaderFromCooperativeServer> m_downloader;
    qvl::WeakRef<IOpenedRooms> m_openedRooms;
    qvl::NotifyWeakRef<IRoom> m_room;
    std::mutex m_flagLock;
    bool m_again = false;
    bool m_setupRequested = false;
    bool m_busy = false;
    // The link of the run going on.
    qvl::WeakRef<IRoomTabLink> m_running;
};

}  // namespace coop
