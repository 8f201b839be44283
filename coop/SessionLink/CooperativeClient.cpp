/*
 * Keeps one socket session to the cooperative server, turns requests into JSON events, and turns
 * server events into local state and notifications. Requests connect on demand, build a payload
 * with Request and pass it to Send; answers come back later through HandleServerEvent, called by
 * the session. m_connectionLock guards the session, its thread and the attempt in progress, while
 * m_lock guards the user and room holders. The holders come into being with a sign-in reply, so
 * lookups before it fail. File uploads and file links bypass the session and use HTTP addresses
 * derived from the same endpoint.
 */
#include "CooperativeClient.h"

#include "CooperativeClientFactory.h"
#include "HttpUtils.h"
#include "MouseCursorManager.h"
#include "Room.h"
#include "RoomDataResponse.h"
#include "RoomFile.h"
#include "User.h"
#include "UserToRoomNotification.h"
#include "socket_io_client.h"

#include <qvl/interfaces/IVariant.h>
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/StringUtils.h>
#include <qvl/utils/TextEncoding.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

using namespace qvl;

namespace coop {

int CMySocketIOHandlerClientCallback::QueryInterface(const char* id, void** out)
{
    using Callback = socketio::IMySocketIOHandlerClientCallback;
    return QueryFromTable(id, out,
                          {QueryPart<Callback>(Callback::IID(), this), QueryPart<Callback>(IObject::IID(), this),
                           QueryPart<Callback>(IObjectBase::IID(), this)});
}

// The client is held weakly, so a callback that comes after it has gone finds nothing to lock and
// does nothing. Disconnect can be called from the loop's own thread, where waiting for the loop to
// end would block it.
void CMySocketIOHandlerClientCallback::OnConnectionClosed()
{
    if (Ref<ICooperativeClient> client = m_client.Lock())
        client->Disconnect();
}

namespace {

// Passes the cursor store's event on as the client's own.
class CursorForwarder : public INotifiable3, public ObjectImpl {
public:
    explicit CursorForwarder(CooperativeServer* client) : m_client(client) {}
    QVL_IMPLEMENT_OBJECT(CursorForwarder)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<INotifiable3>(INotifiable3::IID(), this), QueryPart<INotifiable3>(IObject::IID(), this),
             QueryPart<INotifiable3>(IObjectBase::IID(), this)});
    }
    int Notify(IObject*, const char*, const char*, IObject* argument, uintptr_t) override
    {
        m_client->FireCursorsChangedInSlot(argument);
        return 0;
    }

private:
    // A plain pointer, because the client holds a reference to this forwarder and a counted one
    // back would keep both alive for good. The client's destructor unregisters the forwarder.
    CooperativeServer* m_client;
};

// The JSON of one request: {"args":[payload]}; the session adds "name".
class Request {
public:
    Request() : m_payload(rapidjson::kObjectType) { m_document.SetObject(); }
    Request& Text(const char* key, const std::string& value)
    {
        // StringRef keeps the key's address without copying it, so a key must outlive the request;
        // the callers here pass literals. The value is copied by Value.
        m_payload.AddMember(rapidjson::StringRef(key), Value(value), Allocator());
        return *this;
    }
    Request& Base64(const char* key, const std::string& value) { return Text(key, Base64Encode(value)); }
    Request& Int64(const char* key, int64_t value)
    {
        m_payload.AddMember(rapidjson::StringRef(key), rapidjson::Value(value), Allocator());
        return *this;
    }
    Request& Array(const char* key, rapidjson::Value& array)
    {
        // AddMember moves the array in and leaves the caller's value null. Its elements must come
        // from this request's Allocator, so that they live as long as the document.
        m_payload.AddMember(rapidjson::StringRef(key), array, Allocator());
        return *this;
    }
    rapidjson::Value Value(const std::string& text)
    {
        // The size is passed along, so a text with zero bytes inside is kept whole, and the
        // characters are copied into the document's memory.
        return rapidjson::Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), Allocator());
    }
    rapidjson::Document::AllocatorType& Allocator() { return m_document.GetAllocator(); }
    // Moves the payload into the args array, so it is called once and last. Text("roomId", "r1")
    // followed by Finish gives {"args":[{"roomId":"r1"}]}. The returned reference is good as long
    // as this Request lives.
    rapidjson::Document& Finish()
    {
        rapidjson::Value args(rapidjson::kArrayType);
        args.PushBack(m_payload, Allocator());
        m_document.AddMember("args", args, Allocator());
        return m_document;
    }

private:
    // Declared before m_payload because its allocator owns the payload's memory and has to be
    // destroyed after it.
    rapidjson::Document m_document;
    rapidjson::Value m_payload;
};

// A cursor coordinate: a number, or a text that reads wholly as a float
// ("nan" and "inf" too, as a station sends them); missing or of another
// kind, -1000. Stations write their texts the C way ("7.5"), whatever
// their users' locales.
float Coordinate(const rapidjson::Value& value, const char* name)
{
    const rapidjson::Value* member = json::Member(value, name);
    if (member == nullptr)
        return -1000.0f;
    if (member->IsNumber())
        return static_cast<float>(member->GetDouble());
    if (member->IsString()) {
        const std::string text = member->GetString();
        char* end = nullptr;
        // The C locale keeps the point as decimal sign whatever locale the process uses. end shows
        // how far the parser came: "7.5" is consumed whole and gives 7.5, while "7.5px" stops at
        // the p and throws, as an empty text does.
        const float parsed = text.empty() ? 0.0f : strtof_l(text.c_str(), &end, qvl::utils::CLocale());
        if (text.empty() || end != text.c_str() + text.size())
            throw PeerDataError(std::string("\"") + name + "\" is not a number: " + text);
        return parsed;
    }
    return -1000.0f;
}

// Nine significant digits are enough for a float to read back as the same value: 0.1f is written
// as 0.100000001.
std::string CoordinateText(float value) { return qvl::utils::FormatInCLocale("%.9g", static_cast<double>(value)); }

// Logged by the handlers that need the user holder when an event arrives before a sign-in reply
// has created it.
const char* const kHolderMissing = "m_refTSAllUserList == nullptr!";
// The client's log entries name its unit as its check lines do.
const char* const kClientUnit = "Src/CooperativeClient";

}  // namespace

// Opens no connection; the first request does that. The forwarder must exist before it is
// registered with the cursor store, and the destructor undoes the registration with the same
// pointer.
CooperativeServer::CooperativeServer(std::string endpoint, bool logging)
    : m_serverAddress(std::move(endpoint)), m_bLogging(logging), m_refMouseCursorManager(new CMouseCursorManager())
{
    m_cursorForwarder = new CursorForwarder(this);
    m_refMouseCursorManager->CursorsChangedInSlot(m_cursorForwarder.Get(), 0, true);
}

// The connection is ended first, because the event handlers hold a plain pointer to this client
// and use the cursor manager. The forwarder is unregistered next, as it too points at this client.
CooperativeServer::~CooperativeServer()
{
    EndPreviousConnection();
    m_refMouseCursorManager->CursorsChangedInSlot(m_cursorForwarder.Get(), 0, false);
}

int CooperativeServer::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<ICooperativeClient>(ICooperativeClient::IID(), this),
         QueryPart<ICooperativeClient>(IObject::IID(), this), QueryPart<ICooperativeClient>(IObjectBase::IID(), this)});
}

// Connection.

CooperativeServer::Session CooperativeServer::CurrentSession()
{
    // The copied pointer keeps the session alive for the caller even if another thread clears
    // m_session meanwhile.
    std::lock_guard<std::mutex> guard(m_connectionLock);
    return m_session;
}

