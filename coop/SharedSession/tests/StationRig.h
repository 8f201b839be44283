// Two stations of one process for the tests of linked tabs: each with its
// own client of the socket.io test server and a real view tab of two test
// views, and a room that the first creates and the second enters.
#pragma once

#include "CoopShared.h"
#include "QtApplication.h"
#include "StateRouter.h"
#include "TabsWiring.h"
#include "TestSupport.h"
#include "tabs/ViewTab.h"

#include <memory>
#include <string>

namespace sstest {

// How many events of that name the server has received from all clients.
inline int ReceivedByServer(const sltest::NodeServer& server, const std::string& name)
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
        const coop::RGBColor color{9, 9, 9};
        return client->SignUp(email.c_str(), "pw", email.c_str(), &color) == 0 && events->WaitFor("ThisUserSignedUp") &&
               client->SignIn(email.c_str(), "pw") == 0 && events->WaitFor("ThisUserSignedIn");
    }
    void Follow(const std::string& roomId)
    {
        links.Link(roomId, static_cast<vk::IViewTab*>(tab.Get()), coop::kLinkConnected);
        router.reset(new coop::CStateRouter(client.Get(), &links));
        ASSERT_EQ(router->Watch(static_cast<vk::IViewTab*>(tab.Get())), 0);
        QObject::connect(router.get(), &coop::CStateRouter::applied, [this] { ++applied; });
        QObject::connect(router.get(), &coop::CStateRouter::refused, [this] { ++refused; });
    }
    int ActiveIndex()
    {
        qvl::Ref<vk::IViewTabState> state;
        tab->GetState(state.OutParam());
        int index = -2;
        state->GetActiveViewIndex(&index);
        return index;
    }
    qvl::IObject* View(int index) { return views[index]->View(); }

    qvl::Ref<coop::ICooperativeClient> client;
    qvl::Ref<sltest::CEventRecorder> events;
    std::string email;
    qvl::Ref<CViewTab> tab{new CViewTab};
    qvl::Ref<tabstest::CTestView> views[2] = {qvl::Ref<tabstest::CTestView>(new tabstest::CTestView),
                                              qvl::Ref<tabstest::CTestView>(new tabstest::CTestView)};
    coop::CRoomTabLinks links;
    std::unique_ptr<coop::CStateRouter> router;
    int applied = 0;
    int refused = 0;
};

// The master creates a room and invites the guest, who enters it; the
// room's id, or "" when a step failed.
inline std::string OpenSharedRoom(Station& master, Station& guest)
{
    const coop::RGBColor color{1, 2, 3};
    if (master.client->CreateRoom("Stone 7", 1, &color) != 0 || !master.events->WaitFor("RoomAdded"))
        return "";
    qvl::Ref<coop::IRoomList> rooms;
    qvl::Ref<coop::IRoom> room;
    master.client->GetRoomList(rooms.OutParam());
    if (!rooms || rooms->GetAt(0, room.OutParam()) != 0)
        return "";
    qvl::Ref<qvl::IString> id;
    room->GetId(id.OutParam());
    const std::string roomId = sltest::Text(id.Get());
    qvl::Ref<qvl::ICollection> emails = coop::MakeCollection();
    emails->Add(coop::MakeString(guest.email).Get());
    if (master.client->InviteUsersByEmail(roomId.c_str(), emails.Get()) != 0 || !guest.events->WaitFor("RoomAdded") ||
        guest.client->EnterRoom(roomId.c_str()) != 0 || !master.events->WaitFor("RoomUserPresenceChanged"))
        return "";
    return roomId;
}

// Two stations whose tabs follow one room: the shell's tab wiring (with the
// cooperative plug-in present, so that tabs commit no state by themselves),
// the test server, and the stations once Open has run.
struct RoomOfTwo {
    tabstest::TabsWiring wiring;
    qvl::Ref<datatest::CTestData> session = datatest::Item("session");
    qvl::Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sltest::NodeServer server;
    std::unique_ptr<Station> master;
    std::unique_ptr<Station> guest;
    std::string roomId;

    RoomOfTwo() { wiring.Import("SharedSession", session->Data()); }
    // Signs both in, opens the room and links both tabs to it; "" on
    // success, otherwise the step that failed.
    std::string Open()
    {
        master.reset(new Station(server.Endpoint(), "master@example.com"));
        guest.reset(new Station(server.Endpoint(), "guest@example.com"));
        if (!master->SignUpAndIn() || !guest->SignUpAndIn())
            return "sign-in";
        roomId = OpenSharedRoom(*master, *guest);
        if (roomId.empty())
            return "room";
        master->Follow(roomId);
        guest->Follow(roomId);
        return "";
    }
};

}  // namespace sstest
