#include "ServerSession.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "OwnerThread.h"
#include "RoomTabLink.h"
#include "SharedSession.h"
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

#include <QRandomGenerator>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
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

void KeepLoginInSettings(CServerSession& session, config::IConfig1* settings)
{
    if (settings == nullptr)
        return;
    qvl::Ref<qvl::IString> login;
    if (settings->GetString(kStoredLoginKey, login.OutParam(), 0) >= 0 && login)
        session.SetStoredLogin(TextOf(login.Get()));
    qvl::Ref<config::IConfig1> store(settings);
    session.OnLoginStored([store](const std::string& email) {
        if (store->SetString(kStoredLoginKey, email.c_str()) >= 0)
            store->SaveConfig();
    });
}

void UseLocalFoldersDialog(std::function<qvl::Ref<ILocalStorage>()> storage)
{
    SettingsDialog::SetLocalFoldersEditor([storage](QWidget*, const QString& info) {
        if (qvl::Ref<ILocalStorage> folders = storage ? storage() : qvl::Ref<ILocalStorage>())
            folders->EditLocalFolders(info, false, nullptr);
    });
}

CServerSession::CServerSession(ICooperativeClient* client, COpenedRooms* links, vk::IViewTabsArea* tabsArea,
                               std::unique_ptr<CSecretStore> secrets)
    : m_client(client), m_tabsArea(tabsArea), m_secrets(std::move(secrets)), m_links(links)
{
    NewContent();
    setParent(m_content);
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
    if (!m_secrets)
        m_secrets.reset(new CSecretStore());
    if (client != nullptr) {
        m_clientEvents = client;
        // Raised on the client's network thread; every handler hops to the
        // GUI thread, which owns the pages.
        m_clientEvents.Connect(&ICooperativeClient::ThisUserSignedUp, this, &CServerSession::OnSignedUp);
        m_clientEvents.Connect(&ICooperativeClient::ThisUserSignedIn, this, &CServerSession::OnSignedIn);
        m_clientEvents.Connect(&ICooperativeClient::ErrorOccured, this, &CServerSession::OnError);
        m_clientEvents.Connect(&ICooperativeClient::TokenWasSentToEmail, this, &CServerSession::OnTokenSent);
        m_clientEvents.Connect(&ICooperativeClient::TokenSuccessfullyEntered, this, &CServerSession::OnTokenAccepted);
        m_clientEvents.Connect(&ICooperativeClient::WrongTokenEntered, this, &CServerSession::OnWrongToken);
        m_clientEvents.Connect(&ICooperativeClient::AllUsersListChanged, this, &CServerSession::OnAllUsersChanged);
        m_clientEvents.Connect(&ICooperativeClient::RoomAdded, this, &CServerSession::OnRoomAdded);
        m_clientEvents.Connect(&ICooperativeClient::Disconnected, this, &CServerSession::OnDisconnected);
    }
    ShowPanelPage(SessionPage::Start);
}

CServerSession::~CServerSession()
{
    // A sign-in still connecting is given up, and its thread waited for.
    delete m_signIn;
    m_signIn = nullptr;
    m_clientEvents.ReleaseConnections();
}

void CServerSession::SetRoomEntry(std::function<int(const std::string&)> enter,
                                  std::function<int(const std::string&)> leave)
{
    m_enterRoom = std::move(enter);
    m_leaveRoom = std::move(leave);
}

void CServerSession::UseRoomTabs(RoomTabs tabs)
{
    m_roomTabs = std::move(tabs);
    qvl::Ref<COpenedRooms> links(m_links);
    if (!links)
        return;
    SetRoomEntry(
        [this, links](const std::string& roomId) {
            return EnterRoomThroughLink(m_client.Get(), links.Get(), m_roomTabs, roomId, nullptr);
        },
        [this, links](const std::string& roomId) { return LeaveRoomThroughLink(m_client.Get(), *links, roomId); });
}

void CServerSession::UseDownloader(IDownloaderFromCooperativeServer* downloader) { m_roomTabs.downloader = downloader; }

