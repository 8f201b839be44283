// The room-tab link and the opened-rooms registry: the link's texts, status
// and role with their events, the registry's look-ups in added order, its
// re-raising of the links' events and its recursive read lock, and, against
// the socket.io test server, the room data server that a link makes for its
// room id, registers and drops, the layers a deleted room file takes out of
// the master's tab, and what the plug-in object does with its registry's
// events.
#include "CoopTabManager.h"
#include "CoopUtils.h"
#include "OpenedRooms.h"
#include "panels/NotifUserData.h"
#include "RoomTabLink.h"
#include "SharedSession.h"

#include "Accounts.h"
#include "LoadedItem.h"
#include "PeerStation.h"
#include "QtApplication.h"
#include "Downloader.h"
#include "PluginWiring.h"
#include "StorageHosts.h"
#include "ToolsWiring.h"
#include "VariantFactory.h"
#include "tabs/ViewTab.h"

#include <ProxyDouble.h>
#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

using namespace coop;
using qvl::Ref;
using sstest::RunUntil;

namespace {

// Records the events it receives as "name:argument", the argument named by
// the test's own table of objects; may run a step inside each event.
class CEventLog : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CEventLog)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObjectBase::IID(), this)});
    }
    int Notify(qvl::IObject* sender, const char*, const char* name, qvl::IObject* argument, uintptr_t) override
    {
        std::string text = std::string(name) + ":" + NameOf(argument);
        if (qvl::Ref<qvl::IVariant> variant = qvl::QueryRef<qvl::IVariant>(argument)) {
            int value = -100;
            variant->GetInt(&value);
            text = std::string(name) + ":" + std::to_string(value);
        }
        entries.push_back(text);
        senders.push_back(sender);
        if (during)
            during();
        return 0;
    }
    std::string NameOf(qvl::IObject* object) const
    {
        if (object == nullptr)
            return "null";
        const Ref<qvl::IObject> identity = qvl::QueryRef<qvl::IObject>(object);
        for (const auto& named : names)
            if (named.first.Get() == identity.Get())
                return named.second;
        return "?";
    }
    void Name(qvl::IObject* object, const std::string& name)
    {
        names.emplace_back(qvl::QueryRef<qvl::IObject>(object), name);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(entries);
        senders.clear();
        return taken;
    }

    std::vector<std::string> entries;
    std::vector<qvl::IObject*> senders;
    std::vector<std::pair<Ref<qvl::IObject>, std::string>> names;
    std::function<void()> during;
};

using Entries = std::vector<std::string>;

// Subscribes the log to every event of the registry, or of a link.
void Watch(COpenedRooms* rooms, CEventLog* log, bool connect = true)
{
    rooms->RoleChanged(log, 0, connect);
    rooms->StatusChanged(log, 0, connect);
    rooms->LinkAdded(log, 0, connect);
    rooms->LinkRemoved(log, 0, connect);
    rooms->Cleared(log, 0, connect);
    rooms->CancelRequested(log, 0, connect);
}

void Watch(IRoomTabLink* link, CEventLog* log, bool connect = true)
{
    link->StatusChanged(log, 0, connect);
    link->RoleChanged(log, 0, connect);
    link->CancelRequested(log, 0, connect);
}

// A view tab of its own, as the tab area makes them.
Ref<qvl::IObject> NewTab()
{
    Ref<CViewTab> tab(new CViewTab);
    return qvl::QueryRef<qvl::IObject>(static_cast<vk::IViewTab*>(tab.Get()));
}

Ref<CRoomTabLink> NewLink(qvl::IObject* tab, const char* title, int64_t created, const char* roomId = nullptr)
{
    Ref<CRoomTabLink> link(new CRoomTabLink(nullptr, nullptr, tab, title, created));
    if (roomId != nullptr)
        link->SetRoomId(roomId);
    return link;
}

// The link events carry integer variants made by the plug-in's variant
// factory, and the links and the registry log through the plug-in's logger;
// the imports are the plug-in class's own, so they are set for the test.
struct PluginImports {
    PluginImports()
    {
        CSharedSession::GetInstance(&session);
        qvltest::SetImport(session.Get(), "VariantFactory",
                           static_cast<qvl::IVariantFactory*>(qvl::VariantFactory::Instance().Get()));
        qvltest::SetImport(session.Get(), "Logger", static_cast<qvl::ILogger*>(logger.Get()));
    }
    ~PluginImports()
    {
        qvltest::SetImport(session.Get(), "VariantFactory", nullptr);
        qvltest::SetImport(session.Get(), "Logger", nullptr);
    }
    // The plug-in starts over the application with its client of the
    // server, and its user signs up and in and creates the room "Stone 9":
    // the room's id, "" when a step failed. Its client's events are recorded.
    std::string StartWithRoom(qvl::IObject* application, const sltest::NodeServer& server)
    {
        if (sstest::WiredPlugin(application, server.Endpoint()) != session)
            return "";
        session->SetRoomLinkQuestion([](const std::string&) { return false; });
        if (session->Initialize() != 0 || !session->Client())
            return "";
        events->Watch(session->Client());
        if (!sstest::SignUpAndIn(session->Client(), events.Get(), "me@example.com"))
            return "";
        return sstest::CreateFirstRoom(session->Client(), events.Get(), "Stone 9");
    }
    // How many debug entries of the "Main" channel, in that scope, begin so.
    int Count(const std::string& scope, const std::string& text)
    {
        int count = 0;
        for (const std::string& message : logger->Messages())
            count += message.rfind("Main|2|" + scope + "|" + text, 0) == 0 ? 1 : 0;
        return count;
    }
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    Ref<CSharedSession> session;
    Ref<sltest::CEventRecorder> events{new sltest::CEventRecorder()};
};

}  // namespace

