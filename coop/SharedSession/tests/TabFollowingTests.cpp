// Two stations against the socket.io test server, each with a real view tab
// linked to one room: what the master changes is published and appears on
// the other station's tab, what the other station changes is held back, and
// a publication from anyone but the master is refused.
#include "StateRouter.h"

#include "CoopShared.h"
#include "RoomDataResponse.h"

#include "TabsWiring.h"
#include "TestSupport.h"
#include "tabs/ViewTab.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace coop;
using qvl::Ref;
using tabstest::CTestView;

namespace {

bool RunUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(30000);
    while (!condition() && !deadline.hasExpired()) {
        qvl::PumpNotificationMessages();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

// How many events of that name the server has received from all clients.
int ReceivedByServer(const sltest::NodeServer& server, const std::string& name)
{
    const std::string body = sltest::HttpGet("http://" + server.Endpoint() + "/test/received");
    int count = 0;
    const std::string key = "\"name\":\"" + name + "\"";
    for (size_t at = body.find(key); at != std::string::npos; at = body.find(key, at + 1))
        ++count;
    return count;
}

// One station: its client, a tab of two views linked to the room, and the
// router between them.
struct Station {
    Station(const std::string& endpoint, const std::string& email)
        : client(sltest::MakeClient(endpoint)), events(new sltest::CEventRecorder()), email(email)
    {
        events->Watch(client.Get());
        tab->PlaceView(views[0]->View());
        tab->PlaceView(views[1]->View());
    }
    ~Station()
    {
        router.reset();
        events->Unwatch(client.Get());
    }
    bool SignUpAndIn()
    {
        const RGBColor color{9, 9, 9};
        return client->SignUp(email.c_str(), "pw", email.c_str(), &color) == 0 &&
               events->WaitFor("ThisUserSignedUp") && client->SignIn(email.c_str(), "pw") == 0 &&
               events->WaitFor("ThisUserSignedIn");
    }
    void Follow(const std::string& roomId)
    {
        links.Link(roomId, static_cast<vk::IViewTab*>(tab.Get()), kLinkConnected);
        router.reset(new CStateRouter(client.Get(), &links));
        ASSERT_EQ(router->Watch(static_cast<vk::IViewTab*>(tab.Get())), 0);
        QObject::connect(router.get(), &CStateRouter::applied, [this] { ++applied; });
        QObject::connect(router.get(), &CStateRouter::refused, [this] { ++refused; });
    }
    int ActiveIndex()
    {
        Ref<vk::IViewTabState> state;
        tab->GetState(state.OutParam());
        int index = -2;
        state->GetActiveViewIndex(&index);
        return index;
    }
    qvl::IObject* View(int index) { return views[index]->View(); }

    Ref<ICooperativeClient> client;
    Ref<sltest::CEventRecorder> events;
    std::string email;
    Ref<CViewTab> tab{new CViewTab};
    Ref<CTestView> views[2] = {Ref<CTestView>(new CTestView), Ref<CTestView>(new CTestView)};
    CRoomTabLinks links;
    std::unique_ptr<CStateRouter> router;
    int applied = 0;
    int refused = 0;
};

}  // namespace

TEST(TabsInARoom, TheMastersChangesAppearOnTheOtherStationAndOnlyTheirs)
{
    tabstest::TabsWiring wiring;
    // With the cooperative plug-in present, a tab commits no state by itself.
    Ref<datatest::CTestData> session = datatest::Item("session");
    wiring.Import("SharedSession", session->Data());
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sltest::NodeServer server;
    SLTEST_START_SERVER(server, "normal");

    Station master(server.Endpoint(), "master@example.com");
    Station guest(server.Endpoint(), "guest@example.com");
    ASSERT_TRUE(master.SignUpAndIn());
    ASSERT_TRUE(guest.SignUpAndIn());
    const RGBColor color{1, 2, 3};
    ASSERT_EQ(master.client->CreateRoom("Stone 7", 1, &color), 0);
    ASSERT_TRUE(master.events->WaitFor("RoomAdded"));
    Ref<IRoomList> rooms;
    Ref<IRoom> room;
    master.client->GetRoomList(rooms.OutParam());
    ASSERT_EQ(rooms->GetAt(0, room.OutParam()), 0);
    Ref<qvl::IString> id;
    room->GetId(id.OutParam());
    const std::string roomId = sltest::Text(id.Get());
    Ref<qvl::ICollection> emails = MakeCollection();
    emails->Add(MakeString(guest.email).Get());
    ASSERT_EQ(master.client->InviteUsersByEmail(roomId.c_str(), emails.Get()), 0);
    ASSERT_TRUE(guest.events->WaitFor("RoomAdded"));
    ASSERT_EQ(guest.client->EnterRoom(roomId.c_str()), 0);
    ASSERT_TRUE(master.events->WaitFor("RoomUserPresenceChanged"));
    Ref<qvl::IString> masterId, guestId;
    master.client->GetThisUserId(masterId.OutParam());
    guest.client->GetThisUserId(guestId.OutParam());
    master.Follow(roomId);
    guest.Follow(roomId);
    ASSERT_EQ(master.ActiveIndex(), -1);
    ASSERT_EQ(guest.ActiveIndex(), -1);

    // The master activates its second view: published, then committed.
    ASSERT_EQ(master.tab->ActivateView(master.View(1)), 0);
    EXPECT_EQ(master.ActiveIndex(), 1);
    ASSERT_TRUE(RunUntil([&] { return guest.applied == 1; }));
    EXPECT_EQ(guest.ActiveIndex(), 1);
    EXPECT_EQ(ReceivedByServer(server, "room-publish"), 1);

    // The listener's own change is neither sent nor committed.
    ASSERT_EQ(guest.tab->ActivateView(guest.View(0)), 0);
    EXPECT_EQ(guest.ActiveIndex(), 1);
    EXPECT_EQ(ReceivedByServer(server, "room-publish"), 1);

    // A publication in a listener's name, as a server could relay it, is
    // refused; so is one that names a slot the tab does not have.
    Ref<vk::IViewTabState> state;
    guest.tab->GetState(state.OutParam());
    Ref<IRoomDataResponse> forged(new CRoomDataResponse(roomId.c_str(), sltest::Text(guestId.Get()).c_str(), "tab",
                                                        "{}"));
    EXPECT_EQ(master.router->ApplyPublication(forged.Get()), 1);
    EXPECT_EQ(master.refused, 1);
    EXPECT_EQ(master.ActiveIndex(), 1);
    Ref<IRoomDataResponse> farView(new CRoomDataResponse(roomId.c_str(), sltest::Text(masterId.Get()).c_str(), "5",
                                                         "{}"));
    EXPECT_EQ(guest.router->ApplyPublication(farView.Get()), 1);
    EXPECT_EQ(master.applied, 0);

    // Without a link the tab behaves as without the cooperative mode.
    guest.links.UnlinkRoom(roomId);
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
