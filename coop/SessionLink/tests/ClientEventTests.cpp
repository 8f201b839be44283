// The client's handling of server events, fed without a server: what each
// event changes and raises, that an event failing one of its checks prints
// the check's line and stops there, and that a frame with a number it cannot
// read is dropped whole, with a log line.
#include "TestSupport.h"

#include "CooperativeClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace coop;
using namespace qvl;
using sltest::Text;

namespace {

// Several tests rest on these values: two online users, "me" as master of the one room "r1", and
// 10 as that room's last activity time. A change here shifts their expected counts, the order of
// rooms and the unchanged-state checks.
const char* const kSignedIn = R"([{"userId":"me","users":[
    {"userId":"me","name":"TWU=","email":"bWVAeC5jb20=","online":true},
    {"userId":"u2","name":"T3RoZXI=","email":"b0B4LmNvbQ==","online":true}],
  "rooms":[{"roomId":"r1","title":"Um9vbQ==","lastActivityTime":10,
    "users":[{"userId":"me","role":"master","entered":true},{"userId":"u2","role":"listener","entered":true}]}]}])";

// The fixture never connects its client. Events enter through HandleServerEvent on the test's own
// thread, so their effects can be checked as soon as Feed returns. The recorder's counts run on
// from SetUp, which lets one count taken late also vouch for the steps before it.
class ClientEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_logger = sltest::WireImports();
        m_client = sltest::MakeClient("127.0.0.1:9");
        // HandleServerEvent is called on the implementation class, not through the interface, so
        // the cast relies on MakeClient returning a CooperativeServer.
        m_server = static_cast<CooperativeServer*>(m_client.Get());
        m_events = new sltest::CEventRecorder();
        m_events->Watch(m_client.Get());
    }
    void TearDown() override
    {
        // A test may already have released the client; it must then have called Unwatch itself,
        // because this step is skipped.
        if (m_client)
            m_events->Unwatch(m_client.Get());
    }

    void Feed(const std::string& name, const char* args)
    {
        rapidjson::Document document;
        document.Parse(args);
        // A fatal assertion leaves only Feed, not the calling test. Text that is no JSON therefore
        // fails the test but never reaches the client, and the test's later checks still run.
        ASSERT_FALSE(document.HasParseError()) << args;
        m_server->HandleServerEvent(name, document);
    }
    // Gives -1 both when the call fails and when no list comes back, so a client without a room
    // list is told apart from one whose list is empty, which gives 0.
    int Rooms()
    {
        Ref<IRoomList> rooms;
        return m_client->GetRoomList(rooms.OutParam()) == 0 && rooms ? rooms->GetCount() : -1;
    }
    // Fetches the list anew on each call. The result is null when there is no list or when the id
    // is not in it.
    Ref<IRoom> Room(const char* id)
    {
        Ref<IRoomList> rooms;
        Ref<IRoom> room;
        m_client->GetRoomList(rooms.OutParam());
        if (rooms)
            rooms->FindById(id, room.OutParam());
        return room;
    }

    Ref<sltest::CRecordingLogger> m_logger;
    Ref<ICooperativeClient> m_client;
    // A plain pointer to the object m_client owns; it must not be used once m_client is reset.
    CooperativeServer* m_server = nullptr;
    Ref<sltest::CEventRecorder> m_events;
};

}  // namespace

TEST_F(ClientEvents, BeforeSignInNothingWaitsForThisUsersId)
{
    // The clock covers the getters and the three events below, since a wait for the sign-in in any
    // of them would show up as lost time.
    const auto start = std::chrono::steady_clock::now();
    Ref<IString> id;
    EXPECT_EQ(m_client->GetThisUserId(id.OutParam()), -1);
    Ref<IUser> me;
    EXPECT_EQ(m_client->GetThisUser(me.OutParam()), -1);
    Ref<IUserList> users;
    // The missing user list has a code of its own, -7, unlike the -1 for the missing user id.
    EXPECT_EQ(m_client->GetAllUsers(users.OutParam()), -7);
    EXPECT_EQ(Rooms(), -1);
    Feed("mouse-moved", R"([{"roomId":"r","userId":"u2","slotId":"0","x":1,"y":2}])");
    Feed("user-to-room-notified", R"([{"roomId":"r","senderUserId":"u2","recipientUserId":"me"}])");
    Feed("user-signed-up", R"([{"userId":"u3"}])");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // With no id of its own yet, the client cannot take a cursor for its own echo and raises the
    // event, while a notification addressed to "me" matches nobody and stays silent.
    EXPECT_EQ(m_events->Count("MouseMoved"), 1);
    EXPECT_EQ(m_events->Count("UserToRoomNotificationReceived"), 0);
    EXPECT_EQ(m_events->Count("AllUsersListChanged"), 0);
    EXPECT_TRUE(m_logger->LoggedIn(
        "Src/CooperativeClient",
        "Main|1|coop::CooperativeServer::ServerSlot_OnAnotherUserSignedUp|m_refTSAllUserList == nullptr!"));
}

