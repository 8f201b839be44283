// Two stations against the socket.io test server, each with a real view tab
// linked to one room: what the master changes is published and appears on
// the other station's tab, what the other station changes is held back, and
// a publication from anyone but the master is refused.
#include "StationRig.h"

#include "PluginStation.h"
#include "RoomDataResponse.h"
#include "SharedSession.h"

#include <ProxyDouble.h>

#include <gtest/gtest.h>

using namespace coop;
using namespace sstest;
using qvl::Ref;

TEST(TabsInARoom, TheMastersChangesAppearOnTheOtherStationAndOnlyTheirs)
{
    RoomOfTwo room;
    SLTEST_START_SERVER(room.server, "normal");
    ASSERT_EQ(room.Open(), "");
    Station& master = *room.master;
    Station& guest = *room.guest;
    const std::string& roomId = room.roomId;
    const sltest::NodeServer& server = room.server;
    Ref<qvl::IString> masterId, guestId;
    master.client->GetThisUserId(masterId.OutParam());
    guest.client->GetThisUserId(guestId.OutParam());
    ASSERT_EQ(master.ActiveIndex(), -1);
    ASSERT_EQ(guest.ActiveIndex(), -1);

    // The master activates its second view: published, then committed.
    // The states its tab raises are kept for the publications below.
    Ref<sstest::CStateTexts> raised(new sstest::CStateTexts);
    ICooperable* masterTab = static_cast<ICooperable*>(master.tab.Get());
    masterTab->StateChanged(raised.Get(), 0, true);
    ASSERT_EQ(master.tab->ActivateView(master.View(1)), 0);
    EXPECT_EQ(master.ActiveIndex(), 1);
    const std::string secondView = raised->last;
    ASSERT_TRUE(RunUntil([&] { return guest.ActiveIndex() == 1; }));
    EXPECT_EQ(ReceivedByServer(server, "room-publish"), 1);

    // The listener's own change is neither sent nor committed.
    ASSERT_EQ(guest.tab->ActivateView(guest.View(0)), 0);
    EXPECT_EQ(guest.ActiveIndex(), 1);
    EXPECT_EQ(ReceivedByServer(server, "room-publish"), 1);

    // Out of the room for a while, the master's own change is committed and
    // not sent.
    ASSERT_EQ(master.links->RemoveLinkByRoomId(roomId.c_str()), 0);
    ASSERT_EQ(master.tab->ActivateView(master.View(0)), 0);
    EXPECT_EQ(master.ActiveIndex(), 0);
    const std::string firstView = raised->last;
    masterTab->StateChanged(raised.Get(), 0, false);
    ASSERT_NE(firstView, secondView);
    LinkTab(master.links.Get(), master.client.Get(), roomId, static_cast<vk::IViewTab*>(master.tab.Get()),
            kLinkConnected);
    EXPECT_EQ(ReceivedByServer(server, "room-publish"), 1);

    // The room's stored states, asked for by the master's own station, come
    // back in the master's name and are applied there too.
    ASSERT_EQ(master.client->RequestRoomSlotsState(roomId.c_str()), 0);
    ASSERT_TRUE(RunUntil([&] { return master.ActiveIndex() == 1; }));

    // A publication in a listener's name, as a server could relay it, is
    // refused; the same in the master's name is applied, and not published
    // again.
    master.Receive(roomId, guestId.Get(), "tab", firstView);
    EXPECT_EQ(master.ActiveIndex(), 1);
    guest.Receive(roomId, guestId.Get(), "tab", firstView);
    EXPECT_EQ(guest.ActiveIndex(), 1);
    guest.Receive(roomId, masterId.Get(), "tab", firstView);
    EXPECT_EQ(guest.ActiveIndex(), 0);
    // The tab's applier commits whatever it is given.
    Ref<IRoomTabLink> guestLink;
    ASSERT_EQ(guest.links->FindLinkByRoomId(roomId.c_str(), guestLink.OutParam()), 0);
    Ref<IRoomDataResponse> second(
        new CRoomDataResponse(roomId.c_str(), sltest::Text(guestId.Get()).c_str(), "tab", secondView.c_str()));
    EXPECT_EQ(guest.plugin->OnTabStateChangedFromServer(guestLink.Get(), second.Get()), 0);
    EXPECT_EQ(guest.ActiveIndex(), 1);
    EXPECT_EQ(guest.plugin->OnTabStateChangedFromServer(nullptr, second.Get()), -4);
    EXPECT_EQ(guest.plugin->OnTabStateChangedFromServer(guestLink.Get(), nullptr), -4);
    EXPECT_EQ(ReceivedByServer(server, "room-publish"), 1);

    // A slot past the tab's views or a view's layers, or of no known form,
    // is applied nowhere and logged as the plug-in's warning.
    Ref<CSharedSession> plugin;
    CSharedSession::GetInstance(&plugin);
    qvltest::SetImport(plugin.Get(), "Logger", static_cast<qvl::ILogger*>(room.logger.Get()));
    const struct {
        const char* slotId;
        const char* logged;
    } misses[] = {
        {"5", "CSharedSession::OnDataViewStateChangedFromServer|viewIndex > tab views count!"},
        {"7_0", "CSharedSession::OnDataViewLayerStateChangedFromServer|viewIndex > tab views count!"},
        {"1_9", "CSharedSession::OnDataViewLayerStateChangedFromServer|layerIndex > view layers count!"},
        {"1_x", "CSharedSession::ServerSlot_OnRoomDataPublished|Unknown slot ID format"},
        {"1_2_3", "CSharedSession::ServerSlot_OnRoomDataPublished|Unknown slot ID format"},
        {"view", "CSharedSession::ServerSlot_OnRoomDataPublished|Unknown slot ID format"},
    };
    for (const auto& miss : misses) {
        room.logger->Clear();
        testing::internal::CaptureStdout();
        guest.Receive(roomId, masterId.Get(), miss.slotId, "{}");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << miss.slotId << ": no failure";
        EXPECT_TRUE(room.logger->Logged(miss.logged)) << miss.slotId;
    }
    // Past the end, each applier says so and ends as with nothing to do.
    Ref<IRoomDataResponse> far(new CRoomDataResponse(roomId.c_str(), sltest::Text(masterId.Get()).c_str(), "5", "{}"));
    EXPECT_EQ(guest.plugin->OnDataViewStateChangedFromServer(guestLink.Get(), 5, far.Get()), 0);
    EXPECT_EQ(guest.plugin->OnDataViewLayerStateChangedFromServer(guestLink.Get(), 1, 9, far.Get()), 0);
    EXPECT_EQ(guest.plugin->OnDataViewStateChangedFromServer(guestLink.Get(), 0, nullptr), -4);
    EXPECT_EQ(guest.plugin->OnDataViewLayerStateChangedFromServer(nullptr, 0, 0, far.Get()), -4);
    plugin->ReleaseImports();
    sltest::WireImports();
    EXPECT_EQ(guest.ActiveIndex(), 1);
    // A negative view number is asked of the tab, which has no such view:
    // nothing is applied, and the failure is printed.
    testing::internal::CaptureStdout();
    guest.Receive(roomId, masterId.Get(), "-1", "{}");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("QVL_FORWARD_FAILURE"), std::string::npos) << printed;
    EXPECT_NE(printed.find("QVL_ASSERT_AND_RETURN_IF_FAILED"), std::string::npos) << printed;
    EXPECT_EQ(guest.ActiveIndex(), 1);

    // Without a link the tab behaves as without the cooperative mode.
    ASSERT_EQ(guest.links->RemoveLinkByRoomId(roomId.c_str()), 0);
    ASSERT_EQ(guest.tab->ActivateView(guest.View(1)), 0);
    ASSERT_EQ(guest.tab->ActivateView(guest.View(0)), 0);
    EXPECT_EQ(guest.ActiveIndex(), 0);
    EXPECT_EQ(ReceivedByServer(server, "room-publish"), 1);
}

TEST(TabsInARoom, OnlyAConnectedMasterPublishes)
{
    const struct {
        bool linked;
        int status;
        bool connected;
        UserRole role;
        LocalChange outcome;
    } cases[] = {
        {false, -1, true, kRoleMaster, LocalChange::Commit},
        {true, kLinkCreating, true, kRoleListener, LocalChange::Commit},
        {true, kLinkConnecting, false, kRoleNone, LocalChange::Commit},
        {true, kLinkConnected, false, kRoleMaster, LocalChange::Drop},
        {true, kLinkConnected, true, kRoleListener, LocalChange::Drop},
        {true, kLinkConnected, true, kRoleGuest, LocalChange::Drop},
        {true, kLinkConnected, true, kRoleNone, LocalChange::Drop},
        {true, kLinkConnected, true, kRoleMaster, LocalChange::PublishAndCommit},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideLocalChange(c.status, c.linked, c.connected, c.role), c.outcome)
            << c.linked << " " << c.status << " " << c.connected << " " << c.role;
}
