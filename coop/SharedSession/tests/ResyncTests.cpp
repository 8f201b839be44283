// When a station's tab is laid out from its room's slots: the link of a room
// this station follows stays marked ("resync pending") until the slots have
// been applied, so that a run that could not lay the tab out is done again
// when the user comes back to the tab; a room this station created for a tab
// it leads is told the tab's slots as soon as the station is inside; and a
// wait for the room's files that the user cancels closes the room's tab and
// leaves the room. Against the socket.io test server on loopback, with the
// plug-in over the real tab area.
#include "SharedSession.h"

#include "Accounts.h"
#include "LoadedItem.h"
#include "PluginStation.h"
#include "QtApplication.h"
#include "RoomTabLink.h"
#include "SlotScripts.h"
#include "TabState.h"
#include "TabSynchronizer.h"
#include "WaitSteps.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace coop;
using qvl::Ref;
using sstest::ChangeSlots;
using sstest::LayerCount;
using sstest::PluginStation;
using sstest::RunUntil;
using sstest::SlotsOf;

namespace {

std::string UserIdOf(ICooperativeClient* client)
{
    Ref<qvl::IString> id;
    client->GetThisUserId(id.OutParam());
    return TextOf(id.Get());
}

bool HasPendingNotification(ICooperativeClient* client, const std::string& roomId)
{
    Ref<IRoomList> rooms;
    Ref<IRoom> room;
    Ref<IUserToRoomNotification> pending;
    return client->GetRoomList(rooms.OutParam()) >= 0 && rooms &&
           rooms->FindById(roomId.c_str(), room.OutParam()) >= 0 && room &&
           room->GetPendingNotification(pending.OutParam()) >= 0 && pending;
}

std::string RoomIdByTitle(ICooperativeClient* client, const std::string& title)
{
    Ref<IRoomList> rooms;
    client->GetRoomList(rooms.OutParam());
    for (int index = 0; rooms && index < rooms->GetCount(); ++index) {
        Ref<IRoom> room;
        Ref<qvl::IString> text, id;
        rooms->GetAt(index, room.OutParam());
        room->GetTitle(text.OutParam());
        room->GetId(id.OutParam());
        if (TextOf(text.Get()) == title)
            return TextOf(id.Get());
    }
    return {};
}

// The plug-in's station, which loads room files as test items and shows
// them in test layers, signed in.
struct FollowingStation {
    bool Start(const std::string& user)
    {
        station.wiring.host->createDataViewLayer = [](vk::IData* data, vk::ICommandLineParameters*,
                                                      vk::IDataViewLayer** out) {
            *out = Ref<vk::IDataViewLayer>(new tabstest::CTestLayer("room file", data)).Detach();
            return 0;
        };
        qvltest::SetImport(station.session.Get(), "IntakeHub", static_cast<vk::IIntakeHub*>(hub.Get()));
        qvltest::SetImport(station.session.Get(), "DataLoader", static_cast<vk::IIntakeHub*>(hub.Get()));
        email = user;
        return station.Start(user);
    }
    // The master's room, to which this station's user is invited, names in
    // a layer slot a file that the master has uploaded and, when asked, put
    // into the room with its downloads held back. "" once the station knows
    // the slots, otherwise the step that failed.
    std::string InvitedToRoomOf(sstest::Account& master, bool putHeld, std::string* roomId, Ref<IRoomFile>* file)
    {
        *roomId = sstest::OpenSharedRoom(master, nullptr);
        const std::string path = station.scratch.String() + "/stone.jpg";
        std::ofstream(path, std::ios::binary) << std::string(3000, 's');
        Ref<IHTTPResponse> reply;
        if (roomId->empty() ||
            master.client->UploadFile(path.c_str(), nullptr, nullptr, reply.OutParam(), file->OutParam()) != 0)
            return "upload";
        if (putHeld) {
            sstest::HoldDownloads(station.server, file->Get());
            if (master.client->AddFileToRoom(roomId->c_str(), file->Get()) != 0)
                return "file";
        }
        Ref<qvl::IString> group;
        (*file)->GetGroupId(group.OutParam());
        Ref<qvl::ICollection> emails = MakeCollection();
        emails->Add(MakeString(email).Get());
        if (ChangeSlots(master, *roomId, {"tab", "0", "0_0"}, {"tab", "view", "layer"},
                        {"", "", sltest::Text(group.Get())}) != 0 ||
            master.client->InviteUsersByEmail(roomId->c_str(), emails.Get()) != 0 ||
            !station.events->WaitFor("RoomAdded") ||
            !RunUntil([&] { return SlotsOf(station.session->Client(), *roomId).size() == 3u; }))
            return "slots";
        return "";
    }
    Ref<IRoomTabLink> LinkOf(vk::IViewTab* tab)
    {
        Ref<IRoomTabLink> link;
        station.session->Links()->FindLinkByObject(tab, link.OutParam());
        return link;
    }

