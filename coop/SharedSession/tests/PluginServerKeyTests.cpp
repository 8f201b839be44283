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
    toolstest::ToolsWiring wiring;
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sltest::NodeServer server;
    SLTEST_START_SERVER(server, "normal");

    const std::string key = "a deployment's key of sixty-two printable characters, 0123456";
    Ref<CSharedSession> session = sstest::WiredPlugin(wiring.Application(), server.Endpoint(), key);
    ASSERT_TRUE(session);
    Ref<qvl::CollectionFactory> collections;
    qvl::CollectionFactory::GetInstance(&collections);
    qvltest::SetImport(session.Get(), "CollectionFactory", static_cast<qvl::ICollectionFactory*>(collections.Get()));
    qvltest::SetImport(session.Get(), "StringFactory", svctest::Strings().Get());
    session->SetRoomLinkQuestion([](const std::string&) { return false; });
    EXPECT_FALSE(session->GetMemberRef()) << "before the GUI is initialised";
    ASSERT_EQ(session->Initialize(), 0);
    ASSERT_TRUE(session->GetMemberRef());
    EXPECT_TRUE(session->GetMemberRef()->GetLocalFolders());

    std::unique_ptr<QWidget> panel(session->CreateDockPanel());
    ASSERT_TRUE(panel);
    panel->show();
    auto find = [&](auto* type, const char* name) {
        using T = std::remove_pointer_t<decltype(type)>;
        T* found = nullptr;
        RunUntil([&] {
            for (T* child : panel->findChildren<T*>(QLatin1String(name)))
                if (child->isVisible())
                    found = child;
            return found != nullptr;
        });
        return found;
    };
    QPushButton* signUp = find(static_cast<QPushButton*>(nullptr), "signUpButton");
    ASSERT_TRUE(signUp);
    signUp->click();
    const struct {
        const char* field;
        const char* text;
    } typed[] = {{"lineEditEmail", "keyed@example.org"}, {"lineEditPassword", "typed secret"}, {"lineEditName", "K"}};
    for (const auto& t : typed) {
        QLineEdit* edit = find(static_cast<QLineEdit*>(nullptr), t.field);
        ASSERT_TRUE(edit) << t.field;
        edit->setText(t.text);
    }
    QPushButton* ok = find(static_cast<QPushButton*>(nullptr), "okButton");
    ASSERT_TRUE(ok);
    ok->click();
    ASSERT_TRUE(RunUntil([&] { return sstest::ReceivedByServer(server, "sign-in") == 1; }));

    // What went to the server is the server form, in the client's base64.
    const std::string received = sltest::HttpGet("http://" + server.Endpoint() + "/test/received");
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
    EXPECT_TRUE(sstest::WiredPlugin(wiring.Application(), server.Endpoint()));
    session->ReleaseImports();
}
