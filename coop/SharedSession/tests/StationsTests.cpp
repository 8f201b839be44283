// Two stations against the socket.io test server on loopback: this process
// runs the cooperative plug-in over the real tab area as the station that
// follows, and a scripted client is the room's master. The master creates
// the room, puts a file into it and lays it out in its slots; the following
// station enters the room in a tab, fetches the file into its cache, opens
// it as a data item of the room and shows it in the tab as the slots say.
#include "SharedSession.h"

#include "RoomTabLink.h"
#include "Accounts.h"
#include "CoopLayer.h"
#include "LoadedItem.h"
#include "QtApplication.h"
#include "SlotScripts.h"
#include "TabState.h"
#include "PluginStation.h"
#include "TabViewsLocker.h"

#include "CombinedRoomFile.h"
#include "VariantFactory.h"

#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace coop;
using qvl::Ref;
using sstest::ActiveIndex;
using sstest::CStateTexts;
using sstest::PluginStation;
using sstest::RunUntil;
using sstest::Texts;

namespace {

// Whether every data view of the tab has its layers locked, or every one not.
bool AllLocked(vk::IViewTab* tab, bool locked)
{
    for (int index = 0; index < tab->GetViewsCount(); ++index) {
        bool current = !locked;
        toolstest::ToolsWiring::View(tab, index)->GetLayersLocked(&current);
        if (current != locked)
            return false;
    }
    return true;
}

std::string TitleOf(vk::IViewTab* tab)
{
    Ref<qvl::IString> title;
    qvl::QueryRef<vk::IViewTab1>(tab)->GetTitle(title.OutParam());
    return TextOf(title.Get());
}

}  // namespace

