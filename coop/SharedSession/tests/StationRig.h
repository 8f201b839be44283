// Two stations of one process for the tests of linked tabs: each with its
// own client of the socket.io test server and a real view tab of two test
// views, and a room that the first creates and the second enters.
#pragma once

#include "Accounts.h"
#include "OpenedRooms.h"
#include "QtApplication.h"
#include "RoomTabLink.h"
#include "StateRouter.h"
#include "TabsWiring.h"
#include "tabs/ViewTab.h"

#include <memory>
#include <string>

namespace sstest {

// Links the tab to the room in the registry with the given status, as the
// plug-in object does once the room is known (its data server has no
// downloader: it fetches and loads nothing).
inline qvl::Ref<coop::CRoomTabLink> LinkTab(coop::COpenedRooms* links, coop::ICooperativeClient* client,
                                            const std::string& roomId, qvl::IObject* tab, int status)
{
    qvl::Ref<coop::CRoomTabLink> link(new coop::CRoomTabLink(client, nullptr, tab, "Room", 0));
    link->SetRoomId(roomId.c_str());
    link->SetStatus(status);
    links->AddLink(link.Get());
    return link;
}

// One station: an account, a tab of two views linked to the room, and the
// router between them.
struct Station : Account {
    Station(const std::string& endpoint, const std::string& email) : Account(endpoint, email)
    {
        tab->PlaceView(views[0]->View());
        tab->PlaceView(views[1]->View());
    }
    ~Station() { router.reset(); }
    void Follow(const std::string& roomId)
    {
        LinkTab(links.Get(), client.Get(), roomId, static_cast<vk::IViewTab*>(tab.Get()), coop::kLinkConnected);
        router.reset(new coop::CStateRouter(client.Get(), links.Get()));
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

    qvl::Ref<CViewTab> tab{new CViewTab};
    qvl::Ref<tabstest::CTestView> views[2] = {qvl::Ref<tabstest::CTestView>(new tabstest::CTestView),
                                              qvl::Ref<tabstest::CTestView>(new tabstest::CTestView)};
    qvl::Ref<coop::COpenedRooms> links{new coop::COpenedRooms};
    std::unique_ptr<coop::CStateRouter> router;
    int applied = 0;
    int refused = 0;
};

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
        roomId = OpenSharedRoom(*master, guest.get());
        if (roomId.empty())
            return "room";
        master->Follow(roomId);
        guest->Follow(roomId);
        return "";
    }
};

}  // namespace sstest
