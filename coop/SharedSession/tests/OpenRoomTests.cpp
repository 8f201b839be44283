// A room link is followed only when the user says yes: the real message box
// is answered, and the test server tells whether the room was entered.
#include "OpenRoomAction.h"

#include "Accounts.h"
#include "QtApplication.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <string>
#include <vector>

using namespace coop;
using qvl::Ref;

namespace {

// Answers the next message box with the button of that role, and keeps its
// text.
void AnswerNextBox(QMessageBox::StandardButton answer, QString* text)
{
    QTimer::singleShot(0, [answer, text] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                *text = box->text();
                box->button(answer)->click();
                return;
            }
        AnswerNextBox(answer, text);
    });
}

}  // namespace

TEST(RoomLinks, TheRoomOfALinkIsEnteredOnlyWhenTheUserAgrees)
{
    sstest::EnsureApplication();
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sltest::NodeServer server;
    SLTEST_START_SERVER(server, "normal");
    sstest::Account master(server.Endpoint(), "master@example.com");
    sstest::Account guest(server.Endpoint(), "guest@example.com");
    ASSERT_TRUE(master.SignUpAndIn());
    ASSERT_TRUE(guest.SignUpAndIn());
    const std::string roomId = sstest::OpenSharedRoom(master, nullptr);
    ASSERT_FALSE(roomId.empty());
    Ref<qvl::ICollection> emails = MakeCollection();
    emails->Add(MakeString(guest.email).Get());
    ASSERT_EQ(master.client->InviteUsersByEmail(roomId.c_str(), emails.Get()), 0);
    ASSERT_TRUE(guest.events->WaitFor("RoomAdded"));

    const struct {
        QMessageBox::StandardButton answer;
        int result;
        int entered;
    } cases[] = {{QMessageBox::No, 1, 0}, {QMessageBox::Yes, 0, 1}};
    // The room is entered by the road given, with the link's room id.
    std::vector<std::string> entered;
    const RoomEntry enter = [&](const std::string& roomId) {
        entered.push_back(roomId);
        return guest.client->EnterRoom(roomId.c_str());
    };
    for (const auto& c : cases) {
        Ref<vk::IOpenRoomAction> action(new COpenRoomAction(roomId.c_str(), "guest@example.com", true));
        QString asked;
        AnswerNextBox(c.answer, &asked);
        EXPECT_EQ(FollowOpenRoomAction(action.Get(), guest.client.Get(), AskWithMessageBox(nullptr), enter), c.result);
        EXPECT_TRUE(asked.contains("\"Stone 7\"")) << asked.toStdString();
        EXPECT_TRUE(asked.contains("download and open")) << asked.toStdString();
        if (c.entered) {
            ASSERT_TRUE(master.events->WaitFor("RoomUserPresenceChanged"));
        }
        EXPECT_EQ(sstest::ReceivedByServer(server, "enter-room"), c.entered);
        EXPECT_EQ(entered, std::vector<std::string>(c.entered, roomId));
    }
}
