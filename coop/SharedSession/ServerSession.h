// The station's session with the cooperative server as the user drives it
// from the "Cooperative mode" dock panel: the start, sign-in, sign-up and
// password restore pages before sign-in, the rooms panel and the room
// creation page after it, and the client calls behind their gestures.
//
// The password is remembered only in the desktop's secret store; the e-mail
// address is remembered by the caller. What a role does not allow the server
// refuses: its refusal is shown and the panel re-read, so the role buttons
// show the role the server holds.
#pragma once

#include "IDownloaderFromCooperativeServer.h"
#include "OpenedRooms.h"
#include "RequestWorker.h"
#include "SecretStore.h"

#include <vk/coopplugin/ILocalStorage.h>

#include <coop/ICooperativeClient.h>

#include <qvl/helpers/NotifyRef.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace config {
struct IConfig1;
}

namespace vk {
struct IViewTabsArea;
}

namespace coop {

class CoopPanel;
class createroomdialog;
class passwordrestoredialog;
class signindialog;
class signUpDialog;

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

enum class SessionPage { Start = 0, SignIn = 1, SignUp = 2, Rooms = 3, CreateRoom = 4, PasswordRestore = 5 };

class CServerSession : public QObject {
    Q_OBJECT
public:
    // The session lives as long as its dock panel content, which owns it.
    // links: the station's opened rooms, which the rooms panel shows the
    // active tab's link from.
    CServerSession(ICooperativeClient* client, COpenedRooms* links, vk::IViewTabsArea* tabsArea,
                   std::unique_ptr<CSecretStore> secrets);
    ~CServerSession() override;

    // The content that shows the current page.
    QWidget* Content() const { return m_content; }
    SessionPage CurrentPage() const { return m_page; }
    QWidget* CurrentPageWidget() const { return m_pageWidget; }
    // Shows the page; the sign-in and sign-up pages are filled in with the
    // e-mail given.
    void ShowPanelPage(SessionPage page, const std::string& email = std::string());
    // Each page shown from now on, the current one first, comes in a content
    // of its own that host takes in place of the last one; the session is no
    // longer the content's then, and its owner deletes it.
    using PageHost = std::function<void(QWidget* content)>;
    void ShowPagesThrough(PageHost host);
    bool HostsItsPages() const { return bool(m_pageHost); }

    // The e-mail address of the last sign-in, kept by the caller between
    // runs; the remembered password comes only from the secret store.
    void SetStoredLogin(const std::string& login) { m_storedLogin = login; }
    const std::string& StoredLogin() const { return m_storedLogin; }
    void OnLoginStored(std::function<void(const std::string&)> store) { m_storeLogin = std::move(store); }
    // Shows the start page and asks the secret store for the remembered
    // login's password: with one, the sign-in page follows and signs in;
    // without, otherwise runs (when the start page is still shown).
    void SignInWithRememberedLogin(std::function<void()> otherwise = nullptr);
    // The page a room link opens with: sign-in for a registered user,
    // sign-up otherwise, the link's e-mail filled in; nothing without one.
    void ShowPageForRoomLink(const std::string& email, bool registered);

    // Connects and signs in on a worker thread, then waits for the server's
    // answer, the panel showing its progress meanwhile; the page's "Cancel"
    // gives the connection up. A connection lost before the answer, or an
    // answer that does not come in time, is told as a failed connection.
    void SignIn(const std::string& email, const std::string& password);
    bool SigningIn() const { return m_signIn->Busy() || m_awaitingAnswer; }
    // How long the server's answer to a sign-in is waited for.
    void SetSignInAnswerTimeout(int milliseconds) { m_answerTimeoutMs = milliseconds; }
    // Leaves the rooms of this station's tabs when asked, forgets the
    // remembered password when asked, signs out at the server (only when
    // leaving the rooms) and lets every link go.
    void SignOut(bool forgetPassword, bool leaveRooms);
    // The key with which passwords are enciphered for the server, the same
    // one the server deciphers them with; empty: sent as typed.
    void SetServerKey(const std::string& key) { m_serverKey = key; }
    void RequestRole(const std::string& roomId, UserRole role);
    void InviteUser(const std::string& roomId, const std::string& email);
    // Enters the room by the road set with SetRoomEntry; the result of that
    // road, 1 when this user is inside already.
    int ConnectToRoom(const std::string& roomId);
    // Closes the tab linked to the room, which leaves it; a room without a
    // tab here is left at the server.
    void DisconnectFromRoom(const std::string& roomId);
    // The room is no longer this user's: its tab closes and the server is
    // asked to remove this user from it.
    void DeleteRoomForThisUser(const std::string& roomId);
    // How a room is entered and left; the plug-in object links a tab.
    void SetRoomEntry(std::function<int(const std::string&)> enter, std::function<int(const std::string&)> leave);
    // Enters and leaves rooms through the station's room-tab links, and makes
    // the link of a room created for the active tab before the server is
    // asked; the links outlive the session.
    void UseRoomTabs(RoomTabs tabs);
    // The downloader that the links made from now on hand their rooms' data
    // servers (none while signed out).
    void UseDownloader(IDownloaderFromCooperativeServer* downloader);
    // The object that owns the session takes this user's sign-in itself and
    // hands it on with OnThisUserSignedIn; signedIn runs once the rooms panel
    // is built, and signedOut as the session's sign-out lets the links go.
    // Without it the session follows the client's sign-in on its own.
    void FollowSignInThroughOwner(std::function<void()> signedIn, std::function<void()> signedOut);
    // The server signed this user in: the login is remembered, the rooms
    // panel shown and the owner's sign-in steps run, in that order.
    void OnThisUserSignedIn();
    // The window that the session's message boxes stand over: the main
    // window when one is given, else the panel.
    void SetMessageParent(QWidget* window) { m_messageParent = window; }
    // The size the rooms panel's settings start from; the plug-in object
    // keeps it in the settings store.
    int MouseCursorsSize() const { return m_cursorSize; }
    void SetMouseCursorsSize(int size) { m_cursorSize = size; }
    // A room for the active tab with the creation page's title and colour;
    // without the page only the rooms panel is shown.
    void CreateRoomForCurrentTab();
    // The room's row is selected when the rooms panel is shown.
    void SelectRoomInPanel(const std::string& roomId);

signals:
    void mouseCursorsSizeChanged(int size);

private:
    void NewContent();
    void BuildStartPage();
    void BuildSignInPage();
    void BuildSignUpPage();
    void BuildRoomsPanel();
    void BuildCreateRoomPage();
    void BuildPasswordRestorePage();
    void OnCreateRoomOK();
    void ShowError(const QString& text);
    QWidget* MessageParent() const;
    void ConnectionFailed();
    void ShowSigningIn(bool busy);
    // The sign-in request has been sent, or has failed (told in the
    // sign-in page, or in a box when another page is shown).
    void OnSignInSent(int result);
    // The server answered the sign-in (signed in or refused): the wait ends.
    void EndSignInWait();
    // No answer came, or the connection went first: the connection is given
    // up and the failure told as when the request could not be sent.
    void SignInFailed();
    // Gives up a sign-in connecting or waiting for its answer.
    void CancelSignIn();
    // The page shows the remembered password once the store gives it, while
    // the fields are still as they were built.
    void FillRememberedPassword(QPointer<signindialog> page, const std::string& login);
    // Tells the user below the page that the password is not remembered
    // (no secret store runs), or hides that again.
    void ShowPasswordNotRemembered(bool shown);

