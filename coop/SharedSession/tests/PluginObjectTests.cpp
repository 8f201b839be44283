// The cooperative plug-in object in the application as it is installed: the
// shell's tabs then leave the commit of their state to the plug-in, so every
// tab, whenever it was opened, must change as before when no room is joined,
// also when no client of the cooperative server could be made.
#include "PanelDoor.h"
#include "SharedSession.h"

#include "Accounts.h"
#include "QtApplication.h"
#include "TabState.h"
#include "ToolsWiring.h"

#include "SettingsFile.h"

#include "CooperativeClientFactory.h"
#include "CooperativeOverlay.h"
#include "panels/CoopPanel.h"

#include <gtest/gtest.h>

#include <QMetaMethod>

#include <memory>
#include <vector>

using namespace coop;
using qvl::Ref;

namespace {

using sstest::ActiveIndex;

// Activates each view of the tab in turn and tells whether the tab followed.
bool FollowsActivation(vk::IViewTab* tab)
{
    for (int index = tab->GetViewsCount() - 1; index >= 0; --index) {
        qvl::Ref<qvl::IObject> view;
        if (tab->GetView(index, view.OutParam()) < 0 || tab->ActivateView(view.Get()) < 0 || ActiveIndex(tab) != index)
            return false;
    }
    return true;
}

// The application's settings store as the settings plug-in hands it out: one
// store of the real KeyLedger over a scratch file.
class CAppSettings : public config::IConfigFactory, public qvl::ObjectImpl {
public:
    explicit CAppSettings(config::IConfig1* store) : m_store(store) {}
    QVL_IMPLEMENT_OBJECT(CAppSettings)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<config::IConfigFactory>(config::IConfigFactory::IID(), this),
                                    qvl::QueryPart<config::IConfigFactory>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<config::IConfigFactory>(qvl::IObjectBase::IID(), this)});
    }
    int Reserved() override { return -11; }
    // Without a store, as when the settings file cannot be opened.
    int GetAppConfig(config::IConfig1** out) override
    {
        if (!m_store)
            return -9;
        *out = Ref<config::IConfig1>(m_store).Detach();
        return 0;
    }
    int OpenConfig(config::IConfig1**, const char*, const int32_t*) override { return -11; }

private:
    Ref<config::IConfig1> m_store;
};

// The cursor sizes of the cooperative overlays of each view of the tab.
using Sizes = std::vector<std::vector<unsigned>>;

Sizes OverlaySizes(vk::IViewTab* tab)
{
    Sizes sizes;
    for (int index = 0; index < tab->GetViewsCount(); ++index) {
        Ref<qvl::ICollection> overlays;
        toolstest::ToolsWiring::View(tab, index)->GetOverlays(overlays.OutParam());
        sizes.emplace_back();
        for (int at = 0; overlays && at < overlays->GetCount(); ++at)
            if (Ref<ICooperativeOverlay1> overlay = overlays->GetItemRef<ICooperativeOverlay1>(at))
                sizes.back().push_back(static_cast<CCooperativeOverlay*>(overlay.Get())->MouseCursorsSize());
    }
    return sizes;
}

// The plug-in object as the shell's tabs see it, with the application and
// the client factory (none for a station without a client).
Ref<CSharedSession> WireSession(toolstest::ToolsWiring& wiring, ICooperativeClientFactory* clients)
{
    Ref<CSharedSession> session;
    CSharedSession::GetInstance(&session);
    // The shell sees the plug-in: its tabs commit nothing by themselves.
    wiring.tabs.Import("SharedSession", static_cast<ISharedSession*>(session.Get()));
    qvltest::SetImport(session.Get(), "Application", wiring.Application());
    qvltest::SetImport(session.Get(), "CooperativeClientFactory", clients);
    session->SetRoomLinkQuestion([](const std::string&) { return false; });
    return session;
}

}  // namespace

