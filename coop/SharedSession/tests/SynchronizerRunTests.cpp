// The tab synchronizer against a room of the socket.io test server on
// loopback, over a real view tab: the layout it gives a tab follows the
// shell's layouts (two rows of columns, hidden cells filled too) and keeps an
// empty place among the views; a request that arrives during a run is taken
// into the run for the same room and left for after it for another room; a
// run that follows another at once is not cancelled by the first one's dialog.
#include "Accounts.h"
#include "CoopUtils.h"
#include "LoadedItem.h"
#include "QtApplication.h"
#include "Downloader.h"
#include "PeerStation.h"
#include "RoomTabLink.h"
#include "SlotScripts.h"
#include "TabSynchronizer.h"
#include "ToolsWiring.h"

#include "CoopEntitySlot.h"

#include <rapidjson/document.h>

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <QProgressDialog>
#include <QWidget>

using namespace coop;
using qvl::Ref;

namespace {

int MakeTestLayer(vk::IData* data, vk::IDataViewLayer** out)
{
    *out = Ref<vk::IDataViewLayer>(new tabstest::CTestLayer("room file", data)).Detach();
    return 0;
}

// A room shared by two accounts, and the data server of the guest's link.
class SynchronizerRoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        sstest::EnsureApplication();
        SLTEST_START_SERVER(server, "normal");
        master.reset(new sstest::Account(server.Endpoint(), "master@example.com"));
        station.reset(new sstest::PeerStation(server.Endpoint(), "guest@example.com", scratch.String() + "/cache"));
        ASSERT_TRUE(master->SignUpAndIn() && station->Start());
        guest = station->account.get();
        roomId = sstest::OpenSharedRoom(*master, guest);
        ASSERT_FALSE(roomId.empty());
        link = new CRoomTabLink(guest->client.Get(), station->Downloader(), nullptr, "room", 0);
        link->SetRoomId(roomId.c_str());
        ASSERT_TRUE(link->DataServer());
    }
    void TearDown() override
    {
        if (link)
            link->ReleaseDataServer();
    }

    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sltest::NodeServer server;
    qvltest::ScratchFolder scratch;
    std::unique_ptr<sstest::Account> master;
    std::unique_ptr<sstest::PeerStation> station;
    sstest::Account* guest = nullptr;
    std::string roomId;
    Ref<CRoomTabLink> link;
    toolstest::ToolsWiring wiring;
};

// A slot list as the server sends it, of slot ids without files.
Ref<ICoopEntitySlotList> ViewSlots(const std::vector<std::string>& ids)
{
    std::string json = "[";
    for (const std::string& id : ids)
        json += std::string(json.size() > 1 ? "," : "") + "{\"slotId\":\"" + id + "\"}";
    rapidjson::Document document;
    document.Parse((json + "]").c_str());
    return Ref<ICoopEntitySlotList>(new CCoopEntitySlotList(document));
}

}  // namespace

