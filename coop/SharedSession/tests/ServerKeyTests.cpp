// The password on its way to the server: with the deployment's server key it
// is sent enciphered for sign-up, sign-in and the temporary-token flow, and
// as typed without one; the session keeps it enciphered with a key of the
// run and gives it back whole. Checked against what the socket.io test
// server received.
#include "Accounts.h"
#include "PanelStation.h"
#include "QtApplication.h"
#include "ServerConfig.h"

#include <qvl/utils/TextEncoding.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>
#include <vector>

using namespace coop;
using sstest::Station;

namespace {

// A key as a deployment has one: 62 printable characters.
const std::string kServerKey = "k3Y-of-the.deployment:0123456789abcdefghijKLMNOPQRSTUVWXYZ+/=!";

// The password fields of the requests of that name that the server
// received, in order; the client carries them in base64.
std::vector<std::string> PasswordsReceived(const sltest::NodeServer& server, const char* name, const char* field)
{
    const QJsonArray received =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(sltest::HttpGet("http://" + server.Endpoint() + "/test/received")))
            .array();
    std::vector<std::string> passwords;
    for (const QJsonValue& request : received)
        if (request.toObject().value("name").toString() == QLatin1String(name))
            passwords.push_back(Base64Decode(
                request.toObject().value("args").toArray().first().toObject().value(field).toString().toStdString()));
    return passwords;
}

}  // namespace

TEST(ServerKey, PasswordsGoToTheServerInItsFormAndTheSessionGetsThemBackWhole)
{
    sstest::EnsureApplication();
    sltest::WireImports();
    ASSERT_EQ(kServerKey.size(), 62u);
    const struct {
        std::string key;
        std::string password, newPassword;
    } cases[] = {
        {"", "first", "second"},
        {kServerKey, "first", "second"},
        // Passwords whose last bytes are the cipher's padding value (the
        // UTF-8 of "µ" ends in it), and a long one.
        {kServerKey, "p\xc3\xa4sswort \xc2\xb5", std::string(40, 'x') + "\xc2\xb5\xc2\xb5"},
        {"", "\xc2\xb5", "zw\xc3\xb6lf"},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string email = "user" + std::to_string(++number) + "@example.org";
        SCOPED_TRACE(email);
        sltest::NodeServer server;
        SLTEST_START_SERVER(server, "normal");
        Station station(server.Endpoint());
        station.session->SetConfig(
            qvl::Ref<sstest::CServerConfig>(new sstest::CServerConfig(server.Endpoint(), c.key)).Get());
        const std::string sent = ServerFormOfPassword(c.password, c.key);
        const std::string sentNew = ServerFormOfPassword(c.newPassword, c.key);
        EXPECT_EQ(sent, c.key.empty() ? c.password : BlowfishEncryptToHex(c.password, c.key));
        EXPECT_NE(sent, sentNew);

        // Sign up: the station signs in at once with the password that it
        // kept for the session.
        station.Click("signUpButton");
        ASSERT_TRUE(station.ReachesPage(SessionPage::SignUp));
        station.Type("lineEditEmail", QString::fromStdString(email));
        station.Type("lineEditPassword", QString::fromStdString(c.password));
        station.Type("lineEditName", "User");
        station.Click("okButton");
        ASSERT_TRUE(station.ReachesPage(SessionPage::Rooms));
        EXPECT_EQ(PasswordsReceived(server, "sign-up", "password"), std::vector<std::string>{sent});
        EXPECT_EQ(PasswordsReceived(server, "sign-in", "password"), std::vector<std::string>{sent});

        // Sign in again from the page.
        station.Trigger("actionSignout");
        ASSERT_TRUE(station.ReachesPage(SessionPage::Start));
        station.Click("signInButton");
        ASSERT_TRUE(station.ReachesPage(SessionPage::SignIn));
        // The page takes input once the sign-in before has ended.
        ASSERT_TRUE(sstest::RunUntil([&] { return station.Find<QPushButton>("okButton")->isEnabled(); }));
        station.Type("lineEditPassword", QString::fromStdString(c.password));
        station.Click("okButton");
        ASSERT_TRUE(station.ReachesPage(SessionPage::Rooms));
        EXPECT_EQ(PasswordsReceived(server, "sign-in", "password"), (std::vector<std::string>{sent, sent}));

        // A new password through the token "sent by e-mail".
        station.Trigger("actionSignout");
        ASSERT_TRUE(station.ReachesPage(SessionPage::Start));
        station.Click("signInButton");
        ASSERT_TRUE(station.ReachesPage(SessionPage::SignIn));
        station.Click("forgetPasswordButton");
        ASSERT_TRUE(station.ReachesPage(SessionPage::PasswordRestore));
        station.Type("lineEditEmail", QString::fromStdString(email));
        station.Click("requestTokenButton");
        QString token;
        ASSERT_TRUE(sstest::RunUntil([&] {
            token = QJsonDocument::fromJson(QByteArray::fromStdString(sltest::HttpGet("http://" + server.Endpoint() +
                                                                                      "/test/token/" + email)))
                        .object()
                        .value("token")
                        .toString();
            return !token.isEmpty();
        }));
        station.Type("lineEdit", token);
        station.Type("lineEdit_2", QString::fromStdString(c.newPassword));
        station.Click("enterTokenButton");
        ASSERT_TRUE(station.ReachesPage(SessionPage::Rooms));
        EXPECT_EQ(PasswordsReceived(server, "enter-temporary-token", "newPassword"), std::vector<std::string>{sentNew});
        EXPECT_EQ(PasswordsReceived(server, "sign-in", "password"), (std::vector<std::string>{sent, sent, sentNew}));
    }
}

TEST(ServerKey, TheSessionPasswordIsHeldEncipheredAndComesBackWhole)
{
    const std::string passwords[] = {"",
                                     "a",
                                     "eight ch",
                                     "\xc2\xb5",
                                     "\xb5\xb5\xb5",
                                     "ends in the padding \xc2\xb5",
                                     std::string(200, 'p'),
                                     "=+/ base64 \xe2\x82\xac"};
    for (const std::string& password : passwords) {
        SessionPassword kept;
        kept.Keep(password);
        EXPECT_EQ(kept.Read(), password);
        if (password.empty())
            EXPECT_EQ(kept.Held(), "");
        else
            EXPECT_EQ(kept.Held().find(password), std::string::npos) << password;
        // One key for the run: kept twice, held alike.
        SessionPassword again;
        again.Keep(password);
        EXPECT_EQ(again.Held(), kept.Held());
    }
}
