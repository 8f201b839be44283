// The plug-in object's session with the cooperative server as the user
// drives it from the "Cooperative mode" dock panel: the start, sign-in,
// sign-up and password restore pages before sign-in, the rooms panel and the
// room creation page after it, and the client calls behind their gestures.
//
// The password is remembered only in the desktop's secret store; the e-mail
// address is kept in the settings store. What a role does not allow the
// server refuses: its refusal is shown and the panel re-read, so the role
// buttons show the role the server holds.
#include "SharedSession.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "OwnerThread.h"
#include "RoomTabLink.h"
#include "panels/CoopPanel.h"
#include "panels/CreateRoomDialog.h"
#include "panels/FormStyle.h"
#include "panels/PasswordRestoreDialog.h"
#include "panels/SettingsDialog.h"
#include "panels/SignInDialog.h"
#include "panels/SignUpDialog.h"

#include <config/IConfig.h>
#include <qvl/helpers/Logger.h>
#include <qvl/utils/TextEncoding.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/ApplicationParts.h>

#include <QRandomGenerator>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <ctime>

namespace coop {

std::string ServerFormOfPassword(const std::string& password, const std::string& serverKey)
{
    // No key is known for the deployment: the server takes the password as
    // typed.
    if (serverKey.empty())
        return password;
    return BlowfishEncryptToHex(password, serverKey);
}

namespace {

// 62 printable characters, made once per run from the system's random source.
const std::string& SessionKey()
{
    static const std::string key = [] {
        std::string made;
        for (int index = 0; index < 62; ++index)
            made += static_cast<char>(QRandomGenerator::system()->bounded('!', '~' + 1));
        return made;
    }();
    return key;
}

}  // namespace

// Deciphering drops trailing bytes of the cipher's padding value and stops
// at a zero byte: the password is enciphered as base64, which holds
// neither, so that every password comes back whole.
void SessionPassword::Keep(const std::string& password)
{
    m_held = password.empty() ? std::string() : BlowfishEncryptToHex(Base64Encode(password), SessionKey());
}

std::string SessionPassword::Read() const
{
    return m_held.empty() ? std::string() : Base64Decode(BlowfishDecryptFromHex(m_held, SessionKey()));
}

namespace {

const char* const kConnectionFailed = "Connection failed. Please, try again later";

// Titles kept for the demonstration rooms, compared trimmed and lowered.
bool IsReservedRoomTitle(std::string title)
{
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    title.erase(title.begin(), std::find_if_not(title.begin(), title.end(), blank));
    title.erase(std::find_if_not(title.rbegin(), title.rend(), blank).base(), title.end());
    std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return std::tolower(c); });
    return title == "demo1" || title == "demo2" || title == "demo3";
}

std::string MessageOf(qvl::IObject* argument)
{
    qvl::Ref<IServerResponseBase> response;
    qvl::Ref<qvl::IString> message;
    if (argument == nullptr ||
        argument->QueryInterface(IServerResponseBase::IID(), reinterpret_cast<void**>(response.OutParam())) < 0 ||
        !response || response->GetMessage(message.OutParam()) < 0)
        return std::string();
    return TextOf(message.Get());
}

}  // namespace

int EnterRoomThroughLink(ICooperativeClient* client, COpenedRooms* links, const RoomTabs& tabs,
                         const std::string& roomId, qvl::IObject* given)
{
    if (client == nullptr || links == nullptr || roomId.empty())
        return -7;
    qvl::Ref<IRoomTabLink> held;
    links->FindLinkByRoomId(roomId.c_str(), held.OutParam());
    if (held)
        return client->EnterRoom(roomId.c_str());
    // The server is asked first: a request that cannot go opens no tab.
    const int entered = client->EnterRoom(roomId.c_str());
    if (entered < 0)
        return entered;
    LogSessionLine(qvl::LOG_TRACE, "CSharedSession::ConnectToRoom", "Open tab for room: Connecting to the room");
    qvl::Ref<qvl::IObject> tab(given);
    if (!tab && tabs.tabForRoom)
        tab = tabs.tabForRoom(roomId);
    QVL_CHECK_PRECOND(tab);
    LogSessionLine(qvl::LOG_TRACE, "CSharedSession::ConnectToRoom", "Open tab for room: Create room-tab link");
    // The link bears the room's own title and creation time.
    qvl::Ref<qvl::IString> title;
    int64_t created = 0;
    if (qvl::Ref<IRoom> room = FindRoomById(client, roomId)) {
        room->GetTitle(title.OutParam());
        created = room->GetCreationTime();
    }
    qvl::Ref<CRoomTabLink> link(
        new CRoomTabLink(client, tabs.downloader.Lock().Get(), tab, TextOf(title.Get()).c_str(), created));
    link->SetRoomId(roomId.c_str());
    link->SetStatus(kLinkConnecting);
    links->AddLink(link.Get());
    return entered;
}

int LeaveRoomThroughLink(ICooperativeClient* client, IOpenedRooms& links, const std::string& roomId)
{
    qvl::Ref<IRoomTabLink> link;
    links.FindLinkByRoomId(roomId.c_str(), link.OutParam());
    if (link)
        link->ReleaseDataServer();
    links.RemoveLinkByRoomId(roomId.c_str());
    return client != nullptr ? client->LeaveRoom(roomId.c_str()) : -7;
}

void UseLocalFoldersDialog(std::function<qvl::Ref<ILocalStorage>()> storage)
{
    SettingsDialog::SetLocalFoldersEditor([storage](QWidget*, const QString& info) {
        if (qvl::Ref<ILocalStorage> folders = storage ? storage() : qvl::Ref<ILocalStorage>())
            folders->EditLocalFolders(info, false, nullptr);
    });
}

