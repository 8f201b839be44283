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

namespace {

// The dock panel's visible widget of that name, once it shows.
template <class T>
T* Shown(QWidget* panel, const char* name)
{
    T* found = nullptr;
    RunUntil([&] {
        for (T* child : panel->findChildren<T*>(QLatin1String(name)))
            if (child->isVisible())
                found = child;
        return found != nullptr;
    });
    return found;
}

}  // namespace

TEST(PluginSignIn, EachSignInHasPartsOfItsOwnThatGoWithTheSignOut)
{
    sstest::EnsureApplication();
    toolstest::ToolsWiring wiring;
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sltest::NodeServer server;
    SLTEST_START_SERVER(server, "normal");
    Ref<CSharedSession> session = sstest::WiredPlugin(wiring.Application(), server.Endpoint());
    ASSERT_TRUE(session);
    Ref<qvl::CollectionFactory> collections;
    qvl::CollectionFactory::GetInstance(&collections);
    qvltest::SetImport(session.Get(), "CollectionFactory", static_cast<qvl::ICollectionFactory*>(collections.Get()));
    qvltest::SetImport(session.Get(), "StringFactory", svctest::Strings().Get());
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
        QLineEdit* edit = Shown<QLineEdit>(panel.get(), field);
        ASSERT_TRUE(edit) << field;
        edit->setText(text);
    };

    Shown<QPushButton>(panel.get(), "signUpButton")->click();
    type("lineEditEmail", "parts@example.org");
    type("lineEditPassword", "secret");
    type("lineEditName", "P");
    Shown<QPushButton>(panel.get(), "okButton")->click();
    ASSERT_TRUE(signedIn());
    const Ref<CDownloader> first(session->Downloader());

    // Signing out from the panel lets the downloader go.
    QAction* signOut = Shown<QAction>(panel.get(), "actionSignout");
    ASSERT_TRUE(signOut);
    signOut->trigger();
    ASSERT_TRUE(RunUntil([&] { return pages->CurrentPage() == SessionPage::Start; }));
    EXPECT_EQ(session->Downloader(), nullptr);

    // The next sign-in makes a downloader of its own.
    Shown<QPushButton>(panel.get(), "signInButton")->click();
    type("lineEditEmail", "parts@example.org");
    type("lineEditPassword", "secret");
    Shown<QPushButton>(panel.get(), "okButton")->click();
    ASSERT_TRUE(signedIn());
    EXPECT_NE(session->Downloader(), first.Get());

    // A connection that cannot be made again signs the station out here.
    server.Kill();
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