void CServerSession::FollowSignInThroughOwner(std::function<void()> signedIn, std::function<void()> signedOut)
{
    m_ownerSignedIn = std::move(signedIn);
    m_ownerSignedOut = std::move(signedOut);
    m_signInThroughOwner = true;
}

void CServerSession::NewContent()
{
    m_content = new QWidget();
    m_content->setObjectName(QStringLiteral("CooperativeModePanel"));
    m_content->setWindowTitle(tr("Cooperative mode"));
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void CServerSession::ShowPagesThrough(PageHost host)
{
    m_pageHost = std::move(host);
    // The content goes with the page it shows: the session lives on.
    setParent(nullptr);
    if (m_pageHost)
        m_pageHost(m_content);
}

void CServerSession::ShowPanelPage(SessionPage page, const std::string& email)
{
    m_pageEmail = email;
    if (m_pageWidget) {
        // The page may be in the middle of one of its own signals: it leaves
        // the content that shows it, which may go at once, and goes later.
        m_pageWidget->hide();
        if (m_pageHost)
            m_pageWidget->setParent(nullptr);
        m_pageWidget->deleteLater();
    }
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
    m_page = page;
    switch (page) {
    case SessionPage::Start:
        BuildStartPage();
        break;
    case SessionPage::SignIn:
        BuildSignInPage();
        break;
    case SessionPage::SignUp:
        BuildSignUpPage();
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

void CServerSession::BuildStartPage()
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
    connect(signIn, &QPushButton::clicked, this, [this] { ShowPanelPage(SessionPage::SignIn); });
    connect(signUp, &QPushButton::clicked, this, [this] { ShowPanelPage(SessionPage::SignUp); });
    m_pageWidget = page;
}

void CServerSession::BuildSignInPage()
{
    auto* page = new signindialog();
    page->setWindowFlags(Qt::Widget);
    // The e-mail the page is shown for, else the remembered one.
    const std::string login = !m_pageEmail.empty() ? m_pageEmail : m_storedLogin;
    page->SetEmail(login);
    // A remembered password comes from the desktop's secret store only, and
    // only for the remembered login: it never goes out under another one.
    if (!login.empty() && login == m_storedLogin)
        FillRememberedPassword(page, login);
    connect(page, &signindialog::OKClicked, this, [this, page] { SignIn(page->GetEmail(), page->GetPassword()); });
    connect(page, &signindialog::forgetPasswordClicked, this, [this] { ShowPanelPage(SessionPage::PasswordRestore); });
    connect(page, &QDialog::rejected, this, [this] {
        CancelSignIn();
        ShowPanelPage(SessionPage::Start);
    });
    m_pageWidget = page;
}

void CServerSession::BuildSignUpPage()
{
    auto* page = new signUpDialog();
    page->setWindowFlags(Qt::Widget);
    if (!m_pageEmail.empty())
        page->SetEmail(m_pageEmail);
    connect(page, &QDialog::accepted, this, [this, page] {
        m_login = page->GetEmail();
        m_password.Keep(page->GetPassword());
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
    });
    connect(page, &QDialog::rejected, this, [this] { ShowPanelPage(SessionPage::Start); });
    m_pageWidget = page;
}

void CServerSession::BuildRoomsPanel()
{
    if (!m_client) {
        LogSessionLine(qvl::LOG_ERROR, "CSharedSession::BuildRoomsPanel",
                       "Tried to build rooms panel when cooperative client is NULL!");
        m_pageWidget = nullptr;
        return;
    }
    // A session that links no tabs shows every tab as unlinked.
    auto* panel = new CoopPanel(m_client.Get(), m_links.Get(), m_cursorSize);
    connect(panel, &CoopPanel::signOutClicked, this, [this] {
        SignOut(true, true);
        ShowPanelPage(SessionPage::Start);
    });
    connect(panel, &CoopPanel::createRoomClicked, this, [this] { ShowPanelPage(SessionPage::CreateRoom); });
    connect(panel, &CoopPanel::roomConnectingRequested, this,
            [this](const QString& roomId) { ConnectToRoom(roomId.toStdString()); });
    connect(panel, &CoopPanel::roomDisconnectingRequested, this,
            [this](const QString& roomId) { DisconnectFromRoom(roomId.toStdString()); });
    connect(panel, &CoopPanel::roleRequested, this,
            [this](const QString& roomId, UserRole role) { RequestRole(roomId.toStdString(), role); });
    connect(panel, &CoopPanel::roomDeletingRequested, this,
            [this](const QString& roomId) { DeleteRoomForThisUser(roomId.toStdString()); });
    connect(panel, &CoopPanel::userInvited, this, [this](const QString& roomId, const QString& email) {
        InviteUser(roomId.toStdString(), email.toUtf8().toStdString());
    });
    connect(panel, &CoopPanel::sendNotificationRequested, this, [this](const QString& roomId, const QString& userId) {
        if (!m_client || roomId.isEmpty() || userId.isEmpty())
            return;
        if (m_client->NotifyUserInRoom(roomId.toUtf8().constData(), userId.toUtf8().constData()) < 0)
            ConnectionFailed();
    });
    connect(panel, &CoopPanel::mouseCursorsSizeChanged, this, [this](int size) {
        m_cursorSize = size;
        emit mouseCursorsSizeChanged(size);
    });
    m_pageWidget = panel;
}

void CServerSession::BuildCreateRoomPage()
{
    auto* page = new createroomdialog();
    page->setWindowFlags(Qt::Widget);
    page->SetTitle("");
    connect(page, &createroomdialog::okClicked, this, &CServerSession::OnCreateRoomOK);
    connect(page, &QDialog::rejected, this, [this] { ShowPanelPage(SessionPage::Rooms); });
    m_pageWidget = page;
}

void CServerSession::OnCreateRoomOK()
{
    auto* page = qobject_cast<createroomdialog*>(m_pageWidget.data());
    if (page == nullptr)
        return;
    const std::string title = page->GetTitle();
    // A reserved title keeps the page open.
    if (IsReservedRoomTitle(title))
        return ShowMessageBox(MessageParent(), QString(), tr("Reserved for demo. Please, select another room title."));
    page->accept();
    CreateRoomForCurrentTab();
}

void CServerSession::CreateRoomForCurrentTab()
{
    // The page goes with the rooms panel: its title and colour are read first.
    auto* page = qobject_cast<createroomdialog*>(m_pageWidget.data());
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
        return ShowMessageBox(MessageParent(), QString(), tr("Please, select tab"));
    qvl::Ref<IRoomTabLink> existing;
    m_links->FindLinkByObject(tab.Get(), existing.OutParam());
    if (existing)
        return ShowMessageBox(MessageParent(), QString::fromStdString(existing->GetStatusTitle()),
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

void CServerSession::BuildPasswordRestorePage()
{
    auto* page = new passwordrestoredialog();
    page->setWindowFlags(Qt::Widget);
    connect(page, &passwordrestoredialog::onRequestTokenButtonClicked, this, [this, page] {
        if (!m_client || m_client->CreateTemporaryToken(page->GetEmail().c_str()) < 0)
            ConnectionFailed();
    });
    connect(page, &passwordrestoredialog::onEnterTokenButtonClicked, this, [this, page] {
        m_login = page->GetEmail();
        m_password.Keep(page->GetNewPassword());
        const std::string sent = ServerFormOfPassword(page->GetNewPassword(), m_serverKey);
        if (!m_client || m_client->EnterTemporaryToken(m_login.c_str(), page->GetToken().c_str(), sent.c_str()) < 0)
            ConnectionFailed();
    });
    connect(page, &QDialog::rejected, this, [this] { ShowPanelPage(SessionPage::SignIn); });
    m_pageWidget = page;
}

void CServerSession::ShowPageForRoomLink(const std::string& email, bool registered)
{
    if (email.empty())
        return;
    ShowPanelPage(registered ? SessionPage::SignIn : SessionPage::SignUp, email);
}

void CServerSession::FillRememberedPassword(QPointer<signindialog> page, const std::string& login)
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

void CServerSession::SignInWithRememberedLogin(std::function<void()> otherwise)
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

void CServerSession::SignIn(const std::string& email, const std::string& password)
{
    // One sign-in at a time; "OK" takes no input meanwhile.
    if (SigningIn())
        return;
    m_login = email;
    m_password.Keep(password);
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
    if (!m_client || !m_signIn->Start(m_client.Get(), request, [this](int result) { OnSignInSent(result); }))
        return ConnectionFailed();
    ShowSigningIn(true);
}

void CServerSession::OnSignInSent(int result)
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
    if (auto* page = qobject_cast<signindialog*>(m_pageWidget.data()))
        page->ShowError(tr(kConnectionFailed).toStdString());
    else
        ConnectionFailed();
}

void CServerSession::EndSignInWait()
{
    m_signInAnswered = true;
    if (!m_awaitingAnswer)
        return;
    m_awaitingAnswer = false;
    m_answerTimer->stop();
    ShowSigningIn(SigningIn());
}

void CServerSession::SignInFailed()
{
    EndSignInWait();
    // An answer that comes after all must not sign in behind the message.
    if (m_client)
        m_client->Disconnect();
    OnSignInSent(-1);
}

void CServerSession::CancelSignIn()
{
    m_signIn->Abandon();
    if (!m_awaitingAnswer)
        return;
    EndSignInWait();
    if (m_client)
        m_client->Disconnect();
}

void CServerSession::ShowPasswordNotRemembered(bool shown) { m_passwordNotice->setVisible(shown); }

void CServerSession::OnDisconnected(qvl::NotifyData&)
{
    // Counted on the network thread, in the order in which connections end.
    const unsigned ended = ++*m_disconnects;
    RunOnOwnerThread(this, [ended](CServerSession* self) { self->Reconnect(ended); });
}

void CServerSession::Reconnect(unsigned ended)
{
    // Only a connection lost while signed in is made again; a sign-in still
    // under way reports its own failure.
    // A connection lost while the sign-in's answer is awaited ends the wait.
    if (m_awaitingAnswer && ended > m_disconnectsAtSend->load())
        return SignInFailed();
    bool signedIn = false;
    if (!m_client || m_client->IsSignedIn(&signedIn) < 0 || !signedIn || SigningIn())
        return;
    if (m_links)
        m_links->Clear();
    auto connect = [](ICooperativeClient* client) { return client->Connect(); };
    if (m_signIn->Start(m_client.Get(), connect, [this](int result) { OnReconnected(result); }))
        ShowSigningIn(true);
}

void CServerSession::OnReconnected(int result)
{
    ShowSigningIn(false);
    const std::string password = m_password.Read();
    if (result >= 0) {
        ShowMessageBox(MessageParent(), tr("Warning"), tr("You are unexpectedly disconnected from server."));
        SignIn(m_login, password);
        return;
    }
    // The station is signed out here: its links, downloader and tab
    // synchronizer go, and the server is not told.
    SignOut(false, false);
    ShowPanelPage(SessionPage::SignIn);
    SignIn(m_login, password);
    ShowMessageBox(MessageParent(), tr("Warning"),
                   tr("Server have unexpectedly closed connection.\nPlease, try to sign in again."));
}

void CServerSession::ShowSigningIn(bool busy)
{
    m_signInProgress->setVisible(busy);
    if (auto* page = qobject_cast<signindialog*>(m_pageWidget.data()))
        page->SetBusy(busy);
}

void CServerSession::SignOut(bool forgetPassword, bool leaveRooms)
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
    if (m_ownerSignedOut)
        m_ownerSignedOut();
}

void CServerSession::RequestRole(const std::string& roomId, UserRole role)
{
    // What the role does not allow the server refuses, and the panel then
    // shows the role held again.
    QVL_ASSERT_AND_RETURN_IF(roomId.empty() || !m_client);
    if (m_client->ChangeUserRole(roomId.c_str(), role) < 0)
        ConnectionFailed();
}

void CServerSession::InviteUser(const std::string& roomId, const std::string& email)
{
    if (!m_client)
        return;
    qvl::Ref<qvl::ICollection> emails = MakeCollection();
    emails->Add(MakeString(email).Get());
    if (m_client->InviteUsersByEmail(roomId.c_str(), emails.Get()) < 0)
        ConnectionFailed();
}

int CServerSession::ConnectToRoom(const std::string& roomId)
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
        ShowMessageBox(MessageParent(), tr("Info"), tr("You are already entered to this room"));
        return 1;
    }
    const int entered = m_enterRoom ? m_enterRoom(roomId) : m_client->EnterRoom(roomId.c_str());
    if (entered < 0)
        ConnectionFailed();
    return entered;
}