    void OnSignedUp(qvl::NotifyData& data);
    void OnSignedIn(qvl::NotifyData& data);
    void OnError(qvl::NotifyData& data);
    void OnTokenSent(qvl::NotifyData& data);
    void OnTokenAccepted(qvl::NotifyData& data);
    void OnWrongToken(qvl::NotifyData& data);
    void OnAllUsersChanged(qvl::NotifyData& data);
    void OnRoomAdded(qvl::NotifyData& data);
    // The server announced a room: when it is one that this station is
    // creating for a tab, the tab's link enters it.
    void ApplyRoomAdded(IRoom* room);
    // A connection lost while signed in: the rooms' links go, the client
    // connects again and signs in with the session's login.
    void OnDisconnected(qvl::NotifyData& data);
    // ended: the count of connections ended, this one included.
    void Reconnect(unsigned ended);
    void OnReconnected(int result);

    qvl::Ref<ICooperativeClient> m_client;
    qvl::NotifyRef<ICooperativeClient> m_clientEvents;
    qvl::Ref<vk::IViewTabsArea> m_tabsArea;
    std::unique_ptr<CSecretStore> m_secrets;
    QPointer<QWidget> m_content;
    QVBoxLayout* m_layout = nullptr;
    PageHost m_pageHost;
    QPointer<QWidget> m_pageWidget;
    QWidget* m_signInProgress = nullptr;
    QLabel* m_passwordNotice = nullptr;
    CRequestWorker* m_signIn = nullptr;
    QTimer* m_answerTimer = nullptr;
    bool m_awaitingAnswer = false;
    // The server's answer to the sign-in under way has been handled.
    bool m_signInAnswered = true;
    // Connections of the client that have ended, and how many had when the
    // sign-in request was handed over.
    std::shared_ptr<std::atomic<unsigned>> m_disconnects = std::make_shared<std::atomic<unsigned>>(0);
    std::shared_ptr<std::atomic<unsigned>> m_disconnectsAtSend = std::make_shared<std::atomic<unsigned>>(0);
    int m_answerTimeoutMs = 20000;
    SessionPage m_page = SessionPage::Start;
    std::string m_storedLogin;
    // The e-mail of the page being shown.
    std::string m_pageEmail;
    std::function<void(const std::string&)> m_storeLogin;
    std::string m_login;
    SessionPassword m_password;
    std::string m_serverKey;
    std::function<int(const std::string&)> m_enterRoom;
    std::function<int(const std::string&)> m_leaveRoom;
    qvl::Ref<COpenedRooms> m_links;
    RoomTabs m_roomTabs;
    // The owner's steps at sign-in and sign-out; with them the owner
    // delivers the client's sign-in.
    std::function<void()> m_ownerSignedIn;
    std::function<void()> m_ownerSignedOut;
    // Read on the client's network thread when its sign-in arrives.
    std::atomic<bool> m_signInThroughOwner{false};
    QPointer<QWidget> m_messageParent;
    int m_cursorSize = 4;
};

// The login read from the settings store and written back there at every
// sign-in; the store is saved to its file then. The password never goes there.
void KeepLoginInSettings(CServerSession& session, config::IConfig1* settings);

// The settings dialog's "Select Local Folders" lets the local storage that
// storage gives edit its folders; none, and the button does nothing.
void UseLocalFoldersDialog(std::function<qvl::Ref<ILocalStorage>()> storage);

}  // namespace coop