TEST_F(ClientEvents, AConnectAfterAFailedHandshakeFirstClosesTheUnusedSession)
{
    // A server that does not answer, and an address that cannot be read.
    for (const char* endpoint : {"127.0.0.1:9", "no host:80x"}) {
        SCOPED_TRACE(endpoint);
        Ref<ICooperativeClient> client = sltest::MakeClient(endpoint);
        testing::internal::CaptureStderr();
        EXPECT_EQ(client->Connect(), -1);
        // The first connect has no earlier session to close, so the message would be wrong here.
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("Error: No active session"), std::string::npos);
        EXPECT_FALSE(client->IsConnected());
        testing::internal::CaptureStderr();
        EXPECT_EQ(client->Connect(), -1);
        const std::string second = testing::internal::GetCapturedStderr();
        // Position 0 demands that the message is the very first output of the second connect: the
        // session left by the failed attempt is closed before the new handshake prints anything.
        EXPECT_EQ(second.find("Error: No active session"), 0u) << second;
        EXPECT_FALSE(client->IsConnected());
    }
}

TEST_F(ClientEvents, TheSessionsCallbackNeitherKeepsTheClientNorOutlivesItHarmfully)
{
    Ref<CMySocketIOHandlerClientCallback> callback(new CMySocketIOHandlerClientCallback(m_client.Get()));
    for (const char* id : {"com.velquor.cooplib.IMySocketIOHandlerClientCallback/1.0",
                           "com.velquor.general.qvl.IObject/1.0", "com.velquor.general.qvl.IObjectBase/1.0"}) {
        void* face = nullptr;
        ASSERT_EQ(callback->QueryInterface(id, &face), 0) << id;
        // A successful query hands out a reference that the caller must give back. The cast takes
        // the returned address as the same interface for all three ids.
        static_cast<socketio::IMySocketIOHandlerClientCallback*>(face)->Release();
    }
    void* other = nullptr;
    EXPECT_EQ(callback->QueryInterface(ICooperativeClient::IID(), &other), -3);
    // A client that never connected has nothing to disconnect.
    callback->OnConnectionClosed();
    EXPECT_EQ(m_events->Count("Disconnected"), 0);

    WeakRef<ICooperativeClient> watched(m_client.Get());
    // Unwatching has to come before the reset, as it needs the live client and TearDown will find
    // none.
    m_events->Unwatch(m_client.Get());
    m_client.Reset();
    m_server = nullptr;
    // The callback is still alive here, so a failing Lock shows that it holds no owning reference
    // to the client.
    EXPECT_FALSE(watched.Lock());
    // Nothing is left to compare: the call passes by returning although its client is gone.
    callback->OnConnectionClosed();
}

TEST_F(ClientEvents, TheSignInReplyReplacesUsersAndRooms)
{
    Feed("signed-in", kSignedIn);
    ASSERT_EQ(m_events->Count("ThisUserSignedIn"), 1);
    bool signedIn = false;
    m_client->IsSignedIn(&signedIn);
    EXPECT_TRUE(signedIn);
    Ref<IString> id;
    ASSERT_EQ(m_client->GetThisUserId(id.OutParam()), 0);
    EXPECT_EQ(Text(id.Get()), "me");
    EXPECT_EQ(Rooms(), 1);
    Ref<IUserInRoom> member;
    ASSERT_EQ(m_client->GetThisUserInRoom("r1", member.OutParam()), 0);
    EXPECT_EQ(member->GetRole(), kRoleMaster);
    Ref<IUserInRoom> untouched;
    // An unknown room is not reported as an error; the call still returns 0.
    EXPECT_EQ(m_client->GetThisUserInRoom("unknown", untouched.OutParam()), 0);

    Feed("user-disconnected", R"(["u2"])");
    Ref<IUserList> users;
    m_client->GetAllUsers(users.OutParam());
    Ref<IUser> other;
    users->FindById("u2", other.OutParam());
    EXPECT_FALSE(other->IsOnline());
    // Counted since SetUp, so the 1 belongs to the disconnect and the sign-in reply raised none.
    EXPECT_EQ(m_events->Count("AllUsersListChanged"), 1);
}