void CSharedSession::BindClient(ICooperativeClient* client)
{
    m_client = client;
    m_clientEvents = client;
    if (client == nullptr)
        return;
    using Handler = void (CSharedSession::*)(qvl::NotifyData&);
    // Raised on the client's network thread; every handler hops to this
    // object's own thread, the GUI thread, which owns the pages, the tabs
    // and the links.
    m_clientEvents.Connect(&ICooperativeClient::ThisUserSignedUp, this, &CSharedSession::OnThisUserSignedUp);
    m_clientEvents.Connect(&ICooperativeClient::ThisUserSignedIn, this,
                           static_cast<Handler>(&CSharedSession::OnThisUserSignedIn));
    m_clientEvents.Connect(&ICooperativeClient::AllUsersListChanged, this, &CSharedSession::OnAllUsersListChanged);
    m_clientEvents.Connect(&ICooperativeClient::TokenWasSentToEmail, this, &CSharedSession::OnTokenWasSentToEmail);
    m_clientEvents.Connect(&ICooperativeClient::TokenSuccessfullyEntered, this,
                           &CSharedSession::OnTokenSuccessfullyEntered);
    m_clientEvents.Connect(&ICooperativeClient::WrongTokenEntered, this, &CSharedSession::OnWrongTokenEntered);
    m_clientEvents.Connect(&ICooperativeClient::RoomAdded, this, static_cast<Handler>(&CSharedSession::OnRoomAdded));
    m_clientEvents.Connect(&ICooperativeClient::RoomRemoved, this, &CSharedSession::OnRoomRemoved);
    m_clientEvents.Connect(&ICooperativeClient::RoomUserPresenceChanged, this,
                           &CSharedSession::OnRoomUserPresenceChanged);
    m_clientEvents.Connect(&ICooperativeClient::RoomUserRoleChanged, this, &CSharedSession::OnRoomUserRoleChanged);
    m_clientEvents.Connect(&ICooperativeClient::ErrorOccured, this, &CSharedSession::OnErrorOccured);
    m_clientEvents.Connect(&ICooperativeClient::RoomDataPublished, this,
                           &CSharedSession::ServerSlot_OnRoomDataPublished, qvl::DELIVERY_OWNER_THREAD);
    m_clientEvents.Connect(&ICooperativeClient::MouseMoved, this, &CSharedSession::OnMouseMoved,
                           qvl::DELIVERY_OWNER_THREAD);
    // The store raises this on the network thread, under its lock: tabs,
    // views and overlays are reached on this object's own thread only.
    m_clientEvents.Connect(&ICooperativeClient::CursorsChangedInSlot, this, &CSharedSession::OnCursorsChangedInSlot,
                           qvl::DELIVERY_OWNER_THREAD);
    m_clientEvents.Connect(&ICooperativeClient::Disconnected, this, &CSharedSession::OnDisconnected);
}

void CSharedSession::UseSettings(config::IConfig1* settings)
{
    m_settings = settings;
    qvl::Ref<qvl::IString> login;
    if (settings != nullptr && settings->GetString(kStoredLoginKey, login.OutParam(), 0) >= 0 && login)
        m_storedLogin = TextOf(login.Get());
}

void CSharedSession::UseSecretStore(std::unique_ptr<CSecretStore> secrets)
{
    if (secrets)
        m_secrets = std::move(secrets);
}

void CSharedSession::StoreLogin(const std::string& email)
{
    m_storedLogin = email;
    // The store is saved to its file at once; the password never goes there.
    if (m_settings && m_settings->SetString(kStoredLoginKey, email.c_str()) >= 0)
        m_settings->SaveConfig();
}

void CSharedSession::UseRoomTabs(RoomTabs tabs)
{
    m_roomTabs = std::move(tabs);
    if (!m_links)
        return;
    m_enterRoom = [this](const std::string& roomId) {
        return EnterRoomThroughLink(m_client.Get(), m_links.Get(), m_roomTabs, roomId, nullptr);
    };
    m_leaveRoom = [this](const std::string& roomId) { return LeaveRoomThroughLink(m_client.Get(), *m_links, roomId); };
}

