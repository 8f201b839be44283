// The cooperative dock panel against the socket.io test server, driven as a
// user drives it: sign up, sign in, create a room, invite a user, change a
// role and restore a forgotten password; what a role does not allow is
// refused by the server. The filled panel is kept as a
// picture among the test artifacts.
#include "PanelDoor.h"
#include "Accounts.h"
#include "LocalStorage.h"
#include "PanelStation.h"
#include "QtApplication.h"
#include "RoomTabLink.h"
#include "ScopedEnvironment.h"
#include "SettingsFile.h"
#include "SharedSession.h"
#include "panels/CoopPanel.h"
#include "panels/PasswordRestoreDialog.h"
#include "panels/SelectFolderListDialog.h"
#include "panels/SettingsDialog.h"
#include "panels/SignInDialog.h"
#include "tabs/ViewTab.h"

#include "CooperativeClient.h"
#include "CooperativeClientFactory.h"

#include <DataTestDoubles.h>
#include <HostDouble.h>
#include <ProxyDouble.h>
#include <ScratchFolder.h>
#include <String.h>
#include <config/IConfig.h>
#include <qvl/interfaces/IPlugin.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QColor>
#include <QDialog>
#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <vector>

using namespace coop;
using sstest::OpenWindow;
using sstest::SettingsFile;
using sstest::Station;
using sstest::StoredText;

namespace {

const char* const kAnn = "ann@example.org";

bool SignsIn(const std::string& endpoint, const std::string& email, const std::string& password)
{
    qvl::Ref<ICooperativeClient> client = sltest::MakeClient(endpoint);
    qvl::Ref<sltest::CEventRecorder> events(new sltest::CEventRecorder());
    events->Watch(client.Get());
    const bool signedIn = client->SignIn(email.c_str(), password.c_str()) == 0 && events->WaitFor("ThisUserSignedIn");
    events->Unwatch(client.Get());
    return signedIn;
}

// A view tab as the room-tab links know it: an object of its own identity.
// A view tab of its own; the name only tells the tabs apart when reading.
qvl::Ref<qvl::IObject> NewTab(const char*)
{
    qvl::Ref<CViewTab> tab(new CViewTab);
    return qvl::QueryRef<qvl::IObject>(static_cast<vk::IViewTab*>(tab.Get()));
}

void SignUpAnn(Station& ann)
{
    ann.Click("signUpButton");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::SignUp));
    ann.Type("lineEditEmail", kAnn);
    ann.Type("lineEditPassword", "first");
    ann.Type("lineEditName", "Ann");
    ann.Click("okButton");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::Rooms));
}

// A server that takes connections on loopback, reads what comes and never
// answers.
class SilentServer {
public:
    SilentServer()
    {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_socket, 8) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no loopback listener";
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        for (int connection : m_connections)
            close(connection);
        close(m_socket);
    }
    std::string Endpoint() const { return "127.0.0.1:" + std::to_string(m_port); }
    // True once a client has sent a request here, or has closed a
    // connection that it made here.
    bool Requested() { return Read().first; }
    bool ClientHungUp() { return Read().second; }

private:
    int m_socket = -1;
    int m_port = 0;
    std::vector<int> m_connections;
    bool m_requested = false;
    bool m_hungUp = false;

    std::pair<bool, bool> Read()
    {
        for (int connection; (connection = accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
            m_connections.push_back(connection);
        for (int connection : m_connections) {
            char buffer[4096];
            ssize_t got;
            while ((got = read(connection, buffer, sizeof buffer)) > 0)
                m_requested = true;
            m_hungUp = m_hungUp || got == 0;
        }
        return {m_requested, m_hungUp};
    }
};

// The test server with Bob signed up and in, ready to meet Ann's station.
class ServerSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        sstest::EnsureApplication();
        sltest::WireImports();
        SLTEST_START_SERVER(server, "normal");
        bob.reset(new sstest::Account(server.Endpoint(), "bob@example.org"));
        ASSERT_TRUE(bob->SignUpAndIn());
    }

    // Bob's room, with Ann invited but not inside, shown in her panel; ""
    // when a step failed.
    std::string BobsRoomWithAnnInvited(const Station& ann)
    {
        const std::string roomId = sstest::OpenSharedRoom(*bob, nullptr);
        qvl::Ref<qvl::ICollection> emails = MakeCollection();
        emails->Add(MakeString(kAnn).Get());
        if (roomId.empty() || bob->client->InviteUsersByEmail(roomId.c_str(), emails.Get()) != 0 ||
            !sstest::RunUntil([&] { return ann.Panel() && ann.Panel()->RoomsModel()->rowCount() == 1; }))
            return "";
        return roomId;
    }

    sltest::NodeServer server;
    std::unique_ptr<sstest::Account> bob;
};

}  // namespace

