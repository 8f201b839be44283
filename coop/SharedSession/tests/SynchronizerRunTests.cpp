// The tab synchronizer of a following station against rooms of the socket.io
// test server on loopback, over real view tabs, the master a scripted client:
// the layout it gives a tab follows the shell's layouts (two rows of columns,
// hidden cells filled too) and keeps an empty place among the views; a room's
// slot list lays out the tab of the current link only and marks any other;
// the wait for the room's files shows a progress dialog whose Cancel gives the
// room up, and the next wait has a dialog of its own; a request during a run
// is taken into it for the same link and left for after it for another; a run
// lays the tab out whatever role its station took while it waited; a wait
// that cannot read its progress ends without giving the room up.
#include "Accounts.h"
#include "CoopUtils.h"
#include "Downloader.h"
#include "LoadedItem.h"
#include "OpenedRooms.h"
#include "PeerStation.h"
#include "PluginLog.h"
#include "QtApplication.h"
#include "RoomTabLink.h"
#include "SlotScripts.h"
#include "TabState.h"
#include "TabSynchronizer.h"
#include "ToolsWiring.h"
#include "WaitSteps.h"

#include "CoopEntitySlot.h"

#include <rapidjson/document.h>

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace coop;
using qvl::Ref;
using sstest::ChangeSlots;
using sstest::LayerCount;
using sstest::RunUntil;

namespace {

// Tells, each time the synchronizer gives a room up, whether the end of the
// wait was logged already.
class CCancelWatch : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    explicit CCancelWatch(sltest::CRecordingLogger* log) : m_log(log) {}
    QVL_IMPLEMENT_OBJECT(CCancelWatch)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObjectBase::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char*, qvl::IObject*, uintptr_t) override
    {
        loggedBefore.push_back(m_log->Logged("resWork: "));
        return 0;
    }
    std::vector<bool> loggedBefore;

private:
    sltest::CRecordingLogger* m_log;
};

int MakeTestLayer(vk::IData* data, vk::IDataViewLayer** out)
{
    *out = Ref<vk::IDataViewLayer>(new tabstest::CTestLayer("room file", data)).Detach();
    return 0;
}