bool CooperativeServer::IsConnected()
{
    Session session = CurrentSession();
    return session && session->connected();
}

// Takes the session and the thread out of the members under the lock, then closes and joins
// without it. NetworkLoop takes the same lock on its way out, so joining while holding it would
// deadlock. With nothing open, nothing happens.
void CooperativeServer::EndPreviousConnection()
{
    Session session;
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(m_connectionLock);
        session = std::move(m_session);
        m_session.reset();
        thread = std::move(m_networkThread);
    }
    const bool loopIsThisThread = thread.joinable() && thread.get_id() == std::this_thread::get_id();
    // Without a thread there is no loop left to set m_loopEnded, so the wait in CloseSession is
    // skipped then as well as on the loop's own thread.
    if (session)
        CloseSession(session, loopIsThisThread || !thread.joinable());
    if (thread.joinable()) {
        if (loopIsThisThread)
            thread.detach();  // the loop's own thread is ending this connection
        else
            thread.join();
    }
}

// Returns 0 when connected, at once if that is already so, and -1 when the attempt failed, ran out
// of time or was given up through Disconnect. The calling thread is blocked meanwhile.
int CooperativeServer::Connect()
{
    if (IsConnected())
        return 0;
    // Requests may come from more than one thread (sign-in runs on a worker):
    // one attempt at a time, and the others find it connected.
    std::lock_guard<std::mutex> serial(m_connectSerial);
    if (IsConnected())
        return 0;
    // Clears what a failed attempt or a closed connection left behind. m_networkThread must not be
    // joinable when OpenSession assigns a new thread to it, or the program terminates.
    EndPreviousConnection();
    // One deadline for the handshake and the websocket together: the caller
    // waits no longer than that, or until Disconnect gives the attempt up.
    const auto deadline = std::chrono::steady_clock::now() + m_connectTimeout;

    Ref<CMySocketIOHandlerClientCallback> callback(new CMySocketIOHandlerClientCallback(this));
    // The session's lines go to the plug-in's logger while it lives, and to
    // standard output without one.
    socketio::socketio_client_handler::LogFunction log;
    if (m_bLogging) {
        // The shared weak reference lets the log function be copied around without keeping the
        // logger alive; it is locked anew for each line.
        auto logger = std::make_shared<WeakRef<ILogger>>(CCooperativeClientFactory::GetImport<ILogger>("Logger").Get());
        log = [logger](const std::string& line) {
            if (Ref<ILogger> held = logger->Lock())
                held->Log("socket_io_client", LOG_TRACE, "coopLog", "", "", 0, line.c_str());
            else
                std::cout << line << std::endl;
        };
    }
    Session session = std::make_shared<socketio::socketio_client_handler>(m_bLogging, log, callback.Get());
    // Bound before the loop starts, so that no early frame finds the table
    // half filled.
    BindServerEvents(*session);
    {
        std::lock_guard<std::mutex> guard(m_connectionLock);
        // Publishes the attempt so that Disconnect can cancel the handshake from another thread.
        // The flag is cleared under the same lock, or an earlier request to give up would end this
        // new attempt too.
        m_attempt = session;
        m_attemptGivenUp = false;
    }
    const int connected = OpenSession(session, m_serverAddress.Read(), deadline);
    {
        std::lock_guard<std::mutex> guard(m_connectionLock);
        // From here on Disconnect finds the connection through m_session alone.
        m_attempt.reset();
    }
    return connected;
}