TEST_F(ServerSession, SignsUpInCreatesInvitesChangesRoleAndRestoresPassword)
{
    // The panel's tables are sized by the main window's font, which here
    // is larger than the panel's own.
    QMainWindow window;
    QFont large = window.font();
    large.setPixelSize(QFontInfo(large).pixelSize() * 3);
    window.setFont(large);
    qvl::Ref<shelltest::CMainWindowHost> host(new shelltest::CMainWindowHost);
    host->window = &window;
    qvl::Ref<CSharedSession> plugin;
    CSharedSession::GetInstance(&plugin);
    qvltest::SetImport(plugin.Get(), "Application", static_cast<vk::IApplication*>(host.Get()));
    struct ImportsReset {
        CSharedSession* plugin;
        ~ImportsReset()
        {
            plugin->ReleaseImports();
            sltest::WireImports();
        }
    } reset{plugin.Get()};
    Station ann(server.Endpoint());
    EXPECT_EQ(ann.session->PanelPage(), SessionPage::Start);

    // Sign up: the new account is signed in at once.
    SignUpAnn(ann);
    EXPECT_EQ(ann.Label("labelEmail"), kAnn);
    EXPECT_EQ(sstest::PanelDoor::GetStoredLogin(*ann.session), kAnn);

    // Sign out and in again; without a secret store no password is filled in.
    ann.Trigger("actionSignout");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::Start));
    ann.Click("signInButton");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::SignIn));
    EXPECT_EQ(ann.Find<QLineEdit>("lineEditEmail")->text(), kAnn);
    EXPECT_EQ(ann.Find<QLineEdit>("lineEditPassword")->text(), "");
    bool notRemembered = false;
    ann.session->SignInWithRememberedLogin([&] { notRemembered = true; });
    EXPECT_EQ(ann.session->PanelPage(), SessionPage::Start);
    EXPECT_TRUE(sstest::RunUntil([&] { return notRemembered; }));
    EXPECT_EQ(ann.session->PanelPage(), SessionPage::Start);
    ann.Click("signInButton");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::SignIn));
    EXPECT_EQ(ann.Find<QLineEdit>("lineEditPassword")->text(), "");
    ann.Type("lineEditPassword", "wrong");
    ann.Click("okButton");
    // The server's refusal is told in a box over the main window; the page
    // stays for another try.
    EXPECT_EQ(ann.TakeMessageBox(), "Wrong e-mail or password");
    EXPECT_EQ(ann.session->PanelPage(), SessionPage::SignIn);
    EXPECT_EQ(ann.Label("label"), "");
    ann.Type("lineEditPassword", "first");
    ann.Click("okButton");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::Rooms));

    // A room is created only for a tab: a panel that reaches no tabs has no
    // active tab, and no room is asked for.
    ann.Trigger("actionCreateRoom");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::CreateRoom));
    ann.Type("lineEditTitle", "Stone 7");
    ann.Click("okButton");
    EXPECT_EQ(ann.TakeMessageBox(), "Please, select tab");
    EXPECT_EQ(ann.session->PanelPage(), SessionPage::Rooms);
    EXPECT_EQ(sstest::ReceivedByServer(server, "create-room"), 0);
    EXPECT_EQ(ann.links->GetCount(), 0u);

    // Create a room for the active tab: it comes into view with this user
    // inside as master.
    const qvl::Ref<qvl::IObject> tab = NewTab("tab");
    ann.session->UseRoomTabs({{}, [&] { return tab; }, [&](const std::string&) { return qvl::Ref<qvl::IObject>(); }});
    ann.Trigger("actionCreateRoom");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::CreateRoom));
    ann.Type("lineEditTitle", "Stone 7");
    ann.Click("okButton");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::Rooms));
    ASSERT_TRUE(sstest::RunUntil([&] { return ann.Panel() && !ann.Panel()->CurrentRoomId().isEmpty(); }));
    CoopPanel* panel = ann.Panel();
    EXPECT_EQ(panel->findChild<QGroupBox*>("groupBoxRoom")->title(), "Room: Stone 7");
    {
        // The tables' sizes are multiples of a sixth of the width of "0" in
        // the main window's font.
        const double x = QFontMetrics(window.font()).horizontalAdvance(QStringLiteral("0")) / 6.0;
        ASSERT_NE(x, QFontMetrics(panel->font()).horizontalAdvance(QStringLiteral("0")) / 6.0);
        auto* roomsTable = panel->findChild<QTableView*>("tableViewRooms");
        auto* usersTable = panel->findChild<QTableView*>("tableViewRoomUsers");
        const struct {
            const char* what;
            int size;
            int expected;
        } sizes[] = {
            {"rooms height", roomsTable->maximumHeight(), static_cast<int>(x * 300)},
            {"rooms row", roomsTable->verticalHeader()->defaultSectionSize(), static_cast<int>(x * 40)},
            // Columns of 20, or as narrow as the style lets a section be.
            {"rooms column 0", roomsTable->columnWidth(0),
             std::max(20, roomsTable->horizontalHeader()->minimumSectionSize())},
            {"rooms column 2", roomsTable->columnWidth(2),
             std::max(20, roomsTable->horizontalHeader()->minimumSectionSize())},
            {"users height", usersTable->maximumHeight(), static_cast<int>(x * 120)},
            {"users row", usersTable->verticalHeader()->defaultSectionSize(), static_cast<int>(x * 20)},
            {"users column 1", usersTable->columnWidth(1),
             std::max(20, usersTable->horizontalHeader()->minimumSectionSize())},
        };
        for (const auto& c : sizes)
            EXPECT_EQ(c.size, c.expected) << c.what;
    }
    EXPECT_TRUE(sstest::RunUntil([&] { return ann.Checked("actionRoleMaster"); }));
    CRoomsTableViewModel* rooms = panel->RoomsModel();
    ASSERT_EQ(rooms->rowCount(), 1);
    EXPECT_EQ(rooms->index(0, 1).data().toString(), "Stone 7");
    EXPECT_EQ(rooms->index(0, 2).data().toString(), "*");
    EXPECT_TRUE(rooms->index(0, 2).data(Qt::FontRole).value<QFont>().bold());

    // Invite Bob: he receives the room, and the members table shows him,
    // without a role icon while he is outside.
    ann.Type("lineEditInviteUserToRoom", "bob at example");
    ann.Trigger("actionInviteUserToRoom");
    EXPECT_EQ(ann.TakeMessageBox(), "Invalid email address");
    EXPECT_EQ(ann.Find<QLineEdit>("lineEditInviteUserToRoom")->text(), "bob at example");
    ann.Type("lineEditInviteUserToRoom", "bob@example.org");
    ann.Trigger("actionInviteUserToRoom");
    EXPECT_TRUE(bob->events->WaitFor("RoomAdded"));
    CUsersInRoomTableViewModel* members = panel->MembersModel();
    ASSERT_TRUE(sstest::RunUntil([&] { return members->rowCount() == 2; }));
    int annRow = -1, bobRow = -1;
    for (int row = 0; row < 2; ++row) {
        const QString text = members->index(row, 0).data().toString();
        (text.contains(kAnn) ? annRow : bobRow) = row;
    }
    ASSERT_GE(annRow, 0);
    ASSERT_GE(bobRow, 0);
    EXPECT_EQ(members->index(annRow, 0).data().toString(), "Ann [ann@example.org]");
    EXPECT_FALSE(members->index(annRow, 1).data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(members->index(bobRow, 1).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(members->flags(members->index(0, 1)), Qt::NoItemFlags);

    // Change roles: Bob comes in and takes over, then Ann takes the master
    // role back; the buttons follow what the server reports.
    const std::string roomId = panel->CurrentRoomId().toStdString();
    ASSERT_EQ(bob->client->EnterRoom(roomId.c_str()), 0);
    ASSERT_EQ(bob->client->ChangeUserRole(roomId.c_str(), kRoleMaster), 0);
    EXPECT_TRUE(
        sstest::RunUntil([&] { return ann.Checked("actionRoleListener") && !ann.Checked("actionRoleMaster"); }));
    EXPECT_FALSE(members->index(bobRow, 1).data(Qt::DecorationRole).isNull());
    ann.Trigger("actionRoleMaster");
    EXPECT_TRUE(
        sstest::RunUntil([&] { return ann.Checked("actionRoleMaster") && !ann.Checked("actionRoleListener"); }));

    const QDir artifacts(QStringLiteral(QVL_ARTIFACT_DIR));
    QDir().mkpath(artifacts.path());
    EXPECT_TRUE(ann.session->PanelContent()->grab().save(artifacts.filePath("coop-dock-panel.png")));

    // Restore the password with a token "sent by e-mail".
    ann.Trigger("actionSignout");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::Start));
    ann.Click("signInButton");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::SignIn));
    ann.Click("forgetPasswordButton");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::PasswordRestore));
    ann.Type("lineEditEmail", kAnn);
    ann.Click("requestTokenButton");
    EXPECT_TRUE(sstest::RunUntil([&] { return ann.Label("label_3") == "Token was sent to your email"; }));
    ann.Type("lineEdit", "not-the-token");
    ann.Type("lineEdit_2", "second");
    ann.Click("enterTokenButton");
    EXPECT_TRUE(sstest::RunUntil([&] { return ann.Label("label_6") == "Wrong token!"; }));
    const QJsonObject sent =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(sltest::HttpGet("http://" + server.Endpoint() + "/test/token/" + kAnn)))
            .object();
    const QString token = sent.value("token").toString();
    ASSERT_FALSE(token.isEmpty());
    ann.Type("lineEdit", "  " + token + "\n");
    ann.Click("enterTokenButton");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::Rooms));
    EXPECT_TRUE(SignsIn(server.Endpoint(), kAnn, "second"));
    EXPECT_FALSE(SignsIn(server.Endpoint(), kAnn, "first"));
}