QWidget* CSharedSession::CreateDockPanel()
{
    // A panel made before is given up with its sign-in: this one starts
    // afresh, on its start page.
    ClosePanel();
    m_pageHost = nullptr;
    m_awaitingAnswer = false;
    m_signInAnswered = true;
    m_signInAfterBox = false;
    m_login.clear();
    m_sessionPassword.Keep(std::string());
    m_disconnects = std::make_shared<std::atomic<unsigned>>(0);
    m_disconnectsAtSend = std::make_shared<std::atomic<unsigned>>(0);
    NewContent();
    m_signIn = new CRequestWorker(this);
    // Below the page while a sign-in connects: the server may be slow.
    m_signInProgress = new QWidget(m_content);
    m_signInProgress->setObjectName(QStringLiteral("signInProgress"));
    auto* progressColumn = new QVBoxLayout(m_signInProgress);
    auto* progressText = new QLabel(tr("Connecting to the cooperative server..."), m_signInProgress);
    progressText->setObjectName(QStringLiteral("signInProgressLabel"));
    auto* progressBar = new QProgressBar(m_signInProgress);
    progressBar->setObjectName(QStringLiteral("signInProgressBar"));
    progressBar->setRange(0, 0);
    progressBar->setTextVisible(false);
    progressColumn->addWidget(progressText);
    progressColumn->addWidget(progressBar);
    m_layout->addWidget(m_signInProgress);
    m_signInProgress->hide();
    m_passwordNotice = new QLabel(tr("Your password is not remembered: this desktop has no secret store."), m_content);
    m_passwordNotice->setObjectName(QStringLiteral("passwordNotRememberedLabel"));
    m_passwordNotice->setWordWrap(true);
    m_layout->addWidget(m_passwordNotice);
    m_passwordNotice->hide();
    m_answerTimer = new QTimer(this);
    m_answerTimer->setSingleShot(true);
    connect(m_answerTimer, &QTimer::timeout, this, [this] {
        if (m_awaitingAnswer)
            SignInFailed();
    });
    // The caller owns the content: while no dock shows the pages, the
    // panel's sign-in goes with it.
    connect(m_content, &QObject::destroyed, this, [this] {
        if (!m_pageHost)
            ClosePanel();
    });
    m_messageParent = vk::MainWindowOf(Import<vk::IApplication>("Application").Get());
    RoomTabs tabs;
    tabs.downloader = m_downloader.Get();
    tabs.activeTab = [this]() {
        qvl::Ref<vk::IViewTab> tab;
        if (m_tabsArea)
            m_tabsArea->GetActiveTab(tab.OutParam());
        return qvl::Ref<qvl::IObject>(tab.Get());
    };
    // A room entered from the panel gets a tab of its own.
    tabs.tabForRoom = [this](const std::string&) {
        qvl::Ref<vk::IViewTab> tab;
        if (m_tabsArea && m_tabsArea->AddEmptyTab() >= 0)
            m_tabsArea->GetTab(m_tabsArea->GetTabsCount() - 1, tab.OutParam());
        return qvl::Ref<qvl::IObject>(tab.Get());
    };
    UseRoomTabs(std::move(tabs));
    // The e-mail of the last sign-in is kept in the application's settings;
    // the password never is.
    qvl::Ref<config::IConfig1> settings;
    if (qvl::Ref<config::IConfigFactory> configs = Import<config::IConfigFactory>("ConfigFactory"))
        configs->GetAppConfig(settings.OutParam());
    if (settings)
        UseSettings(settings.Get());
    ShowPanelPage(SessionPage::Start);
    return m_content;
}

void CSharedSession::ShowDockPanel(vk::IApplication* application)
{
    qvl::Ref<vk::IApplication2> application2 = qvl::QueryRef<vk::IApplication2>(application);
    qvl::Ref<vk::IAccordion> accordion;
    if (!application2 ||
        application2->GetAccordion("com.velquor.vk.client.tabs.services/1.0", accordion.OutParam()) < 0 || !accordion)
        return;
    CreateDockPanel();
    // Each page of the panel goes to the accordion in place of the one shown
    // so far, the first page at once; the panel's sign-in is this object's.
    m_pageHost = [this](QWidget* content) { ShowPanelContent(content); };
    m_pageHost(m_content);
}

void CSharedSession::ShowPanelContent(QWidget* content)
{
    // The page shown so far goes with its content.
    m_pageHandle.Reset();
    m_unshownContent.reset();
    qvl::Ref<vk::IApplication2> application2 =
        qvl::QueryRef<vk::IApplication2>(Import<vk::IApplication>("Application"));
    qvl::Ref<vk::IAccordion> accordion;
    if (!application2 ||
        application2->GetAccordion("com.velquor.vk.client.tabs.services/1.0", accordion.OutParam()) < 0 || !accordion) {
        m_unshownContent.reset(content);
        return;
    }
    m_pageHandle.Reset();
    accordion->AddDialog("Cooperative mode", "com.velquor.vk.client.panel.cooperative/1.0", 100, content, true,
                         m_pageHandle.OutParam());
}

void CSharedSession::ClosePanel()
{
    // A sign-in still connecting is given up, and its thread waited for.
    delete m_signIn.data();
    delete m_answerTimer.data();
    m_awaitingAnswer = false;
}

void CSharedSession::NewContent()
{
    m_content = new QWidget();
    m_content->setObjectName(QStringLiteral("CooperativeModePanel"));
    m_content->setWindowTitle(tr("Cooperative mode"));
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void CSharedSession::ShowPanelPage(SessionPage page, const std::string& email)
{
    if (!m_content)
        return;
    m_pageEmail = email;
    if (m_pageWidget) {
        // The page may be in the middle of one of its own signals: it leaves
        // the content that shows it, which may go at once, and goes later.
        m_pageWidget->hide();
        if (m_pageHost)
            m_pageWidget->setParent(nullptr);
        m_pageWidget->deleteLater();
    }
    // Only the page shown is there to be used.
    m_pageWidget = nullptr;
    m_signInPage = nullptr;
    m_createRoomPage = nullptr;
    m_roomsPanel = nullptr;
    m_passwordRestorePage = nullptr;
    if (m_pageHost) {
        // Each page is a panel of its own, with the sign-in's progress and
        // notice below it.
        const bool noticeShown = !m_passwordNotice->isHidden();
        NewContent();
        m_signInProgress->setParent(m_content);
        m_layout->addWidget(m_signInProgress);
        m_passwordNotice->setParent(m_content);
        m_layout->addWidget(m_passwordNotice);
        m_passwordNotice->setVisible(noticeShown);
    }
    m_panelPage = page;
    switch (page) {
    case SessionPage::Start:
        BuildStartPage();
        break;
    case SessionPage::SignIn:
        BuildSignInPage(email);
        break;
    case SessionPage::SignUp:
        BuildSignUpPage(email);
        break;
    case SessionPage::Rooms:
        BuildRoomsPanel();
        break;
    case SessionPage::CreateRoom:
        BuildCreateRoomPage();
        break;
    case SessionPage::PasswordRestore:
        BuildPasswordRestorePage();
        break;
    }
    if (m_pageWidget) {
        m_layout->insertWidget(0, m_pageWidget);
        m_pageWidget->show();
    }
    ShowSigningIn(SigningIn());
    if (m_pageHost)
        m_pageHost(m_content);
}

void CSharedSession::BuildStartPage()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("startPage"));
    auto* column = new QVBoxLayout(page);
    auto* frame = new QFrame(page);
    auto* row = new QHBoxLayout(frame);
    auto* signUp = new QPushButton(tr("Sign Up"), frame);
    signUp->setObjectName(QStringLiteral("signUpButton"));
    auto* signIn = new QPushButton(tr("Sign In"), frame);
    signIn->setObjectName(QStringLiteral("signInButton"));
    row->addWidget(signUp);
    row->addWidget(signIn);
    column->addWidget(frame);
    column->addStretch();
    connect(signIn, &QPushButton::clicked, this, &CSharedSession::OnStartPageSignInClicked);
    connect(signUp, &QPushButton::clicked, this, &CSharedSession::OnStartPageSignUpClicked);
    m_pageWidget = page;
}