TEST(TwoStations, TheFollowingStationOpensTheRoomsFileInItsTab)
{
    PluginStation station;
    SLTEST_START_SERVER(station.server, "normal");
    qvltest::ScratchFolder& scratch = station.scratch;
    toolstest::ToolsWiring& wiring = station.wiring;
    const sltest::NodeServer& server = station.server;
    Ref<CSharedSession>& session = station.session;
    Ref<sltest::CEventRecorder>& events = station.events;
    wiring.host->createDataViewLayer = [](vk::IData* data, vk::ICommandLineParameters*, vk::IDataViewLayer** out) {
        *out = Ref<vk::IDataViewLayer>(new tabstest::CTestLayer("room file", data)).Detach();
        return 0;
    };
    Ref<sstest::CItemHub> hub(new sstest::CItemHub);
    qvltest::SetImport(session.Get(), "IntakeHub", static_cast<vk::IIntakeHub*>(hub.Get()));
    qvltest::SetImport(session.Get(), "DataLoader", static_cast<vk::IIntakeHub*>(hub.Get()));
    ASSERT_TRUE(station.Start("follower@example.com"));
    // The views locker of the same plug-in file.
    Ref<CTabViewsLockerPlugin> locker;
    CTabViewsLockerPlugin::GetInstance(&locker);
    qvltest::SetImport(locker.Get(), "Application", wiring.Application());
    qvltest::SetImport(locker.Get(), "SharedSession", static_cast<ISharedSession*>(session.Get()));
    ASSERT_EQ(locker->Initialize(), 0);

    // The master's station: a room with one file, laid out as the one
    // layer of the first view.
    sstest::Account master(server.Endpoint(), "master@example.com");
    ASSERT_TRUE(master.SignUpAndIn());
    const std::string roomId = sstest::OpenSharedRoom(master, nullptr);
    ASSERT_FALSE(roomId.empty());
    const std::string content(6000, 's');
    const std::string path = scratch.String() + "/stone.jpg";
    std::ofstream(path, std::ios::binary) << content;
    Ref<IHTTPResponse> reply;
    Ref<IRoomFile> file;
    ASSERT_EQ(master.client->UploadFile(path.c_str(), nullptr, nullptr, reply.OutParam(), file.OutParam()), 0);
    ASSERT_EQ(master.client->AddFileToRoom(roomId.c_str(), file.Get()), 0);
    Ref<qvl::IString> group;
    file->GetGroupId(group.OutParam());
    Ref<qvl::ICollection> sizes = MakeCollection();
    for (int index = 0; index < 4; ++index) {
        Ref<qvl::IVariant> size;
        qvl::VariantFactory::Instance()->CreateInt(0, size.OutParam());
        sizes->Add(size.Get());
    }
    ASSERT_EQ(master.client->ChangeSlotListInRoom(roomId.c_str(), Texts({"tab", "0", "0_0", "1"}).Get(),
                                                  Texts({"", "", sltest::Text(group.Get()), ""}).Get(), sizes.Get(),
                                                  Texts({"", "", "", ""}).Get(),
                                                  Texts({"tab", "view", "layer", "view"}).Get()),
              0);
    Ref<qvl::ICollection> emails = MakeCollection();
    emails->Add(MakeString("follower@example.com").Get());
    ASSERT_EQ(master.client->InviteUsersByEmail(roomId.c_str(), emails.Get()), 0);
    ASSERT_TRUE(events->WaitFor("RoomAdded"));

    // The following station enters the room in a tab of one view.
    Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    const std::string ownTitle = TitleOf(tab.Get());
    ASSERT_EQ(session->EnterRoomInTab(roomId, tab.Get()), 0);
    ASSERT_TRUE(RunUntil([&] {
        Ref<qvl::ICollection> layers;
        toolstest::ToolsWiring::View(tab.Get(), 0)->GetLayers(layers.OutParam());
        return layers && layers->GetCount() == 1;
    }));
    int role = -1;
    ASSERT_EQ(session->GetRoleOf(tab.Get(), &role), 0);
    EXPECT_NE(role, ROLE_MASTER);
    // The tab carries the room's title while it follows the room.
    EXPECT_TRUE(RunUntil([&] { return TitleOf(tab.Get()) == "<Stone 7>"; })) << TitleOf(tab.Get());
    // A follower's views take no layers of their own.
    EXPECT_TRUE(RunUntil([&] { return AllLocked(tab.Get(), true); }));
    Ref<qvl::ICollection> layers;
    toolstest::ToolsWiring::View(tab.Get(), 0)->GetLayers(layers.OutParam());
    Ref<vk::IData> shown;
    layers->GetItemRef<vk::IDataViewLayer>(0)->GetData(shown.OutParam());
    EXPECT_EQ(GroupIdOf(GetAttachedCombinedRoomFile(shown.Get()).Get()), sltest::Text(group.Get()));
    Ref<qvl::IString> shownPath;
    qvl::QueryRef<vk::IFileData>(shown.Get())->GetFileName(shownPath.OutParam());
    std::ifstream cached(sltest::Text(shownPath.Get()), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(cached), {}), content) << "the whole file, from the cache";
    EXPECT_EQ(sltest::Text(shownPath.Get()).rfind(scratch.String() + "/cache/", 0), 0u);
    ASSERT_TRUE(RunUntil([&] { return sstest::ReceivedByServer(server, "request-room-slots-state") >= 1; }));

    // What the master's tab shows appears in the follower's tab: the state
    // of a tab of two views whose second view is active, published by the
    // master, is applied; the follower's own change is held back.
    Ref<vk::IViewTab7> masterTab = wiring.AddTab(2);
    Ref<CStateTexts> texts(new CStateTexts);
    qvl::QueryRef<ICooperable>(masterTab.Get())->StateChanged(texts.Get(), 0, true);
    Ref<qvl::IObject> second;
    masterTab->GetView(1, second.OutParam());
    ASSERT_EQ(masterTab->ActivateView(second.Get()), 0);
    qvl::QueryRef<ICooperable>(masterTab.Get())->StateChanged(texts.Get(), 0, false);
    ASSERT_FALSE(texts->last.empty());
    ASSERT_GE(tab->GetViewsCount(), 2);
    const int before = ActiveIndex(tab.Get());
    ASSERT_NE(before, 1);
    Ref<qvl::IObject> followerSecond;
    tab->GetView(1, followerSecond.OutParam());
    tab->ActivateView(followerSecond.Get());
    EXPECT_EQ(ActiveIndex(tab.Get()), before) << "a follower does not lead its tab";
    ASSERT_EQ(master.client->RoomPublish(roomId.c_str(), "tab", texts->last.c_str()), 0);
    ASSERT_TRUE(RunUntil([&] { return ActiveIndex(tab.Get()) == 1; }));

    // A tab outside any room, activated, has every view unlocked, whoever
    // locked it.
    toolstest::ToolsWiring::View(masterTab.Get(), 0)->SetLayersLocked(true);
    ASSERT_EQ(wiring.area->ActivateTab(tab.Get()), 0);
    ASSERT_EQ(wiring.area->ActivateTab(masterTab.Get()), 0);
    EXPECT_TRUE(RunUntil([&] { return AllLocked(masterTab.Get(), false); }));

    // Out of the room, the tab has its own title back; a tab that never
    // followed a room kept its own all along.
    const std::string spareTitle = TitleOf(masterTab.Get());
    ASSERT_EQ(session->LeaveRoomOfTab(tab.Get()), 0);
    EXPECT_TRUE(RunUntil([&] { return TitleOf(tab.Get()) == ownTitle; })) << TitleOf(tab.Get());
    EXPECT_EQ(TitleOf(masterTab.Get()), spareTitle);
    // Activated again, the tab that left the room has its views unlocked.
    ASSERT_EQ(wiring.area->ActivateTab(tab.Get()), 0);
    EXPECT_TRUE(RunUntil([&] { return AllLocked(tab.Get(), false); }));
    ASSERT_EQ(locker->Uninitialize(), 0);
    locker->ReleaseImports();
}