TEST(RoomTabLink, TextsStatusAndRoleOfALinkWithoutItsRoom)
{
    PluginImports plugin;
    const Ref<qvl::IObject> tab = NewTab();

    // Empty texts are null; a link without a client stores its room id and
    // makes no data server.
    Ref<CRoomTabLink> untitled = NewLink(tab.Get(), "", 5);
    EXPECT_EQ(untitled->GetTitle(), nullptr);
    EXPECT_EQ(untitled->GetRoomId(), nullptr);
    untitled->SetRoomId("Room7");
    EXPECT_STREQ(untitled->GetRoomId(), "Room7");
    Ref<vk::IDataServer> server;
    EXPECT_EQ(untitled->GetDataServer(server.OutParam()), 0);
    EXPECT_FALSE(server);
    EXPECT_EQ(untitled->GetDataServer(nullptr), -7);
    EXPECT_EQ(untitled->GetTab(nullptr), -7);
    Ref<vk::IViewTab> held;
    ASSERT_EQ(untitled->GetTab(held.OutParam()), 0);
    EXPECT_EQ(qvl::QueryRef<qvl::IObject>(held.Get()).Get(), tab.Get());
    for (int release = 0; release < 2; ++release)
        EXPECT_EQ(untitled->ReleaseDataServer(), 0);

    // The link answers its own interface only; its user data is reached
    // through the container base.
    void* out = nullptr;
    EXPECT_EQ(untitled->QueryInterface(IRoomTabLink::IID(), &out), 0);
    static_cast<IRoomTabLink*>(out)->Release();
    EXPECT_EQ(untitled->QueryInterface(qvl::IUserDataContainer::IID(), &out), -3);
    qvl::IUserDataContainer* data = untitled.Get();
    EXPECT_EQ(data->SetUserData("key", tab.Get()), 0);
    EXPECT_EQ(data->GetUserDataRef<qvl::IObject>("key").Get(), tab.Get());

    // The message texts of each status.
    Ref<CRoomTabLink> link = NewLink(tab.Get(), "Stone 7", 1700000000);
    EXPECT_EQ(link->GetCreationTime(), 1700000000);
    EXPECT_FALSE(link->IsCreatedHere());
    link->SetCreatedHere(true);
    EXPECT_TRUE(link->IsCreatedHere());
    const struct {
        int status;
        const char* title;
        const char* text;
    } statuses[] = {
        {0, "Please wait", "Room is creating now for this tab: Stone 7"},
        {1, "Please wait", "You are connecting to the room: Stone 7"},
        {2, "Error", "You are already connected this tab to the room: Stone 7"},
        {5, "", ""},
        {-1, "", ""},
    };
    Ref<CEventLog> log(new CEventLog);
    Watch(link.Get(), log.Get());
    for (const auto& c : statuses) {
        link->SetStatus(c.status);
        EXPECT_EQ(link->GetStatus(), c.status);
        EXPECT_EQ(link->GetStatusTitle(), c.title) << c.status;
        EXPECT_EQ(link->GetStatusText(), c.text) << c.status;
    }
    // The first status is the one a new link has: no event for it.
    EXPECT_EQ(log->Take(), (Entries{"StatusChanged:1", "StatusChanged:2", "StatusChanged:5", "StatusChanged:-1"}));

    // A value a link already has raises nothing; a new link is master.
    const struct {
        const char* step;
        std::function<void()> run;
        Entries events;
    } steps[] = {
        {"same status", [&] { link->SetStatus(-1); }, {}},
        {"master again", [&] { link->SetRole(3); }, {}},
        {"listener", [&] { link->SetRole(2); }, {"RoleChanged:2"}},
        {"listener again", [&] { link->SetRole(2); }, {}},
        {"cancel", [&] { link->RaiseCancelRequested(nullptr); }, {"CancelRequested:null"}},
        {"resync", [&] { link->SetResyncPending(true); }, {}},
    };
    EXPECT_EQ(link->GetRole(), 3);
    for (const auto& step : steps) {
        step.run();
        EXPECT_EQ(log->senders, std::vector<qvl::IObject*>(step.events.size(), static_cast<IRoomTabLink*>(link.Get())))
            << step.step;
        EXPECT_EQ(log->Take(), step.events) << step.step;
    }
    EXPECT_TRUE(link->IsResyncPending());
    // Only the changes are logged, each once.
    EXPECT_EQ(plugin.Count("coop::CRoomTabLink::SetStatus", "Changed link status for room Stone 7 to "), 4);
    EXPECT_EQ(plugin.Count("coop::CRoomTabLink::SetRole", "Changed cached role for room Stone 7 to 2"), 1);
    Watch(link.Get(), log.Get(), false);
}