void CSharedSession::OnStartPageSignUpClicked() { ShowPanelPage(SessionPage::SignUp); }

void CSharedSession::OnStartPageSignInClicked() { ShowPanelPage(SessionPage::SignIn); }

void CSharedSession::BuildSignInPage(const std::string& email)
{
    auto* page = new signindialog();
    page->setWindowFlags(Qt::Widget);
    // The e-mail the page is shown for, else the remembered one.
    const std::string login = !email.empty() ? email : m_storedLogin;
    page->SetEmail(login);
    // A remembered password comes from the desktop's secret store only, and
    // only for the remembered login: it never goes out under another one.
    if (!login.empty() && login == m_storedLogin)
        GetStoredPassword(page, login);
    connect(page, &signindialog::OKClicked, this, &CSharedSession::OnSignInDialogOK);
    connect(page, &signindialog::forgetPasswordClicked, this, &CSharedSession::OnForgetPasswordClicked);
    connect(page, &QDialog::rejected, this, &CSharedSession::OnSignInPageRejected);
    m_signInPage = page;
    m_pageWidget = page;
}

void CSharedSession::OnSignInDialogOK()
{
    if (signindialog* page = m_signInPage)
        SignIn(page->GetEmail(), page->GetPassword());
}

void CSharedSession::OnForgetPasswordClicked() { ShowPanelPage(SessionPage::PasswordRestore); }

void CSharedSession::OnSignInPageRejected()
{
    CancelSignIn();
    ShowPanelPage(SessionPage::Start);
}

void CSharedSession::BuildSignUpPage(const std::string& email)
{
    auto* page = new signUpDialog();
    page->setWindowFlags(Qt::Widget);
    if (!email.empty())
        page->SetEmail(email);
    connect(page, &QDialog::accepted, this, [this, page] { OnSignUpDialogOK(page); });
    connect(page, &QDialog::rejected, this, &CSharedSession::OnSignUpPageRejected);
    m_pageWidget = page;
}

void CSharedSession::OnSignUpPageRejected() { ShowPanelPage(SessionPage::Start); }

void CSharedSession::OnSignUpDialogOK(signUpDialog* page)
{
    m_login = page->GetEmail();
    m_sessionPassword.Keep(page->GetPassword());
    const QColor color = page->GetColor();
    const RGBColor rgb{static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                       static_cast<uint8_t>(color.blue())};
    const std::string sent = ServerFormOfPassword(page->GetPassword(), m_serverKey);
    const std::string name = page->GetName();
    // The start page stands while the server is asked; the new account
    // signs in once the server confirms it.
    ShowPanelPage(SessionPage::Start);
    if (!m_client || m_client->SignUp(m_login.c_str(), sent.c_str(), name.c_str(), &rgb) < 0)
        ConnectionFailed();
}

void CSharedSession::BuildRoomsPanel()
{
    if (!m_client) {
        LogSessionLine(qvl::LOG_ERROR, "CSharedSession::BuildRoomsPanel",
                       "Tried to build rooms panel when cooperative client is NULL!");
        m_pageWidget = nullptr;
        return;
    }
    // A station that links no tabs shows every tab as unlinked.
    auto* panel = new CoopPanel(m_client.Get(), m_links.Get(), m_mouseCursorsSize);
    connect(panel, &CoopPanel::signOutClicked, this, &CSharedSession::OnSignOutClicked);
    connect(panel, &CoopPanel::createRoomClicked, this, &CSharedSession::OnCreateRoomClicked);
    connect(panel, &CoopPanel::roomConnectingRequested, this, &CSharedSession::OnRoomConnectingRequested);
    connect(panel, &CoopPanel::roomDisconnectingRequested, this, &CSharedSession::OnRoomDisconnectingRequested);
    connect(panel, &CoopPanel::roleRequested, this,
            [this](const QString& roomId, UserRole role) { OnRoleRequested(roomId.toStdString(), role); });
    connect(panel, &CoopPanel::roomDeletingRequested, this,
            [this](const QString& roomId) { OnRoomDeletingRequested(roomId.toStdString()); });
    connect(panel, &CoopPanel::userInvited, this, [this](const QString& roomId, const QString& email) {
        OnUserInvited(roomId.toStdString(), email.toUtf8().toStdString());
    });
    connect(panel, &CoopPanel::sendNotificationRequested, this, &CSharedSession::OnSendNotificationRequested);
    connect(panel, &CoopPanel::mouseCursorsSizeChanged, this, &CSharedSession::OnMouseCursorsSizeChanged);
    m_roomsPanel = panel;
    m_pageWidget = panel;
}

void CSharedSession::OnSignOutClicked()
{
    SignOut(true, true);
    ShowPanelPage(SessionPage::Start);
}

void CSharedSession::OnCreateRoomClicked() { ShowPanelPage(SessionPage::CreateRoom); }

