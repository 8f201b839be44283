// What the plug-in object's session with the cooperative server is made of
// beside the object itself: the forms of the password, the pages of the
// "Cooperative mode" panel, the roads by which a room is entered and left
// through the links of tabs, and the settings dialog's local folders.
#pragma once

#include "IDownloaderFromCooperativeServer.h"
#include "OpenedRooms.h"

#include <vk/coopplugin/ILocalStorage.h>

#include <coop/ICooperativeClient.h>

#include <qvl/helpers/Ref.h>

#include <functional>
#include <string>

namespace coop {

// The settings key of the e-mail address of the last sign-in.
constexpr const char* kStoredLoginKey = "CoopMode\\login";
// The size of the remote cursors, in pixels.
constexpr const char* kMouseCursorsSizeKey = "CoopMode\\mouseCursorsSize";

// The form in which a password goes to the server: enciphered with the
// deployment's server key, with which the server deciphers it; as typed
// when no key is known for the deployment.
std::string ServerFormOfPassword(const std::string& password, const std::string& serverKey);

// The password of this session, kept to sign in again after sign-up or
// restore: held enciphered with a key made at random for the run, so that
// it never lies in memory as typed.
class SessionPassword {
public:
    void Keep(const std::string& password);
    std::string Read() const;
    // The enciphered form as held; "" for an empty password.
    const std::string& Held() const { return m_held; }

private:
    std::string m_held;
};

// How the rooms panel reaches this station's view tabs: the downloader that
// the links hand their rooms' data servers, the active tab (a room is created
// for it) and the tab that an existing room is entered into (the plug-in
// object opens a new one).
struct RoomTabs {
    qvl::WeakRef<IDownloaderFromCooperativeServer> downloader;
    std::function<qvl::Ref<qvl::IObject>()> activeTab;
    std::function<qvl::Ref<qvl::IObject>(const std::string& roomId)> tabForRoom;
};

// Asks the server to enter the room and, once asked, links the tab (the one
// given, or else a new one of tabs) to the room with the room's data server.
// A room that has a link already is entered through that link.
int EnterRoomThroughLink(ICooperativeClient* client, COpenedRooms* links, const RoomTabs& tabs,
                         const std::string& roomId, qvl::IObject* tab);
// Drops the room's link and its data server, if any, and asks the server to
// leave the room.
int LeaveRoomThroughLink(ICooperativeClient* client, IOpenedRooms& links, const std::string& roomId);

// The pages of the "Cooperative mode" panel, numbered as the plug-in object
// keeps them.
enum class SessionPage { Start = 0, SignIn = 1, SignUp = 2, Rooms = 3, CreateRoom = 4, PasswordRestore = 5 };

// The settings dialog's "Select Local Folders" lets the local storage that
// storage gives edit its folders; none, and the button does nothing.
void UseLocalFoldersDialog(std::function<qvl::Ref<ILocalStorage>()> storage);

}  // namespace coop