TEST(OpenedRooms, LookUpsFindTheFirstLinkInAddedOrder)
{
    PluginImports plugin;
    const Ref<qvl::IObject> tabs[] = {NewTab(), NewTab(), NewTab(), NewTab()};
    Ref<COpenedRooms> rooms(new COpenedRooms);
    // A link whose room is still being created has no id, and the first has
    // no title: neither keeps the later links from being found.
    const Ref<CRoomTabLink> links[] = {
        NewLink(tabs[0].Get(), "", 10),
        NewLink(tabs[1].Get(), "Stone 7", 10, "Room7"),
        NewLink(tabs[2].Get(), "Stone 7", 20, "room7"),
        NewLink(tabs[3].Get(), "Stone 8", 30),
    };
    for (const Ref<CRoomTabLink>& link : links)
        ASSERT_EQ(rooms->AddLink(link.Get()), 0);
    EXPECT_EQ(rooms->AddLink(nullptr), -1);
    ASSERT_EQ(rooms->GetCount(), 4u);

    const IRoomTabLink* none = nullptr;
    const struct {
        const char* label;
        std::function<int(IRoomTabLink**)> find;
        int result;
        const IRoomTabLink* found;
    } cases[] = {
        {"id", [&](IRoomTabLink** out) { return rooms->FindLinkByRoomId("Room7", out); }, 0, links[1].Get()},
        {"id in other case", [&](IRoomTabLink** out) { return rooms->FindLinkByRoomId("room7", out); }, 0,
         links[2].Get()},
        {"unknown id", [&](IRoomTabLink** out) { return rooms->FindLinkByRoomId("ROOM7", out); }, 0, none},
        {"null id", [&](IRoomTabLink** out) { return rooms->FindLinkByRoomId(nullptr, out); }, -1, none},
        {"title and time",
         [&](IRoomTabLink** out) { return rooms->FindLinkByTitleAndCreationTime("Stone 7", 20, out); }, 0,
         links[2].Get()},
        {"title, other time",
         [&](IRoomTabLink** out) { return rooms->FindLinkByTitleAndCreationTime("Stone 7", 11, out); }, 0, none},
        {"link being created",
         [&](IRoomTabLink** out) { return rooms->FindLinkByTitleAndCreationTime("Stone 8", 30, out); }, 0,
         links[3].Get()},
        {"null title", [&](IRoomTabLink** out) { return rooms->FindLinkByTitleAndCreationTime(nullptr, 10, out); }, -1,
         none},
        {"tab as object", [&](IRoomTabLink** out) { return rooms->FindLinkByObject(tabs[2].Get(), out); }, 0,
         links[2].Get()},
        {"tab as view tab",
         [&](IRoomTabLink** out) {
             return rooms->FindLinkByObject(qvl::QueryRef<vk::IViewTab>(tabs[3].Get()).Get(), out);
         },
         0, links[3].Get()},
        {"another object", [&](IRoomTabLink** out) { return rooms->FindLinkByObject(NewTab().Get(), out); }, 0, none},
        {"null object", [&](IRoomTabLink** out) { return rooms->FindLinkByObject(nullptr, out); }, 0, none},
        {"index", [&](IRoomTabLink** out) { return rooms->GetLinkAt(3, out); }, 0, links[3].Get()},
        {"index of the count", [&](IRoomTabLink** out) { return rooms->GetLinkAt(4, out); }, -1, none},
    };
    for (const auto& c : cases) {
        // Every look-up writes its out pointer, also when it fails.
        IRoomTabLink* found = links[0].Get();
        EXPECT_EQ(c.find(&found), c.result) << c.label;
        EXPECT_EQ(found, c.found) << c.label;
        if (found != nullptr)
            found->Release();
    }
    for (const auto& find : std::vector<std::function<int()>>{
             [&] { return rooms->GetLinkAt(0, nullptr); },
             [&] { return rooms->FindLinkByRoomId("Room7", nullptr); },
             [&] { return rooms->FindLinkByObject(tabs[0].Get(), nullptr); },
             [&] { return rooms->FindLinkByTitleAndCreationTime("Stone 7", 10, nullptr); },
         })
        EXPECT_EQ(find(), -4);

    // A link added twice counts twice, and only its first entry goes.
    ASSERT_EQ(rooms->AddLink(links[1].Get()), 0);
    EXPECT_EQ(rooms->GetCount(), 5u);
    EXPECT_EQ(rooms->RemoveLinkByRoomId("Room7"), 0);
    EXPECT_EQ(rooms->GetCount(), 4u);
    Ref<IRoomTabLink> at;
    ASSERT_EQ(rooms->GetLinkAt(1, at.OutParam()), 0);
    EXPECT_EQ(at.Get(), links[2].Get()) << "the later links move down";
    ASSERT_EQ(rooms->GetLinkAt(3, at.OutParam()), 0);
    EXPECT_EQ(at.Get(), links[1].Get());
    EXPECT_EQ(rooms->RemoveLinkByRoomId("nowhere"), 0);
    EXPECT_EQ(rooms->RemoveLinkByRoomId(nullptr), -1);
    EXPECT_EQ(rooms->GetCount(), 4u);
    // A link without a room id leaves by itself.
    EXPECT_EQ(rooms->RemoveLink(links[3].Get()), 0);
    EXPECT_FALSE(rooms->FindLinkByObjectRef(tabs[3].Get()));
    EXPECT_EQ(rooms->GetCount(), 3u);
    EXPECT_EQ(plugin.Count("coop::COpenedRooms::RemoveLinkByRoomId", "RemoveLinkByRoomId: start"), 2);
    EXPECT_EQ(plugin.Count("coop::COpenedRooms::RemoveLinkByRoomId", "Removed room Stone 7"), 1);
    EXPECT_EQ(plugin.Count("coop::COpenedRooms::RemoveLinkByRoomId", "Removed room "), 2);
}

