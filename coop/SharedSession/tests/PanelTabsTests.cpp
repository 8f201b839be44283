// The rooms panel over a station's real tab area, against the socket.io test
// server: "Create room" follows the link of the active tab as the opened
// rooms change it, without another tab being activated; the panel is an
// object of the framework that deletes itself when its last reference goes.
#include "panels/CoopPanel.h"

#include "OpenedRooms.h"
#include "PeerStation.h"
#include "QtApplication.h"
#include "RoomTabLink.h"
#include "ToolsWiring.h"

#include <ContextTranslator.h>
#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QCompleter>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

using namespace coop;
using qvl::Ref;
using sstest::RunUntil;

TEST(RoomsPanelTabs, CreateRoomFollowsTheActiveTabsLinkAsTheOpenedRoomsChangeIt)
{
    sstest::EnsureApplication();
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sltest::NodeServer server;
    SLTEST_START_SERVER(server, "normal");
    qvltest::ScratchFolder scratch;
    toolstest::ToolsWiring wiring;
    sstest::PeerStation station(server.Endpoint(), "ann@example.com", scratch.String() + "/cache");
    station.Import("Application", wiring.Application());
    ASSERT_TRUE(station.Start());
    Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    ASSERT_TRUE(RunUntil([&] { return wiring.ActiveTab().Get() == tab.Get(); }));
    Ref<COpenedRooms> links(new COpenedRooms);
    QPointer<CoopPanel> panel(new CoopPanel(station.Client(), links.Get(), 4));
    panel->AddRef();
    QAction* create = panel->findChild<QAction*>("actionCreateRoom");
    ASSERT_TRUE(create);
    EXPECT_TRUE(create->isEnabled()) << "a tab without a link";

    // The account row: 6 above and below it, the style's margins at its
    // sides; its two buttons keep their width and may grow taller.
    auto* frame = panel->findChild<QFrame*>("frame");
    ASSERT_TRUE(frame && frame->layout());
    auto* plain = new QFrame(panel.data());
    const QMargins sides = (new QHBoxLayout(plain))->contentsMargins();
    EXPECT_EQ(frame->layout()->contentsMargins(), QMargins(sides.left(), 6, sides.right(), 6));
    for (const char* name : {"toolButtonSettings", "toolButtonSignOut"}) {
        auto* button = panel->findChild<QToolButton*>(name);
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed) << name;
        EXPECT_EQ(button->sizePolicy().verticalPolicy(), QSizePolicy::Minimum) << name;
    }

    // The tab's link as the room is made, entered and followed: only a tab
    // that follows its room has no room made for it.
    Ref<CRoomTabLink> link(new CRoomTabLink(station.Client(), nullptr, tab.Get(), "Stone 7", 1));
    ASSERT_EQ(links->AddLink(link.Get()), 0);
    const struct {
        int status;
        bool enabled;
    } steps[] = {{kLinkConnecting, true}, {kLinkConnected, false}};
    for (const auto& step : steps) {
        link->SetStatus(step.status);
        EXPECT_TRUE(RunUntil([&] { return create->isEnabled() == step.enabled; })) << step.status;
    }
    // The registry cleared, and the link added again and removed.
    links->Clear();
    EXPECT_TRUE(RunUntil([&] { return create->isEnabled(); }));
    link->SetRoomId("Room7");
    ASSERT_EQ(links->AddLink(link.Get()), 0);
    EXPECT_TRUE(RunUntil([&] { return !create->isEnabled(); }));
    ASSERT_EQ(links->RemoveLinkByRoomId("Room7"), 0);
    EXPECT_TRUE(RunUntil([&] { return create->isEnabled(); }));

    // The object interface, also by Qt's cast; other interfaces are not
    // answered.
    const struct {
        const char* id;
        int result;
    } queries[] = {{"com.velquor.general.qvl.IObject/1.0", 0},
                   {"com.velquor.general.qvl.IObjectBase/1.0", 0},
                   {"com.velquor.vk.IViewTab/1.0", -3}};
    for (const auto& query : queries) {
        void* answer = nullptr;
        EXPECT_EQ(panel->QueryInterface(query.id, &answer), query.result) << query.id;
        EXPECT_EQ(answer != nullptr, query.result == 0) << query.id;
        if (answer != nullptr)
            static_cast<qvl::IObjectBase*>(answer)->Release();
    }
    EXPECT_EQ(panel->QueryInterface("com.velquor.general.qvl.IObject/1.0", nullptr), -3);
    EXPECT_EQ(qobject_cast<qvl::IObject*>(panel.data()), static_cast<qvl::IObject*>(panel.data()));
    EXPECT_EQ(panel->qt_metacast("qvl::IObject"), static_cast<void*>(static_cast<qvl::IObject*>(panel.data())));
    // Each list of all users gets a completer of its own; none outlives
    // the panel.
    auto* invite = panel->findChild<QLineEdit*>("lineEditInviteUserToRoom");
    ASSERT_TRUE(invite);
    QPointer<QCompleter> first(invite->completer());
    ASSERT_TRUE(first);
    panel->SetupInviteCompleter();
    QPointer<QCompleter> second(invite->completer());
    ASSERT_TRUE(second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(panel->GetRefCount(), 1);
    panel->Release();
    EXPECT_FALSE(panel) << "the last reference took the panel with it";
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);

    // The form's texts are translated in the form's own name.
    shelltest::CContextTranslator translator({"ConnectedUserPanel"});
    Ref<CoopPanel> translated(new CoopPanel(station.Client(), links.Get(), 4));
    const QString mark = QStringLiteral("[ConnectedUserPanel]");
    EXPECT_EQ(translated->windowTitle(), mark + "ConnectedUserPanel");
    EXPECT_EQ(translated->findChild<QGroupBox*>("groupBoxRooms")->title(), mark + "Rooms");
    EXPECT_EQ(translated->findChild<QAction*>("actionCreateRoom")->text(), mark + "Create room");
    EXPECT_EQ(translated->findChild<QLineEdit*>("lineEditInviteUserToRoom")->placeholderText(),
              mark + "Invite new user to room by email");
}