// A room that a scripted master shares with the following station, whose
// plug-in object's application makes the room files' layers; the follower's
// tab linked to the room as entered, in a registry of its own, and a
// synchronizer over that registry.
class SynchronizerRoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        sstest::EnsureApplication();
        SLTEST_START_SERVER(server, "normal");
        wiring.host->createDataViewLayer = [](vk::IData* data, vk::ICommandLineParameters*, vk::IDataViewLayer** out) {
            return MakeTestLayer(data, out);
        };
        master.reset(new sstest::Account(server.Endpoint(), "master@example.com"));
        station.reset(new sstest::PeerStation(server.Endpoint(), "guest@example.com", scratch.String() + "/cache"));
        station->Import("Application", wiring.Application());
        ASSERT_TRUE(master->SignUpAndIn() && station->Start());
        guest = station->account.get();
        roomId = sstest::OpenSharedRoom(*master, guest);
        ASSERT_FALSE(roomId.empty());
        tab = wiring.AddTab(1);
        link = Follow(roomId, tab.Get());
        synchronizer = new CTabSynchronizer(guest->client.Get(), station->Downloader(), links.Get());
        synchronizer->Cancelled(cancels.Get(), 0, true);
    }
    void TearDown() override
    {
        if (synchronizer)
            synchronizer->Cancelled(cancels.Get(), 0, false);
        for (const Ref<CRoomTabLink>& each : followed)
            each->ReleaseDataServer();
    }
    // The follower's tab linked to the room, which it has entered.
    Ref<CRoomTabLink> Follow(const std::string& room, vk::IViewTab* shown)
    {
        Ref<CRoomTabLink> made(new CRoomTabLink(guest->client.Get(), station->Downloader(), shown, "room", 0));
        made->SetRoomId(room.c_str());
        made->SetStatus(kLinkConnected);
        // The role the plug-in object gives a link once its user is inside,
        // which the synchronizer goes by.
        Ref<IUserInRoom> me;
        if (guest->client->GetThisUserInRoom(room.c_str(), me.OutParam()) >= 0 && me)
            made->SetRole(me->GetRole());
        links->AddLink(made.Get());
        followed.push_back(made);
        return made;
    }
    // The master puts a file into the room; its downloads are held back
    // when asked. Its group id, "" when a step failed.
    std::string Put(const std::string& name, bool hold, const std::string& room = "", Ref<IRoomFile>* put = nullptr)
    {
        const std::string path = scratch.String() + "/" + name;
        std::ofstream(path, std::ios::binary) << std::string(3000, 'f');
        Ref<IHTTPResponse> reply;
        Ref<IRoomFile> file;
        if (master->client->UploadFile(path.c_str(), nullptr, nullptr, reply.OutParam(), file.OutParam()) != 0)
            return "";
        if (hold)
            sstest::HoldDownloads(server, file.Get());
        if (master->client->AddFileToRoom((room.empty() ? roomId : room).c_str(), file.Get()) != 0)
            return "";
        if (put != nullptr)
            *put = file;
        Ref<qvl::IString> group;
        file->GetGroupId(group.OutParam());
        return sltest::Text(group.Get());
    }
    int StatesAsked() const { return sstest::ReceivedByServer(server, "request-room-slots-state"); }

    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    // The synchronizer logs as the plug-in object.
    sstest::PluginLog pluginLog{logger.Get()};
    sltest::NodeServer server;
    qvltest::ScratchFolder scratch;
    toolstest::ToolsWiring wiring;
    std::unique_ptr<sstest::Account> master;
    std::unique_ptr<sstest::PeerStation> station;
    sstest::Account* guest = nullptr;
    std::string roomId;
    Ref<COpenedRooms> links{new COpenedRooms};
    std::vector<Ref<CRoomTabLink>> followed;
    Ref<vk::IViewTab7> tab;
    Ref<CRoomTabLink> link;
    Ref<sltest::CEventRecorder> cancels{new sltest::CEventRecorder};
    Ref<CTabSynchronizer> synchronizer;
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

TEST_F(SynchronizerRoom, TheTabGetsTheLayoutOfItsViewSlotsAndKeepsAnEmptyPlace)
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
        // The layout shows as many views as the slots name; two columns
        // of two rows hold four views either way.
        {"four view slots on a tab of one view", 1, -1, {"tab", "0", "1", "2", "3"}, 0, 4, 4},
        {"a tab that shows fewer views gets the layout", 2, -1, {"tab", "0", "1", "2"}, 0, 3, 4},
        {"a tab that shows more views keeps its layout", 4, -1, {"tab", "0", "1"}, 0, 4, 4},
        {"an empty place no slot names stays empty", 4, 1, {"tab", "0", "2", "3"}, 0, 4, 4},
        {"an empty place a slot names cannot be laid out", 4, 1, {"tab", "0", "1"}, -1, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<vk::IViewTab7> shown = wiring.AddTab(c.layoutBefore);
        if (c.emptyPlace >= 0) {
            ASSERT_EQ(shown->RemoveView(c.emptyPlace), 0);
        }
        const int result =
            SetupRoomToTab(shown.Get(), ViewSlots(c.slotIds).Get(), link->DataServer().Get(), &MakeTestLayer);
        EXPECT_EQ(result < 0 ? -1 : result, c.result);
        int layout = 0;
        shown->GetViewLayoutType(&layout);
        EXPECT_EQ(layout, c.layoutAfter);
        EXPECT_EQ(shown->GetViewsCount(), c.views);
        if (c.emptyPlace >= 0) {
            EXPECT_FALSE(toolstest::ToolsWiring::View(shown.Get(), c.emptyPlace)) << "the place stays empty";
        }
    }
}