TEST(OpenedRooms, TheLinksEventsComeAgainFromTheRegistry)
{
    PluginImports plugin;
    const Ref<qvl::IObject> tabs[] = {NewTab(), NewTab()};
    Ref<COpenedRooms> rooms(new COpenedRooms);
    const Ref<CRoomTabLink> links[] = {NewLink(tabs[0].Get(), "Stone 7", 10, "Room7"),
                                       NewLink(tabs[1].Get(), "Stone 8", 20, "Room8")};
    Ref<CEventLog> log(new CEventLog);
    log->Name(tabs[0].Get(), "tab7");
    log->Name(tabs[1].Get(), "tab8");
    log->Name(static_cast<IRoomTabLink*>(links[0].Get()), "link7");
    log->Name(static_cast<IRoomTabLink*>(links[1].Get()), "link8");
    Watch(rooms.Get(), log.Get());

    const struct {
        const char* step;
        std::function<void()> run;
        Entries events;
    } steps[] = {
        {"empty clear", [&] { rooms->Clear(); }, {"Cleared:null"}},
        {"add", [&] { rooms->AddLink(links[0].Get()); }, {"LinkAdded:link7"}},
        {"add another", [&] { rooms->AddLink(links[1].Get()); }, {"LinkAdded:link8"}},
        {"status", [&] { links[0]->SetStatus(kLinkConnected); }, {"StatusChanged:tab7"}},
        {"same status", [&] { links[0]->SetStatus(kLinkConnected); }, {}},
        {"role", [&] { links[1]->SetRole(1); }, {"RoleChanged:tab8"}},
        {"cancel", [&] { links[1]->RaiseCancelRequested(nullptr); }, {"CancelRequested:link8"}},
        // Removing a guest's link makes it master first.
        {"remove a guest's link",
         [&] { rooms->RemoveLinkByRoomId("Room8"); },
         {"RoleChanged:tab8", "LinkRemoved:link8"}},
        {"remove the master's link", [&] { rooms->RemoveLinkByRoomId("Room7"); }, {"LinkRemoved:link7"}},
        // A link that left the registry is no longer heard.
        {"status after removal", [&] { links[0]->SetStatus(5); }, {}},
        {"role after removal", [&] { links[1]->SetRole(2); }, {}},
        {"add again", [&] { rooms->AddLink(links[1].Get()); }, {"LinkAdded:link8"}},
        // Clear removes without a role change or "LinkRemoved".
        {"clear", [&] { rooms->Clear(); }, {"Cleared:null"}},
        {"role after clear", [&] { links[1]->SetRole(1); }, {}},
    };
    for (const auto& step : steps) {
        step.run();
        for (qvl::IObject* sender : log->senders)
            EXPECT_EQ(sender, static_cast<IOpenedRooms*>(rooms.Get())) << step.step;
        EXPECT_EQ(log->Take(), step.events) << step.step;
    }
    EXPECT_EQ(rooms->GetCount(), 0u);
    EXPECT_EQ(links[1]->GetRole(), 1);
    Watch(rooms.Get(), log.Get(), false);
}

TEST(OpenedRooms, TheReadLockIsTakenAgainInsideAWalkAndInsideEvents)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    const Ref<qvl::IObject> tab = NewTab();
    Ref<COpenedRooms> rooms(new COpenedRooms);
    Ref<CRoomTabLink> link = NewLink(tab.Get(), "Stone 7", 10, "Room7");
    link->SetRole(1);

    // Every event handler looks the link up again on the raising thread.
    Ref<CEventLog> log(new CEventLog);
    std::vector<unsigned> seen;
    log->during = [&] {
        Ref<IRoomTabLink> found;
        rooms->FindLinkByObject(tab.Get(), found.OutParam());
        seen.push_back(rooms->GetCount() * 10 + (found ? 1 : 0));
    };
    Watch(rooms.Get(), log.Get());
    ASSERT_EQ(rooms->AddLink(link.Get()), 0);
    link->SetStatus(kLinkConnected);
    ASSERT_EQ(rooms->RemoveLinkByRoomId("Room7"), 0);
    rooms->Clear();
    EXPECT_EQ(log->Take(),
              (Entries{"LinkAdded:?", "StatusChanged:?", "RoleChanged:?", "LinkRemoved:?", "Cleared:null"}));
    // The role change of a removal is heard while the link is still listed;
    // "LinkRemoved" once it has left.
    EXPECT_EQ(seen, (std::vector<unsigned>{11, 11, 11, 0, 0}));
    Watch(rooms.Get(), log.Get(), false);

    // A walk under the read lock looks links up inside it; another thread
    // reads at the same time.
    ASSERT_EQ(rooms->AddLink(link.Get()), 0);
    rooms->LockForRead();
    rooms->LockForRead();
    Ref<IRoomTabLink> inside, other;
    EXPECT_EQ(rooms->FindLinkByRoomId("Room7", inside.OutParam()), 0);
    std::thread([&] { rooms->FindLinkByObject(tab.Get(), other.OutParam()); }).join();
    rooms->Unlock();
    rooms->Unlock();
    EXPECT_EQ(inside.Get(), static_cast<IRoomTabLink*>(link.Get()));
    EXPECT_EQ(other.Get(), static_cast<IRoomTabLink*>(link.Get()));
    // Unlocked, a writer gets in.
    std::thread([&] { rooms->Clear(); }).join();
    EXPECT_EQ(rooms->GetCount(), 0u);
}