    PluginStation station;
    Ref<sstest::CItemHub> hub{new sstest::CItemHub};
    std::string email;
};

// The following station signed in, invited to the room of a scripted master.
class InvitedFollower : public ::testing::Test {
protected:
    // putHeld: the file of the room's layer slot is in the room, its
    // downloads held back.
    void Open(bool putHeld)
    {
        SLTEST_START_SERVER(follower.station.server, "normal");
        ASSERT_TRUE(follower.Start("follower@example.com"));
        master.reset(new sstest::Account(follower.station.server.Endpoint(), "master@example.com"));
        ASSERT_TRUE(master->SignUpAndIn());
        ASSERT_EQ(follower.InvitedToRoomOf(*master, putHeld, &roomId, &file), "");
    }

    FollowingStation follower;
    std::unique_ptr<sstest::Account> master;
    std::string roomId;
    Ref<IRoomFile> file;
};

}  // namespace

// The master's room names in a layer slot a file that it has uploaded but not
// yet put into the room.
TEST_F(InvitedFollower, AFollowersTabLaidOutInVainIsLaidOutWhenTheUserComesBackToIt)
{
    ASSERT_NO_FATAL_FAILURE(Open(false));
    PluginStation& station = follower.station;
    const sltest::NodeServer& server = station.server;
    Ref<CSharedSession>& session = station.session;
    Ref<qvl::IString> group;
    file->GetGroupId(group.OutParam());

    // Entering, the follower cannot show the layer: the link stays marked
    // and the server is not asked for the slots' states.
    Ref<vk::IViewTab7> tab = station.wiring.AddTab(1);
    ASSERT_EQ(session->EnterRoomInTab(roomId, tab.Get()), 0);
    Ref<IRoomTabLink> link = follower.LinkOf(tab.Get());
    ASSERT_TRUE(link);
    ASSERT_TRUE(RunUntil([&] { return link->GetStatus() == kLinkConnected && link->IsResyncPending(); }));
    EXPECT_EQ(sstest::ReceivedByServer(server, "request-room-slots-state"), 0);
    EXPECT_EQ(LayerCount(tab.Get(), 0), 0);

    // The user looks at another tab, and the file reaches the room and the
    // follower's cache.
    Ref<vk::IViewTab7> other = station.wiring.AddTab(1);
    ASSERT_TRUE(RunUntil([&] { return station.wiring.ActiveTab().Get() == other.Get(); }));
    ASSERT_EQ(master->client->AddFileToRoom(roomId.c_str(), file.Get()), 0);
    ASSERT_TRUE(RunUntil([&] {
        Ref<ICoopDataServer> data = CoopDataServerOf(link.Get());
        Ref<vk::IData> item;
        return data && data->FindDataByGroupId(sltest::Text(group.Get()).c_str(), item.OutParam()) >= 0 && item;
    }));
    EXPECT_TRUE(link->IsResyncPending()) << "nothing but the user's return lays the tab out";
    EXPECT_EQ(LayerCount(tab.Get(), 0), 0);

    // Back in the room's tab: the tab is laid out, the link no longer
    // marked, and the states are asked for.
    ASSERT_EQ(station.wiring.area->ActivateTab(tab.Get()), 0);
    EXPECT_TRUE(RunUntil([&] { return LayerCount(tab.Get(), 0) == 1 && !link->IsResyncPending(); }));
    EXPECT_TRUE(RunUntil([&] { return sstest::ReceivedByServer(server, "request-room-slots-state") == 1; }));

    // The master asks the follower for attention: the notification waits
    // while the user looks at a tab without a room, which lays nothing out,
    // and is read when the user comes back to the room's tab.
    ASSERT_EQ(station.wiring.area->ActivateTab(other.Get()), 0);
    ASSERT_TRUE(RunUntil([&] { return station.wiring.ActiveTab().Get() == other.Get(); }));
    ASSERT_EQ(master->client->NotifyUserInRoom(roomId.c_str(), UserIdOf(session->Client()).c_str()), 0);
    ASSERT_TRUE(RunUntil([&] { return HasPendingNotification(session->Client(), roomId); }));
    ASSERT_EQ(station.wiring.area->ActivateTab(tab.Get()), 0);
    EXPECT_TRUE(RunUntil([&] { return !HasPendingNotification(session->Client(), roomId); }));
    EXPECT_EQ(sstest::ReceivedByServer(server, "request-room-slots-state"), 1) << "nothing was waiting to be laid out";
}