TEST_F(SynchronizerRoom, ASlotListLaysOutTheTabOfTheCurrentLinkOnlyAndMarksAnyOther)
{
    const std::string group = Put("facet.jpg", false);
    ASSERT_FALSE(group.empty());

    // No link is current: the room's slot list only marks its link.
    ASSERT_EQ(ChangeSlots(*master, roomId, {"tab", "0", "0_0"}, {"tab", "view", "layer"}, {"", "", group}), 0);
    ASSERT_TRUE(RunUntil([&] { return link->IsResyncPending(); }));
    EXPECT_EQ(LayerCount(tab.Get(), 0), 0);
    EXPECT_EQ(StatesAsked(), 0);

    // Handed the link, the synchronizer lays its tab out, asks for the
    // slots' states and clears the mark.
    EXPECT_EQ(synchronizer->SetLink(link.Get()), 0);
    EXPECT_EQ(synchronizer->CurrentLink().Get(), static_cast<IRoomTabLink*>(link.Get()));
    EXPECT_TRUE(
        RunUntil([&] { return LayerCount(tab.Get(), 0) == 1 && !link->IsResyncPending() && StatesAsked() == 1; }));

    // Without a link a later list lays nothing out.
    EXPECT_EQ(synchronizer->SetLink(nullptr), 0);
    EXPECT_FALSE(synchronizer->CurrentLink());
    ASSERT_EQ(ChangeSlots(*master, roomId, {"tab", "0"}, {"tab", "view"}), 0);
    ASSERT_TRUE(RunUntil([&] { return link->IsResyncPending(); }));
    EXPECT_EQ(LayerCount(tab.Get(), 0), 1);
    EXPECT_EQ(StatesAsked(), 1);
    EXPECT_EQ(cancels->Count("Cancelled"), 0);
}

// The wait's Cancel gives the room up with the link, the run ending with the
// cancel and the link staying marked; the next run has a dialog of its own,
// which the first one's cancel does not reach.
TEST_F(SynchronizerRoom, ACancelledWaitGivesTheRoomUpAndTheNextWaitHasADialogOfItsOwn)
{
    Ref<IRoomFile> file;
    const std::string group = Put("held.jpg", true, "", &file);
    ASSERT_FALSE(group.empty());
    ASSERT_EQ(synchronizer->SetLink(link.Get()), 0);
    Ref<CCancelWatch> watch(new CCancelWatch(logger.Get()));
    synchronizer->Cancelled(watch.Get(), 0, true);
    {
        sstest::WaitSteps steps;
        steps.OnDialog(&sstest::CancelWait);
        ASSERT_EQ(ChangeSlots(*master, roomId, {"tab", "0", "0_0"}, {"tab", "view", "layer"}, {"", "", group}), 0);
        ASSERT_TRUE(RunUntil([&] { return cancels->Count("Cancelled") == 1; }));
        EXPECT_EQ(steps.dialogs, 1);
    }
    EXPECT_EQ(cancels->Last("Cancelled").Get(),
              qvl::QueryRef<qvl::IObject>(static_cast<IRoomTabLink*>(link.Get())).Get());
    // The room is given up first, then the wait's end is logged.
    synchronizer->Cancelled(watch.Get(), 0, false);
    EXPECT_EQ(watch->loggedBefore, std::vector<bool>{false});
    EXPECT_TRUE(
        logger->LoggedFrom(sstest::kPluginLogSource, "Main|2|CTabSynchronizer::WaitServerAndSetupTab|resWork: -101"));
    EXPECT_TRUE(link->IsResyncPending());
    EXPECT_EQ(LayerCount(tab.Get(), 0), 0);
    EXPECT_EQ(StatesAsked(), 0);

    sstest::WaitSteps steps;
    steps.OnDialog([&] { sstest::HoldDownloads(server, file.Get(), false); });
    EXPECT_EQ(synchronizer->SetLink(link.Get()), 0);
    EXPECT_TRUE(steps.Done());
    EXPECT_EQ(cancels->Count("Cancelled"), 1);
    EXPECT_EQ(LayerCount(tab.Get(), 0), 1);
    EXPECT_FALSE(link->IsResyncPending());
    EXPECT_TRUE(RunUntil([&] { return StatesAsked() == 1; }));
}