TEST_F(ServerSession, WhatARoleDoesNotAllowIsStoppedHereOrRefusedByTheServer)
{
    Station ann(server.Endpoint());
    SignUpAnn(ann);

    const std::string roomId = BobsRoomWithAnnInvited(ann);
    ASSERT_FALSE(roomId.empty());
    ann.Panel()->SelectRoomById(roomId.c_str());
    EXPECT_FALSE(ann.Find<QAction>("actionRoleMaster")->isEnabled());

    // Asked through the panel before entering, the request is refused by
    // the server, and the panel says so.
    ann.session->OnRoleRequested(roomId, kRoleMaster);
    EXPECT_EQ(ann.TakeMessageBox(), "Not allowed for your role in the room");
    EXPECT_EQ(sstest::ReceivedByServer(server, "change-user-role"), 1);

    // Past the panel, what the role does not allow is refused by the
    // server: the panel says so, and the room keeps no file of Ann's.
    qvltest::ScratchFolder scratch;
    const std::string path = scratch.String() + "/note.txt";
    std::ofstream(path) << "from a listener";
    qvl::Ref<IHTTPResponse> reply;
    qvl::Ref<IRoomFile> file;
    ASSERT_EQ(ann.Client()->UploadFile(path.c_str(), "", "note.txt", reply.OutParam(), file.OutParam()), 0);
    ASSERT_TRUE(file);
    ASSERT_EQ(ann.Client()->AddFileToRoom(roomId.c_str(), file.Get()), 0);
    EXPECT_EQ(ann.TakeMessageBox(), "Not allowed for your role in the room");
    qvl::Ref<IRoomList> rooms;
    qvl::Ref<IRoom> room;
    qvl::Ref<IRoomFileList> files;
    ASSERT_EQ(bob->client->GetRoomList(rooms.OutParam()), 0);
    ASSERT_EQ(rooms->FindById(roomId.c_str(), room.OutParam()), 0);
    ASSERT_GE(room->GetFileList(files.OutParam()), 0);
    int count = -1;
    files->GetCount(&count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(ann.Panel()->RoomFilesModel()->stringList().isEmpty());
}

TEST_F(ServerSession, ANotificationIsMarkedOnItsRoomAndNamesItsSender)
{
    Station ann(server.Endpoint());
    SignUpAnn(ann);
    const std::string roomId = BobsRoomWithAnnInvited(ann);
    ASSERT_FALSE(roomId.empty());
    CRoomsTableViewModel* rooms = ann.Panel()->RoomsModel();
    EXPECT_TRUE(rooms->index(0, 0).data(Qt::ToolTipRole).isNull());
    // A member outside the room sees no "*", on the room's colour.
    EXPECT_EQ(rooms->index(0, 2).data().toString(), "");
    EXPECT_EQ(rooms->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(1, 2, 3));

    // Hidden, the table paints nothing, so only this test looks at the mark.
    ann.session->PanelContent()->hide();
    qvl::Ref<qvl::IString> annId;
    ASSERT_GE(ann.Client()->GetThisUserId(annId.OutParam()), 0);
    ASSERT_EQ(bob->client->NotifyUserInRoom(roomId.c_str(), sltest::Text(annId.Get()).c_str()), 0);
    ASSERT_TRUE(sstest::RunUntil([&] {
        return rooms->index(0, 0).data(Qt::ToolTipRole).toString() == "Notification from user 'bob@example.org'";
    }));
    // The first look starts the blink with the mark off; the next step
    // lights it.
    EXPECT_TRUE(rooms->index(0, 0).data(Qt::DecorationRole).isNull());
    rooms->BlinkPass();
    EXPECT_FALSE(rooms->index(0, 0).data(Qt::DecorationRole).isNull());
}

TEST_F(ServerSession, TheLoginOfASignInIsKeptInTheSettingsStoreButNotThePassword)
{
    SettingsFile settings;
    {
        qvl::Ref<config::IConfig1> earlier = settings.Open();
        ASSERT_TRUE(earlier);
        ASSERT_GE(earlier->SetString(kStoredLoginKey, "old@example.org"), 0);
        ASSERT_GE(earlier->SaveConfig(), 0);
    }
    {
        Station ann(server.Endpoint());
        qvl::Ref<config::IConfig1> store = settings.Open();
        ann.session->UseSettings(store.Get());
        EXPECT_EQ(sstest::PanelDoor::GetStoredLogin(*ann.session), "old@example.org");
        ann.Click("signInButton");
        ASSERT_TRUE(ann.ReachesPage(SessionPage::SignIn));
        EXPECT_EQ(ann.Find<QLineEdit>("lineEditEmail")->text(), "old@example.org");
        ann.Click("cancelButton");
        ASSERT_TRUE(ann.ReachesPage(SessionPage::Start));
        SignUpAnn(ann);
    }
    // A store read afresh from the file has the new login, and the file has
    // no trace of the password.
    EXPECT_EQ(StoredText(settings.Open().Get(), kStoredLoginKey), kAnn);
    const std::string text = settings.Text();
    EXPECT_NE(text.find(kAnn), std::string::npos);
    EXPECT_EQ(text.find("first"), std::string::npos);

    // Without a settings store the login stays with the session only.
    Station bare(server.Endpoint());
    bare.session->UseSettings(nullptr);
    EXPECT_EQ(sstest::PanelDoor::GetStoredLogin(*bare.session), "");
}

TEST_F(ServerSession, RoomsAreCreatedEnteredAndLeftThroughTheLinksOfTabs)
{
    Station ann(server.Endpoint());
    SignUpAnn(ann);
    const qvl::Ref<COpenedRooms>& links = ann.links;
    const qvl::Ref<qvl::IObject> first = NewTab("first tab"), second = NewTab("second tab");
    qvl::Ref<qvl::IObject> active;
    std::vector<std::string> opened;
    ann.session->UseRoomTabs({{},
                              [&] { return active; },
                              [&](const std::string& roomId) {
                                  opened.push_back(roomId);
                                  return second;
                              }});
    auto createRoom = [&](const char* title) {
        ann.Trigger("actionCreateRoom");
        ASSERT_TRUE(ann.ReachesPage(SessionPage::CreateRoom));
        ann.Type("lineEditTitle", title);
        ann.Click("okButton");
    };
    auto entered = [&](const std::string& roomId) {
        qvl::Ref<IUserInRoom> me;
        return ann.Client()->GetThisUserInRoom(roomId.c_str(), me.OutParam()) >= 0 && me && me->IsEntered();
    };

    // Entering Bob's room opens a tab for it, linked while entering; leaving
    // drops that link and tells the server.
    const std::string bobs = BobsRoomWithAnnInvited(ann);
    ASSERT_FALSE(bobs.empty());
    ann.Panel()->SelectRoomById(bobs.c_str());
    ASSERT_TRUE(sstest::RunUntil([&] { return ann.Find<QAction>("actionConnect")->isEnabled(); }));
    ann.Trigger("actionConnect");
    EXPECT_EQ(opened, std::vector<std::string>{bobs});
    qvl::Ref<IRoomTabLink> link;
    ASSERT_EQ(links->FindLinkByRoomId(bobs.c_str(), link.OutParam()), 0);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetStatus(), kLinkConnecting);
    EXPECT_EQ(links->FindLinkByObjectRef(second.Get()).Get(), link.Get());
    EXPECT_EQ(RoomIdOf(link.Get()), bobs);
    ASSERT_TRUE(sstest::RunUntil([&] { return entered(bobs); }));
    ann.Panel()->SelectRoomById(bobs.c_str());
    ASSERT_TRUE(sstest::RunUntil([&] { return ann.Find<QAction>("actionDisconnect")->isEnabled(); }));
    ann.Trigger("actionDisconnect");
    ASSERT_EQ(links->FindLinkByRoomId(bobs.c_str(), link.OutParam()), 0);
    EXPECT_FALSE(link);
    EXPECT_TRUE(sstest::RunUntil([&] { return sstest::ReceivedByServer(server, "leave-room") == 1; }));

    // With no tab, no room is asked for; the rooms panel has taken the
    // creation page's place already.
    createRoom("Stone 7");
    EXPECT_EQ(ann.TakeMessageBox(), "Please, select tab");
    EXPECT_EQ(ann.session->PanelPage(), SessionPage::Rooms);
    EXPECT_EQ(links->GetCount(), 0u);

    // For the active tab: the link is made (room being created) before the
    // server answers, then takes the room's id and enters it.
    active = first;
    createRoom("Stone 7");
    link = links->FindLinkByObjectRef(first.Get());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetStatus(), kLinkCreating);
    EXPECT_TRUE(link->IsCreatedHere());
    EXPECT_EQ(link->GetRoomId(), nullptr);
    EXPECT_STREQ(link->GetTitle(), "Stone 7");
    ASSERT_TRUE(sstest::RunUntil([&] {
        return ann.Panel() && !ann.Panel()->CurrentRoomId().isEmpty() && ann.Panel()->CurrentRoomId() != bobs.c_str();
    }));
    const std::string created = ann.Panel()->CurrentRoomId().toStdString();
    link = links->FindLinkByObjectRef(first.Get());
    ASSERT_TRUE(link);
    EXPECT_EQ(RoomIdOf(link.Get()), created);
    EXPECT_NE(link->GetStatus(), kLinkCreating);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(sstest::RunUntil([&] { return entered(created); }));
    // Once this user is inside, the link is connected.
    EXPECT_TRUE(sstest::RunUntil([&] { return link->GetStatus() == kLinkConnected; }));

    // A tab that has a room gets no second one; the message names the room.
    createRoom("Stone 8");
    EXPECT_EQ(ann.TakeMessageBox(), "You are already connected this tab to the room: Stone 7");
    EXPECT_EQ(ann.session->PanelPage(), SessionPage::Rooms);
    ASSERT_EQ(links->GetCount(), 1u);
    EXPECT_EQ(links->FindLinkByObjectRef(first.Get()).Get(), link.Get());

    // Leaving drops the tab's link.
    ann.Panel()->SelectRoomById(created.c_str());
    ASSERT_TRUE(sstest::RunUntil([&] { return ann.Find<QAction>("actionDisconnect")->isEnabled(); }));
    ann.Trigger("actionDisconnect");
    EXPECT_FALSE(links->FindLinkByObjectRef(first.Get()));
    EXPECT_TRUE(sstest::RunUntil([&] { return sstest::ReceivedByServer(server, "leave-room") == 2; }));
}