// A settings store that cannot be opened fails the start, with its check line.
TEST(PluginObject, AStartWhoseSettingsStoreCannotBeOpenedFails)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    Ref<CCooperativeClientFactory> factory;
    CCooperativeClientFactory::GetInstance(&factory);
    toolstest::ToolsWiring wiring;
    Ref<CSharedSession> session = WireSession(wiring, factory.Get());
    Ref<CAppSettings> settings(new CAppSettings(nullptr));
    qvltest::SetImport(session.Get(), "ConfigFactory", static_cast<config::IConfigFactory*>(settings.Get()));
    testing::internal::CaptureStdout();
    const int started = session->Initialize();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(started, -1);
    EXPECT_NE(printed.find("QVL_RETURN_FAIL_IF_FAILED: [Src/SharedSession:"), std::string::npos) << printed;
    EXPECT_EQ(session->Uninitialize(), 0);
    session->ReleaseImports();
    wiring.tabs.Unset("SharedSession");
}

// Other plug-ins reach four operations of the plug-in object by their names.
TEST(PluginObject, ItsSlotsCanBeInvokedByName)
{
    sstest::EnsureApplication();
    Ref<CSharedSession> session;
    CSharedSession::GetInstance(&session);
    const QMetaObject* meta = session->metaObject();
    std::vector<std::string> names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        EXPECT_EQ(method.methodType(), QMetaMethod::Slot);
        EXPECT_EQ(method.access(), QMetaMethod::Private);
        names.push_back(method.methodSignature().toStdString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"CreateRoomForCurrentTab()", "onCreateManyRooms()",
                                               "AddNonSingletonCoopListener(qvl::NotifyRef<coop::ICooperable>&)",
                                               "UpdateRolesInOpenedRooms()"}));
    const int listener = meta->indexOfSlot("AddNonSingletonCoopListener(qvl::NotifyRef<coop::ICooperable>&)");
    ASSERT_GE(listener, 0);
    EXPECT_EQ(meta->method(listener).parameterNames(), QList<QByteArray>{"in_listener"});
    EXPECT_TRUE(QMetaObject::invokeMethod(session.Get(), "UpdateRolesInOpenedRooms"));
    EXPECT_TRUE(QMetaObject::invokeMethod(session.Get(), "CreateRoomForCurrentTab"));
}