void CSharedSession::OnRoomConnectingRequested(const QString& roomId) { ConnectToRoom(roomId.toStdString()); }

void CSharedSession::OnRoomDisconnectingRequested(const QString& roomId) { DisconnectFromRoom(roomId.toStdString()); }

void CSharedSession::OnSendNotificationRequested(const QString& roomId, const QString& userId)
{
    if (!m_client || roomId.isEmpty() || userId.isEmpty())
        return;
    if (m_client->NotifyUserInRoom(roomId.toUtf8().constData(), userId.toUtf8().constData()) < 0)
        ConnectionFailed();
}

void CSharedSession::BuildCreateRoomPage()
{
    auto* page = new createroomdialog();
    page->setWindowFlags(Qt::Widget);
    page->SetTitle("");
    connect(page, &createroomdialog::okClicked, this, &CSharedSession::OnCreateRoomDialogOK);
    connect(page, &QDialog::rejected, this, &CSharedSession::OnCreateRoomPageRejected);
    m_createRoomPage = page;
    m_pageWidget = page;
}

void CSharedSession::OnCreateRoomPageRejected() { ShowPanelPage(SessionPage::Rooms); }

void CSharedSession::OnCreateRoomDialogOK()
{
    createroomdialog* page = m_createRoomPage;
    if (page == nullptr)
        return;
    const std::string title = page->GetTitle();
    // A reserved title keeps the page open.
    if (IsReservedRoomTitle(title))
        return ShowMessage(QString(), tr("Reserved for demo. Please, select another room title."));
    page->accept();
    CreateRoomForCurrentTab();
}

void CSharedSession::CreateRoomForCurrentTab()
{
    // Rooms are created from the panel only.
    if (!m_content)
        return;
    // The page goes with the rooms panel: its title and colour are read first.
    createroomdialog* page = m_createRoomPage;
    const bool fromPage = page != nullptr;
    const std::string title = fromPage ? page->GetTitle() : std::string();
    const QColor color = fromPage ? page->GetColor() : QColor();
    const RGBColor rgb{static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                       static_cast<uint8_t>(color.blue())};
    // The rooms panel takes the page's place before the tab is looked at.
    ShowPanelPage(SessionPage::Rooms);
    // The room is made for the active tab, which gets its link (being
    // created) before the server is asked; a tab has one room at most. A
    // session that reaches no tabs has no active tab.
    const qvl::Ref<qvl::IObject> tab = m_roomTabs.activeTab ? m_roomTabs.activeTab() : qvl::Ref<qvl::IObject>();
    if (!tab || !m_links)
        return ShowMessage(QString(), tr("Please, select tab"));
    qvl::Ref<IRoomTabLink> existing;
    m_links->FindLinkByObject(tab.Get(), existing.OutParam());
    if (existing)
        return ShowMessage(QString::fromStdString(existing->GetStatusTitle()),
                           QString::fromStdString(existing->GetStatusText()));
    if (!fromPage)
        return;
    // The title and the creation time tell the server's announcement of the
    // room which link it is for.
    const int64_t created = static_cast<int64_t>(std::time(nullptr));
    qvl::Ref<CRoomTabLink> link(
        new CRoomTabLink(m_client.Get(), m_roomTabs.downloader.Lock().Get(), tab.Get(), title.c_str(), created));
    link->SetCreatedHere(true);
    m_links->AddLink(link.Get());
    if (!m_client || m_client->CreateRoom(title.c_str(), created, &rgb) < 0) {
        m_links->RemoveLink(link.Get());
        ConnectionFailed();
    }
}

void CSharedSession::BuildPasswordRestorePage()
{
    auto* page = new passwordrestoredialog();
    page->setWindowFlags(Qt::Widget);
    connect(page, &passwordrestoredialog::onRequestTokenButtonClicked, this, &CSharedSession::OnRequestTokenClicked);
    connect(page, &passwordrestoredialog::onEnterTokenButtonClicked, this, &CSharedSession::OnEnterTokenClicked);
    connect(page, &QDialog::rejected, this, &CSharedSession::OnPasswordRestorePageRejected);
    m_passwordRestorePage = page;
    m_pageWidget = page;
}

void CSharedSession::OnPasswordRestorePageRejected() { ShowPanelPage(SessionPage::SignIn); }

void CSharedSession::OnRequestTokenClicked()
{
    passwordrestoredialog* page = m_passwordRestorePage;
    if (page == nullptr)
        return;
    if (!m_client || m_client->CreateTemporaryToken(page->GetEmail().c_str()) < 0)
        ConnectionFailed();
}

void CSharedSession::OnEnterTokenClicked()
{
    passwordrestoredialog* page = m_passwordRestorePage;
    if (page == nullptr)
        return;
    m_login = page->GetEmail();
    m_sessionPassword.Keep(page->GetNewPassword());
    const std::string sent = ServerFormOfPassword(page->GetNewPassword(), m_serverKey);
    if (!m_client || m_client->EnterTemporaryToken(m_login.c_str(), page->GetToken().c_str(), sent.c_str()) < 0)
        ConnectionFailed();
}

void CSharedSession::ShowPageForRoomLink(const std::string& email, bool registered)
{
    if (email.empty())
        return;
    ShowPanelPage(registered ? SessionPage::SignIn : SessionPage::SignUp, email);
}

void CSharedSession::GetStoredPassword(QPointer<signindialog> page, const std::string& login)
{
    m_secrets->ReadPassword(QString::fromStdString(login), this,
                            [this, page, login](CSecretStore::Answer answer, const QString& password) {
                                ShowPasswordNotRemembered(answer == CSecretStore::Answer::Unavailable);
                                // The user may have typed meanwhile: what is typed stays.
                                if (answer != CSecretStore::Answer::Done || !page || page->GetEmail() != login ||
                                    !page->GetPassword().empty())
                                    return;
                                page->SetPassword(password.toStdString());
                            });
}

