// The cooperative plug-in object configured as the component manager
// configures it: its dock panel sends passwords to the server enciphered
// with the configured "serverKey", and hands out its local storage once its
// GUI is initialised.
#include "SharedSession.h"

#include "Accounts.h"
#include "QtApplication.h"
#include "PluginWiring.h"
#include "ToolsWiring.h"

#include "CooperativeClientFactory.h"

#include <Collection.h>
#include <String.h>
#include <qvl/utils/TextEncoding.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <memory>

using namespace coop;
using qvl::Ref;
using sstest::RunUntil;

TEST(PluginServerKey, TheDockPanelSendsPasswordsInTheConfiguredServerForm)
{
    sstest::PluginRig rig;
    SLTEST_START_SERVER(rig.server, "normal");

    const std::string key = "a deployment's key of sixty-two printable characters, 0123456";
    Ref<CSharedSession> session = rig.Plugin(key);
    ASSERT_TRUE(session);
    sstest::ImportPanelFactories(session.Get());
    session->SetRoomLinkQuestion([](const std::string&) { return false; });
    EXPECT_FALSE(session->GetMemberRef()) << "before the GUI is initialised";
    ASSERT_EQ(session->Initialize(), 0);
    ASSERT_TRUE(session->GetMemberRef());
    EXPECT_TRUE(session->GetMemberRef()->GetLocalFolders());

    std::unique_ptr<QWidget> panel(session->CreateDockPanel());
    ASSERT_TRUE(panel);
    panel->show();
    QPushButton* signUp = sstest::Shown<QPushButton>(panel.get(), "signUpButton");
    ASSERT_TRUE(signUp);
    signUp->click();
    const struct {
        const char* field;
        const char* text;
    } typed[] = {{"lineEditEmail", "keyed@example.org"}, {"lineEditPassword", "typed secret"}, {"lineEditName", "K"}};
    for (const auto& t : typed) {
        QLineEdit* edit = sstest::Shown<QLineEdit>(panel.get(), t.field);
        ASSERT_TRUE(edit) << t.field;
        edit->setText(t.text);
    }
    QPushButton* ok = sstest::Shown<QPushButton>(panel.get(), "okButton");
    ASSERT_TRUE(ok);
    ok->click();
    ASSERT_TRUE(RunUntil([&] { return sstest::ReceivedByServer(rig.server, "sign-in") == 1; }));

    // What went to the server is the server form, in the client's base64.
    const std::string received = sltest::HttpGet("http://" + rig.server.Endpoint() + "/test/received");
    const std::string sent = Base64Encode(BlowfishEncryptToHex("typed secret", key));
    for (const char* request : {"sign-up", "sign-in"}) {
        const size_t at = received.find(std::string("\"name\":\"") + request + "\"");
        ASSERT_NE(at, std::string::npos) << request;
        EXPECT_NE(received.find("\"password\":\"" + sent + "\"", at), std::string::npos) << request;
    }
    EXPECT_EQ(received.find(Base64Encode("typed secret")), std::string::npos);

    panel.reset();
    ASSERT_EQ(session->Uninitialize(), 0);
    EXPECT_FALSE(session->GetMemberRef());
    // The next configuration brings no key along.
    EXPECT_TRUE(rig.Plugin());
    session->ReleaseImports();
}