// A room the client cannot ask for (no server to reach) leaves the tab free:
// a link kept "being created" would never get its room, and every later
// room for the tab would be refused with "Room is creating now".
TEST(RoomCreation, ARoomTheClientCannotAskForLeavesTheTabWithoutALink)
{
    sstest::EnsureApplication();
    qvl::Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    Station ann("127.0.0.1:1");
    const qvl::Ref<qvl::IObject> tab = NewTab("tab");
    ann.session->UseRoomTabs({{}, [&] { return tab; }, [&](const std::string&) { return qvl::Ref<qvl::IObject>(); }});
    for (int attempt = 0; attempt < 2; ++attempt) {
        sstest::PanelDoor::ShowPanelPage(*ann.session, SessionPage::CreateRoom);
        ASSERT_TRUE(ann.ReachesPage(SessionPage::CreateRoom));
        ann.Type("lineEditTitle", "Stone 7");
        ann.Click("okButton");
        EXPECT_EQ(ann.TakeMessageBox(), "Connection failed. Please, try again later") << attempt;
        EXPECT_FALSE(ann.links->FindLinkByObjectRef(tab.Get())) << attempt;
        EXPECT_EQ(ann.links->GetCount(), 0u) << attempt;
    }
}

// Two rooms asked for, for two tabs, before the server has announced the
// first: each announcement finds the link of its own tab by the room's title
// and creation time, and each tab enters its room.
TEST_F(ServerSession, RoomsCreatedForTwoTabsAtOnceEachEnterTheirTabsRoom)
{
    Station ann(server.Endpoint());
    SignUpAnn(ann);
    const qvl::Ref<COpenedRooms>& links = ann.links;
    const qvl::Ref<qvl::IObject> first = NewTab("first tab"), second = NewTab("second tab");
    qvl::Ref<qvl::IObject> active;
    ann.session->UseRoomTabs(
        {{}, [&] { return active; }, [&](const std::string&) { return qvl::Ref<qvl::IObject>(); }});
    // Nothing in between lets the client's events in.
    for (const auto& tab : {std::make_pair(first, "Stone A"), std::make_pair(second, "Stone B")}) {
        active = tab.first;
        ann.Trigger("actionCreateRoom");
        ASSERT_EQ(ann.session->PanelPage(), SessionPage::CreateRoom);
        ann.Type("lineEditTitle", tab.second);
        ann.Click("okButton");
        ASSERT_TRUE(links->FindLinkByObjectRef(tab.first.Get()));
    }
    ASSERT_EQ(links->GetCount(), 2u);
    auto roomOf = [&](const qvl::Ref<qvl::IObject>& tab) {
        qvl::Ref<IRoomTabLink> link = links->FindLinkByObjectRef(tab.Get());
        return link && link->GetStatus() != kLinkCreating ? RoomIdOf(link.Get()) : std::string();
    };
    ASSERT_TRUE(sstest::RunUntil([&] { return !roomOf(first).empty() && !roomOf(second).empty(); }))
        << "first: " << roomOf(first) << ", second: " << roomOf(second);
    for (const auto& tab : {std::make_pair(first, "Stone A"), std::make_pair(second, "Stone B")}) {
        qvl::Ref<IRoomList> rooms;
        qvl::Ref<IRoom> room;
        ann.Client()->GetRoomList(rooms.OutParam());
        ASSERT_TRUE(rooms);
        ASSERT_EQ(rooms->FindById(roomOf(tab.first).c_str(), room.OutParam()), 0);
        ASSERT_TRUE(room);
        qvl::Ref<qvl::IString> title;
        room->GetTitle(title.OutParam());
        EXPECT_EQ(TextOf(title.Get()), tab.second);
    }
    EXPECT_TRUE(sstest::RunUntil([&] { return sstest::ReceivedByServer(server, "enter-room") == 2; }));
}