// A slot list that comes while the run waits is taken into the run: no
// second dialog, and the tab is laid out once, by the later list.
TEST_F(SynchronizerRoom, ARequestDuringTheRunOfItsLinkIsTakenIntoTheRun)
{
    Ref<IRoomFile> file;
    const std::string group = Put("held.jpg", true, "", &file);
    ASSERT_FALSE(group.empty());
    ASSERT_EQ(synchronizer->SetLink(link.Get()), 0);
    const std::vector<std::string> later = {"tab", "0", "0_0", "1", "1_0"};
    sstest::WaitSteps steps;
    steps.OnDialog([&] {
        ChangeSlots(*master, roomId, later, {"tab", "view", "layer", "view", "layer"}, {"", "", group, "", group});
    });
    // The later list is handed to the synchronizer inside the wait.
    steps.Then([&] { return sstest::SlotsOf(guest->client.Get(), roomId) == later; },
               [&] {
                   qvl::PumpNotificationMessages();
                   sstest::HoldDownloads(server, file.Get(), false);
               });
    ASSERT_EQ(ChangeSlots(*master, roomId, {"tab", "0", "0_0"}, {"tab", "view", "layer"}, {"", "", group}), 0);
    ASSERT_TRUE(RunUntil([&] { return LayerCount(tab.Get(), 0) == 1 && LayerCount(tab.Get(), 1) == 1; }));
    EXPECT_EQ(steps.dialogs, 1);
    EXPECT_FALSE(link->IsResyncPending());
    // What the follower sends after the run comes after what the run sent.
    ASSERT_EQ(guest->client->MouseMove(roomId.c_str(), "0", 0.5f, 0.5f), 0);
    ASSERT_TRUE(RunUntil([&] { return sstest::ReceivedByServer(server, "mouse-move") == 1; }));
    EXPECT_EQ(StatesAsked(), 1);
}

// Another link handed over while a run waits keeps its mark and is laid out
// once the run ends; the run lays out its own link's tab, not the current
// one's.
TEST_F(SynchronizerRoom, ALinkHandedOverDuringAnotherLinksRunIsLaidOutWhenTheRunEnds)
{
    const std::string second = sstest::CreateSecondRoom(*master, roomId);
    ASSERT_FALSE(second.empty());
    Ref<qvl::ICollection> emails = MakeCollection();
    emails->Add(MakeString(guest->email).Get());
    ASSERT_EQ(master->client->InviteUsersByEmail(second.c_str(), emails.Get()), 0);
    ASSERT_TRUE(guest->events->WaitFor("RoomAdded", 2));
    ASSERT_EQ(guest->client->EnterRoom(second.c_str()), 0);
    ASSERT_TRUE(master->events->WaitFor("RoomUserPresenceChanged", 2));
    Ref<vk::IViewTab7> otherTab = wiring.AddTab(1);
    Ref<CRoomTabLink> other = Follow(second, otherTab.Get());
    const std::string otherGroup = Put("other.jpg", false, second);
    ASSERT_FALSE(otherGroup.empty());
    ASSERT_EQ(ChangeSlots(*master, second, {"tab", "0", "0_0"}, {"tab", "view", "layer"}, {"", "", otherGroup}), 0);
    ASSERT_TRUE(RunUntil([&] { return other->IsResyncPending(); }));

    Ref<IRoomFile> file;
    const std::string group = Put("held.jpg", true, "", &file);
    ASSERT_FALSE(group.empty());
    ASSERT_EQ(synchronizer->SetLink(link.Get()), 0);
    int handed = -100;
    sstest::WaitSteps steps;
    steps.OnDialog([&] {
        handed = synchronizer->SetLink(other.Get());
        sstest::HoldDownloads(server, file.Get(), false);
    });
    ASSERT_EQ(ChangeSlots(*master, roomId, {"tab", "0", "0_0"}, {"tab", "view", "layer"}, {"", "", group}), 0);
    ASSERT_TRUE(RunUntil([&] {
        return LayerCount(tab.Get(), 0) == 1 && LayerCount(otherTab.Get(), 0) == 1 && !link->IsResyncPending() &&
               !other->IsResyncPending();
    }));
    EXPECT_EQ(handed, 0);
    EXPECT_EQ(synchronizer->CurrentLink().Get(), static_cast<IRoomTabLink*>(other.Get()));
    Ref<vk::IData> shown;
    Ref<qvl::ICollection> layers;
    toolstest::ToolsWiring::View(tab.Get(), 0)->GetLayers(layers.OutParam());
    layers->GetItemRef<vk::IDataViewLayer>(0)->GetData(shown.OutParam());
    EXPECT_EQ(GroupIdOf(GetAttachedCombinedRoomFile(shown.Get()).Get()), group) << "each tab shows its own room";
    EXPECT_TRUE(RunUntil([&] { return StatesAsked() == 2; }));
}