namespace {

// Two stations in one room, each a plug-in object with the room-file cache
// of its own, both registering their rooms' data servers in one registry.
struct SharedRoom {
    SharedRoom() { sstest::EnsureApplication(); }
    std::string Open()
    {
        for (const char* email : {"master@example.com", "guest@example.com"}) {
            stations.emplace_back(new sstest::PeerStation(server.Endpoint(), email, scratch.String() + "/" + email));
            stations.back()->Import("StorageHosts", static_cast<vk::IStorageHosts*>(hosts.Get()));
            if (!stations.back()->Start())
                return "sign-in";
        }
        master = stations[0]->account.get();
        guest = stations[1]->account.get();
        roomId = sstest::OpenSharedRoom(*master, guest);
        return roomId.empty() ? "room" : "";
    }
    std::vector<Ref<vk::IDataServer>> Registered()
    {
        std::vector<Ref<vk::IDataServer>> servers;
        for (int index = 0; index < hosts->GetServerCount(); ++index) {
            Ref<vk::IDataServer> server;
            hosts->GetServer(index, server.OutParam());
            servers.push_back(server);
        }
        return servers;
    }

    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sltest::NodeServer server;
    qvltest::ScratchFolder scratch;
    Ref<CStorageHosts> hosts{new CStorageHosts};
    std::vector<std::unique_ptr<sstest::PeerStation>> stations;
    sstest::Account* master = nullptr;
    sstest::Account* guest = nullptr;
    std::string roomId;
};

Ref<vk::IDataServer> ServerOf(IRoomTabLink* link)
{
    Ref<vk::IDataServer> server;
    EXPECT_EQ(link->GetDataServer(server.OutParam()), 0);
    return server;
}

}  // namespace