// A room link chooses the page the panel opens with: sign-in for a
// registered user, sign-up otherwise, the link's e-mail filled in; a link
// without an e-mail leaves the start page.
TEST_F(ServerSession, ARoomLinkOpensThePanelOnThePageForItsUser)
{
    const struct {
        const char* email;
        bool registered;
        SessionPage page;
    } cases[] = {{"anna@example.com", true, SessionPage::SignIn},
                 {"anna@example.com", false, SessionPage::SignUp},
                 {"", true, SessionPage::Start},
                 {"", false, SessionPage::Start}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.email) + (c.registered ? " registered" : " new"));
        Station ann(server.Endpoint());
        ann.session->ShowPageForRoomLink(c.email, c.registered);
        ASSERT_TRUE(ann.ReachesPage(c.page));
        if (c.page != SessionPage::Start) {
            EXPECT_EQ(ann.Find<QLineEdit>("lineEditEmail")->text(), c.email);
        }
    }

    // Shown again without one, the sign-in page has the remembered e-mail,
    // also after a sign-in under another e-mail that did not succeed.
    Station ann(server.Endpoint());
    sstest::PanelDoor::StoreLogin(*ann.session, "kept@example.com");
    ann.session->ShowPageForRoomLink("anna@example.com", true);
    ASSERT_TRUE(ann.ReachesPage(SessionPage::SignIn));
    sstest::PanelDoor::ShowPanelPage(*ann.session, SessionPage::Start);
    sstest::PanelDoor::ShowPanelPage(*ann.session, SessionPage::SignIn);
    EXPECT_EQ(ann.Find<QLineEdit>("lineEditEmail")->text(), "kept@example.com");
    ann.Type("lineEditEmail", "nobody@example.com");
    ann.Type("lineEditPassword", "wrong");
    ann.Click("okButton");
    ASSERT_TRUE(sstest::RunUntil([&] { return !ann.session->SigningIn(); }));
    sstest::PanelDoor::ShowPanelPage(*ann.session, SessionPage::Start);
    sstest::PanelDoor::ShowPanelPage(*ann.session, SessionPage::SignIn);
    EXPECT_EQ(ann.Find<QLineEdit>("lineEditEmail")->text(), "kept@example.com");
}