void CSharedSession::SignInWithRememberedLogin(std::function<void()> otherwise)
{
    ShowPanelPage(SessionPage::Start);
    const QPointer<QWidget> start = m_pageWidget;
    const std::string login = m_storedLogin;
    m_secrets->ReadPassword(QString::fromStdString(login), this,
                            [this, start, login, otherwise](CSecretStore::Answer answer, const QString& password) {
                                // Only while the start page still stands: a page the user chose
                                // meanwhile stays.
                                if (!start || m_pageWidget != start || SigningIn())
                                    return;
                                if (answer == CSecretStore::Answer::Unavailable && !login.empty())
                                    ShowPasswordNotRemembered(true);
                                if (answer != CSecretStore::Answer::Done || password.isEmpty()) {
                                    if (otherwise)
                                        otherwise();
                                    return;
                                }
                                ShowPanelPage(SessionPage::SignIn);
                                SignIn(login, password.toStdString());
                            });
}

bool CSharedSession::SigningIn() const { return (m_signIn && m_signIn->Busy()) || m_awaitingAnswer; }

void CSharedSession::SignIn(const std::string& email, const std::string& password)
{
    // One sign-in at a time; "OK" takes no input meanwhile.
    if (SigningIn())
        return;
    m_login = email;
    m_sessionPassword.Keep(password);
    m_signInAnswered = false;
    const std::string sent = ServerFormOfPassword(password, m_serverKey);
    // The connection comes first, and a server that takes the connection
    // but never answers holds it until the client's time-out: on a worker,
    // with the progress shown.
    // The connections that end from here on, up to the request's return,
    // were given up on the way (the previous one, a failed attempt): only
    // one that ends later carried the request.
    auto request = [email, sent, ended = m_disconnects, atSend = m_disconnectsAtSend](ICooperativeClient* client) {
        const int result = client->SignIn(email.c_str(), sent.c_str());
        atSend->store(ended->load());
        return result;
    };
    if (!m_client || !m_signIn ||
        !m_signIn->Start(m_client.Get(), request, [this](int result) { OnSignInSent(result); }))
        return ConnectionFailed();
    ShowSigningIn(true);
}

void CSharedSession::OnSignInSent(int result)
{
    // The answer may have been handled before the request's own result
    // came back; a connection gone by now has taken it with it.
    const bool answered = m_signInAnswered;
    m_signInAnswered = true;
    if (result >= 0 && answered) {
        ShowSigningIn(SigningIn());
        return;
    }
    // The connection that carried the request ended before the wait began:
    // counted since the request went, or gone already while the request
    // was still returning.
    if (result >= 0 && (m_disconnects->load() > m_disconnectsAtSend->load() || !m_client || !m_client->IsConnected()))
        return SignInFailed();
    if (result >= 0) {
        // The answer comes as an event: signed in, or refused.
        m_awaitingAnswer = true;
        m_answerTimer->start(m_answerTimeoutMs);
        ShowSigningIn(true);
        return;
    }
    ShowSigningIn(false);
    if (signindialog* page = m_signInPage)
        page->ShowError(tr(kConnectionFailed).toStdString());
    else
        ConnectionFailed();
}

void CSharedSession::EndSignInWait()
{
    m_signInAnswered = true;
    if (!m_awaitingAnswer)
        return;
    m_awaitingAnswer = false;
    m_answerTimer->stop();
    ShowSigningIn(SigningIn());
}

void CSharedSession::SignInFailed()
{
    EndSignInWait();
    // An answer that comes after all must not sign in behind the message.
    if (m_client)
        m_client->Disconnect();
    OnSignInSent(-1);
}

void CSharedSession::CancelSignIn()
{
    if (m_signIn)
        m_signIn->Abandon();
    if (!m_awaitingAnswer)
        return;
    EndSignInWait();
    if (m_client)
        m_client->Disconnect();
}

void CSharedSession::ShowPasswordNotRemembered(bool shown)
{
    if (m_passwordNotice)
        m_passwordNotice->setVisible(shown);
}

void CSharedSession::OnDisconnected(qvl::NotifyData&)
{
    // Counted on the network thread, in the order in which connections end.
    const unsigned ended = ++*m_disconnects;
    RunOnOwnerThread(this, [ended](CSharedSession* self) {
        // The panel signs in again; without it nothing is made again.
        if (self->m_content)
            self->Reconnect(ended);
    });
}

void CSharedSession::Reconnect(unsigned ended)
{
    // Only a connection lost while signed in is made again; a sign-in still
    // under way reports its own failure.
    // A connection lost while the sign-in's answer is awaited ends the wait.
    if (m_awaitingAnswer && ended > m_disconnectsAtSend->load())
        return SignInFailed();
    // The sign-in after the box that told of the last lost connection makes
    // this one again once the user has closed it; a box that went unread
    // (its window gone) leaves nothing to wait for.
    if (m_signInAfterBox && m_messages.Showing())
        return;
    m_signInAfterBox = false;
    bool signedIn = false;
    if (!m_client || m_client->IsSignedIn(&signedIn) < 0 || !signedIn || SigningIn())
        return;
    if (m_links)
        m_links->Clear();
    auto connect = [](ICooperativeClient* client) { return client->Connect(); };
    if (m_signIn && m_signIn->Start(m_client.Get(), connect, [this](int result) { OnReconnected(result); }))
        ShowSigningIn(true);
}