TEST_F(ClientEvents, RoomEventsAddUpdateAndRemoveThisUsersRooms)
{
    Feed("signed-in", kSignedIn);
    // The entry for "me" carries no "entered" here, and the added room is expected to come with a
    // pending notification.
    Feed("room-user-list-changed",
         R"([{"roomId":"r2","lastActivityTime":20,"users":[{"userId":"me","role":"guest"}]}])");
    ASSERT_EQ(m_events->Count("RoomAdded"), 1);
    Ref<IRoom> added = Room("r2");
    ASSERT_TRUE(added);
    Ref<IUserToRoomNotification> pending;
    added->GetPendingNotification(pending.OutParam());
    EXPECT_TRUE(pending);
    Feed("room-user-list-changed", R"([{"roomId":"r9","users":[{"userId":"u2"}]}])");  // not ours
    EXPECT_EQ(Rooms(), 2);

    // Held across the title change so that the pointers can be compared: the update must alter
    // this object, not put another in its place.
    Ref<IRoom> listed = Room("r1");
    Feed("room-title-changed", R"([{"roomId":"r1","title":"TmV3","lastActivityTime":30,
        "users":[{"userId":"me","role":"master","entered":true},{"userId":"u2","role":"guest","entered":true}]}])");
    ASSERT_EQ(m_events->Count("RoomTitleChanged"), 1);
    EXPECT_EQ(Room("r1").Get(), listed.Get());  // the listed room keeps its identity
    Ref<IString> title;
    listed->GetTitle(title.OutParam());
    // Titles travel as base64: "TmV3" in the event reads back as "New".
    EXPECT_EQ(Text(title.Get()), "New");
    // The list runs from the latest activity. "r1" began at 10, behind "r2" with 20, and the 30 in
    // the title event moves it to index 0.
    Ref<IRoom> front;
    Ref<IRoomList> rooms;
    m_client->GetRoomList(rooms.OutParam());
    rooms->GetAt(0, front.OutParam());
    EXPECT_EQ(front.Get(), listed.Get());

    // The same event that added "r2" removes a room when its user list no longer holds "me".
    Feed("room-user-list-changed", R"([{"roomId":"r1","users":[{"userId":"u2","role":"master"}]}])");
    EXPECT_EQ(m_events->Count("RoomRemoved"), 1);
    EXPECT_FALSE(Room("r1"));
}

TEST_F(ClientEvents, CursorsOfOthersAreKeptAndOwnEchoesIgnored)
{
    Feed("signed-in", kSignedIn);
    Feed("mouse-moved", R"([{"roomId":"r1","userId":"me","slotId":"0","x":1,"y":1}])");
    EXPECT_EQ(m_events->Count("MouseMoved"), 0);
    // A coordinate may be a JSON number or a text: 12 and "7.5" are both read.
    Feed("mouse-moved", R"([{"roomId":"r1","userId":"u2","slotId":"0","x":12,"y":"7.5"}])");
    Ref<ICoopMouseList> cursors;
    m_client->GetCursorsInSlot("r1", "0", cursors.OutParam());
    ASSERT_EQ(cursors->GetCount(), 1);
    Ref<ICoopMouseMove> move;
    cursors->GetAt(0, move.OutParam());
    EXPECT_EQ(move->GetX(), 12.0f);
    EXPECT_EQ(move->GetY(), 7.5f);
    // One change in all, so the ignored echo of "me" did not touch the slot either.
    EXPECT_EQ(m_events->Count("CursorsChangedInSlot"), 1);
    Feed("mouse-moved", R"([{"roomId":"r1","userId":"u2","slotId":"0","x":3}])");
    m_client->GetCursorsInSlot("r1", "0", cursors.OutParam());
    cursors->GetAt(0, move.OutParam());
    // A coordinate missing from the event reads as -1000, not as the 7.5 of the cursor's previous
    // position.
    EXPECT_EQ(move->GetY(), -1000.0f);
    // Texts read as floats whole, as a station writes "nan" and "inf".
    Feed("mouse-moved", R"([{"roomId":"r1","userId":"u2","slotId":"0","x":"nan","y":"-inf"}])");
    m_client->GetCursorsInSlot("r1", "0", cursors.OutParam());
    cursors->GetAt(0, move.OutParam());
    // NaN is unequal to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(move->GetX()));
    EXPECT_EQ(move->GetY(), -std::numeric_limits<float>::infinity());
    Feed("leaved-room", R"([{"roomId":"r1","userId":"u2"}])");
    m_client->GetCursorsInSlot("r1", "0", cursors.OutParam());
    EXPECT_EQ(cursors->GetCount(), 0);
}

