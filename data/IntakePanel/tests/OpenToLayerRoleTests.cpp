// "Open to layer..." follows the view last activated in the real tabs area
// and, with the cooperative plug-in, this station's role in that view's tab.
// The plug-in is initialised as the shell does it, with the real data server
// registry, and its events arrive from the event loop.
#include "DataLoaderPlugin.h"

#include "SharedSessionStandIn.h"
#include "StorageHosts.h"
#include "TabsWiring.h"

#include "tabs/ViewTabsArea.h"

#include <qvl/Delivery.h>

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <cstring>

using namespace tabstest;

namespace {

using qvl::Ref;

// The application with a main window whose File menu the plug-in fills.
class CWindowHost : public shelltest::CHostDouble {
public:
    int GetMainWindow(QMainWindow** out) override
    {
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        *out = window;
        return 0;
    }
    QMainWindow* window = nullptr;
};

// Delivers the notifications posted to this thread and runs Qt's events.
void Pump()
{
    for (int round = 0; round < 3; ++round) {
        qvl::PumpNotificationMessages();
        QCoreApplication::processEvents();
    }
}

class OpenToLayerRole : public ::testing::Test {
protected:
    TabsWiring wiring;
    Ref<CViewTabsArea> area{new CViewTabsArea};
    Ref<CWindowHost> host{new CWindowHost};
    Ref<CStorageHosts> hosts{new CStorageHosts};
    Ref<qvltest::CSharedSessionStandIn> session{new qvltest::CSharedSessionStandIn};
    Ref<CDataLoaderPlugin> plugin;
    QMainWindow window;

    void SetUp() override
    {
        window.menuBar()->addMenu("&File")->setObjectName("menuFile");
        CDataLoaderPlugin::GetInstance(&plugin);
        host->window = &window;
        host->createDataView = wiring.host->createDataView;
        host->viewTabsArea = [this](vk::IViewTabsArea** out) {
            *out = Ref<vk::IViewTabsArea>(area.Get()).Detach();
            return 0;
        };
        svctest::SetImport(plugin.Get(), "Application", static_cast<vk::IApplication8*>(host.Get()));
        svctest::SetImport(plugin.Get(), "StorageHosts", static_cast<vk::IStorageHosts3*>(hosts.Get()));
        svctest::SetImport(plugin.Get(), "Logger", wiring.logger.Get());
    }
    void TearDown() override
    {
        plugin->Uninitialize();
        area->RemoveAllTabs();
        Pump();
        plugin->ReleaseImports();
    }
    void WithSession() { svctest::SetImport(plugin.Get(), "SharedSession", session.Get()); }