// A connection lost while signed in: the rooms' links go, the station
// connects and signs in again by itself and says so; with the server gone
// it shows the sign-in page and says that instead.
TEST_F(ServerSession, ALostConnectionIsMadeAgainOrReported)
{
    Station ann(server.Endpoint());
    SignUpAnn(ann);
    const qvl::Ref<COpenedRooms>& links = ann.links;
    const qvl::Ref<qvl::IObject> tab = NewTab("room tab");
    ann.session->UseRoomTabs({{}, [] { return qvl::Ref<qvl::IObject>(); }, [&](const std::string&) { return tab; }});
    const std::string bobs = BobsRoomWithAnnInvited(ann);
    ASSERT_FALSE(bobs.empty());
    ann.Panel()->SelectRoomById(bobs.c_str());
    ASSERT_TRUE(sstest::RunUntil([&] { return ann.Find<QAction>("actionConnect")->isEnabled(); }));
    ann.Trigger("actionConnect");
    ASSERT_EQ(links->GetCount(), 1u);
    const int signIns = sstest::ReceivedByServer(server, "sign-in");

    EXPECT_EQ(sltest::HttpGet("http://" + server.Endpoint() + "/test/drop/" + kAnn), "{\"dropped\":1}");
    EXPECT_EQ(ann.TakeMessageBox(), "You are unexpectedly disconnected from server.");
    EXPECT_EQ(links->GetCount(), 0u);
    ASSERT_TRUE(sstest::RunUntil([&] { return sstest::ReceivedByServer(server, "sign-in") == signIns + 1; }));
    // Signed in again once the server has answered.
    ASSERT_TRUE(sstest::RunUntil([&] { return !ann.session->SigningIn(); }));
    ASSERT_TRUE(ann.ReachesPage(SessionPage::Rooms));
    bool signedIn = false;
    EXPECT_EQ(ann.Client()->IsSignedIn(&signedIn), 0);
    EXPECT_TRUE(signedIn);

    server.Kill();
    EXPECT_EQ(ann.TakeMessageBox(), "Server have unexpectedly closed connection.\nPlease, try to sign in again.");
    EXPECT_EQ(ann.session->PanelPage(), SessionPage::SignIn);
}

namespace {

// The message box up over the panel, or null.
QMessageBox* BoxUp()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

}  // namespace

// A connection lost while a message is up: the box keeps the message that
// the user has not closed yet and says that another follows; the station
// connects again, but signs in only once the user has closed the box that
// tells of the lost connection, which comes next.
TEST_F(ServerSession, AConnectionLostWhileAMessageIsUpSignsInAgainOnceItsBoxIsClosed)
{
    Station ann(server.Endpoint());
    SignUpAnn(ann);
    const int signIns = sstest::ReceivedByServer(server, "sign-in");
    ann.HoldMessageBoxes(true);
    // A sign-in made at once is under way or answered, and so told by the
    // station or counted by the server.
    struct Seen {
        std::string text, told;
        int signIns = -1;
        bool signingIn = true;
    };
    Seen first, behind, next;
    QPointer<QMessageBox> firstBox;
    int step = 0;
    // The user's steps run from a timer, which runs inside the boxes' own
    // loops.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QMessageBox* box = BoxUp();
        if (box == nullptr)
            return;
        const auto seen = [&] {
            return Seen{box->text().toStdString(), box->informativeText().toStdString(),
                        sstest::ReceivedByServer(server, "sign-in"), ann.session->SigningIn()};
        };
        if (step == 0) {
            first = seen();
            firstBox = box;
            EXPECT_EQ(sltest::HttpGet("http://" + server.Endpoint() + "/test/drop/" + kAnn), "{\"dropped\":1}");
            step = 1;
        } else if (step == 1) {
            // The connection is made again behind the box.
            behind = seen();
            if (behind.told.empty() && behind.text == first.text && behind.signIns == signIns)
                return;
            // What the station sent before this request reaches the server
            // before it.
            ann.Client()->CreateTemporaryToken(kAnn);
            step = 2;
        } else if (step == 2 && sstest::ReceivedByServer(server, "create-temporary-token") == 1) {
            behind.signIns = sstest::ReceivedByServer(server, "sign-in");
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            step = 3;
        } else if (step == 3 && box != firstBox) {
            next = seen();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            step = 4;
        }
    });
    user.start(20);
    ASSERT_EQ(ann.Client()->EnterTemporaryToken(kAnn, "no such token", "second"), 0);
    const bool walked = sstest::RunUntil([&] { return step == 4; });
    user.stop();

    EXPECT_EQ(first.text, "Wrong token!");
    EXPECT_EQ(first.told, "");
    EXPECT_EQ(behind.text, "Wrong token!");
    EXPECT_EQ(behind.told, "One more message follows.");
    EXPECT_EQ(behind.signIns, signIns);
    EXPECT_FALSE(behind.signingIn);
    EXPECT_EQ(next.text, "You are unexpectedly disconnected from server.");
    EXPECT_EQ(next.told, "");
    EXPECT_EQ(next.signIns, signIns);
    EXPECT_FALSE(next.signingIn);
    ASSERT_TRUE(walked) << "step " << step;
    // Signed in again once the user has closed the box.
    ASSERT_TRUE(sstest::RunUntil([&] { return sstest::ReceivedByServer(server, "sign-in") == signIns + 1; }));
    ASSERT_TRUE(sstest::RunUntil([&] { return !ann.session->SigningIn(); }));
    EXPECT_EQ(ann.session->PanelPage(), SessionPage::Rooms);
    bool signedIn = false;
    EXPECT_EQ(ann.Client()->IsSignedIn(&signedIn), 0);
    EXPECT_TRUE(signedIn);
    EXPECT_EQ(BoxUp(), nullptr);
}