void CSharedSession::OnReconnected(int result)
{
    ShowSigningIn(false);
    if (result >= 0) {
        // The station signs in again only once the user has closed the box.
        m_signInAfterBox = true;
        ShowMessage(tr("Warning"), tr("You are unexpectedly disconnected from server."),
                    [this] { SignInAfterReconnect(); });
        return;
    }
    // The station is signed out here: its links, downloader and tab
    // synchronizer go, and the server is not told.
    SignOut(false, false);
    ShowPanelPage(SessionPage::SignIn);
    SignIn(m_login, m_sessionPassword.Read());
    ShowMessage(tr("Warning"), tr("Server have unexpectedly closed connection.\nPlease, try to sign in again."));
}

void CSharedSession::SignInAfterReconnect()
{
    m_signInAfterBox = false;
    // Without the panel nothing is made again, nor for a station signed out
    // while the box was up.
    bool signedIn = false;
    if (!m_content || !m_client || m_client->IsSignedIn(&signedIn) < 0 || !signedIn)
        return;
    // Lost again while the box was up: made again as any lost connection.
    if (!m_client->IsConnected())
        return Reconnect(m_disconnects->load());
    SignIn(m_login, m_sessionPassword.Read());
}

void CSharedSession::ShowSigningIn(bool busy)
{
    if (m_signInProgress)
        m_signInProgress->setVisible(busy);
    if (signindialog* page = m_signInPage)
        page->SetBusy(busy);
}

void CSharedSession::SignOut(bool forgetPassword, bool leaveRooms)
{
    bool signedIn = false;
    if (!m_client || m_client->IsSignedIn(&signedIn) < 0 || !signedIn)
        return;
    const std::vector<std::string> roomIds = m_links ? m_links->RoomIds() : std::vector<std::string>();
    if (leaveRooms)
        for (const std::string& roomId : roomIds)
            DisconnectFromRoom(roomId);
    if (forgetPassword)
        m_secrets->ForgetPassword(QString::fromStdString(m_login), this);
    if (leaveRooms && m_client->SignOut() < 0)
        return ConnectionFailed();
    if (m_links)
        m_links->Clear();
    OnSignOutSteps();
}

void CSharedSession::OnRoleRequested(const std::string& roomId, UserRole role)
{
    // What the role does not allow the server refuses, and the panel then
    // shows the role held again.
    QVL_ASSERT_AND_RETURN_IF(roomId.empty() || !m_client);
    if (m_client->ChangeUserRole(roomId.c_str(), role) < 0)
        ConnectionFailed();
}

void CSharedSession::OnUserInvited(const std::string& roomId, const std::string& email)
{
    if (!m_client)
        return;
    qvl::Ref<qvl::ICollection> emails = MakeCollection();
    emails->Add(MakeString(email).Get());
    if (m_client->InviteUsersByEmail(roomId.c_str(), emails.Get()) < 0)
        ConnectionFailed();
}

int CSharedSession::ConnectToRoom(const std::string& roomId)
{
    // The result goes back to the room link of the command line.
    if (roomId.empty() || !m_client) {
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF", __FILE__, __LINE__);
        return -7;
    }
    qvl::Ref<IRoomList> rooms;
    if (m_client->GetRoomList(rooms.OutParam()) < 0 || !rooms) {
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF", __FILE__, __LINE__);
        return -1;
    }
    qvl::Ref<IRoom> room;
    rooms->FindById(roomId.c_str(), room.OutParam());
    if (!room) {
        LogSessionLine(qvl::LOG_ERROR, "CSharedSession::ConnectToRoom",
                       "Room does not exist or is not available to you");
        return -1;
    }
    m_client->ClearUserToRoomNotification(roomId.c_str());
    // A room with a tab already: the tab is shown, nothing is asked of the
    // server.
    qvl::Ref<IRoomTabLink> held;
    if (m_links)
        m_links->FindLinkByRoomId(roomId.c_str(), held.OutParam());
    if (held) {
        qvl::Ref<vk::IViewTab> tab = qvl::QueryRef<vk::IViewTab>(TabOf(held.Get()).Get());
        if (m_tabsArea && tab)
            m_tabsArea->ActivateTab(tab.Get());
        return 0;
    }
    qvl::Ref<IUserInRoom> me;
    if (m_client->GetThisUserInRoom(roomId.c_str(), me.OutParam()) < 0 || !me) {
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF", __FILE__, __LINE__);
        return -1;
    }
    if (me->IsEntered()) {
        ShowMessage(tr("Info"), tr("You are already entered to this room"));
        return 1;
    }
    const int entered = m_enterRoom ? m_enterRoom(roomId) : m_client->EnterRoom(roomId.c_str());
    if (entered < 0)
        ConnectionFailed();
    return entered;
}

void CSharedSession::DisconnectFromRoom(const std::string& roomId)
{
    if (roomId.empty() || !m_client)
        return;
    // A linked tab is closed, which takes its link away and leaves the room.
    qvl::Ref<IRoomTabLink> link;
    if (m_links)
        m_links->FindLinkByRoomId(roomId.c_str(), link.OutParam());
    qvl::Ref<vk::IViewTab> tab = link ? qvl::QueryRef<vk::IViewTab>(TabOf(link.Get()).Get()) : qvl::Ref<vk::IViewTab>();
    if (tab && m_tabsArea) {
        m_tabsArea->RemoveTab(tab.Get());
        return;
    }
    const int left = m_leaveRoom ? m_leaveRoom(roomId) : m_client->LeaveRoom(roomId.c_str());
    if (left < 0)
        ConnectionFailed();
}

void CSharedSession::OnRoomDeletingRequested(const std::string& roomId)
{
    QVL_ASSERT_AND_RETURN_IF(roomId.empty() || !m_client);
    qvl::Ref<IRoomTabLink> link;
    if (m_links)
        m_links->FindLinkByRoomId(roomId.c_str(), link.OutParam());
    qvl::Ref<vk::IViewTab> tab = link ? qvl::QueryRef<vk::IViewTab>(TabOf(link.Get()).Get()) : qvl::Ref<vk::IViewTab>();
    if (tab && m_tabsArea)
        m_tabsArea->RemoveTab(tab.Get());
    if (m_client->RemoveMeFromRoom(roomId.c_str()) < 0)
        ConnectionFailed();
}