TEST(RoomResync, ARoomCreatedForALedTabIsToldTheTabsSlotsAsSoonAsItsCreatorIsInside)
{
    FollowingStation creator;
    PluginStation& station = creator.station;
    SLTEST_START_SERVER(station.server, "normal");
    ASSERT_TRUE(creator.Start("creator@example.com"));
    ICooperativeClient* client = station.session->Client();

    // The tab shows two views side by side (four with the hidden row); the
    // room is made for it as the dock panel makes it.
    Ref<vk::IViewTab7> tab = station.wiring.AddTab(2);
    ASSERT_EQ(tab->GetViewsCount(), 4);
    const int64_t created = 1700000000;
    Ref<CRoomTabLink> link(new CRoomTabLink(client, station.session->Downloader(), tab.Get(), "Stone 9", created));
    link->SetCreatedHere(true);
    station.session->Links()->AddLink(link.Get());
    const RGBColor color{7, 8, 9};
    ASSERT_EQ(client->CreateRoom("Stone 9", created, &color), 0);
    ASSERT_TRUE(station.events->WaitFor("RoomAdded"));
    const std::string roomId = RoomIdByTitle(client, "Stone 9");
    ASSERT_FALSE(roomId.empty());
    const int listsBefore = sstest::ReceivedByServer(station.server, "change-slot-list-in-room");
    EXPECT_EQ(listsBefore, 0);
    link->SetRoomId(roomId.c_str());
    link->SetStatus(kLinkConnecting);
    ASSERT_EQ(client->EnterRoom(roomId.c_str()), 0);

    // Inside, with nothing of the tab changed: the room has the tab's
    // slots, once, and the link is neither created here nor marked.
    ASSERT_TRUE(RunUntil([&] { return link->GetStatus() == kLinkConnected; }));
    EXPECT_TRUE(RunUntil([&] {
        return SlotsOf(client, roomId) == std::vector<std::string>{"tab", "0", "1", "2", "3"};
    })) << ::testing::PrintToString(SlotsOf(client, roomId));
    EXPECT_EQ(sstest::ReceivedByServer(station.server, "change-slot-list-in-room"), 1);
    EXPECT_FALSE(link->IsCreatedHere());
    EXPECT_FALSE(link->IsResyncPending());
    EXPECT_EQ(sstest::ReceivedByServer(station.server, "request-room-slots-state"), 0)
        << "the creator lays nothing out";
}

// The master's room lays out a file whose download the server holds back, so
// that the follower waits for it.
TEST_F(InvitedFollower, AWaitTheUserCancelsClosesTheRoomsTabAndLeavesTheRoom)
{
    ASSERT_NO_FATAL_FAILURE(Open(true));
    PluginStation& station = follower.station;
    const sltest::NodeServer& server = station.server;
    Ref<CSharedSession>& session = station.session;

    // Entering, the follower waits behind the progress dialog; the user
    // cancels it.
    Ref<vk::IViewTab7> tab = station.wiring.AddTab(1);
    const int tabs = station.wiring.area->GetTabsCount();
    sstest::WaitSteps steps;
    steps.OnDialog(&sstest::CancelWait);
    ASSERT_EQ(session->EnterRoomInTab(roomId, tab.Get()), 0);
    EXPECT_TRUE(RunUntil([&] {
        return steps.Done() && station.wiring.area->GetTabsCount() == tabs - 1 && session->Links()->GetCount() == 0 &&
               sstest::ReceivedByServer(server, "leave-room") == 1;
    }));
    EXPECT_EQ(sstest::ReceivedByServer(server, "request-room-slots-state"), 0);
    sstest::HoldDownloads(server, file.Get(), false);
}
