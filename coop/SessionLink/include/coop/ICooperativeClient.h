// The cooperative client: the one object through which a station talks to the
// cooperative server, its factory, the HTTP reply of an upload and the
// factory of combined room files.
#pragma once

#include <coop/ICursors.h>
#include <coop/IRooms.h>
#include <coop/IUsers.h>

namespace coop {

struct IHTTPResponse : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.IHttpResponse/1.0")
    virtual int GetStatusCode(int* out) = 0;
    virtual int GetContent(qvl::IString** out) = 0;
    virtual int IsSuccess(bool* out) = 0;

protected:
    ~IHTTPResponse() = default;
};

#define COOP_CLIENT_EVENT(Name) virtual void Name(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

struct ICooperativeClient : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.ICooperativeClient/1.0")
    COOP_CLIENT_EVENT(ErrorOccured)
    COOP_CLIENT_EVENT(ThisUserSignedUp)
    COOP_CLIENT_EVENT(ThisUserSignedIn)
    COOP_CLIENT_EVENT(ThisUserSignedOut)
    COOP_CLIENT_EVENT(AllUsersListChanged)
    COOP_CLIENT_EVENT(RoomAdded)
    COOP_CLIENT_EVENT(RoomRemoved)
    COOP_CLIENT_EVENT(RoomUserDataChanged)
    COOP_CLIENT_EVENT(RoomUserListChanged)
    COOP_CLIENT_EVENT(RoomUserPresenceChanged)
    COOP_CLIENT_EVENT(RoomUserRoleChanged)
    COOP_CLIENT_EVENT(RoomSlotListChanged)
    COOP_CLIENT_EVENT(RoomTitleChanged)
    COOP_CLIENT_EVENT(RoomDataPublished)
    COOP_CLIENT_EVENT(MouseMoved)
    COOP_CLIENT_EVENT(RoomFileListChanged)
    COOP_CLIENT_EVENT(TokenWasSentToEmail)
    COOP_CLIENT_EVENT(TokenSuccessfullyEntered)
    COOP_CLIENT_EVENT(WrongTokenEntered)
    COOP_CLIENT_EVENT(CursorsChangedInSlot)
    COOP_CLIENT_EVENT(UserToRoomNotificationReceived)
    virtual bool IsConnected() = 0;
    virtual int SignUp(const char* email, const char* password, const char* name, const RGBColor* color) = 0;
    virtual int SignIn(const char* email, const char* password) = 0;
    virtual int SignOut() = 0;
    virtual int IsSignedIn(bool* out) = 0;
    virtual int CreateRoom(const char* title, int64_t creationTime, const RGBColor* color) = 0;
    virtual int InviteUsersByEmail(const char* roomId, qvl::ICollection* emails) = 0;
    virtual int EnterRoom(const char* roomId) = 0;
    virtual int LeaveRoom(const char* roomId) = 0;
    virtual int ChangeUserRole(const char* roomId, UserRole role) = 0;
    // fileSize: the whole size of the layer's file in bytes, also past 4 GiB.
    virtual int RoomPublish(const char* roomId, const char* slotId, const char* data, const char* filePath,
                            int64_t fileSize) = 0;
    virtual int RoomPublish(const char* roomId, const char* slotId, const char* data) = 0;
    virtual int MouseMove(const char* roomId, const char* slotId, float x, float y) = 0;
    virtual int RenameRoom(const char* roomId, const char* title) = 0;
    virtual int RemoveMeFromRoom(const char* roomId) = 0;
    virtual int NotifyUserInRoom(const char* roomId, const char* recipientUserId) = 0;
    virtual int CreateTemporaryToken(const char* email) = 0;
    virtual int EnterTemporaryToken(const char* email, const char* token, const char* newPassword) = 0;
    virtual int ChangeSlotListInRoom(const char* roomId, qvl::ICollection* slotIds, qvl::ICollection* filePaths,
                                     qvl::ICollection* fileSizes, qvl::ICollection* checkSums,
                                     qvl::ICollection* slotTypes) = 0;
    virtual int GetAllUsers(IUserList** out) = 0;
    virtual int GetRoomList(IRoomList** out) = 0;
    virtual int GetThisUserId(qvl::IString** out) = 0;
    virtual int GetThisUser(IUser** out) = 0;
    virtual int GetThisUserInRoom(const char* roomId, IUserInRoom** out) = 0;
    virtual int GetCursorsInSlot(const char* roomId, const char* slotId, ICoopMouseList** out) = 0;
    virtual int RequestRoomSlotsState(const char* roomId) = 0;
    virtual int ClearUserToRoomNotification(const char* roomId) = 0;
    virtual int UploadFile(const char* filePath, const char* groupId, const char* fileName, IHTTPResponse** reply,
                           IRoomFile** roomFile) = 0;
    virtual int GetFileURL(IRoomFile* file, qvl::IString** url) = 0;
    virtual int AddFileToRoom(const char* roomId, IRoomFile* file) = 0;
    virtual int AddFilesToRoom(const char* roomId, qvl::ICollection* files) = 0;
    virtual int RemoveFileFromRoom(const char* roomId, IRoomFile* file) = 0;
    // Connect may run on a worker thread while the owner's thread goes on;
    // Disconnect then also gives up the connection being made.
    virtual int Connect() = 0;
    virtual int Disconnect() = 0;
    COOP_CLIENT_EVENT(Disconnected)

protected:
    ~ICooperativeClient() = default;
};

#undef COOP_CLIENT_EVENT

// Server types of CreateClient.
constexpr int kServerLocal = 0;
constexpr int kServerStaging = 1;
constexpr int kServerProduction = 2;
constexpr int kServerCustom = 3;

struct ICooperativeClientFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.ICooperativeClientFactory/1.0")
    virtual int CreateClient(bool logging, int serverType, const char* customEndpoint, ICooperativeClient** out) = 0;
    virtual int CreateUserList(IUserList** out) = 0;
    virtual int CreateRoomList(IRoomList** out) = 0;
    virtual int CreateUserInRoomList(IUserInRoomList** out) = 0;

protected:
    ~ICooperativeClientFactory() = default;
};

struct ICombinedRoomFileFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.cooplib.ICombinedRoomFileFactory/1.0")
    virtual int CreateCombinedRoomFile(const char* groupId, qvl::ICollection* roomFiles, ICombinedRoomFile** out) = 0;

protected:
    ~ICombinedRoomFileFactory() = default;
};

}  // namespace coop