void CServerSession::DisconnectFromRoom(const std::string& roomId)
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

void CServerSession::DeleteRoomForThisUser(const std::string& roomId)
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

QWidget* CServerSession::MessageParent() const { return m_messageParent ? m_messageParent.data() : m_content.data(); }

void CServerSession::ShowError(const QString& text) { ShowMessageBox(MessageParent(), tr("Error"), text); }

void CServerSession::ConnectionFailed() { ShowError(tr(kConnectionFailed)); }

void CServerSession::OnSignedUp(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CServerSession* self) { self->SignIn(self->m_login, self->m_password.Read()); });
}

void CServerSession::OnSignedIn(qvl::NotifyData&)
{
    // An owner that takes the sign-in itself hands it on in its own turn.
    if (m_signInThroughOwner)
        return;
    RunOnOwnerThread(this, [](CServerSession* self) { self->OnThisUserSignedIn(); });
}

void CServerSession::OnThisUserSignedIn()
{
    EndSignInWait();
    m_storedLogin = m_login;
    if (m_storeLogin)
        m_storeLogin(m_login);
    // Where no secret store runs, the password is not remembered, and the
    // panel says so.
    m_secrets->StorePassword(
        QString::fromStdString(m_login), QString::fromStdString(m_password.Read()), this,
        [this](CSecretStore::Answer answer) { ShowPasswordNotRemembered(answer != CSecretStore::Answer::Done); });
    ShowPanelPage(SessionPage::Rooms);
    // What is made anew at each sign-in is made before the panel takes its
    // first gesture.
    if (m_ownerSignedIn)
        m_ownerSignedIn();
}

