// The cooperative plug-in object signed in from its dock panel: each sign-in
// has a downloader and a tab synchronizer of its own, made in the same turn
// as the rooms panel, so that no room entered from the panel is linked to the
// parts of another sign-in; signing out, from the panel or because the
// connection could not be made again, lets them go.
#include "SharedSession.h"

#include "Accounts.h"
#include "QtApplication.h"
#include "PluginWiring.h"
#include "ServerSession.h"
#include "ToolsWiring.h"

#include "CooperativeClientFactory.h"

#include <Collection.h>
#include <String.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

using namespace coop;
using qvl::Ref;
using sstest::RunUntil;

TEST(PluginSignIn, EachSignInHasPartsOfItsOwnThatGoWithTheSignOut)
{
    sstest::EnsureApplication();
    sstest::PluginRig rig;
    SLTEST_START_SERVER(rig.server, "normal");
    Ref<CSharedSession> session = rig.Plugin();
    ASSERT_TRUE(session);
    sstest::ImportPanelFactories(session.Get());
    session->SetRoomLinkQuestion([](const std::string&) { return false; });
    ASSERT_EQ(session->Initialize(), 0);
    EXPECT_EQ(session->Downloader(), nullptr) << "signed out";

    std::unique_ptr<QWidget> panel(session->CreateDockPanel());
    ASSERT_TRUE(panel);
    panel->show();
    auto* pages = panel->findChild<CServerSession*>();
    ASSERT_NE(pages, nullptr);
    // Message boxes are modal: they are read and closed from a timer, which
    // runs inside the box's own loop.
    std::vector<QString> boxes;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                boxes.push_back(box->text());
                box->close();
            }
    });
    closer.start(20);
    // The rooms panel and the sign-in's downloader come in one turn: the
    // first gesture on the panel already finds the downloader.
    auto signedIn = [&] {
        return RunUntil([&] { return pages->CurrentPage() == SessionPage::Rooms; }) && session->Downloader() != nullptr;
    };
    auto type = [&](const char* field, const char* text) {
        QLineEdit* edit = sstest::Shown<QLineEdit>(panel.get(), field);
        ASSERT_TRUE(edit) << field;
        edit->setText(text);
    };

    sstest::Shown<QPushButton>(panel.get(), "signUpButton")->click();
    type("lineEditEmail", "parts@example.org");
    type("lineEditPassword", "secret");
    type("lineEditName", "P");
    sstest::Shown<QPushButton>(panel.get(), "okButton")->click();
    ASSERT_TRUE(signedIn());
    const Ref<CDownloader> first(session->Downloader());

    // Signing out from the panel lets the downloader go.
    QAction* signOut = sstest::Shown<QAction>(panel.get(), "actionSignout");
    ASSERT_TRUE(signOut);
    signOut->trigger();
    ASSERT_TRUE(RunUntil([&] { return pages->CurrentPage() == SessionPage::Start; }));
    EXPECT_EQ(session->Downloader(), nullptr);

    // The next sign-in makes a downloader of its own.
    sstest::Shown<QPushButton>(panel.get(), "signInButton")->click();
    type("lineEditEmail", "parts@example.org");
    type("lineEditPassword", "secret");
    sstest::Shown<QPushButton>(panel.get(), "okButton")->click();
    ASSERT_TRUE(signedIn());
    EXPECT_NE(session->Downloader(), first.Get());

    // A connection that cannot be made again signs the station out here.
    rig.server.Kill();
    ASSERT_TRUE(RunUntil([&] {
        return std::find(boxes.begin(), boxes.end(),
                         "Server have unexpectedly closed connection.\nPlease, try to sign in again.") != boxes.end();
    }));
    EXPECT_EQ(pages->CurrentPage(), SessionPage::SignIn);
    EXPECT_EQ(session->Downloader(), nullptr);

    closer.stop();
    panel.reset();
    ASSERT_EQ(session->Uninitialize(), 0);
    session->ReleaseImports();
}
