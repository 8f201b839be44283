// Two stations of one process for the tests of linked tabs: each a
// cooperative plug-in object of its own with its client of the socket.io test
// server, and a real view tab of two test views that it listens to, and a
// room that the first creates and the second enters.
#pragma once

#include "Accounts.h"
#include "OpenedRooms.h"
#include "QtApplication.h"
#include "RoomTabLink.h"
#include "ScopedEnvironment.h"
#include "ServerConfig.h"
#include "SharedSession.h"
#include "TabsWiring.h"
#include "tabs/ViewTab.h"

#include "CooperativeClientFactory.h"
#include "RoomDataResponse.h"

#include <ScratchFolder.h>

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

// A plug-in object of its own (not the process's one), started with its
// client of the server at endpoint and its cache below cacheRoot; it has no
// application, so it listens to what it is asked to.
inline qvl::Ref<coop::CSharedSession> StartedPlugin(const std::string& endpoint, const std::string& cacheRoot)
{
    EnsureApplication();
    qvl::Ref<coop::CSharedSession> plugin(new coop::CSharedSession);
    qvl::Ref<coop::CCooperativeClientFactory> factory;
    coop::CCooperativeClientFactory::GetInstance(&factory);
    qvltest::SetImport(plugin.Get(), "CooperativeClientFactory",
                       static_cast<coop::ICooperativeClientFactory*>(factory.Get()));
    qvl::Ref<CServerConfig> config(new CServerConfig(endpoint));
    plugin->SetConfig(config.Get());
    plugin->SetRoomLinkQuestion([](const std::string&) { return false; });
    ScopedEnvironment cache("XDG_CACHE_HOME", cacheRoot.c_str());
    plugin->Initialize();
    return plugin;
}

// One station: a plug-in object, an account over its client, and a tab of
// two views that the plug-in listens to once it is linked to the room.
struct Station : Account {
    Station(const std::string& endpoint, const std::string& email, const std::string& cacheRoot)
        : Station(StartedPlugin(endpoint, cacheRoot), email)
    {
    }
    Station(qvl::Ref<coop::CSharedSession> started, const std::string& email)
        : Account(qvl::Ref<coop::ICooperativeClient>(started->Client()), email), plugin(std::move(started))
    {
        tab->PlaceView(views[0]->View());
        tab->PlaceView(views[1]->View());
    }
    ~Station()
    {
        plugin->Uninitialize();
        plugin->ReleaseImports();
    }
    void Follow(const std::string& roomId)
    {
        LinkTab(links.Get(), client.Get(), roomId, static_cast<vk::IViewTab*>(tab.Get()), coop::kLinkConnected);
        ASSERT_EQ(plugin->AddListenersForTabCooperable(static_cast<vk::IViewTab*>(tab.Get())), 0);
    }
    // The publication reaches the plug-in as the client's event does.
    void Receive(const std::string& roomId, qvl::IString* userId, const char* slotId, const std::string& state)
    {
        qvl::Ref<coop::CRoomDataResponse> publication(
            new coop::CRoomDataResponse(roomId.c_str(), sltest::Text(userId).c_str(), slotId, state.c_str()));
        qvl::NotifyData record{nullptr, nullptr, nullptr, static_cast<qvl::IObject*>(publication.Get()), 0};
        plugin->ServerSlot_OnRoomDataPublished(record);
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

    qvl::Ref<coop::CSharedSession> plugin;
    qvl::Ref<coop::COpenedRooms> links{plugin->Links()};
    qvl::Ref<CViewTab> tab{new CViewTab};
    qvl::Ref<tabstest::CTestView> views[2] = {qvl::Ref<tabstest::CTestView>(new tabstest::CTestView),
                                              qvl::Ref<tabstest::CTestView>(new tabstest::CTestView)};
};

// Two stations whose tabs follow one room: the shell's tab wiring (with the
// cooperative plug-in present, so that tabs commit no state by themselves),
// the test server, and the stations once Open has run.
struct RoomOfTwo {
    tabstest::TabsWiring wiring;
    qvl::Ref<datatest::CTestData> session = datatest::Item("session");
    qvl::Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sltest::NodeServer server;
    qvltest::ScratchFolder caches;
    std::unique_ptr<Station> master;
    std::unique_ptr<Station> guest;
    std::string roomId;

    RoomOfTwo() { wiring.Import("SharedSession", session->Data()); }
    // Signs both in, opens the room and links both tabs to it; "" on
    // success, otherwise the step that failed.
    std::string Open()
    {
        master.reset(new Station(server.Endpoint(), "master@example.com", caches.String() + "/master"));
        guest.reset(new Station(server.Endpoint(), "guest@example.com", caches.String() + "/guest"));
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