// The size of the remote cursors comes from the settings store, reaches the
// overlay of every view made before and after the start, and a size chosen in
// the rooms panel's settings is kept there and reaches every overlay at once.
TEST(PluginObject, CursorSizeIsKeptInTheSettingsAndReachesEveryOverlay)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    Ref<CCooperativeClientFactory> factory;
    CCooperativeClientFactory::GetInstance(&factory);
    const struct {
        bool stored;
        int size;
    } cases[] = {{false, 4}, {true, 9}};
    for (const auto& c : cases) {
        sstest::SettingsFile file;
        Ref<config::IConfig1> store = file.Open();
        ASSERT_TRUE(store);
        if (c.stored) {
            ASSERT_GE(store->SetInt(kMouseCursorsSizeKey, c.size), 0);
        }
        toolstest::ToolsWiring wiring;
        Ref<CSharedSession> session = WireSession(wiring, factory.Get());
        qvltest::SetImport(session.Get(), "Logger", static_cast<qvl::ILogger*>(logger.Get()));
        Ref<CAppSettings> settings(new CAppSettings(store.Get()));
        qvltest::SetImport(session.Get(), "ConfigFactory", static_cast<config::IConfigFactory*>(settings.Get()));
        logger->Clear();
        const unsigned size = static_cast<unsigned>(c.size);
        // One overlay in each view, of the size the plug-in keeps.
        auto eachOf = [](vk::IViewTab* tab, unsigned each) {
            return Sizes(static_cast<size_t>(tab->GetViewsCount()), std::vector<unsigned>{each});
        };
        Ref<vk::IViewTab7> before = wiring.AddTab(2);
        ASSERT_EQ(session->Initialize(), 0);
        // A tab opened before the plug-in started (a file of the command
        // line) draws and sends cursors at once, before any tab or view comes:
        // a room made for it later shows the members' cursors.
        EXPECT_EQ(OverlaySizes(before.Get()), eachOf(before.Get(), size)) << c.size;
        Ref<vk::IViewTab7> after = wiring.AddTab(1);
        ASSERT_GE(before->GetViewsCount(), 2);
        EXPECT_EQ(OverlaySizes(before.Get()), eachOf(before.Get(), size)) << c.size;
        EXPECT_EQ(OverlaySizes(after.Get()), eachOf(after.Get(), size)) << c.size;
        // Views added later get one overlay of their own; the others keep theirs.
        ASSERT_EQ(after->SetViewLayoutType(2), 0);
        ASSERT_GE(after->GetViewsCount(), 2);
        EXPECT_EQ(OverlaySizes(after.Get()), eachOf(after.Get(), size)) << c.size;
        for (const char* line : {"tab 0 view 0", "tab 0 view 1", "tab 1 view 0", "tab 1 view 1"})
            EXPECT_TRUE(logger->Logged(std::string("Main|2|CSharedSession::UpdateOverlays|Registered cooperative "
                                                   "overlay to ") +
                                       line))
                << line;

        // The size chosen in the panel's settings.
        std::unique_ptr<QWidget> panel(session->CreateDockPanel());
        ASSERT_TRUE(panel);
        EXPECT_EQ(session->MouseCursorsSize(), c.size);
        sstest::PanelDoor::ShowPanelPage(*session, SessionPage::Rooms);
        auto* rooms = qobject_cast<CoopPanel*>(session->PageWidget());
        ASSERT_NE(rooms, nullptr);
        emit rooms->mouseCursorsSizeChanged(17);
        EXPECT_EQ(OverlaySizes(before.Get()), eachOf(before.Get(), 17));
        EXPECT_EQ(OverlaySizes(after.Get()), eachOf(after.Get(), 17));
        int kept = 0;
        ASSERT_GE(store->GetInt(kMouseCursorsSizeKey, &kept, 0), 0);
        EXPECT_EQ(kept, 17);

        ASSERT_EQ(session->Uninitialize(), 0);
        panel.reset();
        session->ReleaseImports();
        wiring.tabs.Unset("SharedSession");
    }
}

TEST(PluginObject, TabsOutsideRoomsChangeAsWithoutThePlugin)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    Ref<CCooperativeClientFactory> factory;
    CCooperativeClientFactory::GetInstance(&factory);
    // With a client (of a server that is never reached) and without one.
    for (const bool withClient : {true, false}) {
        toolstest::ToolsWiring wiring;
        Ref<CSharedSession> session = WireSession(wiring, withClient ? factory.Get() : nullptr);
        Ref<vk::IViewTab7> before = wiring.AddTab(2);
        ASSERT_EQ(session->Initialize(), 0);
        EXPECT_EQ(bool(session->Client()), withClient);
        Ref<vk::IViewTab7> after = wiring.AddTab(2);
        // Views laid out after the tab was followed.
        ASSERT_EQ(before->SetViewLayoutType(4), 0);
        ASSERT_EQ(before->GetViewsCount(), 4);

        EXPECT_TRUE(FollowsActivation(before.Get())) << withClient;
        EXPECT_TRUE(FollowsActivation(after.Get())) << withClient;
        // A tab in no room is the user's own; without a client no role is
        // known at all.
        int role = -1;
        EXPECT_EQ(session->GetRoleOf(after.Get(), &role), withClient ? 0 : -7);
        EXPECT_EQ(role, withClient ? ROLE_MASTER : -1);

        // A closed tab is no longer followed; the one left still is.
        ASSERT_EQ(wiring.area->RemoveTab(after.Get()), 0);
        EXPECT_TRUE(FollowsActivation(before.Get())) << withClient;

        ASSERT_EQ(session->Uninitialize(), 0);
        session->ReleaseImports();
        wiring.tabs.Unset("SharedSession");
    }
}