TEST_F(SynchronizerRoom, TheTabGetsTheViewsOfTheSlotsByTheShellsLayoutsAndKeepsAnEmptyPlace)
{
    const struct {
        const char* what;
        int layoutBefore;
        int emptyPlace;  // the index of a view taken away before, or -1
        std::vector<std::string> slotIds;
        int result;
        int layoutAfter;
        int views;
    } cases[] = {
        // A master in two columns has four views, the hidden row's too.
        {"four view slots on a tab of one view", 1, -1, {"tab", "0", "1", "2", "3"}, 0, 2, 4},
        {"a tab that has the views keeps its layout", 2, -1, {"tab", "0", "1", "2"}, 0, 2, 4},
        {"an empty place no slot names stays empty", 4, 1, {"tab", "0", "2", "3"}, 0, 4, 4},
        {"an empty place a slot names cannot be laid out", 4, 1, {"tab", "0", "1"}, -1, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<vk::IViewTab7> tab = wiring.AddTab(c.layoutBefore);
        if (c.emptyPlace >= 0) {
            ASSERT_EQ(tab->RemoveView(c.emptyPlace), 0);
        }
        const int result =
            SetupRoomToTab(tab.Get(), ViewSlots(c.slotIds).Get(), link->DataServer().Get(), &MakeTestLayer);
        EXPECT_EQ(result < 0 ? -1 : result, c.result);
        int layout = 0;
        tab->GetViewLayoutType(&layout);
        EXPECT_EQ(layout, c.layoutAfter);
        EXPECT_EQ(tab->GetViewsCount(), c.views);
        if (c.emptyPlace >= 0) {
            EXPECT_FALSE(toolstest::ToolsWiring::View(tab.Get(), c.emptyPlace)) << "the place stays empty";
        }
    }
}

TEST_F(SynchronizerRoom, ARequestDuringARunJoinsItForItsRoomAndWaitsForItsEndForAnother)
{
    Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    ICoopDataServer* data = link->DataServer().Get();
    CTabSynchronizer::Parts parts;
    parts.makeLayer = &MakeTestLayer;
    CTabSynchronizer* running = nullptr;
    std::vector<int> during;
    int reports = 0;
    // The wait's report runs inside the run, as the progress dialog does.
    parts.report = [&](int, int) {
        if (reports++ == 0) {
            during.push_back(running->Synchronize(roomId, tab.Get(), data));
            during.push_back(running->Synchronize("another room", tab.Get(), data));
        }
        return true;
    };
    CTabSynchronizer synchronizer(guest->client.Get(), parts);
    running = &synchronizer;
    int cancels = 0;
    QObject::connect(&synchronizer, &CTabSynchronizer::cancelled, [&] { ++cancels; });

    EXPECT_EQ(synchronizer.Synchronize(roomId, tab.Get(), data), 0);
    EXPECT_EQ(during, (std::vector<int>{kSyncJoined, kSyncDeferred}));
    EXPECT_EQ(reports, 2) << "the joined request made the run look once more";
    EXPECT_EQ(cancels, 0);
    ASSERT_TRUE(sstest::RunUntil([&] { return sstest::ReceivedByServer(server, "request-room-slots-state") == 1; }));

    // Once the run has ended, the other room is run itself (it has no room
    // on this server: the set-up fails, nothing is deferred).
    EXPECT_EQ(synchronizer.Synchronize("another room", tab.Get(), data), -1);
    EXPECT_EQ(reports, 3);
}

// The progress dialog over the window: a run that follows another at once,
// before the first one's closed dialog is gone, is not cancelled by it; a
// cancel of the user's still cancels the wait it shows.
TEST_F(SynchronizerRoom, ARunRightAfterAnotherIsNotCancelledByTheFirstRunsClosedDialog)
{
    Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    ICoopDataServer* data = link->DataServer().Get();
    QWidget window;
    CTabSynchronizer::Parts parts;
    parts.makeLayer = &MakeTestLayer;
    parts.report = ProgressDialogReporter(&window);
    CTabSynchronizer synchronizer(guest->client.Get(), parts);
    int cancels = 0;
    QObject::connect(&synchronizer, &CTabSynchronizer::cancelled, [&] { ++cancels; });
    EXPECT_EQ(synchronizer.Synchronize(roomId, tab.Get(), data), 0);
    EXPECT_EQ(synchronizer.Synchronize(roomId, tab.Get(), data), 0);
    EXPECT_EQ(cancels, 0);

    WaitReporter report = ProgressDialogReporter(&window);
    EXPECT_TRUE(report(0, 2));
    QProgressDialog* shown = nullptr;
    for (QProgressDialog* each : window.findChildren<QProgressDialog*>())
        if (!each->wasCanceled())
            shown = each;
    ASSERT_TRUE(shown);
    shown->cancel();
    EXPECT_FALSE(report(1, 2));
    EXPECT_TRUE(report(0, 2)) << "the next wait has a dialog of its own";
    EXPECT_TRUE(report(2, 2));
}

// The room's events come in while a run waits for the room's files: when this
// station has taken the lead by then, the run lays nothing out (the tab is
// the room's now) and asks the room for no states.
TEST_F(SynchronizerRoom, ARunWhoseStationTookTheLeadWhileItWaitedLeavesTheTabAsItIs)
{
    ASSERT_EQ(
        sstest::ChangeSlots(*master, roomId, {"tab", "0", "1", "2", "3"}, {"tab", "view", "view", "view", "view"}), 0);
    ASSERT_TRUE(sstest::RunUntil([&] { return sstest::SlotsOf(guest->client.Get(), roomId).size() == 5; }));
    Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    ICoopDataServer* data = link->DataServer().Get();
    bool leads = false;
    CTabSynchronizer::Parts parts;
    parts.makeLayer = &MakeTestLayer;
    // The take-over arrives during the wait.
    parts.report = [&](int, int) {
        leads = true;
        return true;
    };
    parts.follows = [&](const std::string& room) { return room != roomId || !leads; };
    CTabSynchronizer synchronizer(guest->client.Get(), parts);

    EXPECT_EQ(synchronizer.Synchronize(roomId, tab.Get(), data), kSyncLedHere);
    EXPECT_EQ(tab->GetViewsCount(), 1);
    // What the guest sends after the run comes after what the run sent.
    ASSERT_EQ(guest->client->MouseMove(roomId.c_str(), "0", 0.5f, 0.5f), 0);
    ASSERT_TRUE(sstest::RunUntil([&] { return sstest::ReceivedByServer(server, "mouse-move") == 1; }));
    EXPECT_EQ(sstest::ReceivedByServer(server, "request-room-slots-state"), 0);

    // A station that follows has the tab laid out, and asks for the states.
    leads = false;
    parts.report = nullptr;
    CTabSynchronizer following(guest->client.Get(), parts);
    EXPECT_EQ(following.Synchronize(roomId, tab.Get(), data), 0);
    EXPECT_EQ(tab->GetViewsCount(), 4);
    EXPECT_TRUE(sstest::RunUntil([&] { return sstest::ReceivedByServer(server, "request-room-slots-state") == 1; }));
}

// A wait whose progress cannot be read ends the run with its failure and
// leaves the tab in its room: only a cancelled wait or files that stay
// missing give the room up.
TEST_F(SynchronizerRoom, AWaitThatCannotReadItsProgressEndsTheRunWithoutGivingTheRoomUp)
{
    Ref<IRoom> room = FindRoomById(guest->client.Get(), roomId);
    ASSERT_TRUE(room);
    // A server of the room without a downloader cannot tell its progress.
    Ref<CSimpleRoomDataServer> blind(new CSimpleRoomDataServer(guest->client.Get(), room.Get(), nullptr));
    CTabSynchronizer::Parts parts;
    parts.makeLayer = &MakeTestLayer;
    parts.report = [](int, int) { return true; };
    CTabSynchronizer synchronizer(guest->client.Get(), parts);
    int cancelled = 0;
    QObject::connect(&synchronizer, &CTabSynchronizer::cancelled, [&] { ++cancelled; });
    Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    EXPECT_EQ(synchronizer.Synchronize(roomId, tab.Get(), static_cast<ICoopDataServer*>(blind.Get())), -1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_TRUE(logger->Logged("GetSyncProgresses failed"));
    EXPECT_TRUE(logger->Logged("resWork: -1"));
}