// The room's events come in while a run waits for the room's files: the run
// lays the tab out from the room's slots all the same when this station has
// taken the lead meanwhile, and asks the room for the slots' states.
TEST_F(SynchronizerRoom, ARunLaysTheTabOutWhateverRoleTheStationTookWhileItWaited)
{
    Ref<IRoomFile> file;
    const std::string group = Put("held.jpg", true, "", &file);
    ASSERT_FALSE(group.empty());
    ASSERT_EQ(synchronizer->SetLink(link.Get()), 0);
    auto leads = [&] {
        Ref<IUserInRoom> me;
        return guest->client->GetThisUserInRoom(roomId.c_str(), me.OutParam()) >= 0 && me &&
               me->GetRole() == kRoleMaster;
    };
    sstest::WaitSteps steps;
    steps.OnDialog([&] { guest->client->ChangeUserRole(roomId.c_str(), kRoleMaster); });
    steps.Then(leads, [&] { sstest::HoldDownloads(server, file.Get(), false); });
    ASSERT_EQ(ChangeSlots(*master, roomId, {"tab", "0", "0_0", "1", "2", "3"},
                          {"tab", "view", "layer", "view", "view", "view"}, {"", "", group, "", "", ""}),
              0);
    ASSERT_TRUE(RunUntil([&] { return steps.Done() && !link->IsResyncPending(); }));
    EXPECT_TRUE(leads());
    EXPECT_EQ(tab->GetViewsCount(), 4);
    EXPECT_EQ(LayerCount(tab.Get(), 0), 1);
    EXPECT_TRUE(RunUntil([&] { return StatesAsked() == 1; }));
}

// A wait whose progress cannot be read ends the run with its failure and
// leaves the tab in its room: only a cancelled wait or files that stay
// missing give the room up.
TEST_F(SynchronizerRoom, AWaitThatCannotReadItsProgressEndsTheRunWithoutGivingTheRoomUp)
{
    // A link whose room's server has no downloader cannot tell its progress.
    Ref<CRoomTabLink> blind(new CRoomTabLink(guest->client.Get(), nullptr, tab.Get(), "room", 0));
    blind->SetRoomId(roomId.c_str());
    blind->SetStatus(kLinkConnected);
    blind->SetRole(link->GetRole());
    blind->SetResyncPending(true);
    EXPECT_EQ(synchronizer->SetLink(blind.Get()), -1);
    EXPECT_EQ(cancels->Count("Cancelled"), 0);
    EXPECT_TRUE(logger->LoggedFrom(sstest::kPluginLogSource,
                                   "Main|2|`anonymous-namespace'::<lambda1>::operator ()|GetSyncProgresses failed"));
    EXPECT_TRUE(
        logger->LoggedFrom(sstest::kPluginLogSource, "Main|2|CTabSynchronizer::WaitServerAndSetupTab|resWork: -1"));
    EXPECT_TRUE(blind->IsResyncPending());
    blind->ReleaseDataServer();
}
