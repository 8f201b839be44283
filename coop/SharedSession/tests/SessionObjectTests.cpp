// The cooperative plug-in object over the real tab area and the real client
// factory, against the socket.io test server: a tab entered into a room
// follows it once this user is present, its role follows the room, and the
// room is left when the plug-in is shut down with the main window.
#include "SharedSession.h"

#include "RoomTabLink.h"
#include "Accounts.h"
#include "QtApplication.h"
#include "PluginWiring.h"
#include "ToolsWiring.h"

#include "CooperativeClient.h"
#include "CooperativeClientFactory.h"

#include <gtest/gtest.h>

using namespace coop;
using qvl::Ref;
using sstest::RunUntil;

namespace {

// Counts "RoleChanged".
class CRoleEvents : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRoleEvents)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char*, qvl::IObject*, uintptr_t) override
    {
        ++count;
        return 0;
    }
    int count = 0;
};

}  // namespace

TEST(SessionObject, ATabFollowsItsRoomAndKnowsThisStationsRole)
{
    sstest::PluginRig rig;
    SLTEST_START_SERVER(rig.server, "normal");

    Ref<CSharedSession> session = rig.Plugin();
    ASSERT_TRUE(session);
    Ref<vk::IViewTab7> tab = rig.wiring.AddTab(2);
    int role = -1;
    EXPECT_EQ(session->GetRoleOf(tab.Get(), &role), -7) << "before the plug-in knows its rooms";
    session->SetRoomLinkQuestion([](const std::string&) { return false; });
    ASSERT_EQ(session->Initialize(), 0);
    ASSERT_TRUE(session->Client());
    Ref<CRoleEvents> roles(new CRoleEvents);
    session->RoleChanged(roles.Get(), 0, true);

    // Every view of the tab got its cursor overlay.
    Ref<qvl::ICollection> overlays;
    toolstest::ToolsWiring::View(tab.Get(), 1)->GetOverlays(overlays.OutParam());
    EXPECT_EQ(overlays->GetCount(), 1);

    // A tab in no room: this station leads it.
    ASSERT_EQ(session->GetRoleOf(tab.Get(), &role), 0);
    EXPECT_EQ(role, ROLE_MASTER);

    Ref<sltest::CEventRecorder> events(new sltest::CEventRecorder());
    events->Watch(session->Client());
    ASSERT_TRUE(sstest::SignUpAndIn(session->Client(), events.Get(), "me@example.com"));
    const std::string roomId = sstest::CreateFirstRoom(session->Client(), events.Get(), "Stone 9");
    ASSERT_FALSE(roomId.empty());

    ASSERT_EQ(session->EnterRoomInTab(roomId, tab.Get()), 0);
    ASSERT_TRUE(RunUntil([&] {
        Ref<IRoomTabLink> link;
        session->Links()->FindLinkByObject(tab.Get(), link.OutParam());
        return link && link->GetStatus() == kLinkConnected;
    }));
    ASSERT_EQ(session->GetRoleOf(tab.Get(), &role), 0);
    EXPECT_EQ(role, ROLE_MASTER);
    // The room's files have a data server of their own.
    Ref<IRoomTabLink> link;
    session->Links()->FindLinkByRoomId(roomId.c_str(), link.OutParam());
    ASSERT_TRUE(link);
    EXPECT_TRUE(CoopDataServerOf(link.Get()));
    EXPECT_EQ(link->GetRole(), ROLE_MASTER);

    // Another member takes over: this station becomes a listener of the tab.
    sstest::Account other(rig.server.Endpoint(), "other@example.com");
    ASSERT_TRUE(other.SignUpAndIn());
    Ref<qvl::ICollection> emails = MakeCollection();
    emails->Add(MakeString(other.email).Get());
    ASSERT_EQ(session->Client()->InviteUsersByEmail(roomId.c_str(), emails.Get()), 0);
    ASSERT_TRUE(other.events->WaitFor("RoomAdded"));
    ASSERT_EQ(other.client->EnterRoom(roomId.c_str()), 0);
    const int before = roles->count;
    ASSERT_EQ(other.client->ChangeUserRole(roomId.c_str(), kRoleMaster), 0);
    ASSERT_TRUE(RunUntil([&] {
        int now = -1;
        session->GetRoleOf(tab.Get(), &now);
        return now == ROLE_LISTENER && roles->count > before;
    }));

    events->Unwatch(session->Client());
    session->RoleChanged(roles.Get(), 0, false);
    EXPECT_EQ(sstest::ReceivedByServer(rig.server, "leave-room"), 0);
    ASSERT_EQ(session->Links()->GetCount(), 1u);
    EXPECT_TRUE(RunUntil([&] { return link->GetRole() == ROLE_LISTENER; })) << "the link's cached role follows";
    ASSERT_EQ(session->Uninitialize(), 0);
    EXPECT_EQ(session->GetRoleOf(tab.Get(), &role), -7);
    ASSERT_TRUE(RunUntil([&] { return sstest::ReceivedByServer(rig.server, "leave-room") == 1; }));
    session->ReleaseImports();
}