// Signing out from the panel leaves the rooms of this station first, then
// signs out at the server, lets every link go and shows the start page.
TEST_F(ServerSession, SigningOutLeavesTheRoomsFirst)
{
    Station ann(server.Endpoint());
    SignUpAnn(ann);
    const qvl::Ref<qvl::IObject> tab = NewTab("room tab");
    ann.session->UseRoomTabs({{}, [] { return qvl::Ref<qvl::IObject>(); }, [&](const std::string&) { return tab; }});
    const std::string bobs = BobsRoomWithAnnInvited(ann);
    ASSERT_FALSE(bobs.empty());
    ann.Panel()->SelectRoomById(bobs.c_str());
    ASSERT_TRUE(sstest::RunUntil([&] { return ann.Find<QAction>("actionConnect")->isEnabled(); }));
    ann.Trigger("actionConnect");
    ASSERT_EQ(ann.links->GetCount(), 1u);

    ann.Trigger("actionSignout");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::Start));
    EXPECT_EQ(ann.links->GetCount(), 0u);
    ASSERT_TRUE(sstest::RunUntil([&] { return sstest::ReceivedByServer(server, "sign-out") == 1; }));
    const std::string received = sltest::HttpGet("http://" + server.Endpoint() + "/test/received");
    const size_t left = received.rfind("\"name\":\"leave-room\"");
    ASSERT_NE(left, std::string::npos);
    EXPECT_LT(left, received.rfind("\"name\":\"sign-out\""));
}

namespace {

// The browser's folder, shared with the application's file dialogs.
class CFolderHub : public vk::IIntakeHub, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CFolderHub)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IIntakeHub>(vk::IIntakeHub::IID(), this),
                                    qvl::QueryPart<vk::IIntakeHub>(qvl::IObject::IID(), this)});
    }
    int LoadData(const char*, vk::IData**) override { return -11; }
    int SaveData(const char*, vk::IData*) override { return -11; }
    int GetLastFolder(qvl::IString** out) override
    {
        *out = svctest::Strings()->CreateString(last.c_str()).Detach();
        return 0;
    }
    int SetLastFolder(const char* folder) override
    {
        last = folder;
        return 0;
    }
    std::string last;
};

// An application whose main window is the given one.
class CWindowHost : public shelltest::CHostDouble {
public:
    explicit CWindowHost(QMainWindow* window) : m_window(window) {}
    int GetMainWindow(QMainWindow** out) override
    {
        *out = m_window;
        return 0;
    }

private:
    QMainWindow* m_window;
};

}  // namespace

TEST_F(ServerSession, TheSettingsDialogEditsTheLocalFoldersThePluginKeeps)
{
    Station ann(server.Endpoint());
    SignUpAnn(ann);
    // The editor is one for the process: later tests find none.
    struct EditorReset {
        ~EditorReset() { SettingsDialog::SetLocalFoldersEditor(nullptr); }
    } reset;
    QMainWindow window;
    qvl::Ref<CWindowHost> host(new CWindowHost(&window));
    const struct {
        bool confirm;
        QStringList kept;
        std::string lastFolder;
    } cases[] = {
        {true, {"/data/", "/data2/"}, "/data2/"},
        {false, {"/data/", ""}, "/browsed"},
    };
    for (const auto& c : cases) {
        qvl::Ref<CFolderHub> hub(new CFolderHub);
        hub->last = "/browsed";
        LocalStorageParts parts;
        qvl::Ref<qvl::CollectionFactory> collections;
        qvl::CollectionFactory::GetInstance(&collections);
        parts.collections = collections.Get();
        parts.strings = svctest::Strings();
        parts.intake = hub.Get();
        parts.application = host.Get();
        qvl::Ref<CLocalStorage> storage(new CLocalStorage(std::move(parts)));
        for (const char* folder : {"/data/", ""})
            storage->GetLocalFolders()->Add(svctest::Strings()->CreateString(folder).Get());
        UseLocalFoldersDialog([&] { return qvl::Ref<ILocalStorage>(storage.Get()); });
        std::set<QString> shown;
        QString info;
        // Where the folder picker opens; the picker takes no captures.
        static QString start;
        start.clear();
        QWidget* parent = nullptr;
        // The dialogs are modal: each step runs inside the one opened before.
        QTimer::singleShot(0, [&] {
            SettingsDialog* settings = OpenWindow<SettingsDialog>();
            ASSERT_NE(settings, nullptr);
            QTimer::singleShot(0, [&] {
                CSelectFolderListDialog* folders = OpenWindow<CSelectFolderListDialog>();
                ASSERT_NE(folders, nullptr);
                shown = folders->GetFolders();
                info = folders->findChild<QLabel*>("labelCustomInfo")->text();
                parent = folders->parentWidget();
                // "/data2" is a folder of its own beside "/data".
                folders->SetFolderPicker([](QWidget*, const QString& at) {
                    start = at;
                    return QStringLiteral("/data2");
                });
                QTest::mouseClick(folders->findChild<QPushButton*>("btnAdd"), Qt::LeftButton);
                c.confirm ? folders->accept() : folders->reject();
            });
            QTest::mouseClick(settings->findChild<QPushButton*>("pushButtonLocalFolders"), Qt::LeftButton);
            settings->accept();
        });
        auto* button = ann.Find<QToolButton>("toolButtonSettings");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(shown, std::set<QString>{"/data/"}) << c.confirm;
        EXPECT_EQ(info, "Root folders are used to search videos and other data.");
        // Over the main window, opened where the application's file dialogs
        // browsed last, and the folder added handed back there.
        EXPECT_EQ(parent, &window) << c.confirm;
        EXPECT_EQ(start, "/browsed") << c.confirm;
        EXPECT_EQ(hub->last, c.lastFolder) << c.confirm;
        EXPECT_EQ(FolderTexts(storage->GetLocalFolders().Get()), c.kept) << c.confirm;
    }
}

// Ann signs in from the start page.
void StartSigningIn(Station& station)
{
    station.Click("signInButton");
    ASSERT_TRUE(station.ReachesPage(SessionPage::SignIn));
    station.Type("lineEditEmail", kAnn);
    station.Type("lineEditPassword", "first");
    station.Click("okButton");
}

// A station whose client waits far longer for the connection than any wait
// of these tests: only a connection given up ends while they wait.
std::unique_ptr<Station> PatientStation(const std::string& endpoint)
{
    auto station = std::make_unique<Station>(endpoint);
    static_cast<CooperativeServer*>(station->Client())->SetConnectTimeout(std::chrono::minutes(5));
    return station;
}

