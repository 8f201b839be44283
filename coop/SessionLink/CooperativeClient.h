// The cooperative client: connects to the cooperative server through one
// socket.io session at a time, sends the user's requests, turns the server's
// events into lists and interface events, and moves room files over HTTP.
#pragma once

#include "CoopShared.h"
#include "ThreadSafeLists.h"
#include "socket_io_client.h"

#include <coop/ICooperativeClient.h>

#include <qvl/ObjectImpl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace coop {

class CMouseCursorManager;

// Tells the client that its session's connection has closed, for as long as
// the client exists: it holds no reference on it, so that the session never
// keeps the client alive.
class CMySocketIOHandlerClientCallback : public socketio::IMySocketIOHandlerClientCallback, public qvl::ObjectImpl {
public:
    explicit CMySocketIOHandlerClientCallback(ICooperativeClient* client) : m_client(client) {}
    QVL_IMPLEMENT_OBJECT(CMySocketIOHandlerClientCallback)
    int QueryInterface(const char* id, void** out) override;
    void OnConnectionClosed() override;

private:
    qvl::WeakRef<ICooperativeClient> m_client;
};

#define COOP_EVENT(Name) QVL_IMPLEMENT_EVENT(ICooperativeClient, Name, #Name)
#define COOP_FIRE(Name)                                                                                                \
    virtual void Fire##Name(qvl::IObject* argument)                                                                    \
    {                                                                                                                  \
        m_events.Fire(ICooperativeClient::IID(), #Name, static_cast<ICooperativeClient*>(this), argument);             \
    }

class CooperativeServer : public ICooperativeClient, public qvl::ObjectImpl {
public:
    CooperativeServer(std::string endpoint, bool logging);
    ~CooperativeServer();

    QVL_IMPLEMENT_OBJECT(CooperativeServer)
    int QueryInterface(const char* id, void** out) override;

    COOP_EVENT(ErrorOccured)
    COOP_EVENT(ThisUserSignedUp)
    COOP_EVENT(ThisUserSignedIn)
    COOP_EVENT(ThisUserSignedOut)
    COOP_EVENT(AllUsersListChanged)
    COOP_EVENT(RoomAdded)
    COOP_EVENT(RoomRemoved)
    COOP_EVENT(RoomUserDataChanged)
    COOP_EVENT(RoomUserListChanged)
    COOP_EVENT(RoomUserPresenceChanged)
    COOP_EVENT(RoomUserRoleChanged)
    COOP_EVENT(RoomSlotListChanged)
    COOP_EVENT(RoomTitleChanged)
    COOP_EVENT(RoomDataPublished)
    COOP_EVENT(MouseMoved)
    COOP_EVENT(RoomFileListChanged)
    COOP_EVENT(TokenWasSentToEmail)
    COOP_EVENT(TokenSuccessfullyEntered)
    COOP_EVENT(WrongTokenEntered)
    COOP_EVENT(CursorsChangedInSlot)
    COOP_EVENT(UserToRoomNotificationReceived)
    COOP_EVENT(Disconnected)

    bool IsConnected() override;
    int SignUp(const char* email, const char* password, const char* name, const RGBColor* color) override;
    int SignIn(const char* email, const char* password) override;
    int SignOut() override;
    int IsSignedIn(bool* out) override;
    int CreateRoom(const char* title, int64_t creationTime, const RGBColor* color) override;
    int InviteUsersByEmail(const char* roomId, qvl::ICollection* emails) override;
    int EnterRoom(const char* roomId) override;
    int LeaveRoom(const char* roomId) override;
    int ChangeUserRole(const char* roomId, UserRole role) override;
    int RoomPublish(const char* roomId, const char* slotId, const char* data, const char* filePath,
                    int64_t fileSize) override;
    int RoomPublish(const char* roomId, const char* slotId, const char* data) override;
    int MouseMove(const char* roomId, const char* slotId, float x, float y) override;
    int RenameRoom(const char* roomId, const char* title) override;
    int RemoveMeFromRoom(const char* roomId) override;
    int NotifyUserInRoom(const char* roomId, const char* recipientUserId) override;
    int CreateTemporaryToken(const char* email) override;
    int EnterTemporaryToken(const char* email, const char* token, const char* newPassword) override;
    int ChangeSlotListInRoom(const char* roomId, qvl::ICollection* slotIds, qvl::ICollection* filePaths,
                             qvl::ICollection* fileSizes, qvl::ICollection* checkSums,
                             qvl::ICollection* slotTypes) override;
    int GetAllUsers(IUserList** out) override;
    int GetRoomList(IRoomList** out) override;
    int GetThisUserId(qvl::IString** out) override;
    int GetThisUser(IUser** out) override;
    int GetThisUserInRoom(const char* roomId, IUserInRoom** out) override;
    int GetCursorsInSlot(const char* roomId, const char* slotId, ICoopMouseList** out) override;
    int RequestRoomSlotsState(const char* roomId) override;
    int ClearUserToRoomNotification(const char* roomId) override;
    int UploadFile(const char* filePath, const char* groupId, const char* fileName, IHTTPResponse** reply,
                   IRoomFile** roomFile) override;
    int GetFileURL(IRoomFile* file, qvl::IString** url) override;
    int AddFileToRoom(const char* roomId, IRoomFile* file) override;
    int AddFilesToRoom(const char* roomId, qvl::ICollection* files) override;
    int RemoveFileFromRoom(const char* roomId, IRoomFile* file) override;
    int Connect() override;
    int Disconnect() override;

    COOP_FIRE(ErrorOccured)
    COOP_FIRE(ThisUserSignedUp)
    COOP_FIRE(ThisUserSignedIn)
    COOP_FIRE(ThisUserSignedOut)
    COOP_FIRE(AllUsersListChanged)
    COOP_FIRE(RoomAdded)
    COOP_FIRE(RoomRemoved)
    COOP_FIRE(RoomUserDataChanged)
    COOP_FIRE(RoomUserListChanged)
    COOP_FIRE(RoomUserPresenceChanged)
    COOP_FIRE(RoomUserRoleChanged)
    COOP_FIRE(RoomSlotListChanged)
    COOP_FIRE(RoomTitleChanged)
    COOP_FIRE(RoomDataPublished)
    COOP_FIRE(RoomFileListChanged)
    COOP_FIRE(MouseMoved)
    COOP_FIRE(TokenWasSentToEmail)
    COOP_FIRE(TokenSuccessfullyEntered)
    COOP_FIRE(WrongTokenEntered)
    COOP_FIRE(CursorsChangedInSlot)
    COOP_FIRE(UserToRoomNotificationReceived)
    COOP_FIRE(Disconnected)

    // Handles one server event as the session delivers it; bad frames are
    // dropped with a log line. Public so that events can be fed without a
    // server.
    void HandleServerEvent(const std::string& name, const rapidjson::Value& args);
    // How long Connect waits, handshake and websocket together.
    void SetConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }
    // The HTTP base of file transfer: "http://" or "https://" and the
    // server's host and port; "http://" and the endpoint as it stands when it
    // cannot be read.
    std::string HttpBase() const;

private:
    using Session = std::shared_ptr<socketio::socketio_client_handler>;

    Session CurrentSession();
    // The handshake, then the websocket until it opens: 0, or -1 on failure,
    // at the deadline or when Disconnect gives the attempt up.
    int OpenSession(Session session, const std::string& server, std::chrono::steady_clock::time_point deadline);
    void NetworkLoop(Session session);
    void EndPreviousConnection();
    // Closes the session and stops its loop once what was sent before has
    // gone out; waits only where the loop is another thread.
    void CloseSession(const Session& session, bool loopIsThisThread);
    void BindServerEvents(socketio::socketio_client_handler& session);
    int Send(const char* name, rapidjson::Document& document);
    std::string ThisUserId();
    int FindRoom(const char* roomId, qvl::Ref<IRoom>* room);
    int FindThisUserInRoom(IRoom* room, qvl::Ref<IUserInRoom>* member);
    qvl::Ref<CThreadSafeUserList> UserHolder();
    qvl::Ref<CThreadSafeRoomList> RoomHolder();

    void OnError(const rapidjson::Value& argument);
    void OnSignedIn(const rapidjson::Value& argument);
    void OnAnotherUserSignedUp(const rapidjson::Value& argument);
    void OnChangeUserOnline(const rapidjson::Value& argument, bool online);
    void OnRoomChanged(const rapidjson::Value& argument, int kind);
    void OnLeavedRoom(const rapidjson::Value& argument);
    void OnRoomPublished(const rapidjson::Value& argument);
    void OnMouseMoved(const rapidjson::Value& argument);
    void OnUserToRoomNotified(const rapidjson::Value& argument);

    Cell<std::string> m_serverAddress;
    std::mutex m_connectSerial;   // one Connect at a time
    std::mutex m_connectionLock;  // guards the session, the thread and the attempt
    Session m_session;
    Session m_attempt;  // the session that Connect is opening
    bool m_attemptGivenUp = false;
    std::thread m_networkThread;
    std::atomic<bool> m_loopEnded{true};
    std::recursive_mutex m_lock;  // guards both holders
    qvl::Ref<CThreadSafeUserList> m_refTSAllUserList;
    qvl::Ref<CThreadSafeRoomList> m_refTSRoomList;
    Cell<std::string> m_thisUserId;
    std::atomic<bool> m_hasThisUserId{false};
    bool m_bLogging;
    qvl::Ref<CMouseCursorManager> m_refMouseCursorManager;
    qvl::Ref<qvl::INotifiable3> m_cursorForwarder;
    std::atomic<bool> m_bSignedIn{false};
    // The room change kinds that mark a room as having news.
    std::set<int> m_notifyingChangeKinds;
    std::chrono::milliseconds m_connectTimeout{20000};
};

#undef COOP_EVENT
#undef COOP_FIRE

}  // namespace coop