namespace {

// A server event and its "args", as the cases below feed them.
struct EventCase {
    const char* event;
    const char* args;
};

// Counts every event that the cases below could wrongly raise.
int Raised(sltest::CEventRecorder& events)
{
    int total = 0;
    for (const char* event :
         {"MouseMoved", "ThisUserSignedIn", "RoomTitleChanged", "RoomDataPublished", "ErrorOccured", "RoomRemoved",
          "AllUsersListChanged", "RoomSlotListChanged", "UserToRoomNotificationReceived"})
        total += events.Count(event);
    return total;
}

}  // namespace

TEST_F(ClientEvents, AnEventThatFailsACheckPrintsItsDiagnosticLineAndRaisesNothing)
{
    Feed("signed-in", kSignedIn);
    // Each case spoils the event in one way: a field of the wrong JSON type (userId 5), a field
    // left out (no "data"), or a bare text where an object belongs (["r1"]).
    const EventCase cases[] = {
        {"mouse-moved", R"([{"roomId":"r1","userId":5,"slotId":"0"}])"},
        {"mouse-moved", R"([{"roomId":"r1","userId":"u2","slotId":7}])"},
        {"room-published", R"([{"roomId":1,"userId":"u2","slotId":"0","data":"eA=="}])"},
        {"room-published", R"([{"roomId":"r1","userId":"u2","slotId":"0"}])"},
        {"user-to-room-notified", R"([{"roomId":"r1","senderUserId":"u2"}])"},
        {"error", R"([{"msg":42}])"},
        {"user-signed-in", R"([{"userId":"u2"}])"},
        {"user-disconnected", R"([7])"},
        {"user-signed-up", R"(["u3"])"},
        {"room-title-changed", R"(["r1"])"},
        {"leaved-room", R"(["r1"])"},
        {"leaved-room", R"([{"roomId":"r1"}])"},
        {"signed-in", R"(["me"])"},
    };
    for (const EventCase& c : cases) {
        // The sign-in has already raised an event, so the total is compared with its value before
        // the case and not with zero.
        const int before = Raised(*m_events);
        testing::internal::CaptureStdout();
        Feed(c.event, c.args);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Raised(*m_events), before) << c.event << " " << c.args;
        EXPECT_NE(printed.find("QVL_ASSERT_AND_RETURN_IF"), std::string::npos) << c.event << " " << c.args;
        // The line names the client's unit, not a path of the source tree.
        EXPECT_NE(printed.find(": [Src/"), std::string::npos) << printed;
    }
    // The rejected events must also leave no trace in the state: the id, room and users of the
    // sign-in remain, and no cursor was stored.
    Ref<IString> id;
    m_client->GetThisUserId(id.OutParam());
    EXPECT_EQ(Text(id.Get()), "me");
    EXPECT_EQ(Rooms(), 1);
    Ref<IUserList> users;
    m_client->GetAllUsers(users.OutParam());
    EXPECT_EQ(users->GetCount(), 2);
    Ref<ICoopMouseList> cursors;
    m_client->GetCursorsInSlot("r1", "0", cursors.OutParam());
    EXPECT_EQ(cursors->GetCount(), 0);
}