QWidget* CSharedSession::MessageParent() const { return m_messageParent ? m_messageParent.data() : m_content.data(); }

void CSharedSession::ShowMessage(const QString& caption, const QString& text, std::function<void()> closed)
{
    m_messages.Show(MessageParent(), caption, text, std::move(closed));
}

void CSharedSession::ConnectionFailed() { ShowMessage(tr("Error"), tr(kConnectionFailed)); }

void CSharedSession::OnThisUserSignedUp(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CSharedSession* self) {
        // Only the panel signs up.
        if (self->m_content)
            self->SignIn(self->m_login, self->m_sessionPassword.Read());
    });
}

void CSharedSession::OnThisUserSignedIn(qvl::NotifyData&)
{
    // Followed on the GUI thread, in one turn: the panel's part, then what
    // is made anew at each sign-in, then the room link of the command line.
    RunOnOwnerThread(this, [](CSharedSession* self) { self->OnThisUserSignedIn(); });
}

void CSharedSession::OnThisUserSignedIn()
{
    if (m_content) {
        EndSignInWait();
        StoreLogin(m_login);
        StorePassword(m_sessionPassword.Read());
        ShowPanelPage(SessionPage::Rooms);
    }
    // What is made anew at each sign-in is made before the panel takes its
    // first gesture.
    OnSignInSteps();
}

void CSharedSession::StorePassword(const std::string& password)
{
    // Where no secret store runs, the password is not remembered, and the
    // panel says so.
    m_secrets->StorePassword(
        QString::fromStdString(m_login), QString::fromStdString(password), this,
        [this](CSecretStore::Answer answer) { ShowPasswordNotRemembered(answer != CSecretStore::Answer::Done); });
}

void CSharedSession::OnErrorOccured(qvl::NotifyData& data)
{
    const std::string message = MessageOf(data.argument);
    RunOnOwnerThread(this, [message](CSharedSession* self) {
        if (!self->m_content)
            return;
        // A refused sign-in is its answer.
        self->EndSignInWait();
        // A response without a message shows nothing.
        if (message.empty())
            return;
        // A refused request leaves the room as it was: the panel shows it
        // as it is behind the message.
        if (CoopPanel* panel = self->m_roomsPanel)
            panel->OnRoomListChanged();
        // The server's texts are of no bound in number: past a few waiting
        // their box only counts them.
        self->m_messages.ShowForeign(self->MessageParent(), tr("Error"), QString::fromStdString(message));
    });
}

void CSharedSession::OnTokenWasSentToEmail(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CSharedSession* self) {
        if (passwordrestoredialog* page = self->m_passwordRestorePage)
            page->ShowMessage(tr("Token was sent to your email").toStdString(), false);
    });
}

void CSharedSession::OnTokenSuccessfullyEntered(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CSharedSession* self) {
        if (self->m_passwordRestorePage)
            self->SignIn(self->m_login, self->m_sessionPassword.Read());
    });
}

void CSharedSession::OnWrongTokenEntered(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CSharedSession* self) {
        if (passwordrestoredialog* page = self->m_passwordRestorePage)
            page->ShowError(tr("Wrong token!").toStdString());
        else if (self->m_content)
            self->ShowMessage(tr("Error"), tr("Wrong token!"));
    });
}

void CSharedSession::OnAllUsersListChanged(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CSharedSession* self) {
        if (CoopPanel* panel = self->m_roomsPanel)
            panel->SetupInviteCompleter();
    });
}

void CSharedSession::SelectRoomInPanel(const std::string& roomId)
{
    if (CoopPanel* panel = m_roomsPanel)
        panel->SelectRoomById(roomId.c_str());
}

void CSharedSession::OnRoomAdded(qvl::NotifyData& data)
{
    qvl::Ref<IRoom> room = qvl::QueryRef<IRoom>(data.argument);
    RunOnOwnerThread(this, [room](CSharedSession* self) {
        // Rooms are created for tabs through the panel only.
        if (self->m_content)
            self->OnRoomAdded(room.Get());
    });
}

void CSharedSession::OnRoomAdded(IRoom* room)
{
    QVL_ASSERT_AND_RETURN_IF_NULL(m_client.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(room);
    qvl::Ref<qvl::IString> id, title;
    room->GetId(id.OutParam());
    room->GetTitle(title.OutParam());
    const std::string roomId = TextOf(id.Get());
    // A room that this station created comes into view: the link made for
    // its tab, whichever of the rooms being created it is, takes the room's
    // id and enters it.
    qvl::Ref<IRoomTabLink> link;
    if (m_links)
        m_links->FindLinkByTitleAndCreationTime(TextOf(title.Get()).c_str(), room->GetCreationTime(), link.OutParam());
    if (!link)
        return;
    QVL_ASSERT_AND_RETURN_IF_FALSE(link->GetStatus() == kLinkCreating);
    qvl::Ref<IUserInRoom> me;
    m_client->GetThisUserInRoom(roomId.c_str(), me.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL(me.Get());
    if (CoopPanel* panel = m_roomsPanel) {
        panel->OnRoomListChanged();
        panel->SelectRoomById(roomId.c_str());
    }
    link->SetRoomId(roomId.c_str());
    link->SetStatus(kLinkConnecting);
    // A refused entry keeps the link: the server has not been asked.
    if (m_client->EnterRoom(roomId.c_str()) < 0)
        ConnectionFailed();
}

}  // namespace coop