TEST(RoomTabLink, TheRoomIdGivesTheRoomItsOwnDataServerUntilItIsReleased)
{
    SharedRoom room;
    SLTEST_START_SERVER(room.server, "normal");
    ASSERT_EQ(room.Open(), "");
    const std::string second = sstest::CreateSecondRoom(*room.master, room.roomId);
    ASSERT_FALSE(second.empty());
    using Servers = std::vector<Ref<vk::IDataServer>>;

    Ref<CRoomTabLink> link(
        new CRoomTabLink(room.master->client.Get(), room.stations[0]->Downloader(), NewTab().Get(), "Stone 7", 1));
    link->SetRoomId(room.roomId.c_str());
    Ref<vk::IDataServer> first = ServerOf(link.Get());
    ASSERT_TRUE(first);
    EXPECT_EQ(link->DataServer()->RoomId(), room.roomId);
    EXPECT_EQ(room.Registered(), Servers{first});
    // A second id, the same or another room's, replaces the id but keeps
    // the first server, and says so.
    const struct {
        std::string id;
    } again[] = {{room.roomId}, {second}};
    for (const auto& c : again) {
        testing::internal::CaptureStdout();
        link->SetRoomId(c.id.c_str());
        EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_ASSERT_AND_RETURN_IF: ["), std::string::npos)
            << c.id;
        EXPECT_EQ(RoomIdOf(link.Get()), c.id);
        EXPECT_EQ(ServerOf(link.Get()).Get(), first.Get());
        EXPECT_EQ(link->DataServer()->RoomId(), room.roomId);
        EXPECT_EQ(room.Registered(), Servers{first});
    }

    // Released, twice: the server is gone from the link and the registry.
    for (int release = 0; release < 2; ++release) {
        EXPECT_EQ(link->ReleaseDataServer(), 0);
        EXPECT_FALSE(ServerOf(link.Get()));
        EXPECT_TRUE(room.Registered().empty());
    }

    // A room the client does not know keeps its id and gets no server.
    link->SetRoomId("NoSuchRoom");
    EXPECT_STREQ(link->GetRoomId(), "NoSuchRoom");
    EXPECT_FALSE(ServerOf(link.Get()));
    EXPECT_TRUE(room.Registered().empty());

    // A link that goes takes its server out of the registry.
    link->SetRoomId(room.roomId.c_str());
    EXPECT_EQ(room.Registered().size(), 1u);
    link.Reset();
    EXPECT_TRUE(room.Registered().empty());
}

TEST(RoomTabLink, ARoomFileTheMasterDeletesLeavesOnlyTheMastersTab)
{
    SharedRoom room;
    SLTEST_START_SERVER(room.server, "normal");
    ASSERT_EQ(room.Open(), "");
    toolstest::ToolsWiring wiring;
    const std::string path = room.scratch.String() + "/facet.jpg";
    std::ofstream(path, std::ios::binary) << std::string(3000, 'f');
    Ref<IHTTPResponse> reply;
    Ref<IRoomFile> file;
    ASSERT_EQ(room.master->client->UploadFile(path.c_str(), nullptr, nullptr, reply.OutParam(), file.OutParam()), 0);
    ASSERT_EQ(room.master->client->AddFileToRoom(room.roomId.c_str(), file.Get()), 0);

    // Each station shows the room's item in both views of its tab, and once
    // more in the first view of the master's.
    struct Shown {
        Ref<vk::IViewTab7> tab;
        Ref<CRoomTabLink> link;
    };
    std::vector<Shown> stations;
    for (size_t at = 0; at < room.stations.size(); ++at) {
        Shown shown{wiring.AddTab(2), {}};
        shown.link = new CRoomTabLink(room.stations[at]->Client(), room.stations[at]->Downloader(), shown.tab.Get(),
                                      "Stone 7", 1);
        shown.link->SetRoomId(room.roomId.c_str());
        Ref<CSimpleRoomDataServer> server = shown.link->DataServer();
        ASSERT_TRUE(server);
        ASSERT_TRUE(RunUntil([&] { return server->GetDataCount() == 1; })) << at;
        Ref<vk::IData> item;
        server->GetData(0, item.OutParam());
        for (int view : {0, 1, 0})
            ASSERT_EQ(toolstest::ToolsWiring::View(shown.tab.Get(), view)
                          ->AddLayer(Ref<vk::IDataViewLayer>(new tabstest::CTestLayer("facet", item.Get())).Get()),
                      0);
        // A layer of other data stays everywhere.
        Ref<sstest::CLoadedItem> own(new sstest::CLoadedItem({path}));
        ASSERT_EQ(toolstest::ToolsWiring::View(shown.tab.Get(), 1)
                      ->AddLayer(Ref<vk::IDataViewLayer>(
                                     new tabstest::CTestLayer("own", static_cast<vk::IFileData1*>(own.Get())))
                                     .Get()),
                  0);
        stations.push_back(shown);
    }
    auto layers = [](vk::IViewTab* tab, int view) {
        Ref<qvl::ICollection> shown;
        toolstest::ToolsWiring::View(tab, view)->GetLayers(shown.OutParam());
        return shown ? shown->GetCount() : -1;
    };

    ASSERT_EQ(room.master->client->RemoveFileFromRoom(room.roomId.c_str(), file.Get()), 0);
    ASSERT_TRUE(RunUntil([&] {
        return stations[0].link->DataServer()->GetDataCount() == 0 &&
               stations[1].link->DataServer()->GetDataCount() == 0 && layers(stations[0].tab.Get(), 0) == 0 &&
               layers(stations[0].tab.Get(), 1) == 1;
    })) << "items "
        << stations[0].link->DataServer()->GetDataCount() << " and " << stations[1].link->DataServer()->GetDataCount()
        << ", master's layers " << layers(stations[0].tab.Get(), 0) << " and " << layers(stations[0].tab.Get(), 1);
    // The guest, not the master of the room, keeps its layers.
    EXPECT_EQ(layers(stations[1].tab.Get(), 0), 2);
    EXPECT_EQ(layers(stations[1].tab.Get(), 1), 2);
}

TEST(OpenedRooms, ThePluginObjectPassesRoleChangesOnAndClosesACancelledTab)
{
    toolstest::ToolsWiring wiring;
    PluginImports plugin;
    sltest::NodeServer server;
    SLTEST_START_SERVER(server, "normal");
    Ref<CSharedSession>& session = plugin.session;
    Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    const std::string roomId = plugin.StartWithRoom(wiring.Application(), server);
    ASSERT_FALSE(roomId.empty());
    Ref<sltest::CEventRecorder>& events = plugin.events;
    ASSERT_EQ(session->EnterRoomInTab(roomId, tab.Get()), 0);
    Ref<IRoomTabLink> link;
    ASSERT_TRUE(RunUntil([&] {
        session->Links()->FindLinkByRoomId(roomId.c_str(), link.OutParam());
        return link && link->GetStatus() == kLinkConnected;
    }));
    EXPECT_STREQ(link->GetTitle(), "Stone 9") << "the room's own title";

    // A role change of a link reaches the plug-in's subscribers at once.
    Ref<CEventLog> log(new CEventLog);
    log->Name(tab.Get(), "tab");
    session->RoleChanged(log.Get(), 0, true);
    link->SetRole(kRoleGuest);
    EXPECT_EQ(log->Take(), Entries{"RoleChanged:tab"});
    session->RoleChanged(log.Get(), 0, false);

    // A cancel asked by the link closes its tab and leaves the room; the
    // room's data server goes with the link.
    const int tabs = wiring.area->GetTabsCount();
    const qvl::WeakRef<ICoopDataServer> roomServer(CoopDataServerOf(link.Get()).Get());
    ASSERT_TRUE(roomServer);
    static_cast<CRoomTabLink*>(link.Get())->RaiseCancelRequested(nullptr);
    EXPECT_TRUE(RunUntil([&] {
        return wiring.area->GetTabsCount() == tabs - 1 && session->Links()->GetCount() == 0 &&
               sstest::ReceivedByServer(server, "leave-room") == 1;
    }));
    link.Reset();
    EXPECT_TRUE(RunUntil([&] { return !roomServer.Lock(); })) << "the room's server went with its link";

    // Shut down, the plug-in starts again from an empty registry.
    const Ref<COpenedRooms> before(session->Links());
    events->Unwatch(session->Client());
    ASSERT_EQ(session->Uninitialize(), 0);
    EXPECT_NE(session->Links(), before.Get());
    EXPECT_EQ(session->Links()->GetCount(), 0u);
    session->ReleaseImports();
}

// A closed tab takes its link out of the registry, also one whose room is
// still being created (it has no room id, and would otherwise enter that room
// for a tab that is gone), and leaves its room only while the client is
// connected.
TEST(OpenedRooms, AClosedTabTakesItsLinkAlongAndLeavesItsRoomWhileConnected)
{
    sstest::EnsureApplication();
    toolstest::ToolsWiring wiring;
    PluginImports plugin;
    sltest::NodeServer server;
    SLTEST_START_SERVER(server, "normal");
    Ref<CSharedSession>& session = plugin.session;
    const std::string roomId = plugin.StartWithRoom(wiring.Application(), server);
    ASSERT_FALSE(roomId.empty());
    Ref<sltest::CEventRecorder>& events = plugin.events;
    auto linked = [&](vk::IViewTab* tab) { return bool(session->Links()->FindLinkByObjectRef(tab)); };

    // A tab whose room is being created.
    Ref<vk::IViewTab7> creating = wiring.AddTab(1);
    Ref<CRoomTabLink> made(new CRoomTabLink(session->Client(), nullptr, creating.Get(), "Stone 10", 5));
    made->SetCreatedHere(true);
    ASSERT_EQ(session->Links()->AddLink(made.Get()), 0);
    ASSERT_EQ(wiring.area->RemoveTab(creating.Get()), 0);
    EXPECT_FALSE(linked(creating.Get()));
    EXPECT_EQ(sstest::ReceivedByServer(server, "leave-room"), 0);

    // A tab in its room, closed while connected and while not.
    for (const bool connected : {true, false}) {
        Ref<vk::IViewTab7> tab = wiring.AddTab(1);
        ASSERT_EQ(session->EnterRoomInTab(roomId, tab.Get()), 0);
        ASSERT_TRUE(RunUntil([&] {
            const Ref<IRoomTabLink> link = session->Links()->FindLinkByObjectRef(tab.Get());
            return link && link->GetStatus() == kLinkConnected;
        }));
        const int left = sstest::ReceivedByServer(server, "leave-room");
        if (!connected) {
            EXPECT_EQ(sltest::HttpGet("http://" + server.Endpoint() + "/test/drop/me@example.com"), "{\"dropped\":1}");
            ASSERT_TRUE(RunUntil([&] { return !session->Client()->IsConnected(); }));
        }
        ASSERT_EQ(wiring.area->RemoveTab(tab.Get()), 0);
        EXPECT_FALSE(linked(tab.Get())) << connected;
        EXPECT_FALSE(session->Client()->IsConnected() && !connected) << "no connection is made to leave";
        EXPECT_TRUE(RunUntil([&] {
            return sstest::ReceivedByServer(server, "leave-room") == left + (connected ? 1 : 0);
        })) << connected;
    }
    events->Unwatch(session->Client());
    ASSERT_EQ(session->Uninitialize(), 0);
    session->ReleaseImports();
}

namespace {

struct Decoration {
    std::string title;
    std::vector<double> colour;
    int mark = -1;
    bool operator==(const Decoration& other) const
    {
        return title == other.title && colour == other.colour && mark == other.mark;
    }
};

std::ostream& operator<<(std::ostream& out, const Decoration& shown)
{
    out << "'" << shown.title << "' (";
    for (double part : shown.colour)
        out << part << " ";
    return out << ") mark " << shown.mark;
}

Decoration DecorationOf(vk::IViewTab* tab)
{
    Ref<vk::IViewTab11> decorated = qvl::QueryRef<vk::IViewTab11>(tab);
    Decoration shown;
    Ref<qvl::IString> title;
    decorated->GetTitle(title.OutParam());
    shown.title = sltest::Text(title.Get());
    shown.colour.resize(3);
    decorated->GetColor(&shown.colour[0], &shown.colour[1], &shown.colour[2]);
    decorated->GetIconType(&shown.mark);
    return shown;
}

}  // namespace

// The tab of an entered room shows the room's title in angle brackets, its
// colour and the attention mark of its pending notification, blinking with
// the notification's blink state; every other tab shows its view's title, no
// colour and no mark, also one that carried a decoration before.
TEST(TabManager, DecoratesTheTabsOfEnteredRoomsAndClearsEveryOtherTab)
{
    SharedRoom room;
    SLTEST_START_SERVER(room.server, "normal");
    ASSERT_EQ(room.Open(), "");
    toolstest::ToolsWiring wiring;
    ICooperativeClient* client = room.guest->client.Get();
    Ref<vk::IViewTab7> entered = wiring.AddTab(1);
    Ref<vk::IViewTab7> entering = wiring.AddTab(1);
    Ref<vk::IViewTab7> own = wiring.AddTab(1);
    const Decoration plain{DecorationOf(own.Get()).title, {-2.0, -2.0, -2.0}, 0};
    Ref<COpenedRooms> links(new COpenedRooms);
    for (const auto& tab : {std::make_pair(entered, kLinkConnected), std::make_pair(entering, kLinkConnecting)}) {
        Ref<CRoomTabLink> link(new CRoomTabLink(client, nullptr, tab.first.Get(), "Stone 7", 1));
        link->SetRoomId(room.roomId.c_str());
        link->SetStatus(tab.second);
        links->AddLink(link.Get());
    }
    // The own tab still wears a room's look.
    Ref<vk::IViewTab11> worn = qvl::QueryRef<vk::IViewTab11>(own.Get());
    worn->SetTitle("<Old room>");
    worn->SetColor(0.5, 0.5, 0.5);
    worn->SetIconType(1);

    // The manager walks the tabs of its plug-in object's application.
    room.stations[1]->Import("Application", wiring.Application());
    Ref<CCoopTabManager> held(new CCoopTabManager(client, links.Get()));
    CCoopTabManager& manager = *held;
    // Qt and the framework know it by its own name.
    EXPECT_STREQ(manager.metaObject()->className(), "CCoopTabManager");
    EXPECT_EQ(manager.qt_metacast("qvl::IObject"), static_cast<qvl::IObject*>(held.Get()));
    void* face = nullptr;
    EXPECT_EQ(manager.QueryInterface(qvl::IObjectBase::IID(), &face), 0);
    EXPECT_EQ(face, static_cast<qvl::IObject*>(held.Get()));
    manager.Release();
    EXPECT_EQ(manager.QueryInterface(IOpenedRooms::IID(), &face), -3);
    EXPECT_EQ(manager.QueryInterface(qvl::IObject::IID(), nullptr), -3);
    manager.UpdateTabNames();
    Ref<IRoom> shared = FindRoomById(client, room.roomId);
    ASSERT_TRUE(shared);
    Ref<qvl::IString> roomTitle;
    shared->GetTitle(roomTitle.OutParam());
    const RGBColor colour = shared->GetColor();
    Decoration inRoom{
        "<" + sltest::Text(roomTitle.Get()) + ">", {colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0}, 0};
    EXPECT_EQ(DecorationOf(entered.Get()), inRoom);
    EXPECT_EQ(DecorationOf(entering.Get()).colour, plain.colour);
    EXPECT_EQ(DecorationOf(entering.Get()).mark, 0);
    EXPECT_EQ(DecorationOf(own.Get()), plain);

    // A notification for this user: no mark until the rooms table gives it a
    // blink state, then the mark follows that state.
    Ref<qvl::IString> guestId;
    ASSERT_GE(client->GetThisUserId(guestId.OutParam()), 0);
    ASSERT_EQ(room.master->client->NotifyUserInRoom(room.roomId.c_str(), sltest::Text(guestId.Get()).c_str()), 0);
    // A change of the room may already have left a notification without a
    // sender, which the master's own one replaces when it arrives.
    Ref<IUserToRoomNotification> pending;
    ASSERT_TRUE(RunUntil([&] {
        Ref<IRoom> now = FindRoomById(client, room.roomId);
        Ref<IUser> sender;
        return now && now->GetPendingNotification(pending.OutParam()) >= 0 && pending &&
               pending->GetSender(sender.OutParam()) >= 0 && sender;
    }));
    manager.UpdateTabNames();
    EXPECT_EQ(DecorationOf(entered.Get()).mark, 0);
    Ref<CNotifUserData> blink(new CNotifUserData);
    ASSERT_EQ(qvl::QueryRef<qvl::IUserDataContainer>(pending.Get())->SetUserData(kNotificationTimeKey, blink.Get()), 0);
    const struct {
        bool shown;
        int mark;
    } marks[] = {{false, 2}, {true, 1}, {false, 2}};
    for (const auto& c : marks) {
        blink->SetShown(c.shown);
        manager.UpdateTabNames();
        EXPECT_EQ(DecorationOf(entered.Get()).mark, c.mark) << c.shown;
    }

    // Once the links are cleared, every tab looks like its own at the next
    // pass, which the clearing itself brings.
    links->Clear();
    ASSERT_TRUE(RunUntil([&] { return DecorationOf(entered.Get()).mark == 0; }));
    EXPECT_EQ(DecorationOf(entered.Get()).colour, plain.colour);

    // Made without a client and links, each of its connections says once
    // that it failed, and a pass touches no tab.
    worn->SetTitle("<Old room>");
    testing::internal::CaptureStdout();
    Ref<CCoopTabManager> idle(new CCoopTabManager(nullptr, nullptr));
    idle->UpdateTabNames();
    const std::string printed = testing::internal::GetCapturedStdout();
    size_t failed = 0;
    for (size_t at = printed.find("QVL_RETURN_FAIL_IF_FAILED: ["); at != std::string::npos;
         at = printed.find("QVL_RETURN_FAIL_IF_FAILED: [", at + 1))
        ++failed;
    EXPECT_EQ(failed, 5u) << printed;
    EXPECT_EQ(printed.find("Src/CoopTabManager"), std::string::npos) << printed;
    EXPECT_EQ(DecorationOf(own.Get()).title, "<Old room>");
}
