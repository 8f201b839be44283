// The cooperative plug-in object: a GUI plug-in that owns the client of the
// cooperative server, the links between view tabs and rooms, and the parts
// that follow them (state routing, remote cursors, the room-file cache), and
// that tells other plug-ins this station's role for a tab.
#pragma once

#include "CoopTabManager.h"
#include "LocalStorage.h"
#include "OpenRoomAction.h"
#include "RequestWorker.h"
#include "RoomLink.h"
#include "SecretStore.h"
#include "ServerSessionParts.h"
#include "OpenedRooms.h"
#include "Downloader.h"
#include "SlotList.h"
#include "TabSynchronizer.h"
#include "Uploader.h"
#include "panels/FormStyle.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/ExportProxy.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IApplication.h>
#include <vk/client/ICooperable.h>
#include <vk/client/IDataView.h>
#include <vk/client/IPlugin.h>
#include <vk/client/ISecondaryDisplay.h>
#include "SharedSessionInterface.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QLabel;
class QTimer;
class QVBoxLayout;

namespace sstest {
class PanelDoor;
}

namespace coop {

class CoopPanel;
class createroomdialog;
class passwordrestoredialog;
class signindialog;
class signUpDialog;

// A line of the plug-in's log under the scope given ("CSharedSession::" and
// the operation's name), on the channel "Main".
void LogSessionLine(int level, const char* scope, const std::string& text);

// What becomes of a state change that a tab, a view or a layer raises. A tab
// that is not linked, or whose room is still being created or entered,
// behaves as without the cooperative mode; in a connected room only the
// master's change is committed, once published.
enum class LocalChange { Commit, Drop, PublishAndCommit };
LocalChange DecideLocalChange(int linkStatus, bool linked, bool connected, UserRole role);

class CSharedSession : public QObject,
                       public ISharedSession,
                       public vk::client::IGUIPlugin,
                       public qvl::IImportsContainer,
                       public qvl::IConfigurable,
                       public qvl::Singleton<CSharedSession, ISharedSession>,
                       public qvl::ImportsContainerImpl<CSharedSession>,
                       public qvl::ConfigurableImpl<CSharedSession>,
                       public qvl::QVLPluginImpl,
                       public qvl::ObjectImpl {
    Q_OBJECT
public:
    CSharedSession();
    ~CSharedSession() override;
    QVL_IMPLEMENT_OBJECT(CSharedSession)
    int ReleaseImports() override;
    int OnImportsLoaded() override { return qvl::ImportsContainerImpl<CSharedSession>::OnImportsLoaded(); }
    int OnShutdown() override { return qvl::ImportsContainerImpl<CSharedSession>::OnShutdown(); }
    // Keeps the import, and hands the factories and logger that the client
    // library's records compiled into this module use on to them.
    int SetImport(const char* property, qvl::IObject* object) override;

    // The plug-in object that made the client. What a room of that client
    // loads, publishes and registers goes through this object's imports,
    // local storage and cache, so that each plug-in object is a station of
    // its own; the process's plug-in object for a client that none made
    // (never null).
    static qvl::Ref<CSharedSession> OfClient(ICooperativeClient* client);
    // One of this very object's imports as I (GetImport reads the process's
    // plug-in object); null when it has none.
    template <class I>
    qvl::Ref<I> Import(const std::string& property) const
    {
        return qvl::ProvidedObject<I>(StoredImport(property).Get());
    }
    // The root of this station's room-file cache and link files, chosen
    // when the plug-in starts.
    QString CacheFolder() const { return m_cacheFolder; }
    QVL_IMPLEMENT_CONFIGURABLE(CSharedSession)
    QVL_IMPLEMENT_QVLPLUGIN()
    QVL_IMPLEMENT_EVENT(ISharedSession, RoleChanged, "RoleChanged")
    QVL_CLASS_ID("com.velquor.vk.CSharedSession/1.1")
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;
    // "serverURL" (host:port of the cooperative server; the production
    // server when empty), "logging", and "serverKey" (the key with which
    // the server deciphers passwords; sent as typed without one).
    int OnConfigChanged(qvl::IConfig* config) override;

    int GetRoleOf(qvl::IObject* object, int* role) override;

    ICooperativeClient* Client() const { return m_client.Get(); }
    // The opened rooms; a fresh registry after each Uninitialize.
    COpenedRooms* Links() const { return m_links.Get(); }
    // The local storage, null before the GUI initialisation.
    qvl::Ref<ILocalStorage> GetMemberRef() const { return qvl::Ref<ILocalStorage>(m_localStorage.Get()); }
    // The room-file cache's downloader of this sign-in; null while signed out.
    CDownloader* Downloader() const { return m_downloader.Get(); }
    // Links the tab to a room of this user and enters it; the tab follows the
    // room once this user is present in it.
    int EnterRoomInTab(const std::string& roomId, qvl::IObject* tab);
    int LeaveRoomOfTab(qvl::IObject* tab);
    // The room link of the command line, waiting for the first sign-in.
    vk::IOpenRoomAction* PendingRoomAction() const { return m_pendingRoomAction.Get(); }
    // The content of the "Cooperative mode" dock panel: the pages of the
    // session with the server over this plug-in's client, the start page
    // first; the caller owns it, and the panel's sign-in goes with it.
    QWidget* CreateDockPanel();
    // Adds the panel to the services dock of the application, when it has
    // one, each page of it in turn.
    void ShowDockPanel(vk::IApplication* application);
    // How the user is asked before a room link is followed.
    void SetRoomLinkQuestion(RoomLinkQuestion ask) { m_ask = std::move(ask); }

private slots:
    // A room for the active tab, with the title and colour of the creation
    // page when it is shown.
    void CreateRoomForCurrentTab();
    // A hundred rooms at once, to try a server out; invoked by name only.
    void onCreateManyRooms();
    // Keeps a copy of the listener, with its connection, unless its
    // cooperable is listened to already: each has one listener at most.
    void AddNonSingletonCoopListener(qvl::NotifyRef<coop::ICooperable>& in_listener);
    // Each link's role becomes this user's role for its tab (GetRoleOf).
    void UpdateRolesInOpenedRooms();

private:
    int CreateClient();
    // The local folders read from the settings, and edited from the
    // settings dialog.
    void CreateLocalStorage();
    void ReadRoomLinkFromCommandLine();
    // The panel's first page: a sign-in with the remembered login, or the
    // page the room link asks for.
    void StartSession();
    void OnTabAdded(qvl::NotifyData& data);
    // A new view is listened to with its layers and gets its overlay.
    void OnViewAdded(qvl::NotifyData& data);
    // Every view of every tab that has no cooperative overlay yet gets one;
    // a tab or view that cannot be read ends the walk with its code.
    int UpdateOverlays();
    // Every cooperative overlay of every view draws cursors of the size the
    // plug-in keeps.
    int ApplyMouseCursorsSize();
    // A cursor record of the client reaches the overlay of the view it names
    // in a tab connected to its room; any other record is dropped.
    void OnMouseMoved(qvl::NotifyData& data);
    void OnCursorsChangedInSlot(qvl::NotifyData& data);
    // The user chose another cursor size in the rooms panel's settings: it is
    // kept in "CoopMode\mouseCursorsSize" and reaches every overlay.
    void OnMouseCursorsSizeChanged(int size);
    // The cursor size from "CoopMode\mouseCursorsSize", 4 without one.
    void ReadMouseCursorsSize();
    // The tabs area of the application, followed by this object's handlers.
    void ConnectTabsArea(vk::IApplication* application);
    // A view or a layer went: its listeners are dropped, and the room of its
    // tab gets the tab's slots when this station leads it.
    void OnViewRemoved(qvl::NotifyData& data);
    void OnLayerDeleted(qvl::NotifyData& data);
    // Whether this station's user is the master of the link's room, by its
    // record there, while the client is connected.
    bool LeadsRoomOf(IRoomTabLink* link);
    // The room of the view's tab gets the tab's slot list when this station
    // leads it; a view in no tab changes nothing.
    int RefreshRoomSlotsForView(qvl::IObject* view);
    // A removed view is in no tab any more: every room this station leads
    // whose tab is now made up otherwise than last told gets its slots.
    void RefreshRoomSlotsOfChangedTabs();
    // Sends the slot list of the link's tab to its room. A list that cannot
    // be sent tells the user; -1 then.
    int ChangeAllSlotsInRoom(IRoomTabLink* link);
    // The tab synchronizer is handed the active tab's link (none for a tab
    // without one): its room's files are fetched first and its tab is laid
    // out when its slots changed meanwhile. Its notifications are read.
    void OnTabActivated(qvl::NotifyData& data);
    // This user is now present in the room of the link: a room this station
    // created for a tab it leads gets the tab's data and its slots at once;
    // the link of any other room is marked, and the tab synchronizer that is
    // handed it lays the tab out from the room's slots. The links' roles are
    // read again (updateRoles) before either. -1 when the room cannot take
    // the tab's data and is left.
    int OnEnteredRoom(IRoomTabLink* link, IUserInRoom* me, const std::function<void()>& updateRoles);
    // The view shown on the secondary display: its state and its layers'
    // changes go to the tabs' own handlers, though it has no slot.
    void BindSecondaryDisplay();
    void OnSecondaryDisplayStarted(qvl::NotifyData& data);
    void OnSecondaryDisplayStopped(qvl::NotifyData& data);
    void OnSecondaryViewLayersChanged(qvl::NotifyData& data);
    void UnbindSecondaryView();
    // A layer that the master adds to a tab in a room puts its data into
    // the room; a cancelled upload takes the layer away again.
    void OnLayerAdded(qvl::NotifyData& data);
    // A closed tab's link is removed, and its room left while the client
    // is connected.
    void OnTabRemoved(qvl::NotifyData& data);
    // The listener list: the cooperables of the tabs, views and layers shown, and their states.
public:
    // Listens to every tab of the tabs area as AddListenersForTabCooperable
    // does, in place of what was listened to; a tab that cannot be read ends
    // it with its code.
    int AddListenersForAllTabs();
    // Listens to the tab, its views and their layers that share their state;
    // the first view or layer collection that cannot be read ends it with
    // its code; -7 without a tab.
    int AddListenersForTabCooperable(vk::IViewTab* tab);
    // The view and its layers; a null view is nothing to listen to.
    int AddListenersForViewCooperable(qvl::IObject* view);
    // -7 without a layer.
    int AddListenerForLayerCooperable(qvl::IObject* layer);
    // Drop the listeners of the tab, its views and their layers (of the view
    // and its layers, of the layer), logging how many there were before and
    // after; -7 without one.
    int RemoveListenersForTabCooperable(vk::IViewTab* tab);
    int RemoveListenersForViewCooperable(qvl::IObject* view);
    int RemoveListenerForLayerCooperable(qvl::IObject* layer);
    // How many cooperables are listened to, in the tabs and on the secondary
    // display (its view and its layers); for the tests.
    size_t CooperableListenersCount() const;
    size_t SecondaryListenersCount() const;
    // A publication of the room's master reaches the tab, view or layer its
    // slot names (on the owner thread); one of any other member is not
    // applied, whatever the server relays.
    void ServerSlot_OnRoomDataPublished(qvl::NotifyData& data);
    // Commit a publication to the link's tab, to its view of that index, or
    // to that layer of it. Past the tab's views or a view's layers: a
    // warning, nothing applied, 0.
    int OnTabStateChangedFromServer(IRoomTabLink* link, IRoomDataResponse* publication);
    int OnDataViewStateChangedFromServer(IRoomTabLink* link, int viewIndex, IRoomDataResponse* publication);
    int OnDataViewLayerStateChangedFromServer(IRoomTabLink* link, int viewIndex, int layerIndex,
                                              IRoomDataResponse* publication);

private:
    // A tab, view or layer raised its new state: committed at once outside a
    // connected room, published then committed by its master, dropped
    // elsewhere.
    void OnTabStateChanged(qvl::NotifyData& data);
    void OnViewStateChanged(qvl::NotifyData& data);
    void OnLayerStateChanged(qvl::NotifyData& data);
    // A layer moved: the room of the view's tab gets the tab's slots when
    // this station leads it.
    void OnLayerMoved(qvl::NotifyData& data);
    // What becomes of a local change in the tab; the room id when it is
    // published.
    LocalChange LocalChangeInTab(qvl::IObject* tab, std::string* roomId);
    // Drops the change, or commits it, once published when it is to be; a
    // publication that cannot be made (false) drops it.
    void FollowLocalChange(LocalChange change, const qvl::NotifyData& data, ICooperable* cooperable,
                           const std::function<bool()>& publish);
    // A listener on the object's cooperable, if it has one, with its
    // "StateChanged" to the handler.
    void AddCooperableListener(qvl::IObject* object, void (CSharedSession::*handler)(qvl::NotifyData&));
    // Drops the listeners whose cooperable the test names, logging the counts
    // under the scope.
    int RemoveCooperableListeners(const char* scope, const std::function<bool(ICooperable*)>& dropped);
    // Listens to the layers of the view the secondary display shows now, in
    // place of those it showed before.
    int RebindSecondaryViewLayers();
    // What is made anew at each sign-in (the downloader, the tab
    // synchronizer), in place of the last ones, and the room link of the
    // command line at the first; and what goes at the sign-out.
    void OnSignInSteps();
    void OnSignOutSteps();
    // This user's presence in a room changed: its link follows (connected
    // once this user is inside, removed once out of it), then the links'
    // roles are read again.
    void OnRoomUserPresenceChanged(qvl::NotifyData& data);
    void ServerSlot_OnRoomUserPresenceChanged(IRoom* room);
    void OnRoomUserRoleChanged(qvl::NotifyData& data);
    // The room is no longer this user's: its link goes, its tab stays.
    void OnRoomRemoved(qvl::NotifyData& data);
    void RemoveLinkOfRoom(IRoom* room);
    // The main window closes, its tabs still there: every room a tab shows
    // is left while the client is connected, and every link goes with its
    // room's data server.
    void OnApplicationGUIClosing(qvl::NotifyData& data);
    // Subscribes to the registry's role changes and cancels.
    void WatchOpenedRooms();
    void OnOpenedRoomsRoleChanged(qvl::NotifyData& data);
    void OnOpenedRoomsCancelRequested(qvl::NotifyData& data);
    // The tab synchronizer gave the link's room up: its tab is closed and
    // the room left.
    void OnTabSynchronizerCancelled(qvl::NotifyData& data);
    // Closes the tab of the link that the argument names and leaves its room.
    void CloseTabOfLink(qvl::IObject* argument);

    // The server session: the panel's pages, signing in and out, and rooms.
public:
    // The client of this station, followed by this object's handlers;
    // CreateClient binds the one that its factory made.
    void BindClient(ICooperativeClient* client);
    // The settings store that keeps the e-mail address of the last sign-in,
    // which is read from it now; none: the login stays with this object.
    void UseSettings(config::IConfig1* settings);
    // The store that remembers the password (the desktop's secret store).
    void UseSecretStore(std::unique_ptr<CSecretStore> secrets);
    SessionPage PanelPage() const { return m_panelPage; }
    QWidget* PageWidget() const { return m_pageWidget; }
    // The content that shows the current page.
    QWidget* PanelContent() const { return m_content; }
    // Shows the start page and asks the secret store for the remembered
    // login's password: with one, the sign-in page follows and signs in;
    // without, otherwise runs (when the start page is still shown).
    void SignInWithRememberedLogin(std::function<void()> otherwise = nullptr);
    // The page a room link opens with: sign-in for a registered user,
    // sign-up otherwise, the link's e-mail filled in; nothing without one.
    void ShowPageForRoomLink(const std::string& email, bool registered);
    bool SigningIn() const;
    // How long the server's answer to a sign-in is waited for.
    void SetSignInAnswerTimeout(int milliseconds) { m_answerTimeoutMs = milliseconds; }
    // What a role does not allow the server refuses: its refusal is shown
    // and the panel re-read, so that the role buttons show the role the
    // server holds.
    void OnRoleRequested(const std::string& roomId, UserRole role);
    // Enters and leaves rooms through the station's room-tab links, and makes
    // the link of a room created for the active tab before the server is
    // asked; the links outlive the panel.
    void UseRoomTabs(RoomTabs tabs);
    // The size the rooms panel's settings start from.
    int MouseCursorsSize() const { return m_mouseCursorsSize; }

private:
    // The panel tests reach these operations through their door.
    friend class sstest::PanelDoor;
    // Shows the page; the sign-in and sign-up pages are filled in with the
    // e-mail given.
    void ShowPanelPage(SessionPage page, const std::string& email = std::string());
    // The e-mail address of the last sign-in, kept between runs in the
    // settings store; the remembered password comes only from the secret
    // store.
    const std::string& GetStoredLogin() const { return m_storedLogin; }
    void StoreLogin(const std::string& email);
    // Connects and signs in on a worker thread, then waits for the server's
    // answer, the panel showing its progress meanwhile; the page's "Cancel"
    // gives the connection up. A connection lost before the answer, or an
    // answer that does not come in time, is told as a failed connection.
    void SignIn(const std::string& email, const std::string& password);
    // Leaves the rooms of this station's tabs when asked, forgets the
    // remembered password when asked, signs out at the server (only when
    // leaving the rooms) and lets every link go.
    void SignOut(bool forgetPassword, bool leaveRooms);
    // Enters the room by the road set with UseRoomTabs; the result of that
    // road, 1 when this user is inside already.
    int ConnectToRoom(const std::string& roomId);
    // Closes the tab linked to the room, which leaves it; a room without a
    // tab here is left at the server.
    void DisconnectFromRoom(const std::string& roomId);
    // The room is no longer this user's: its tab closes and the server is
    // asked to remove this user from it.
    void OnRoomDeletingRequested(const std::string& roomId);
    void OnUserInvited(const std::string& roomId, const std::string& email);
    void OnSendNotificationRequested(const QString& roomId, const QString& userId);
    void NewContent();
    void BuildStartPage();
    void BuildSignInPage(const std::string& email);
    void BuildSignUpPage(const std::string& email);
    void BuildRoomsPanel();
    void BuildCreateRoomPage();
    void BuildPasswordRestorePage();
    // The gestures of the pages and the rooms panel.
    void OnStartPageSignUpClicked();
    void OnStartPageSignInClicked();
    void OnSignInDialogOK();
    void OnForgetPasswordClicked();
    void OnSignInPageRejected();
    void OnSignUpDialogOK(signUpDialog* page);
    void OnSignUpPageRejected();
    void OnSignOutClicked();
    void OnCreateRoomClicked();
    void OnRoomConnectingRequested(const QString& roomId);
    void OnRoomDisconnectingRequested(const QString& roomId);
    void OnCreateRoomDialogOK();
    void OnCreateRoomPageRejected();
    void OnPasswordRestorePageRejected();
    void OnRequestTokenClicked();
    void OnEnterTokenClicked();
    // A modal box over the main window, or over the panel without one; one
    // box at a time, the messages that come meanwhile wait for it. `closed`
    // runs once the user has closed the message's box.
    void ShowMessage(const QString& caption, const QString& text, std::function<void()> closed = {});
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
    void GetStoredPassword(QPointer<signindialog> page, const std::string& login);
    // The password of this sign-in goes to the secret store; where none
    // runs, the panel says that it is not remembered.
    void StorePassword(const std::string& password);
    // Tells the user below the page that the password is not remembered
    // (no secret store runs), or hides that again.
    void ShowPasswordNotRemembered(bool shown);
    // The panel's sign-in goes, and its thread is waited for.
    void ClosePanel();
    // The handlers of the client's events, on the network thread, hand the
    // work to this object's own thread while the panel lives.
    void OnThisUserSignedUp(qvl::NotifyData& data);
    void OnThisUserSignedIn(qvl::NotifyData& data);
    // The server signed this user in: the login is remembered, the rooms
    // panel shown and the parts of the sign-in made, in that order.
    void OnThisUserSignedIn();
    void OnErrorOccured(qvl::NotifyData& data);
    void OnTokenWasSentToEmail(qvl::NotifyData& data);
    void OnTokenSuccessfullyEntered(qvl::NotifyData& data);
    void OnWrongTokenEntered(qvl::NotifyData& data);
    void OnAllUsersListChanged(qvl::NotifyData& data);
    void OnRoomAdded(qvl::NotifyData& data);
    // The server announced a room: when it is one that this station is
    // creating for a tab, the tab's link enters it.
    void OnRoomAdded(IRoom* room);
    // A connection lost while signed in: the rooms' links go, the client
    // connects again and signs in with the session's login.
    void OnDisconnected(qvl::NotifyData& data);
    // ended: the count of connections ended, this one included.
    void Reconnect(unsigned ended);
    void OnReconnected(int result);
    // The user has closed the box that told of the lost connection made
    // again.
    void SignInAfterReconnect();
    // The room's row is selected when the rooms panel is shown.
    void SelectRoomInPanel(const std::string& roomId);

    qvl::Ref<qvl::IObject> StoredImport(const std::string& property) const;
    // The accordion of the services dock shows the content of a page in
    // place of the last one.
    void ShowPanelContent(QWidget* content);

    // The server session: the panel's pages, signing in and out, and rooms.
    std::unique_ptr<CSecretStore> m_secrets{new CSecretStore()};
    SessionPage m_panelPage = SessionPage::Start;
    // The "Cooperative mode" panel's place in the services dock: the page
    // shown now.
    qvl::Ref<vk::IPanelDialog> m_pageHandle;
    // A page's content when no accordion took it.
    std::unique_ptr<QWidget> m_unshownContent;
    // The pages while they are shown.
    QPointer<signindialog> m_signInPage;
    QPointer<createroomdialog> m_createRoomPage;
    QPointer<CoopPanel> m_roomsPanel;
    QPointer<passwordrestoredialog> m_passwordRestorePage;
    QPointer<QWidget> m_pageWidget;
    QPointer<QWidget> m_content;
    QVBoxLayout* m_layout = nullptr;
    // Takes each page's content in place of the last one, when the pages go
    // to the services dock.
    std::function<void(QWidget* content)> m_pageHost;
    QPointer<QWidget> m_signInProgress;
    QPointer<QLabel> m_passwordNotice;
    QPointer<CRequestWorker> m_signIn;
    QPointer<QTimer> m_answerTimer;
    bool m_awaitingAnswer = false;
    // The server's answer to the sign-in under way has been handled.
    bool m_signInAnswered = true;
    // A connection made again waits for the user to close the box that
    // tells of it before it signs in.
    bool m_signInAfterBox = false;
    // Connections of the client that have ended, and how many had when the
    // sign-in request was handed over.
    std::shared_ptr<std::atomic<unsigned>> m_disconnects = std::make_shared<std::atomic<unsigned>>(0);
    std::shared_ptr<std::atomic<unsigned>> m_disconnectsAtSend = std::make_shared<std::atomic<unsigned>>(0);
    int m_answerTimeoutMs = 20000;
    std::string m_storedLogin;
    // The e-mail of the page being shown.
    std::string m_pageEmail;
    std::string m_login;
    SessionPassword m_sessionPassword;
    std::function<int(const std::string&)> m_enterRoom;
    std::function<int(const std::string&)> m_leaveRoom;
    RoomTabs m_roomTabs;
    QPointer<QWidget> m_messageParent;
    coop::SingleMessageBox m_messages;

    // The imports as the manager handed them to this object.
    mutable std::mutex m_importsLock;
    std::map<std::string, qvl::Ref<qvl::IObject>> m_imports;
    QString m_cacheFolder;
    std::string m_serverUrl;
    std::string m_serverKey;
    bool m_logging = false;
    bool m_initialized = false;
    qvl::Ref<ICooperativeClient> m_client;
    qvl::NotifyRef<ICooperativeClient> m_clientEvents;
    qvl::NotifyRef<vk::IViewTabsArea7> m_tabsArea;
    qvl::NotifyRef<vk::IApplication> m_application;
    qvl::NotifyRef<COpenedRooms> m_links{new COpenedRooms};
    qvl::Ref<config::IConfig1> m_settings;
    qvl::Ref<CLocalStorage> m_localStorage;
    // The listeners on the cooperables of the tabs, one for each at most.
    // State changes arrive on whichever thread changes an item: the list is
    // kept under the state lock, which the tab's registering holds while it
    // registers its views and layers.
    mutable std::recursive_mutex m_stateLock;
    std::vector<qvl::NotifyRef<ICooperable>> m_cooperableListeners;
    // The secondary display's view is the display's own: weak, so that a
    // view that goes away while shown is not kept alive here.
    qvl::NotifyWeakRef<ICooperable> m_secondaryViewCooperable;
    std::vector<qvl::NotifyRef<ICooperable>> m_secondaryLayerListeners;
    // The size of the remote cursors, in pixels.
    int m_mouseCursorsSize = 4;
    // Made at each sign-in, released at the sign-out.
    qvl::Ref<CDownloader> m_downloader;
    // Told the link of the active tab and of each room entered; made at each
    // sign-in, released at the sign-out.
    qvl::NotifyRef<CTabSynchronizer> m_synchronizer;
    qvl::Ref<CCoopTabManager> m_tabManager;
    // The slots last sent for each room this station leads, to tell which
    // tab a removed view left.
    std::map<std::string, std::vector<SlotEntry>> m_sentSlots;
    qvl::NotifyWeakRef<vk::ISecondaryDisplay> m_secondaryDisplay;
    qvl::NotifyWeakRef<vk::IDataView2> m_secondaryView;
    qvl::Ref<vk::IOpenRoomAction> m_pendingRoomAction;
    RoomLinkQuestion m_ask;
};

}  // namespace coop
