// The cooperative plug-in object signed in from its dock panel: each sign-in
// has a downloader and a tab synchronizer of its own, made in the same turn
// as the rooms panel, so that no room entered from the panel is linked to the
// parts of another sign-in; signing out, from the panel or because the
// connection could not be made again, lets them go.
#include "SharedSession.h"

#include "Accounts.h"
#include "QtApplication.h"
#include "PluginWiring.h"
#include "ToolsWiring.h"
#include "AccordionDouble.h"

#include "CooperativeClientFactory.h"

#include <Collection.h>
#include <String.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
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
    CSharedSession* pages = session.Get();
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
        return RunUntil([&] { return pages->PanelPage() == SessionPage::Rooms; }) && session->Downloader() != nullptr;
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
    ASSERT_TRUE(RunUntil([&] { return pages->PanelPage() == SessionPage::Start; }));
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
    EXPECT_EQ(pages->PanelPage(), SessionPage::SignIn);
    EXPECT_EQ(session->Downloader(), nullptr);

    closer.stop();
    panel.reset();
    ASSERT_EQ(session->Uninitialize(), 0);
    session->ReleaseImports();
}

// Each page of the "Cooperative mode" panel is added to the services dock in
// place of the one shown so far, also when the switch comes from a signal of
// the page that goes; the sign-in's progress goes along with every page.
TEST(PluginSignIn, EachPageOfThePanelIsAPanelOfTheServicesDockInItsTurn)
{
    sstest::EnsureApplication();
    sstest::PluginRig rig;
    SLTEST_START_SERVER(rig.server, "normal");
    Ref<toolstest::CAccordion> accordion(new toolstest::CAccordion);
    std::vector<std::string> docks;
    rig.wiring.host->accordion = [&](const char* dockTab, vk::IAccordion** out) {
        docks.push_back(dockTab);
        *out = Ref<vk::IAccordion>(accordion.Get()).Detach();
        return 0;
    };
    Ref<CSharedSession> session = rig.Plugin();
    ASSERT_TRUE(session);
    sstest::ImportPanelFactories(session.Get());
    session->SetRoomLinkQuestion([](const std::string&) { return false; });
    ASSERT_EQ(session->Initialize(), 0);
    ASSERT_FALSE(accordion->titles.empty());
    const size_t added = accordion->titles.size();
    const QPointer<QWidget> startContent = accordion->shown;
    ASSERT_TRUE(startContent);
    EXPECT_TRUE(startContent->findChild<QWidget*>("signInProgress"));

    // The start page's own button shows the sign-up page, which takes the
    // start page's place in the dock.
    QPushButton* signUp = startContent->findChild<QPushButton*>("signUpButton");
    ASSERT_TRUE(signUp);
    signUp->click();
    ASSERT_EQ(accordion->titles.size(), added + 1);
    EXPECT_FALSE(startContent) << "the start page's panel went";
    ASSERT_TRUE(accordion->shown);
    EXPECT_TRUE(accordion->shown->findChild<QWidget*>("signInProgress"));
    auto type = [&](const char* field, const char* text) {
        QLineEdit* edit = accordion->shown->findChild<QLineEdit*>(field);
        ASSERT_TRUE(edit) << field;
        edit->setText(text);
    };
    type("lineEditEmail", "docked@example.org");
    type("lineEditPassword", "secret");
    type("lineEditName", "D");
    accordion->shown->findChild<QPushButton*>("okButton")->click();
    // The start page comes back before the request, the rooms panel once
    // signed in.
    ASSERT_TRUE(RunUntil([&] { return session->Downloader() != nullptr; }));
    ASSERT_TRUE(RunUntil([&] { return accordion->shown && accordion->shown->findChild<QAction*>("actionSignout"); }));
    EXPECT_GE(accordion->titles.size(), added + 3);
    for (size_t i = 0; i < accordion->titles.size(); ++i) {
        EXPECT_EQ(accordion->titles[i], "Cooperative mode") << i;
        EXPECT_EQ(accordion->ids[i], "com.velquor.vk.client.panel.cooperative/1.0") << i;
    }
    for (const std::string& dock : docks)
        EXPECT_EQ(dock, "com.velquor.vk.client.tabs.services/1.0");

    // Shut down, the page shown goes with the plug-in's session.
    const QPointer<QWidget> rooms = accordion->shown;
    ASSERT_EQ(session->Uninitialize(), 0);
    EXPECT_FALSE(rooms);
    session->ReleaseImports();
}