// This user's presence in a room decides that room's link only: a link still
// connecting waits for this user to be inside; a link that follows its room
// says that this user left it, and goes only once this user is out; and a
// room no longer this user's takes its link along whatever the link's
// status, leaving its tab open.
TEST(SessionObject, PresenceAndRemovalOfARoomDecideItsLinkOnly)
{
    sstest::PluginRig rig;
    SLTEST_START_SERVER(rig.server, "normal");
    Ref<CSharedSession> session = rig.Plugin();
    ASSERT_TRUE(session);
    qvltest::SetImport(session.Get(), "Logger", static_cast<qvl::ILogger*>(rig.logger.Get()));
    session->SetRoomLinkQuestion([](const std::string&) { return false; });
    ASSERT_EQ(session->Initialize(), 0);
    Ref<sltest::CEventRecorder> events(new sltest::CEventRecorder());
    events->Watch(session->Client());
    ASSERT_TRUE(sstest::SignUpAndIn(session->Client(), events.Get(), "me@example.com"));
    const std::string roomId = sstest::CreateFirstRoom(session->Client(), events.Get(), "Stone 9");
    ASSERT_FALSE(roomId.empty());
    Ref<qvl::IString> me;
    ASSERT_EQ(session->Client()->GetThisUserId(me.OutParam()), 0);
    auto* client = static_cast<CooperativeServer*>(session->Client());
    auto feed = [&](const char* event, bool member, bool entered) {
        const std::string users = member ? std::string(R"([{"userId":")") + me->GetString() +
                                               R"(","role":"master","entered":)" + (entered ? "true" : "false") + "}]"
                                         : "[]";
        rapidjson::Document args;
        args.Parse((R"([{"roomId":")" + roomId + R"(","title":"U3RvbmUgOQ==","users":)" + users + "}]").c_str());
        client->HandleServerEvent(event, args);
    };
    Ref<vk::IViewTab7> tab = rig.wiring.AddTab(1);
    const int tabs = rig.wiring.area->GetTabsCount();
    Ref<CRoomTabLink> link(new CRoomTabLink(session->Client(), nullptr, tab.Get(), "Stone 9", 5));
    link->SetRoomId(roomId.c_str());
    link->SetStatus(kLinkConnecting);
    ASSERT_EQ(session->Links()->AddLink(link.Get()), 0);

    // Not inside yet: the link keeps connecting. Said inside of a link that
    // follows its room already: the line, and the link stays.
    feed("room-user-presence-changed", true, false);
    link->SetStatus(kLinkConnected);
    feed("room-user-presence-changed", true, true);
    const std::string left =
        "Main|1|CSharedSession::ServerSlot_OnRoomUserPresenceChanged|"
        "User disconnected from the room -> remove room-tab link";
    ASSERT_TRUE(RunUntil([&] { return rig.logger->Logged(left); }));
    EXPECT_EQ(session->Links()->GetCount(), 1u);

    // A room that is no longer this user's, its link still connecting.
    link->SetStatus(kLinkConnecting);
    feed("room-user-list-changed", false, false);
    EXPECT_TRUE(RunUntil([&] { return session->Links()->GetCount() == 0; }));
    EXPECT_EQ(link->GetStatus(), kLinkConnecting);
    EXPECT_EQ(rig.wiring.area->GetTabsCount(), tabs);

    events->Unwatch(session->Client());
    ASSERT_EQ(session->Uninitialize(), 0);
    qvltest::SetImport(session.Get(), "Logger", nullptr);
    session->ReleaseImports();
}