TEST_F(ClientEvents, ASignInReplyWithoutRoomsTakesItsIdAndUsersButSignsNobodyIn)
{
    // A fresh client: the id and the users are taken; no room list, no
    // sign-in.
    Feed("signed-in", R"([{"userId":"first","users":[{"userId":"first"}]}])");
    Ref<IString> id;
    ASSERT_EQ(m_client->GetThisUserId(id.OutParam()), 0);
    EXPECT_EQ(Text(id.Get()), "first");
    Ref<IUserList> users;
    ASSERT_EQ(m_client->GetAllUsers(users.OutParam()), 0);
    EXPECT_EQ(users->GetCount(), 1);
    EXPECT_EQ(Rooms(), -1);
    // Starts as true, so the check below passes only if the call writes false.
    bool signedIn = true;
    m_client->IsSignedIn(&signedIn);
    EXPECT_FALSE(signedIn);
    EXPECT_EQ(m_events->Count("ThisUserSignedIn"), 0);

    // After a whole reply, the rooms of the earlier reply stay listed.
    Feed("signed-in", kSignedIn);
    ASSERT_EQ(m_events->Count("ThisUserSignedIn"), 1);
    // The id and the users are replaced, from two users to three, yet the one room stays and the
    // sign-in count remains 1.
    Feed("signed-in", R"([{"userId":"other","users":[{"userId":"other"},{"userId":"me"},{"userId":"u2"}]}])");
    m_client->GetThisUserId(id.OutParam());
    EXPECT_EQ(Text(id.Get()), "other");
    m_client->GetAllUsers(users.OutParam());
    EXPECT_EQ(users->GetCount(), 3);
    EXPECT_EQ(Rooms(), 1);
    EXPECT_EQ(m_events->Count("ThisUserSignedIn"), 1);
}

TEST_F(ClientEvents, AFrameWithANumberThatCannotBeReadIsDroppedWholeWithALogLine)
{
    Feed("signed-in", kSignedIn);
    // A number must fill its whole text: "12abc" is not read as 12. The last two cases fail by the
    // form of their args, an object instead of an array and an empty array.
    const EventCase cases[] = {
        {"mouse-moved", R"([{"roomId":"r1","userId":"u2","slotId":"0","x":"12abc","y":1}])"},
        {"user-to-room-notified",
         R"([{"roomId":"r1","senderUserId":"u2","recipientUserId":"me","lastActivityTime":"soon"}])"},
        {"room-title-changed", R"([{"roomId":"r1","creationTime":"yesterday","users":[{"userId":"me"}]}])"},
        {"room-slot-list-changed",
         R"([{"roomId":"r1","users":[{"userId":"me"}],"slots":[{"slotId":"0","fileSize":"12a"}]}])"},
        {"signed-in", R"({"userId":"intruder","users":[],"rooms":[]})"},
        {"room-user-data-changed", R"([])"},
    };
    for (const EventCase& c : cases) {
        // Without clearing, a line logged for an earlier case could satisfy the check of a later
        // one with the same event name.
        m_logger->Clear();
        const int before = Raised(*m_events);
        Feed(c.event, c.args);
        EXPECT_EQ(Raised(*m_events), before) << c.event << " " << c.args;
        EXPECT_TRUE(m_logger->Logged(std::string("Dropped the server event \"") + c.event + "\""))
            << c.event << " " << c.args;
    }
    Ref<IString> id;
    m_client->GetThisUserId(id.OutParam());
    EXPECT_EQ(Text(id.Get()), "me");
    EXPECT_EQ(Rooms(), 1);
    Ref<IRoom> room = Room("r1");
    ASSERT_TRUE(room);
    // Still the 10 of the sign-in reply: the dropped title and slot events changed nothing in the
    // room.
    EXPECT_EQ(room->GetLastActivityTime(), 10);
    Ref<ICoopMouseList> cursors;
    m_client->GetCursorsInSlot("r1", "0", cursors.OutParam());
    EXPECT_EQ(cursors->GetCount(), 0);
}

TEST_F(ClientEvents, TheRoomListIsReadSafelyWhileSignInRepliesReplaceIt)
{
    Feed("signed-in", kSignedIn);
    std::atomic<bool> done{false};
    rapidjson::Document reply;
    // Parsed once before the thread starts; afterwards only that thread reads the document,
    // feeding it again on each pass.
    reply.Parse(kSignedIn);
    std::thread network([&] {
        for (int i = 0; i < 3000; ++i)
            m_server->HandleServerEvent("signed-in", reply);
        done = true;
    });
    int reads = 0;
    while (!done) {
        // A reader must see a whole list, old or new: 0 or 2 rooms would mean it caught a
        // replacement halfway. The checks in this loop are EXPECTs because an ASSERT would return
        // with the thread unjoined, and destroying a joinable std::thread ends the process.
        EXPECT_EQ(Rooms(), 1);
        Ref<IUserList> users;
        m_client->GetAllUsers(users.OutParam());
        EXPECT_EQ(users->GetCount(), 2);
        ++reads;
    }
    network.join();
    // Had the thread finished before the first read, the loop would have checked nothing and the
    // test would pass without proof.
    EXPECT_GT(reads, 0);
}