// Works in two stages: the handshake runs on the calling thread and yields the websocket address,
// then the loop runs on a thread of its own while this one polls until the socket is open.
int CooperativeServer::OpenSession(Session session, const std::string& server,
                                   std::chrono::steady_clock::time_point deadline)
{
    // Takes m_connectionLock itself, so it must not be called with that lock held; the blocks
    // below that hold it read the flag directly.
    auto givenUp = [this] {
        std::lock_guard<std::mutex> guard(m_connectionLock);
        return m_attemptGivenUp;
    };
    try {
        std::string error;
        // Passes on what is left of the limit: with 5000 ms allowed and 20 ms gone, the handshake
        // gets 4980.
        const std::string address = session->run_handshake(
            server, "/socket.io",
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
        if (!session->start(address, &error))
            throw std::runtime_error(error);
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        // The session of the failed attempt stays until the next Connect
        // closes it.
        std::lock_guard<std::mutex> guard(m_connectionLock);
        if (!m_attemptGivenUp)
            m_session = session;
        return -1;
    }
    {
        std::lock_guard<std::mutex> guard(m_connectionLock);
        // Disconnect sets the flag under this lock before it reads m_session. So either the flag
        // is seen here and no thread starts, or the session is already stored and Disconnect finds
        // it; no gap lies between the two.
        if (m_attemptGivenUp)
            return -1;
        m_session = session;
        // Reset before the thread starts. In the other order a loop that ended at once would have
        // its mark overwritten, and the wait below would run to the deadline.
        m_loopEnded = false;
        m_networkThread = std::thread(&CooperativeServer::NetworkLoop, this, session);
    }
    while (!session->connected()) {
        if (m_loopEnded || givenUp() || std::chrono::steady_clock::now() > deadline) {
            // The message is kept for a real timeout; a loop that ended or an attempt given up has
            // another cause.
            if (!m_loopEnded && !givenUp())
                std::cerr << "The cooperative server did not open the websocket within " << m_connectTimeout.count()
                          << " ms" << std::endl;
            session.reset();
            // Closes the stored session and joins the thread, so that a failed attempt leaves no
            // loop running behind the caller.
            EndPreviousConnection();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

// Body of the network thread. run returns when the loop has run out of work or was stopped, and
// what follows is the same whether the connection was closed from here or lost.
void CooperativeServer::NetworkLoop(Session session)
{
    session->run();
    std::cout << "CooperativeServer::ConnectToServer: client thread is dying" << std::endl;
    {
        std::lock_guard<std::mutex> guard(m_connectionLock);
        // A handler on this thread may have ended this session and connected anew. m_session then
        // already holds the newer one, which must stay.
        if (m_session == session)
            m_session.reset();
    }
    session.reset();
    std::cout << "CooperativeServer::ConnectToServer: client thread dead" << std::endl;
    // Set before the event is fired, because CloseSession on another thread may be waiting for it
    // and a listener may take its time. Listeners of this event are called on the network thread.
    m_loopEnded = true;
    FireDisconnected(nullptr);
}

// Closes the session but leaves the thread object in place, to be joined by the next Connect or by
// the destructor. That lets the loop's own thread call this, which it could not if the thread were
// joined here.
int CooperativeServer::Disconnect()
{
    // A connection being made is given up as well.
    Session attempt;
    {
        std::lock_guard<std::mutex> guard(m_connectionLock);
        attempt = m_attempt;
        // Marked before the handshake is cancelled, so that OpenSession, once it returns from the
        // handshake, already finds the attempt given up and does not store its session.
        if (attempt)
            m_attemptGivenUp = true;
    }
    if (attempt)
        attempt->cancel_handshake();
    Session session;
    bool loopIsThisThread;
    {
        std::lock_guard<std::mutex> guard(m_connectionLock);
        session = m_session;
        // With no thread running, the stored id is the empty one, which equals no running thread's
        // id, so this is false.
        loopIsThisThread = m_networkThread.get_id() == std::this_thread::get_id();
    }
    // A connection that has closed already says so ("Error: No active
    // session") and its loop is stopped.
    if (session)
        CloseSession(session, loopIsThisThread);
    return 0;
}

void CooperativeServer::CloseSession(const Session& session, bool loopIsThisThread)
{
    // The frames queued before the close (a last "leave-room" as the window
    // closes) and the goodbye go out before the loop ends: the loop runs out
    // of work once the server has answered the close, or once the websocket
    // gives up waiting for that answer. Stopping the loop at once would drop
    // them on a busy machine.
    if (session->close_session() && !loopIsThisThread) {
        // Ten seconds bound the wait; usually NetworkLoop ends it sooner by setting m_loopEnded.
        // The loop's own thread skips it, since it would be waiting for itself.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_loopEnded && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    session->stop();
}

int CooperativeServer::Send(const char* name, rapidjson::Document& document)
{
    // A request's result says that its event was handed over: a frame that
    // the session then drops for want of a connection says so on standard
    // error ("Error: No active session"), and the lost connection itself is
    // reported through Disconnected.
    Session session = CurrentSession();
    if (!session) {
        std::cerr << "Error: No active session" << std::endl;
        return 0;
    }
    session->emit_event(name, document);
    return 0;
}

// Routes the listed events into HandleServerEvent. A name missing from this table gets no handler,
// so a new event needs an entry here as well as a branch there.
void CooperativeServer::BindServerEvents(socketio::socketio_client_handler& session)
{
    static const char* const names[] = {"error",
                                        "signed-up",
                                        "signed-in",
                                        "user-signed-up",
                                        "user-signed-in",
                                        "user-disconnected",
                                        "room-user-data-changed",
                                        "room-user-list-changed",
                                        "room-user-presence-changed",
                                        "room-user-role-changed",
                                        "room-slot-list-changed",
                                        "room-title-changed",
                                        "leaved-room",
                                        "room-published",
                                        "mouse-moved",
                                        "user-to-room-notified",
                                        "temporary-token-was-send-to-email",
                                        "temporary-token-successfully-entered",
                                        "wrong-token-entered",
                                        "room-files-updated"};
    for (const char* name : names) {
        const std::string event = name;
        // The lambda has its own copy of the name but a plain pointer to this client, so the
        // session must not deliver events after the client is gone.
        session.bind_event_handler(event,
                                   [this, event](const rapidjson::Value& args) { HandleServerEvent(event, args); });
    }
}

// Server events.

void CooperativeServer::HandleServerEvent(const std::string& name, const rapidjson::Value& args)
{
    // Nothing is read from the arguments of these four events, so they are handled before args is
    // checked and work with an empty list.
    if (name == "signed-up")
        return FireThisUserSignedUp(nullptr);
    if (name == "temporary-token-was-send-to-email")
        return FireTokenWasSentToEmail(nullptr);
    if (name == "temporary-token-successfully-entered")
        return FireTokenSuccessfullyEntered(nullptr);
    if (name == "wrong-token-entered")
        return FireWrongTokenEntered(nullptr);
    // The number picks the event fired at the end of OnRoomChanged, where 6 takes the default
    // branch. It also decides whether the change marks the room with a pending notification: by
    // default 1 to 6 do and 0 does not.
    static const std::pair<const char*, int> roomKinds[] = {
        {"room-user-data-changed", 0}, {"room-user-list-changed", 1}, {"room-user-presence-changed", 2},
        {"room-user-role-changed", 3}, {"room-slot-list-changed", 4}, {"room-title-changed", 5},
        {"room-files-updated", 6}};
    try {
        if (!args.IsArray() || args.Empty())
            throw PeerDataError("\"args\" is not an array with an argument");
        const rapidjson::Value& argument = args[0];
        if (name == "error")
            return OnError(argument);
        if (name == "signed-in")
            return OnSignedIn(argument);
        if (name == "user-signed-up")
            return OnAnotherUserSignedUp(argument);
        if (name == "user-signed-in")
            return OnChangeUserOnline(argument, true);
        if (name == "user-disconnected")
            return OnChangeUserOnline(argument, false);
        if (name == "leaved-room")
            return OnLeavedRoom(argument);
        if (name == "room-published")
            return OnRoomPublished(argument);
        if (name == "mouse-moved")
            return OnMouseMoved(argument);
        if (name == "user-to-room-notified")
            return OnUserToRoomNotified(argument);
        for (const auto& kind : roomKinds)
            if (name == kind.first)
                return OnRoomChanged(argument, kind.second);
    } catch (const PeerDataError& e) {
        // A PeerDataError from a handler ends here: the event is dropped and the connection goes
        // on. What the handler had stored before the throw stays.
        LogLine("Main", LOG_WARN, "coop::CooperativeServer::HandleServerEvent",
                "Dropped the server event \"" + name + "\": " + e.what(), kClientUnit);
    }
}

// An error event without a text in "msg" does not reach the listeners.
void CooperativeServer::OnError(const rapidjson::Value& argument)
{
    std::string message;
    QVL_ASSERT_AND_RETURN_IF(!json::String(argument, "msg", &message));
    Ref<CServerResponseBase> error(new CServerResponseBase(message));
    FireErrorOccured(static_cast<IObject*>(error.Get()));
}

// m_lock is held to the end, the fired event included. As it is recursive, a listener called on
// this thread can use the getters, while other threads wait in them until the reply is taken in.
void CooperativeServer::OnSignedIn(const rapidjson::Value& argument)
{
    // The reply replaces what this client knew of users and rooms, step by
    // step: a reply without rooms leaves the new id and users in place, and
    // signs nobody in.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    QVL_ASSERT_AND_RETURN_IF(!argument.IsObject());
    std::string userId;
    QVL_ASSERT_AND_RETURN_IF(!json::String(argument, "userId", &userId));
    m_thisUserId.Write(userId);
    // Raised after the id is written, because ThisUserId tests the flag first and then reads the
    // cell.
    m_hasThisUserId = true;
    const rapidjson::Value* users = json::Member(argument, "users");
    QVL_ASSERT_AND_RETURN_IF(users == nullptr || !users->IsArray());
    Ref<IUserList> userList(new CUserList(*users));
    m_refTSAllUserList = new CThreadSafeUserList(userList.Get());
    const rapidjson::Value* rooms = json::Member(argument, "rooms");
    QVL_ASSERT_AND_RETURN_IF(rooms == nullptr || !rooms->IsArray());
    Ref<IUserList> allUsers;
    m_refTSAllUserList->GetList(allUsers.OutParam());
    // The rooms are read against the new user list, which is why the users have to be in place
    // first.
    Ref<IRoomList> roomList(new CRoomList(*rooms, allUsers.Get()));
    m_refTSRoomList = new CThreadSafeRoomList(roomList.Get());
    // Reached once both lists are stored, so a true answer from IsSignedIn follows a complete
    // reply.
    m_bSignedIn = true;
    FireThisUserSignedIn(nullptr);
}

// The user is added before the event is fired, so a listener that fetches the list again finds the
// new entry. Without a holder there is no list to add to, and the event is logged and dropped.
void CooperativeServer::OnAnotherUserSignedUp(const rapidjson::Value& argument)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_refTSAllUserList) {
        LogLine("Main", LOG_TRACE, "coop::CooperativeServer::ServerSlot_OnAnotherUserSignedUp", kHolderMissing,
                kClientUnit);
        return;
    }
    QVL_ASSERT_AND_RETURN_IF(!argument.IsObject());
    Ref<IUser> user(new CUser(argument));
    QVL_ASSERT_AND_RETURN_IF_FAILED(m_refTSAllUserList->AddUser(user.Get()));
    FireAllUsersListChanged(nullptr);
}

void CooperativeServer::OnChangeUserOnline(const rapidjson::Value& argument, bool online)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_refTSAllUserList) {
        LogLine("Main", LOG_TRACE, "coop::CooperativeServer::OnChangeUserOnline", kHolderMissing, kClientUnit);
        return;
    }
    QVL_ASSERT_AND_RETURN_IF(!argument.IsString());
    const std::string userId = argument.GetString();
    // Done before the user is looked up, so the cursors go even when the id turns out not to be in
    // the list.
    if (!online)
        m_refMouseCursorManager->RemoveUser(userId.c_str());
    Ref<IUserList> users;
    m_refTSAllUserList->GetList(users.OutParam());
    Ref<IUser> user;
    if (users)
        users->FindById(userId.c_str(), user.OutParam());
    // An unknown user changes nothing in the list, so no change is announced.
    if (!user)
        return;
    user->SetOnline(online);
    FireAllUsersListChanged(nullptr);
}

// Merges a room sent by the server into the local list, going by membership and listing. With
// neither, the event is ignored; a member's unlisted room is added; a listed room without this
// user is removed; with both, the listed room is updated. For example, when this user's id first
// appears among the members of an unlisted room, the room is added with a pending notification,
// whatever the kind.
void CooperativeServer::OnRoomChanged(const rapidjson::Value& argument, int kind)
{
    Ref<CThreadSafeUserList> users = UserHolder();
    if (!users) {
        LogLine("Main", LOG_TRACE, "coop::CooperativeServer::ServerSlot_OnRoomChanged", kHolderMissing, kClientUnit);
        return;
    }
    QVL_ASSERT_AND_RETURN_IF(!argument.IsObject());
    Ref<IUserList> allUsers;
    QVL_ASSERT_AND_RETURN_IF_FAILED(users->GetList(allUsers.OutParam()));
    // What the members' records could not give stays out; the room goes on
    // with what was read.
    Ref<CRoom> room(new CRoom());
    room->ReadFromJson(argument, allUsers.Get());
    Ref<CThreadSafeRoomList> rooms = RoomHolder();
    if (!rooms)
        return;
    Ref<IRoomList> list;
    QVL_ASSERT_AND_RETURN_IF_FAILED(rooms->GetList(list.OutParam()));
    const std::string me = ThisUserId();
    Ref<IUserInRoomList> members;
    QVL_ASSERT_AND_RETURN_IF_FAILED(room->GetUsersInRoom(members.OutParam()));
    Ref<ICoopEntitySlotList> slots;
    QVL_ASSERT_AND_RETURN_IF_FAILED(room->GetSlots(slots.OutParam()));
    const std::string roomId = room->Id();
    const bool member = m_hasThisUserId && members && members->Contains(me.c_str());
    const bool listed = list && list->Contains(roomId.c_str());
    if (!listed && !member)
        return;
    if (!listed) {
        room->SetPendingNotification(Ref<IUserToRoomNotification>(new CUserToRoomNotification()).Get());
        QVL_ASSERT_AND_RETURN_IF_FAILED(rooms->AddRoom(room.Get()));
        FireRoomAdded(static_cast<IRoom*>(room.Get()));
        return;
    }
    if (!member) {
        QVL_ASSERT_AND_RETURN_IF_FAILED(rooms->RemoveRoom(roomId.c_str()));
        // Listeners receive the room as read from the event, not the object that was in the list,
        // so they should match it by id.
        FireRoomRemoved(static_cast<IRoom*>(room.Get()));
        return;
    }
    // The listed room keeps its identity and takes what the event says.
    Ref<IRoom> listedRoom;
    QVL_ASSERT_AND_RETURN_IF_FAILED(list->FindById(roomId.c_str(), listedRoom.OutParam()));
    QVL_ASSERT_AND_RETURN_IF_NULL(listedRoom.Get());
    Ref<IString> title;
    room->GetTitle(title.OutParam());
    QVL_ASSERT_AND_RETURN_IF_FAILED(listedRoom->SetTitle(TextOf(title.Get()).c_str()));
    QVL_ASSERT_AND_RETURN_IF_FAILED(listedRoom->SetUsersInRoom(members.Get()));
    listedRoom->SetLastActivityTime(room->GetLastActivityTime());
    for (int i = 0; members && i < members->GetCount(); ++i) {
        Ref<IUserInRoom> entry;
        QVL_ASSERT_AND_RETURN_IF_FAILED(members->GetAt(static_cast<unsigned>(i), entry.OutParam()));
        QVL_ASSERT_AND_RETURN_IF_NULL(entry.Get());
        IUser* user = entry->GetUser();
        QVL_ASSERT_AND_RETURN_IF_NULL(user);
        Ref<IString> userId;
        user->GetId(userId.OutParam());
        QVL_ASSERT_AND_RETURN_IF_NULL(userId.Get());
        QVL_ASSERT_AND_RETURN_IF_NULL(userId->GetString());
        // A member who has not entered the room, or is a guest, has no cursor to show there.
        if (!entry->IsEntered() || entry->GetRole() == kRoleGuest)
            m_refMouseCursorManager->Remove(userId->GetString(), roomId.c_str());
    }
    QVL_ASSERT_AND_RETURN_IF_FAILED(listedRoom->SetSlots(slots.Get()));
    Ref<IRoomFileList> files;
    room->GetFileList(files.OutParam());
    QVL_ASSERT_AND_RETURN_IF_FAILED(listedRoom->SetFileList(files.Get()));
    // Filled on first use: an empty set counts as not yet filled and gets the default.
    if (m_notifyingChangeKinds.empty())
        m_notifyingChangeKinds = {1, 2, 3, 4, 5, 6};
    Ref<IUserToRoomNotification> pending;
    listedRoom->GetPendingNotification(pending.OutParam());
    // A notification already pending is kept, as it may name a sender. For a room with none, kind
    // 5 sets a new one without a sender, while kind 0 sets nothing.
    if (m_notifyingChangeKinds.count(kind) != 0 && !pending)
        listedRoom->SetPendingNotification(Ref<IUserToRoomNotification>(new CUserToRoomNotification()).Get());
    // Comes after the new values are set and before the event is fired, so that listeners who
    // fetch the room list find it up to date.
    QVL_ASSERT_AND_RETURN_IF_FAILED(rooms->SortAndRepublish());
    IObject* argumentRoom = listedRoom.Get();
    switch (kind) {
    case 0:
        FireRoomUserDataChanged(argumentRoom);
        break;
    case 1:
        FireRoomUserListChanged(argumentRoom);
        break;
    case 2:
        FireRoomUserPresenceChanged(argumentRoom);
        break;
    case 3:
        FireRoomUserRoleChanged(argumentRoom);
        break;
    case 4:
        FireRoomSlotListChanged(argumentRoom);
        break;
    case 5:
        FireRoomTitleChanged(argumentRoom);
        break;
    default:
        FireRoomFileListChanged(argumentRoom);
    }
}

// Drops one user's cursor in one room. The room list is left alone; it changes through the room
// events that OnRoomChanged handles.
void CooperativeServer::OnLeavedRoom(const rapidjson::Value& argument)
{
    std::string roomId, userId;
    QVL_ASSERT_AND_RETURN_IF(!argument.IsObject());
    QVL_ASSERT_AND_RETURN_IF(!json::String(argument, "roomId", &roomId));
    QVL_ASSERT_AND_RETURN_IF(!json::String(argument, "userId", &userId));
    m_refMouseCursorManager->Remove(userId.c_str(), roomId.c_str());
}

// The four fields are required, and a missing one ends the handler without an event. data arrives
// as base64 and listeners get it decoded. Nothing is stored here, so the data reaches just those
// who listen at that moment.
void CooperativeServer::OnRoomPublished(const rapidjson::Value& argument)
{
    std::string roomId, userId, slotId, data;
    QVL_ASSERT_AND_RETURN_IF(!argument.IsObject());
    QVL_ASSERT_AND_RETURN_IF(!json::String(argument, "roomId", &roomId));
    QVL_ASSERT_AND_RETURN_IF(!json::String(argument, "userId", &userId));
    QVL_ASSERT_AND_RETURN_IF(!json::String(argument, "slotId", &slotId));
    QVL_ASSERT_AND_RETURN_IF(!json::String(argument, "data", &data));
    data = Base64Decode(data);
    Ref<CRoomDataResponse> record(new CRoomDataResponse(roomId.c_str(), userId.c_str(), slotId.c_str(), data.c_str()));
    FireRoomDataPublished(static_cast<IObject*>(record.Get()));
}

void CooperativeServer::OnMouseMoved(const rapidjson::Value& argument)
{
    std::string roomId, userId, slotId;
    QVL_ASSERT_AND_RETURN_IF(!argument.IsObject());
    QVL_ASSERT_AND_RETURN_IF(!json::String(argument, "roomId", &roomId));
    QVL_ASSERT_AND_RETURN_IF(!json::String(argument, "userId", &userId));
    // Compared before the slot and the coordinates are read, so an echo costs no parsing.
    if (m_hasThisUserId && userId == ThisUserId())
        return;  // the echo of this station's own cursor
    QVL_ASSERT_AND_RETURN_IF(!json::String(argument, "slotId", &slotId));
    const float x = Coordinate(argument, "x");
    const float y = Coordinate(argument, "y");
    Ref<CMouseMove> move(new CMouseMove(x, y, userId, roomId, slotId));
    // The store is updated first, so a listener that asks GetCursorsInSlot finds the new position.
    // A coordinate missing from the event arrives here as -1000.
    m_refMouseCursorManager->Update(move.Get());
    FireMouseMoved(static_cast<ICoopMouseMove*>(move.Get()));
}

// Handles a call from one user to another to look at a room. It acts when this user is the
// recipient, the room is listed and the sender is known; otherwise no room changes. The room then
// takes the event's time and a notification that names the sender, in place of one already
// pending, and the list is sorted anew before listeners are told.
void CooperativeServer::OnUserToRoomNotified(const rapidjson::Value& argument)
{
    if (!m_hasThisUserId)
        return;
    std::string roomId, senderId, recipientId;
    QVL_ASSERT_AND_RETURN_IF(!argument.IsObject());
    QVL_ASSERT_AND_RETURN_IF(!json::String(argument, "roomId", &roomId));
    QVL_ASSERT_AND_RETURN_IF(!json::String(argument, "senderUserId", &senderId));
    QVL_ASSERT_AND_RETURN_IF(!json::String(argument, "recipientUserId", &recipientId));
    // Read before the recipient is compared, so a time text that is not a decimal integer drops
    // the event even when it is meant for somebody else.
    const int64_t time = json::Time(argument, "lastActivityTime");
    if (recipientId != ThisUserId())
        return;
    Ref<IRoomList> rooms;
    QVL_ASSERT_AND_RETURN_IF_FAILED(GetRoomList(rooms.OutParam()));
    QVL_ASSERT_AND_RETURN_IF_NULL(rooms.Get());
    if (!rooms->Contains(roomId.c_str()))
        return;
    Ref<IRoom> room;
    QVL_ASSERT_AND_RETURN_IF_FAILED(rooms->FindById(roomId.c_str(), room.OutParam()));
    Ref<IUserList> users;
    QVL_ASSERT_AND_RETURN_IF_FAILED(GetAllUsers(users.OutParam()));
    if (!room || !users || !users->Contains(senderId.c_str()))
        return;
    Ref<IUser> sender;
    QVL_ASSERT_AND_RETURN_IF_FAILED(users->FindById(senderId.c_str(), sender.OutParam()));
    QVL_ASSERT_AND_RETURN_IF_NULL(sender.Get());
    room->SetLastActivityTime(time);
    room->SetPendingNotification(Ref<IUserToRoomNotification>(new CUserToRoomNotification(sender.Get())).Get());
    Ref<CThreadSafeRoomList> holder = RoomHolder();
    QVL_ASSERT_AND_RETURN_IF_NULL(holder.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(holder->SortAndRepublish());
    FireUserToRoomNotificationReceived(room.Get());
}

// Getters.

Ref<CThreadSafeUserList> CooperativeServer::UserHolder()
{
    // The lock covers just the copying of the reference. The caller goes on with a holder that
    // stays alive even if a new sign-in reply replaces the member.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_refTSAllUserList;
}

Ref<CThreadSafeRoomList> CooperativeServer::RoomHolder()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_refTSRoomList;
}

// Empty before the first sign-in reply, which is why the requests that send this id test
// m_hasThisUserId themselves.
std::string CooperativeServer::ThisUserId() { return m_hasThisUserId ? m_thisUserId.Read() : std::string(); }

int CooperativeServer::IsSignedIn(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_bSignedIn;
    return 0;
}

int CooperativeServer::GetAllUsers(IUserList** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // There is no holder before the first sign-in reply, so the call fails instead of giving an
    // empty list.
    QVL_CHECK_PRECOND(m_refTSAllUserList);
    m_refTSAllUserList->GetList(out);
    return 0;
}

int CooperativeServer::GetRoomList(IRoomList** out)
{
    Ref<CThreadSafeRoomList> holder = RoomHolder();
    if (!holder)
        return -1;
    return holder->GetList(out);
}

int CooperativeServer::GetThisUserId(IString** out)
{
    // Before the first sign-in there is no id to wait for: say so at once.
    if (!m_hasThisUserId)
        return -1;
    StoreString(m_thisUserId.Read(), out);
    return 0;
}

// When the list yields no user for the id, the result is still 0 and out becomes null, so test the
// pointer as well as the code.
int CooperativeServer::GetThisUser(IUser** out)
{
    Ref<IUserList> users;
    if (!m_hasThisUserId || GetAllUsers(users.OutParam()) < 0 || !users)
        return -1;
    Ref<IUser> user;
    users->FindById(ThisUserId().c_str(), user.OutParam());
    if (out != nullptr)
        *out = user.Detach();
    return 0;
}

// Tells three outcomes apart: a negative code when the lookup cannot be made, 0 with an empty room
// when the id is not listed, and 0 with the room. Requests such as EnterRoom take the middle one
// as nothing to do and return 0 without sending.
int CooperativeServer::FindRoom(const char* roomId, Ref<IRoom>* room)
{
    room->Reset();
    if (roomId == nullptr)
        return -4;
    Ref<IRoomList> rooms;
    if (GetRoomList(rooms.OutParam()) < 0 || !rooms)
        return -1;
    if (!rooms->Contains(roomId))
        return 0;
    rooms->FindById(roomId, room->OutParam());
    return *room ? 0 : -1;
}

// Returns 101 when this user is not among the members. The value is positive, so a test for
// negative codes lets it through and callers have to look for it by itself.
int CooperativeServer::FindThisUserInRoom(IRoom* room, Ref<IUserInRoom>* member)
{
    member->Reset();
    if (room == nullptr || !m_hasThisUserId)
        return -1;
    Ref<IUserInRoomList> members;
    room->GetUsersInRoom(members.OutParam());
    if (!members)
        return -1;
    const std::string me = ThisUserId();
    if (!members->Contains(me.c_str()))
        return 101;
    members->FindByUserId(me.c_str(), member->OutParam());
    return *member ? 0 : -1;
}

// For an unknown room the result is 0 and out keeps what the caller put there, so start from a
// null pointer, as RoomPublish does. For a room without this user the result is 101 and out
// becomes null.
int CooperativeServer::GetThisUserInRoom(const char* roomId, IUserInRoom** out)
{
    Ref<IRoom> room;
    QVL_RETURN_FAIL_IF_FAILED(FindRoom(roomId, &room));
    if (!room)
        return 0;
    Ref<IUserInRoom> member;
    const int found = FindThisUserInRoom(room.Get(), &member);
    if (found < 0)
        return -1;
    if (found == 101) {
        if (out != nullptr)
            *out = nullptr;
        return 101;
    }
    if (out != nullptr)
        *out = member.Detach();
    return 0;
}

int CooperativeServer::GetCursorsInSlot(const char* roomId, const char* slotId, ICoopMouseList** out)
{
    return m_refMouseCursorManager->GetCursorsInSlot(roomId, slotId, out);
}

// Fires the same event as an arriving notification, so a listener has to look at the room to see
// whether one is pending. An unknown room, or one with nothing pending, fires no event and gives 0
// as well.
int CooperativeServer::ClearUserToRoomNotification(const char* roomId)
{
    Ref<IRoom> room;
    FindRoom(roomId, &room);
    Ref<IUserToRoomNotification> pending;
    if (room && room->GetPendingNotification(pending.OutParam()) == 0 && pending) {
        room->SetPendingNotification(nullptr);
        FireUserToRoomNotificationReceived(room.Get());
    }
    return 0;
}

// Requests.

int CooperativeServer::SignUp(const char* email, const char* password, const char* name, const RGBColor* color)
{
    if (color == nullptr)
        return -4;
    QVL_RETURN_EPOINTER_IF_NULL(email);
    QVL_RETURN_EPOINTER_IF_NULL(password);
    QVL_RETURN_EPOINTER_IF_NULL(name);
    // Connecting comes after the argument checks, so a call with a null text opens no connection.
    if (Connect() < 0)
        return -1;
    Request request;
    request.Base64("email", email)
        .Base64("name", name)
        .Base64("password", password)
        .Text("color", RGBColorToText(*color));
    return Send("sign-up", request.Finish());
}

// The result tells nothing about the password. The answer comes as "signed-in" and is taken up by
// OnSignedIn; until then IsSignedIn keeps its earlier value.
int CooperativeServer::SignIn(const char* email, const char* password)
{
    QVL_RETURN_EPOINTER_IF_NULL(email);
    QVL_RETURN_EPOINTER_IF_NULL(password);
    if (Connect() < 0)
        return -1;
    Request request;
    request.Base64("email", email).Base64("password", password);
    return Send("sign-in", request.Finish());
}

// The flag is cleared before connecting, so this client counts as signed out even when the server
// cannot be reached; -1 is returned then and no event is fired. The id and the lists of the last
// sign-in stay in place.
int CooperativeServer::SignOut()
{
    m_bSignedIn = false;
    if (Connect() < 0)
        return -1;
    // This event carries no arguments, so the document is a bare object without "args".
    rapidjson::Document document;
    document.SetObject();
    Send("sign-out", document);
    FireThisUserSignedOut(nullptr);
    return 0;
}

// Adds nothing to the local list. The room appears there when a room event names this user among
// its members.
int CooperativeServer::CreateRoom(const char* title, int64_t creationTime, const RGBColor* color)
{
    QVL_RETURN_EPOINTER_IF_NULL(title);
    QVL_RETURN_EPOINTER_IF_NULL(color);
    if (Connect() < 0 || !m_hasThisUserId)
        return -1;
    Request request;
    request.Base64("title", title)
        .Text("userId", ThisUserId())
        .Int64("creationTime", creationTime)
        .Text("color", RGBColorToText(*color));
    return Send("create-room", request.Finish());
}

int CooperativeServer::InviteUsersByEmail(const char* roomId, ICollection* emails)
{
    if (Connect() < 0)
        return -1;
    Ref<IRoom> room;
    QVL_RETURN_FAIL_IF_FAILED(FindRoom(roomId, &room));
    if (!room)
        return 0;
    // Connect is asked again after the lookup, as the connection may have dropped in between;
    // while it stands, the call returns at once.
    if (Connect() < 0 || emails == nullptr)
        return -1;
    // Nobody to invite is a success without a request.
    if (emails->GetCount() == 0)
        return 0;
    Request request;
    rapidjson::Value list(rapidjson::kArrayType);
    for (int i = 0; i < emails->GetCount(); ++i) {
        Ref<IObject> item;
        emails->GetItem(i, item.OutParam());
        Ref<IString> email = QueryRef<IString>(item.Get());
        // One item that is not a text ends the call before anything is sent, so the invitations go
        // out together or not at all.
        QVL_RETURN_EPOINTER_IF_NULL(email.Get());
        list.PushBack(request.Value(Base64Encode(TextOf(email.Get()))), request.Allocator());
    }
    request.Text("roomId", RoomIdOf(room.Get())).Array("emails", list);
    return Send("invite-users-by-email", request.Finish());
}

// Sends the request and changes no local state. For a room that is not in the list it returns 0
// and sends nothing.
int CooperativeServer::EnterRoom(const char* roomId)
{
    if (Connect() < 0)
        return -1;
    Ref<IRoom> room;
    QVL_RETURN_FAIL_IF_FAILED(FindRoom(roomId, &room));
    if (!room)
        return 0;
    if (Connect() < 0 || !m_hasThisUserId)
        return -1;
    Request request;
    request.Text("userId", ThisUserId()).Text("roomId", RoomIdOf(room.Get()));
    return Send("enter-room", request.Finish());
}

int CooperativeServer::LeaveRoom(const char* roomId)
{
    if (Connect() < 0)
        return -1;
    Ref<IRoom> room;
    QVL_RETURN_FAIL_IF_FAILED(FindRoom(roomId, &room));
    if (!room)
        return 0;
    Ref<IUserInRoom> member;
    // The role drops to guest without waiting for the server's room event, and stays so even if
    // the connection below fails. RoomPublish goes by this role when it decides whether to send.
    if (FindThisUserInRoom(room.Get(), &member) == 0 && member)
        member->SetRole(kRoleGuest);
    if (Connect() < 0 || !m_hasThisUserId)
        return -1;
    Request request;
    request.Text("userId", ThisUserId()).Text("roomId", RoomIdOf(room.Get()));
    return Send("leave-room", request.Finish());
}

int CooperativeServer::ChangeUserRole(const char* roomId, UserRole role)
{
    if (Connect() < 0)
        return -1;
    Ref<IRoom> room;
    QVL_RETURN_FAIL_IF_FAILED(FindRoom(roomId, &room));
    if (!room)
        return 0;
    if (Connect() < 0 || !m_hasThisUserId)
        return -1;
    // kRoleNone is not sent. The code 1 sets this case apart both from 0 and from the negative
    // failures.
    if (role == kRoleNone)
        return 1;
    Request request;
    request.Text("userId", ThisUserId()).Text("roomId", RoomIdOf(room.Get())).Text("role", RoleName(role));
    return Send("change-user-role", request.Finish());
}

// This user's role decides where the data goes. A master's data is sent to the server. For other
// roles, for a room without this user and for an unknown room, it goes to this client's own
// listeners as if it had been received, and nothing is sent. A guest who publishes "abc" to slot
// "s1" thus gets a local event with "abc", "s1" and the guest's own id. A live connection is
// required either way.
int CooperativeServer::RoomPublish(const char* roomId, const char* slotId, const char* data, const char* filePath,
                                   int64_t fileSize)
{
    if (Connect() < 0 || roomId == nullptr || slotId == nullptr || data == nullptr || !m_hasThisUserId)
        return -1;
    const std::string me = ThisUserId();
    IUserInRoom* rawMember = nullptr;
    const int found = GetThisUserInRoom(roomId, &rawMember);
    // Adopt takes over the reference that GetThisUserInRoom detached, without adding another, so
    // the member is released on return.
    Ref<IUserInRoom> member = Ref<IUserInRoom>::Adopt(rawMember);
    QVL_RETURN_FAIL_IF_FAILED(found);
    if (member && member->GetRole() == kRoleMaster) {
        Request request;
        request.Text("roomId", roomId).Text("userId", me).Text("slotId", slotId);
        if (filePath != nullptr) {
            // A JSON number holds any file size whole; a file of no content
            // (or a size read wrongly) has nothing to share.
            QVL_RETURN_FAIL_IF(fileSize <= 0);
            request.Text("filePath", filePath).Int64("fileSize", fileSize);
        }
        request.Base64("data", data);
        return Send("room-publish", request.Finish());
    }
    Ref<CRoomDataResponse> local(new CRoomDataResponse(roomId, me.c_str(), slotId, data));
    FireRoomDataPublished(static_cast<IObject*>(local.Get()));
    return 0;
}

int CooperativeServer::RoomPublish(const char* roomId, const char* slotId, const char* data)
{
    // The null path leaves out both file fields, so the size of 0 is not tested.
    return RoomPublish(roomId, slotId, data, nullptr, 0);
}

int CooperativeServer::MouseMove(const char* roomId, const char* slotId, float x, float y)
{
    if (Connect() < 0 || roomId == nullptr || slotId == nullptr || !m_hasThisUserId)
        return -1;
    Request request;
    // The coordinates go as text, in the form that Coordinate reads when a cursor event arrives.
    request.Text("roomId", roomId)
        .Text("userId", ThisUserId())
        .Text("slotId", slotId)
        .Text("x", CoordinateText(x))
        .Text("y", CoordinateText(y));
    return Send("mouse-move", request.Finish());
}

// Sends no user id and so does not ask for one. The listed room keeps its old title until a room
// event brings the new one.
int CooperativeServer::RenameRoom(const char* roomId, const char* title)
{
    if (Connect() < 0 || roomId == nullptr || title == nullptr)
        return -1;
    Request request;
    request.Text("roomId", roomId).Base64("title", title);
    return Send("rename-room", request.Finish());
}

// Works on the id alone without looking the room up, so it can be used for a room missing from the
// local list. A listed room goes when a room event comes without this user among its members.
int CooperativeServer::RemoveMeFromRoom(const char* roomId)
{
    QVL_RETURN_EPOINTER_IF_NULL(roomId);
    if (Connect() < 0 || !m_hasThisUserId)
        return -1;
    Request request;
    request.Text("userId", ThisUserId()).Text("roomId", roomId);
    return Send("remove-me-from-room", request.Finish());
}

// OnUserToRoomNotified reads fields of the same three names when such a call arrives for this
// user.
int CooperativeServer::NotifyUserInRoom(const char* roomId, const char* recipientUserId)
{
    QVL_FORWARD_FAILURE(Connect());
    Ref<IString> me;
    QVL_FORWARD_FAILURE(GetThisUserId(me.OutParam()));
    // A missing text object and one without a text are folded into the same null, so one check
    // covers both.
    QVL_RETURN_EPOINTER_IF_NULL(me ? me->GetString() : nullptr);
    QVL_RETURN_EPOINTER_IF_NULL(roomId);
    QVL_RETURN_EPOINTER_IF_NULL(recipientUserId);
    Request request;
    request.Text("roomId", roomId).Text("senderUserId", me->GetString()).Text("recipientUserId", recipientUserId);
    return Send("notify-user-in-room", request.Finish());
}

int CooperativeServer::CreateTemporaryToken(const char* email)
{
    QVL_RETURN_EPOINTER_IF_NULL(email);
    QVL_FORWARD_FAILURE(Connect());
    Request request;
    request.Base64("email", email);
    return Send("create-temporary-token", request.Finish());
}

int CooperativeServer::EnterTemporaryToken(const char* email, const char* token, const char* newPassword)
{
    QVL_RETURN_EPOINTER_IF_NULL(email);
    QVL_RETURN_EPOINTER_IF_NULL(token);
    QVL_RETURN_EPOINTER_IF_NULL(newPassword);
    QVL_FORWARD_FAILURE(Connect());
    Request request;
    // The token is sent as given, while the other two texts are base64, as in SignUp.
    request.Base64("email", email).Text("token", token).Base64("newPassword", newPassword);
    return Send("enter-temporary-token", request.Finish());
}

namespace {

// The text of item i of a collection of text objects; false when it has none.
bool TextItem(ICollection* list, int index, std::string* out)
{
    Ref<IObject> item;
    list->GetItem(index, item.OutParam());
    Ref<IString> text = QueryRef<IString>(item.Get());
    if (!text || text->GetString() == nullptr)
        return false;
    *out = text->GetString();
    return true;
}

}  // namespace

// The five collections are the columns of one table: item i of each belongs to slot i, so their
// counts must match. Two slots give five arrays of two items, and empty collections give empty
// arrays. An item that cannot be read ends the call before anything is sent.
int CooperativeServer::ChangeSlotListInRoom(const char* roomId, ICollection* slotIds, ICollection* filePaths,
                                            ICollection* fileSizes, ICollection* checkSums, ICollection* slotTypes)
{
    QVL_RETURN_EPOINTER_IF_NULL(roomId);
    QVL_RETURN_EPOINTER_IF_NULL(slotIds);
    QVL_RETURN_EPOINTER_IF_NULL(filePaths);
    QVL_RETURN_EPOINTER_IF_NULL(fileSizes);
    QVL_RETURN_EPOINTER_IF_NULL(checkSums);
    QVL_RETURN_EPOINTER_IF_NULL(slotTypes);
    const int count = slotIds->GetCount();
    QVL_RETURN_FAIL_IF(filePaths->GetCount() != count || fileSizes->GetCount() != count ||
                       checkSums->GetCount() != count || slotTypes->GetCount() != count);
    // Placed after the checks of the collections, so that mismatched columns open no connection.
    QVL_FORWARD_FAILURE(Connect());
    Ref<IString> me;
    QVL_FORWARD_FAILURE(GetThisUserId(me.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(me ? me->GetString() : nullptr);
    Request request;
    rapidjson::Value ids(rapidjson::kArrayType), paths(rapidjson::kArrayType), sizes(rapidjson::kArrayType),
        sums(rapidjson::kArrayType), types(rapidjson::kArrayType);
    // Every file path first, then the other columns slot by slot.
    for (int i = 0; i < count; ++i) {
        std::string path;
        // The macro tests a pointer, so a failed read is turned into a null one to reach its error
        // return.
        QVL_RETURN_EPOINTER_IF_NULL(TextItem(filePaths, i, &path) ? &path : nullptr);
        paths.PushBack(request.Value(Base64Encode(path)), request.Allocator());
    }
    for (int i = 0; i < count; ++i) {
        std::string id, sum, type;
        QVL_RETURN_EPOINTER_IF_NULL(TextItem(slotIds, i, &id) ? &id : nullptr);
        Ref<IObject> item;
        fileSizes->GetItem(i, item.OutParam());
        Ref<IVariant> size = QueryRef<IVariant>(item.Get());
        QVL_RETURN_EPOINTER_IF_NULL(size.Get());
        QVL_RETURN_EPOINTER_IF_NULL(TextItem(checkSums, i, &sum) ? &sum : nullptr);
        QVL_RETURN_EPOINTER_IF_NULL(TextItem(slotTypes, i, &type) ? &type : nullptr);
        int value = 0;
        QVL_FORWARD_FAILURE(size->GetInt(&value));
        ids.PushBack(request.Value(id), request.Allocator());
        sizes.PushBack(value, request.Allocator());
        sums.PushBack(request.Value(sum), request.Allocator());
        types.PushBack(request.Value(type), request.Allocator());
    }
    request.Text("roomId", roomId).Text("userId", me->GetString());
    // Array moves its argument, so the local arrays are null values afterwards and must not be
    // filled again.
    request.Array("slotIds", ids).Array("filePaths", paths).Array("fileSizes", sizes);
    request.Array("checkSums", sums).Array("slotTypes", types);
    return Send("change-slot-list-in-room", request.Finish());
}

int CooperativeServer::RequestRoomSlotsState(const char* roomId)
{
    QVL_RETURN_EPOINTER_IF_NULL(roomId);
    QVL_FORWARD_FAILURE(Connect());
    Ref<IString> me;
    QVL_FORWARD_FAILURE(GetThisUserId(me.OutParam()));
    QVL_RETURN_FAIL_IF(!me || me->GetString() == nullptr);
    Request request;
    request.Text("roomId", roomId).Text("userId", me->GetString());
    return Send("request-room-slots-state", request.Finish());
}

namespace {

// Shared body of the requests that add or remove one file; they differ just in the event name. Of
// the file, the group id alone is sent. Send comes in as a callable because this is a free
// function and not a member of the client.
int FileRequest(CooperativeServer& client, const char* event, const char* roomId, IRoomFile* file,
                const std::string& userId, bool hasUserId, std::function<int(const char*, rapidjson::Document&)> send)
{
    RoomFileTexts texts;
    QVL_CHECK_PRECOND(roomId != nullptr && ReadRoomFile(file, &texts));
    QVL_FORWARD_FAILURE(client.Connect());
    if (!hasUserId)
        return -1;
    Request request;
    request.Text("userId", userId).Text("roomId", roomId).Text("fileGroupId", texts.groupId);
    return send(event, request.Finish());
}

}  // namespace

int CooperativeServer::AddFileToRoom(const char* roomId, IRoomFile* file)
{
    return FileRequest(*this, "add-file-to-room", roomId, file, ThisUserId(), m_hasThisUserId,
                       [this](const char* name, rapidjson::Document& document) { return Send(name, document); });
}

int CooperativeServer::RemoveFileFromRoom(const char* roomId, IRoomFile* file)
{
    return FileRequest(*this, "remove-file-from-room", roomId, file, ThisUserId(), m_hasThisUserId,
                       [this](const char* name, rapidjson::Document& document) { return Send(name, document); });
}

// Names several files in one event by their group ids. The list must hold at least one item, and
// an item that is not an IRoomFile ends the call with nothing sent.
int CooperativeServer::AddFilesToRoom(const char* roomId, ICollection* files)
{
    QVL_CHECK_PRECOND(files != nullptr && files->GetCount() > 0 && roomId != nullptr);
    QVL_FORWARD_FAILURE(Connect());
    if (!m_hasThisUserId)
        return -1;
    Request request;
    rapidjson::Value groups(rapidjson::kArrayType);
    for (int i = 0; i < files->GetCount(); ++i) {
        Ref<IObject> item;
        files->GetItem(i, item.OutParam());
        Ref<IRoomFile> file = QueryRef<IRoomFile>(item.Get());
        QVL_RETURN_EPOINTER_IF_NULL(file.Get());
        Ref<IString> group;
        file->GetGroupId(group.OutParam());
        // TextOf turns a null group into an empty text, so such a file still takes its place in
        // the array.
        groups.PushBack(request.Value(TextOf(group.Get())), request.Allocator());
    }
    request.Text("userId", ThisUserId()).Text("roomId", roomId).Array("files", groups);
    return Send("add-files-to-room", request.Finish());
}

// File transfer.

std::string CooperativeServer::HttpBase() const
{
    // The endpoint is parsed anew on each call, so uploads and links follow the address that
    // Connect uses.
    socketio::ServerEndpoint server;
    std::string error;
    const std::string endpoint = m_serverAddress.Read();
    // An address that cannot be read is no server's: the requests to it fail.
    if (!socketio::ParseServerEndpoint(endpoint, &server, &error))
        return "http://" + endpoint;
    // A host with colons, as in IPv6, needs brackets to keep them apart from the one before the
    // port: a::b with port 8080 becomes [a::b]:8080.
    const std::string host = server.host.find(':') != std::string::npos ? "[" + server.host + "]" : server.host;
    return std::string(server.tls ? "https://" : "http://") + host + ":" + std::to_string(server.port);
}

// Posts the file as a multipart form and then looks at the reply. A result of 0 does not mean that
// the server took the file: when the reply reports no success, the result is still 0 and roomFile
// keeps what the caller put there. Start roomFile from null and look at reply as well.
int CooperativeServer::UploadFile(const char* filePath, const char* groupId, const char* fileName,
                                  IHTTPResponse** reply, IRoomFile** roomFile)
{
    QVL_RETURN_EPOINTER_IF_NULL(filePath);
    const std::string base = HttpBase();
    // Without a name given, the file's own: only "/" separates folders here.
    const std::string name = fileName != nullptr ? std::string(fileName) : FileSystem::GetFileName(filePath);
    std::map<std::string, std::string> fields;
    // A null group leaves the field out of the form, while an empty text sends it empty.
    if (groupId != nullptr)
        fields.emplace("groupId", groupId);
    QVL_FORWARD_FAILURE(PostMultipartForm(base + "/files/uploads", {filePath}, {"file"}, {name}, fields, reply));
    bool success = false;
    if (*reply != nullptr && (*reply)->IsSuccess(&success) == 0 && success) {
        Ref<IString> content;
        (*reply)->GetContent(content.OutParam());
        Ref<CRoomFile> file = CRoomFile::FromReply(TextOf(content.Get()));
        // Tested after the upload, so the server has already accepted the file when -4 is returned
        // for a null roomFile.
        if (roomFile == nullptr) {
            QVL_CHECK_LINE_("QVL_FORWARD_FAILURE", __FILE__, __LINE__);
            return -4;
        }
        *roomFile = Ref<IRoomFile>(file.Get()).Detach();
    }
    return 0;
}

// Builds the link from local data without asking the server: id 42 and name plan.txt give the base
// followed by /files/42/plan.txt. The call fails when url is null or the file's texts cannot be
// read.
int CooperativeServer::GetFileURL(IRoomFile* file, IString** url)
{
    RoomFileTexts texts;
    QVL_CHECK_PRECOND(url != nullptr && ReadRoomFile(file, &texts));
    const std::string base = HttpBase();
    StoreString(base + "/files/" + texts.fileId + "/" + texts.fileName, url);
    return 0;
}

}  // namespace coop
