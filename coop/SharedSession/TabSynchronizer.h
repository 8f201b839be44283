// Makes the tab of a room that this station follows show what the room's
// master shows: it waits, for a bounded time and cancellably, until the
// room's files are on this station, asks for local folders while linked files
// are missing, gives the tab enough views, rebuilds each view whose layers do
// not show the slots' data items, and then asks the server for the slots'
// states. One run at a time; a request that arrives during a run makes the
// run check once more. Nothing is raised while a lock is held.
#pragma once

#include "RoomDataServer.h"

#include <coop/ICooperativeClient.h>
#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>

#include <QObject>
#include <QString>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace coop {

constexpr int kSyncCancelled = -101;
constexpr int kSyncTimedOut = -102;

// "3 files not found in local storage folders: 'a.avi', 'b.avi', 'c.jpg'.
// Please, add folders that contain all these files." (ten names at most).
QString MissingFilesMessage(const std::vector<QString>& names);
// The highest view index that a view slot names (0 when none does).
unsigned HighestViewIndex(const std::vector<std::string>& slotIds);
// The views a layout needs for that index: 1, 2, 3, then 4, the most a tab
// lays out; slots of views past the fourth find no view.
int ViewsNeededFor(unsigned highestViewIndex);
std::vector<std::string> SlotIdsOf(ICoopEntitySlotList* slotList);

using LayerMaker = std::function<int(vk::IData* data, vk::IDataViewLayer** out)>;
// Lays the room's slots out in the tab from the server's data items.
int SetupRoomToTab(vk::IViewTab* tab, ICoopEntitySlotList* slotList, ICoopDataServer* server,
                   const LayerMaker& makeLayer);

// How a wait is shown: told the files present and in total, false when the
// user cancels.
using WaitReporter = std::function<bool(int present, int total)>;
// Polls the server every 100 ms until its files are all present (0), the
// user cancels (kSyncCancelled), nothing has arrived for stallMs
// (kSyncTimedOut) or the progress cannot be read (negative).
int WaitForRoomFiles(ICoopDataServer* server, const WaitReporter& report, int stallMs);

// Asks for more local folders with the message: false when the user cancels.
using FolderAsker = std::function<bool(const QString& message)>;

class CTabSynchronizer : public QObject {
    Q_OBJECT
public:
    struct Parts {
        LayerMaker makeLayer;
        WaitReporter report;
        FolderAsker askFolders;
        int stallMs = 120000;
    };
    CTabSynchronizer(ICooperativeClient* client, Parts parts);

    // Synchronizes the tab with the room through the room's server; the
    // result of the run (0, or a negative code).
    int Synchronize(const std::string& roomId, vk::IViewTab* tab, ICoopDataServer* server);

signals:
    // The wait was given up or the missing files stayed missing: the tab
    // leaves the room.
    void cancelled(const QString& roomId);

private:
    int ResolveMissingFiles(ICoopDataServer* server);

    qvl::Ref<ICooperativeClient> m_client;
    Parts m_parts;
    std::mutex m_flagLock;
    bool m_busy = false;
    bool m_again = false;
};

}  // namespace coop