void CServerSession::OnError(qvl::NotifyData& data)
{
    const std::string message = MessageOf(data.argument);
    RunOnOwnerThread(this, [message](CServerSession* self) {
        // A refused sign-in is its answer.
        self->EndSignInWait();
        // A response without a message shows nothing.
        if (message.empty())
            return;
        self->ShowError(QString::fromStdString(message));
        // A refused request leaves the room as it was: show it as it is.
        if (auto* panel = qobject_cast<CoopPanel*>(self->m_pageWidget.data()))
            panel->OnRoomListChanged();
    });
}

void CServerSession::OnTokenSent(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CServerSession* self) {
        if (auto* page = qobject_cast<passwordrestoredialog*>(self->m_pageWidget.data()))
            page->ShowMessage(tr("Token was sent to your email").toStdString(), false);
    });
}

void CServerSession::OnTokenAccepted(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CServerSession* self) {
        if (qobject_cast<passwordrestoredialog*>(self->m_pageWidget.data()) != nullptr)
            self->SignIn(self->m_login, self->m_password.Read());
    });
}

void CServerSession::OnWrongToken(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CServerSession* self) {
        if (auto* page = qobject_cast<passwordrestoredialog*>(self->m_pageWidget.data()))
            page->ShowError(tr("Wrong token!").toStdString());
        else
            self->ShowError(tr("Wrong token!"));
    });
}

void CServerSession::OnAllUsersChanged(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CServerSession* self) {
        if (auto* panel = qobject_cast<CoopPanel*>(self->m_pageWidget.data()))
            panel->SetupInviteCompleter();
    });
}

void CServerSession::SelectRoomInPanel(const std::string& roomId)
{
    if (auto* panel = qobject_cast<CoopPanel*>(m_pageWidget.data()))
        panel->SelectRoomById(roomId.c_str());
}

void CServerSession::OnRoomAdded(qvl::NotifyData& data)
{
    qvl::Ref<IRoom> room = qvl::QueryRef<IRoom>(data.argument);
    RunOnOwnerThread(this, [room](CServerSession* self) { self->ApplyRoomAdded(room.Get()); });
}

void CServerSession::ApplyRoomAdded(IRoom* room)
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
    if (auto* panel = qobject_cast<CoopPanel*>(m_pageWidget.data())) {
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