    // A new tab with a real data view; the area activates it.
    Ref<vk::IViewTab> AddTab()
    {
        Ref<vk::IDataView> view;
        EXPECT_EQ(host->CreateDataView(view.OutParam()), 0);
        EXPECT_EQ(area->AddTab(view.Get()), 0);
        Ref<vk::IViewTab> tab;
        EXPECT_EQ(area->GetTab(area->GetTabsCount() - 1, tab.OutParam()), 0);
        Pump();
        return tab;
    }
    bool Enabled() const { return plugin->OpenToLayerAction() && plugin->OpenToLayerAction()->isEnabled(); }
};

TEST_F(OpenToLayerRole, WithoutTheCooperativePluginAnActivatedViewOfATabIsEnough)
{
    ASSERT_EQ(plugin->Initialize(), 0);
    Pump();
    EXPECT_FALSE(Enabled()) << "no view was activated yet";

    AddTab();
    EXPECT_TRUE(Enabled());

    // The view that was activated has left the tabs: its tab is not found
    // when the menu is next brought up to date.
    area->RemoveAllTabs();
    Pump();
    EXPECT_FALSE(Enabled());
}

TEST_F(OpenToLayerRole, OnlyTheMasterOfTheActiveViewsTabOpensIntoALayer)
{
    WithSession();
    ASSERT_EQ(plugin->Initialize(), 0);
    Pump();
    EXPECT_FALSE(Enabled());
    Ref<vk::IViewTab> tab = AddTab();
    ASSERT_TRUE(tab);
    EXPECT_TRUE(Enabled()) << "a tab in no room is this station's";

    struct Step {
        const char* name;
        bool knowsRooms;
        int role;
        bool enabled;
    };
    const Step steps[] = {
        {"guest", true, coop::ROLE_GUEST, false},
        {"master again", true, coop::ROLE_MASTER, true},
        {"listener", true, coop::ROLE_LISTENER, false},
        {"no role at all", true, coop::ROLE_NONE, false},
        // A plug-in that cannot answer leaves the tab to this station.
        {"role unknown", false, coop::ROLE_GUEST, true},
        {"guest once known", true, coop::ROLE_GUEST, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        session->knowsRooms = step.knowsRooms;
        session->SetRole(tab.Get(), step.role);
        Pump();
        EXPECT_EQ(Enabled(), step.enabled);
    }
}

TEST_F(OpenToLayerRole, TheRoleIsThatOfTheTabHoldingTheActivatedView)
{
    WithSession();
    ASSERT_EQ(plugin->Initialize(), 0);
    Ref<vk::IViewTab> first = AddTab();
    Ref<vk::IViewTab> second = AddTab();
    ASSERT_TRUE(first && second);

    // A room of the tab that is not active does not matter.
    session->SetRole(first.Get(), coop::ROLE_GUEST);
    Pump();
    EXPECT_TRUE(Enabled());

    ASSERT_EQ(area->ActivateTab(first.Get()), 0);
    Pump();
    EXPECT_FALSE(Enabled());
    ASSERT_EQ(area->ActivateTab(second.Get()), 0);
    Pump();
    EXPECT_TRUE(Enabled());
}

TEST_F(OpenToLayerRole, WithoutATabsAreaInitialisationFailsAndTheItemStaysDisabled)
{
    struct Case {
        const char* name;
        int answer;
    };
    const Case cases[] = {{"the application has no tabs area", -2}, {"the answer is empty", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host->viewTabsArea = [&c](vk::IViewTabsArea** out) {
            *out = nullptr;
            return c.answer;
        };
        testing::internal::CaptureStdout();
        EXPECT_EQ(plugin->Initialize(), qvl::STATUS_NULL_POINTER);
        testing::internal::GetCapturedStdout();
        AddTab();
        EXPECT_FALSE(Enabled());
        plugin->Uninitialize();
        area->RemoveAllTabs();
    }
}

// Initialisation refuses a main window without the File menu before it makes
// the menu's items, and so says nothing of the project items either.
TEST_F(OpenToLayerRole, AWindowWithoutTheFileMenuFailsBeforeAnyItemIsMade)
{
    QMainWindow bare;
    bare.menuBar()->addMenu("&Edit");
    host->window = &bare;
    testing::internal::CaptureStdout();
    EXPECT_EQ(plugin->Initialize(), qvl::STATUS_FAIL);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_RETURN_FAIL_IF_NULL: ["), std::string::npos);
    EXPECT_EQ(bare.menuBar()->actions().size(), 1);
    EXPECT_EQ(bare.findChildren<QAction*>().size(), 1);
    for (const svctest::LogEntry& entry : wiring.logger->entries)
        EXPECT_NE(entry.message, "No project loader & saver found, skipping add to the menu");

    host->window = &window;
    plugin->Uninitialize();
    ASSERT_EQ(plugin->Initialize(), 0);
    int told = 0;
    for (const svctest::LogEntry& entry : wiring.logger->entries)
        told += entry.message == "No project loader & saver found, skipping add to the menu" &&
                entry.function == "CDataLoaderPlugin::InitGui" && entry.level == qvl::LOG_INFO;
    EXPECT_EQ(told, 1);
}

// The real tabs area, answering its first version alone.
class CFirstVersionArea : public CViewTabsArea {
public:
    int QueryInterface(const char* id, void** out) override
    {
        if (id != nullptr && std::strcmp(id, vk::IViewTabsArea::IID()) != 0 &&
            std::strcmp(id, qvl::IObject::IID()) != 0 && std::strcmp(id, qvl::IObjectBase::IID()) != 0)
            return qvl::STATUS_NO_INTERFACE;
        return CViewTabsArea::QueryInterface(id, out);
    }
};

// The menu follows the tabs area's events from its version 1.2 on: an area
// of an older version is none.
TEST_F(OpenToLayerRole, ATabsAreaOfTheFirstVersionIsNoTabsArea)
{
    Ref<CFirstVersionArea> first(new CFirstVersionArea);
    host->viewTabsArea = [&first](vk::IViewTabsArea** out) {
        *out = Ref<vk::IViewTabsArea>(first.Get()).Detach();
        return 0;
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(plugin->Initialize(), qvl::STATUS_NULL_POINTER);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_RETURN_EPOINTER_IF_NULL: ["), std::string::npos);
    EXPECT_FALSE(Enabled());
}

}  // namespace