// A server that takes the connection and then stays silent holds the sign-in
// for as long as the client waits: the panel stays responsive, shows the
// connection under way with "OK" disabled, and reports the failure in the
// page once the attempt ends; "Cancel", or the panel closing, gives the
// connection up at once.
TEST(SignInConnection, AServerThatNeverAnswersLeavesThePanelResponsiveAndCanBeGivenUp)
{
    sstest::EnsureApplication();
    sltest::WireImports();
    SilentServer silent;
    std::unique_ptr<Station> ann = PatientStation(silent.Endpoint());
    auto* progress = ann->session->PanelContent()->findChild<QWidget*>("signInProgress");
    ASSERT_TRUE(progress);

    // The click has returned while the server has not answered.
    StartSigningIn(*ann);
    ASSERT_TRUE(sstest::RunUntil([&] { return silent.Requested(); }));
    EXPECT_TRUE(ann->session->SigningIn());
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(ann->Find<QPushButton>("okButton")->isEnabled());
    EXPECT_FALSE(ann->Find<QLineEdit>("lineEditPassword")->isEnabled());
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_TRUE(sstest::RunUntil([&] { return ticked; }));
    // A second sign-in meanwhile is not started, nor told as a failure.
    sstest::PanelDoor::SignIn(*ann->session, kAnn, "second");
    EXPECT_TRUE(ann->session->SigningIn());
    EXPECT_TRUE(ann->session->PanelContent()->findChildren<QMessageBox*>().isEmpty());

    // Cancel: the client hangs up, and the start page shows no progress.
    ann->Click("cancelButton");
    ASSERT_TRUE(ann->ReachesPage(SessionPage::Start));
    EXPECT_FALSE(ann->session->SigningIn());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(sstest::RunUntil([&] { return silent.ClientHungUp(); }));

    // A connection that fails is told in the page, which takes input again.
    {
        std::unique_ptr<Station> refused = PatientStation("127.0.0.1:1");
        StartSigningIn(*refused);
        EXPECT_TRUE(
            sstest::RunUntil([&] { return refused->Label("label") == "Connection failed. Please, try again later"; }));
        EXPECT_FALSE(refused->session->SigningIn());
        EXPECT_TRUE(refused->Find<QPushButton>("okButton")->isEnabled());
        EXPECT_FALSE(refused->session->PanelContent()->findChild<QWidget*>("signInProgress")->isVisible());
    }

    // The panel closing while a sign-in connects gives it up as well.
    SilentServer later;
    ann = PatientStation(later.Endpoint());
    StartSigningIn(*ann);
    ASSERT_TRUE(sstest::RunUntil([&] { return later.Requested(); }));
    ASSERT_TRUE(ann->session->SigningIn());
    ann.reset();
    EXPECT_TRUE(sstest::RunUntil([&] { return later.ClientHungUp(); }));
}

namespace {

// The deepest event loop that a timer of this thread found itself in, while
// it lives: 0 while only the test's own loop runs.
class LoopDepth {
public:
    LoopDepth()
    {
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_deepest = std::max(m_deepest, QThread::currentThread()->loopLevel()); });
        m_timer.start(1);
    }
    int Deepest() const { return m_deepest; }

private:
    QTimer m_timer;
    int m_deepest = 0;
};

}  // namespace

// The desktop's secret store is asked without waiting for it: no event loop
// runs inside the start-up, the sign-in page or the sign-in, and where no
// store runs the panel says that the password is not remembered.
TEST_F(ServerSession, TheSecretStoreIsAskedWithoutWaitingAndItsAbsenceIsTold)
{
    LoopDepth depth;
    Station ann(server.Endpoint());
    auto* notice = ann.session->PanelContent()->findChild<QLabel*>("passwordNotRememberedLabel");
    const auto told = [&] { return notice != nullptr && notice->isVisible(); };
    SignUpAnn(ann);
    EXPECT_TRUE(sstest::RunUntil(told));
    ann.Trigger("actionSignout");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::Start));
    ann.Click("signInButton");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::SignIn));

    bool otherwise = false;
    ann.session->SignInWithRememberedLogin([&] { otherwise = true; });
    EXPECT_TRUE(sstest::RunUntil([&] { return otherwise; }));
    ann.Click("signInButton");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::SignIn));
    ann.Type("lineEditPassword", "first");
    ann.Click("okButton");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::Rooms));
    EXPECT_TRUE(sstest::RunUntil(told));
    EXPECT_EQ(depth.Deepest(), 0);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "Your password is not remembered: this desktop has no secret store.");
    ann.Trigger("actionSignout");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::Start));
    ann.Click("signInButton");
    ASSERT_TRUE(ann.ReachesPage(SessionPage::SignIn));
    EXPECT_EQ(depth.Deepest(), 0);
}

// A sign-in whose request went out ends in "Connection failed" when the
// server drops the connection instead of answering, or when no answer comes
// in time; the connection is given up and the page takes input again.
TEST(SignInAnswer, ALostConnectionOrNoAnswerIsToldAsAFailedConnection)
{
    sstest::EnsureApplication();
    sltest::WireImports();
    const struct {
        const char* mode;
        int answerTimeoutMs;
    } cases[] = {{"sign-in-close", 5 * 60 * 1000}, {"sign-in-silent", 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        sltest::NodeServer server;
        SLTEST_START_SERVER(server, c.mode);
        Station ann(server.Endpoint());
        ann.session->SetSignInAnswerTimeout(c.answerTimeoutMs);
        StartSigningIn(ann);
        ASSERT_TRUE(sstest::RunUntil([&] { return sstest::ReceivedByServer(server, "sign-in") == 1; }));
        EXPECT_TRUE(
            sstest::RunUntil([&] { return ann.Label("label") == "Connection failed. Please, try again later"; }));
        EXPECT_FALSE(ann.session->SigningIn());
        EXPECT_EQ(ann.session->PanelPage(), SessionPage::SignIn);
        EXPECT_TRUE(ann.Find<QPushButton>("okButton")->isEnabled());
        EXPECT_FALSE(ann.session->PanelContent()->findChild<QWidget*>("signInProgress")->isVisible());
        EXPECT_TRUE(sstest::RunUntil([&] { return !ann.Client()->IsConnected(); }));
        bool signedIn = true;
        ann.Client()->IsSignedIn(&signedIn);
        EXPECT_FALSE(signedIn);
    }
}
