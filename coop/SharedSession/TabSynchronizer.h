// Makes the tab of a room that this station follows show what the room's
// master shows: it waits, cancellably and without a time limit, until the
// room's files are on this station, asks for local folders while linked files
// are missing, gives the tab enough views, rebuilds each view whose layers do
// not show the slots' data items, and then asks the server for the slots'
// states. One run at a time; a request that arrives during a run makes the
// run check once more. Nothing is raised while a lock is held.
#pragma once

#include "RoomDataServer.h"

#include <vk/coopplugin/IRoomTabLink.h>

#include <coop/ICooperativeClient.h>
#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>

#include <QObject>
#include <QString>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class QWidget;

namespace coop {

constexpr int kSyncCancelled = -101;
// A run for the same room was going on: it checks the room once more and
// lays the tab out when it ends.
constexpr int kSyncJoined = 1;
// A run for another room was going on: this room's tab is laid out later,
// its link stays marked for it.
constexpr int kSyncDeferred = 2;
// This station took the lead of the room while the run waited: its tab is
// the room's now, and nothing was laid out.
constexpr int kSyncLedHere = 3;

// "3 files not found in local storage folders: 'a.avi', 'b.avi', 'c.jpg'.
// Please, add folders that contain all these files." (ten names at most).
QString MissingFilesMessage(const std::vector<QString>& names);
// The highest view index that a view slot names (0 when none does).
unsigned HighestViewIndex(const std::vector<std::string>& slotIds);
// The views a layout needs for that index: 1, 2, 3, then 4, the most a tab
// lays out; slots of views past the fourth find no view.
int ViewsNeededFor(unsigned highestViewIndex);
// Gives the tab at least that many views. A layout type is not a number of
// views: the two rows of a layout's columns are all filled, hidden cells
// too, so the smallest layout type above the current one that brings the
// views is chosen, and a tab that has them already keeps its layout.
int LayOutViews(vk::IViewTab* tab, int viewsNeeded);
std::vector<std::string> SlotIdsOf(ICoopEntitySlotList* slotList);

using LayerMaker = std::function<int(vk::IData* data, vk::IDataViewLayer** out)>;
// Lays the room's slots out in the tab from the server's data items. An
// empty place among the tab's views (a view taken from the middle) is left
// as it is unless a slot names it.
int SetupRoomToTab(vk::IViewTab* tab, ICoopEntitySlotList* slotList, ICoopDataServer* server,
                   const LayerMaker& makeLayer);

// How a wait is shown: told the files present and in total, false when the
// user cancels.
using WaitReporter = std::function<bool(int present, int total)>;
// Shows the wait in a progress dialog with a cancel over the window (none
// without a window). The dialog of a wait goes when that wait ends: closing
// a progress dialog cancels it, so the next wait has a new one.
WaitReporter ProgressDialogReporter(QWidget* window);
// Polls the server every 100 ms until its files are all present (0), the
// user cancels (kSyncCancelled) or the progress cannot be read (-1).
int WaitForRoomFiles(ICoopDataServer* server, const WaitReporter& report);

// Asks for more local folders with the message: false when the user cancels.
using FolderAsker = std::function<bool(const QString& message)>;

class CTabSynchronizer : public QObject {
    Q_OBJECT
public:
    struct Parts {
        LayerMaker makeLayer;
        WaitReporter report;
        FolderAsker askFolders;
        // Whether this station still follows the room, asked once the
        // waits are over; none: it always does.
        std::function<bool(const std::string& roomId)> follows;
    };
    CTabSynchronizer(ICooperativeClient* client, Parts parts);

    // Synchronizes the tab with the room through the room's server; the
    // result of the run (0, kSyncLedHere or a negative code), kSyncJoined or
    // kSyncDeferred when a run was going on.
    int Synchronize(const std::string& roomId, vk::IViewTab* tab, ICoopDataServer* server);

    // The link of the active tab (null for a tab without a room): its room's
    // files are the ones waited for first.
    void SetActiveRoomTabLink(IRoomTabLink* link);
    qvl::Ref<IRoomTabLink> ActiveRoomTabLink() const { return m_activeLink.Lock(); }

signals:
    // The wait was given up or the missing files stayed missing: the tab
    // leaves the room.
    void cancelled(const QString& roomId);

private:
    int ResolveMissingFiles(ICoopDataServer* server);

    qvl::Ref<ICooperativeClient> m_client;
    Parts m_parts;
    qvl::WeakRef<IRoomTabLink> m_activeLink;
    std::mutex m_flagLock;
    bool m_busy = false;
    bool m_again = false;
    // The room of the run going on.
    std::string m_running;
};

}  // namespace coop