TEST(TwoStations, ALayerTheMasterAddsToItsRoomsTabReachesTheRoom)
{
    PluginStation station;
    SLTEST_START_SERVER(station.server, "normal");
    toolstest::ToolsWiring& wiring = station.wiring;
    Ref<CSharedSession>& session = station.session;
    ASSERT_TRUE(station.Start("lead@example.com"));
    const std::string roomId = sstest::CreateFirstRoom(session->Client(), station.events.Get(), "Stone 11");
    ASSERT_FALSE(roomId.empty());
    Ref<IRoomList> rooms;
    Ref<IRoom> room;
    session->Client()->GetRoomList(rooms.OutParam());
    ASSERT_EQ(rooms->FindById(roomId.c_str(), room.OutParam()), 0);

    Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    ASSERT_EQ(session->EnterRoomInTab(roomId, tab.Get()), 0);
    ASSERT_TRUE(RunUntil([&] {
        int role = -1;
        Ref<IRoomTabLink> link;
        session->Links()->FindLinkByObject(tab.Get(), link.OutParam());
        return link && link->GetStatus() == kLinkConnected && session->GetRoleOf(tab.Get(), &role) >= 0 &&
               role == ROLE_MASTER && CoopDataServerOf(link.Get());
    }));

    // The master lays a file out in its tab: the file goes into the room.
    const std::string path = station.scratch.String() + "/facet.jpg";
    std::ofstream(path, std::ios::binary) << std::string(4000, 'f');
    Ref<sstest::CLoadedItem> item(new sstest::CLoadedItem({path}));
    Ref<vk::IDataViewLayer> layer =
        Ref<sstest::CCoopLayer>(new sstest::CCoopLayer("facet", static_cast<vk::IFileData1*>(item.Get())))->AsLayer();
    ASSERT_EQ(toolstest::ToolsWiring::View(tab.Get(), 0)->AddLayer(layer.Get()), 0);
    ASSERT_TRUE(RunUntil([&] {
        Ref<IRoomFileList> files;
        int count = 0;
        return room->GetFileList(files.OutParam()) >= 0 && files && files->GetCount(&count) >= 0 && count == 1;
    }));
    Ref<IRoomTabLink> link;
    session->Links()->FindLinkByRoomId(roomId.c_str(), link.OutParam());
    ASSERT_TRUE(link);
    Ref<CSimpleRoomDataServer> roomServer = static_cast<CRoomTabLink*>(link.Get())->DataServer();
    ASSERT_TRUE(roomServer);
    EXPECT_EQ(roomServer->GetDataCount(), 1);
    Ref<ICombinedRoomFile> group = GetAttachedCombinedRoomFile(static_cast<vk::IFileData1*>(item.Get()));
    ASSERT_TRUE(group);
    // The room's slots now lay the file out as the first view's layer.
    ASSERT_TRUE(RunUntil([&] {
        Ref<ICoopEntitySlotList> slotList;
        Ref<ICoopEntitySlot> slot;
        Ref<qvl::IString> filePath;
        if (room->GetSlots(slotList.OutParam()) < 0 || !slotList || slotList->FindById("0_0", slot.OutParam()) < 0 ||
            !slot)
            return false;
        slot->GetFilePath(filePath.OutParam());
        return TextOf(filePath.Get()) == GroupIdOf(group.Get()) && slotList->GetCount() == 3;
    }));
}

// The plug-in's slot that makes a hundred rooms at once, invoked by name.
TEST(TwoStations, AHundredRoomsAreAskedForAtOnce)
{
    PluginStation station;
    SLTEST_START_SERVER(station.server, "normal");
    ASSERT_TRUE(station.Start("many@example.com"));
    ASSERT_TRUE(QMetaObject::invokeMethod(station.session.Get(), "onCreateManyRooms"));
    EXPECT_TRUE(sstest::RunUntil([&] { return sstest::ReceivedByServer(station.server, "create-room") == 100; }));
    EXPECT_TRUE(sstest::RunUntil([&] { return station.events->Count("RoomAdded") == 100; }));
    EXPECT_EQ(station.session->Links()->GetCount(), 0u);
}
