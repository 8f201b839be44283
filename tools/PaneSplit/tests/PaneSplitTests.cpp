// The multi-view layout tool bar over the real tab area: the entries follow
// and set the active tab's layout, the tool bar moves with the active tab, a
// hidden active view gives way, each announcement of a tab adds a connection,
// and with the cooperative plug-in the tool bar is enabled for the master only.
#include "PaneSplitPlugIn.h"

#include "ResourceRegistrations.h"
#include "SharedSessionStandIn.h"
#include "ToolsWiring.h"

#include <QToolBar>

#include <gtest/gtest.h>

using namespace toolstest;

namespace {

class PaneSplit : public ::testing::Test {
protected:
    // One main window for the whole program: the plug-in makes its entries
    // once, as children of the first main window it is given.
    static ToolsWiring* shared;
    ToolsWiring& wiring = *shared;
    qvl::Ref<CPaneSplitPlugIn> plugin;

    static void SetUpTestSuite() { shared = new ToolsWiring; }
    static void TearDownTestSuite()
    {
        delete shared;
        shared = nullptr;
    }
    void SetUp() override
    {
        CPaneSplitPlugIn::GetInstance(&plugin);
        qvltest::SetImport(plugin.Get(), "Application", wiring.Application());
        qvltest::SetImport(plugin.Get(), "Logger", wiring.tabs.logger.Get());
    }
    void TearDown() override
    {
        plugin->Uninitialize();
        wiring.area->RemoveAllTabs();
        Pump();
        plugin->ReleaseImports();
    }
    int LayoutOf(vk::IViewTab* tab)
    {
        int type = 0;
        qvl::QueryRef<vk::IViewTab4>(tab)->GetViewLayoutType(&type);
        return type;
    }
    int Checked()
    {
        for (int type = 1; type <= 4; ++type)
            if (plugin->LayoutAction(type) != nullptr && plugin->LayoutAction(type)->isChecked())
                return type;
        return 0;
    }
    size_t LogCount(const std::string& text)
    {
        size_t count = 0;
        for (const auto& entry : wiring.tabs.logger->entries)
            count += entry.message.find(text) != std::string::npos;
        return count;
    }
    // Whether the tab's widget holds the plug-in's tool bar.
    bool Holds(vk::IViewTab* tab)
    {
        QWidget* bar = plugin->ToolBarWidget();
        return bar != nullptr && ToolsWiring::TabWidget(tab)->isAncestorOf(bar);
    }
};

ToolsWiring* PaneSplit::shared = nullptr;

TEST_F(PaneSplit, EntriesAreInTheViewMenuAndFollowAndSetTheActiveTab)
{
    ASSERT_EQ(plugin->Initialize(), 0);
    const QList<QAction*> menu = wiring.viewMenu->actions();
    ASSERT_EQ(menu.size(), 5);
    EXPECT_TRUE(menu[0]->isSeparator());
    const char* texts[] = {"One View", "Two Views", "Three Views", "Four Views"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(menu[i + 1]->text().toStdString(), texts[i]);
        EXPECT_EQ(menu[i + 1]->shortcut(), QKeySequence(Qt::SHIFT | (Qt::Key_F1 + i)));
        EXPECT_EQ(menu[i + 1]->shortcutContext(), Qt::ApplicationShortcut);
        EXPECT_FALSE(menu[i + 1]->icon().isNull()) << texts[i];
    }
    EXPECT_EQ(Checked(), 1);

    // No tab yet: the entry is checked by its group but no layout changes.
    testing::internal::CaptureStdout();
    plugin->LayoutAction(2)->trigger();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QVL_RETURN_FAIL_IF_NULL: [Src/PaneSplitPlugIn:271]\n");
    EXPECT_EQ(plugin->SetViewLayout(2), qvl::STATUS_FAIL);

    const size_t logged = LogCount("UpdateGUIByModel: layoutType = 4");
    qvl::Ref<vk::IViewTab7> four = wiring.AddTab(4);
    Pump();
    EXPECT_EQ(Checked(), 4);
    EXPECT_TRUE(Holds(four.Get()));
    EXPECT_EQ(LogCount("UpdateGUIByModel: layoutType = 4"), logged + 1);
    // A debug entry on the main channel, naming the plug-in's source and line.
    const svctest::LogEntry& entry = wiring.tabs.logger->entries.back();
    EXPECT_EQ(entry.channel, "Main");
    EXPECT_EQ(entry.level, qvl::LOG_DEBUG);
    EXPECT_EQ(entry.source, "com.velquor.vk.PaneSplitPlugIn/1.0");
    EXPECT_EQ(entry.function, "CPaneSplitPlugIn::UpdateGUIByModel");
    EXPECT_EQ(entry.file, "Src/PaneSplitPlugIn");
    EXPECT_EQ(entry.line, 104);

    plugin->LayoutAction(3)->trigger();
    EXPECT_EQ(LayoutOf(four.Get()), 3);
    EXPECT_EQ(Checked(), 3);

    // Another tab takes the tool bar; the first tab's one is deleted.
    qvl::Ref<vk::IViewTab7> one = wiring.AddTab(1);
    Pump();
    EXPECT_TRUE(Holds(one.Get()));
    EXPECT_EQ(Checked(), 1);
    EXPECT_EQ(ToolsWiring::TabWidget(four.Get())->findChildren<QToolBar*>().size(), 0);
    wiring.area->ActivateTab(four.Get());
    Pump();
    EXPECT_TRUE(Holds(four.Get()));
    EXPECT_EQ(Checked(), 3);

    // A change made elsewhere moves the check mark.
    four->SetViewLayoutType(2);
    EXPECT_EQ(Checked(), 2);
    // Layout types the entries do not name check "Four Views".
    EXPECT_EQ(plugin->LayoutAction(0), plugin->LayoutAction(4));

    plugin->Uninitialize();
    EXPECT_EQ(ToolsWiring::TabWidget(four.Get())->findChildren<QToolBar*>().size(), 0);
    EXPECT_EQ(wiring.viewMenu->actions().size(), 5);
}

TEST_F(PaneSplit, HiddenActiveViewGivesWayToTheVisibleViewOfHighestIndex)
{
    ASSERT_EQ(plugin->Initialize(), 0);
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(3);
    QWidget* widget = ToolsWiring::TabWidget(tab.Get());
    widget->resize(600, 400);
    widget->show();
    Pump();
    qvl::Ref<vk::IDataView10> third = ToolsWiring::View(tab.Get(), 2);
    ASSERT_EQ(tab->ActivateView(third.Get()), 0);

    plugin->LayoutAction(1)->trigger();
    EXPECT_EQ(LayoutOf(tab.Get()), 1);
    qvl::Ref<qvl::IObject> active;
    tab->GetActiveView(active.OutParam());
    EXPECT_TRUE(qvl::SameObject(active.Get(), ToolsWiring::View(tab.Get(), 0).Get()));
    // The hidden views are kept and come back.
    plugin->LayoutAction(3)->trigger();
    EXPECT_GE(tab->GetViewsCount(), 3);
    EXPECT_TRUE(qvl::SameObject(ToolsWiring::View(tab.Get(), 2).Get(), third.Get()));
    widget->hide();
}

TEST_F(PaneSplit, ATabAnnouncedAgainGetsOneMoreConnectionAndAnotherTabStartsFromOne)
{
    ASSERT_EQ(plugin->Initialize(), 0);
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    Pump();
    // The area activates no tab and then the same one again: the tab keeps
    // its connection and gets one more each time.
    for (int round = 0; round < 3; ++round) {
        wiring.area->ActivateTab(nullptr);
        wiring.area->ActivateTab(tab.Get());
        Pump();
    }
    EXPECT_TRUE(Holds(tab.Get()));
    size_t before = LogCount("OnViewLayoutChanged");
    tab->SetViewLayoutType(2);
    EXPECT_EQ(LogCount("OnViewLayoutChanged"), before + 4);
    bool named = false;
    for (const auto& entry : wiring.tabs.logger->entries)
        if (entry.message == "OnViewLayoutChanged")
            named = entry.function == "CPaneSplitPlugIn::OnViewLayoutChanged" && entry.file == "Src/PaneSplitPlugIn" &&
                    entry.line == 88 && entry.level == qvl::LOG_DEBUG;
    EXPECT_TRUE(named);

    // Another tab drops them and starts from one.
    qvl::Ref<vk::IViewTab7> other = wiring.AddTab(1);
    Pump();
    EXPECT_TRUE(Holds(other.Get()));
    before = LogCount("OnViewLayoutChanged");
    other->SetViewLayoutType(2);
    EXPECT_EQ(LogCount("OnViewLayoutChanged"), before + 1);
}

TEST_F(PaneSplit, OnlyTheMasterOfTheRoomGetsAnEnabledBarWhileEntriesAndShortcutsWorkInEveryRole)
{
    qvl::Ref<qvltest::CSharedSessionStandIn> session(new qvltest::CSharedSessionStandIn);
    qvltest::SetImport(plugin.Get(), "SharedSession", static_cast<coop::ISharedSession*>(session.Get()));
    ASSERT_EQ(plugin->Initialize(), 0);
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    session->roles[qvl::QueryRef<qvl::IObject>(tab.Get()).Get()] = coop::ROLE_LISTENER;
    Pump();
    ASSERT_NE(plugin->ToolBarWidget(), nullptr);
    EXPECT_FALSE(plugin->ToolBarWidget()->isEnabled());

    // The shortcuts and the menu entries stay enabled in every role and
    // change the layout.
    ASSERT_TRUE(plugin->LayoutAction(2)->isEnabled());
    plugin->LayoutAction(2)->trigger();
    EXPECT_EQ(LayoutOf(tab.Get()), 2);
    EXPECT_EQ(Checked(), 2);
    EXPECT_EQ(plugin->SetViewLayout(3), 0);
    EXPECT_EQ(LayoutOf(tab.Get()), 3);

    // A guest's bar is disabled as well; becoming master enables it once the
    // role change is delivered.
    session->SetRole(tab.Get(), coop::ROLE_GUEST);
    Pump();
    EXPECT_FALSE(plugin->ToolBarWidget()->isEnabled());
    session->SetRole(tab.Get(), coop::ROLE_MASTER);
    Pump();
    EXPECT_TRUE(plugin->ToolBarWidget()->isEnabled());
    plugin->LayoutAction(2)->trigger();
    EXPECT_EQ(LayoutOf(tab.Get()), 2);

    // A role change of another tab changes nothing here.
    qvl::Ref<vk::IViewTab7> other = wiring.AddTab(1);
    wiring.area->ActivateTab(tab.Get());
    Pump();
    session->SetRole(other.Get(), coop::ROLE_LISTENER);
    Pump();
    EXPECT_TRUE(plugin->ToolBarWidget()->isEnabled());

    // While the plug-in cannot tell the role, the bar keeps its state.
    session->roles[qvl::QueryRef<qvl::IObject>(tab.Get()).Get()] = coop::ROLE_LISTENER;
    session->knowsRooms = false;
    session->SetRole(tab.Get(), coop::ROLE_LISTENER);
    Pump();
    EXPECT_TRUE(plugin->ToolBarWidget()->isEnabled());
    plugin->LayoutAction(3)->trigger();
    EXPECT_EQ(LayoutOf(tab.Get()), 3);
    plugin->SetImport("SharedSession", nullptr);
}

TEST_F(PaneSplit, WithoutTheCooperativePlugInTheBarIsAlwaysEnabled)
{
    ASSERT_EQ(plugin->Initialize(), 0);
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(2);
    Pump();
    ASSERT_NE(plugin->ToolBarWidget(), nullptr);
    EXPECT_TRUE(plugin->ToolBarWidget()->isEnabled());
    plugin->LayoutAction(4)->trigger();
    EXPECT_EQ(LayoutOf(tab.Get()), 4);
}

TEST_F(PaneSplit, WithoutATabAreaTheRefusedConnectionReportsItselfAndTheEntriesStay)
{
    ASSERT_EQ(plugin->Initialize(), 0);
    plugin->Uninitialize();
    plugin->SetImport("Application", nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(plugin->Initialize(), 0) << "the entries were made by an earlier call";
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("QVL_RETURN_EPOINTER_IF_NULL: [qvl/helpers/Connect:85]\n"
                           "QVL_RETURN_FAIL_IF_FAILED: [qvl/Helpers/NotifyRef:33]\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(plugin->LayoutAction(1), nullptr);
}

TEST_F(PaneSplit, TheMetaObjectAnswersItsBasesByTheirOwnNames)
{
    EXPECT_STREQ(plugin->metaObject()->className(), "CPaneSplitPlugIn");
    EXPECT_EQ(plugin->metaObject()->methodCount(), plugin->metaObject()->methodOffset());
    for (const char* base : {"IGUIPlugin", "qvl::IImportsContainer", "qvl::Singleton<CPaneSplitPlugIn,IGUIPlugin>",
                             "qvl::ImportsContainerImpl<CPaneSplitPlugIn>"})
        EXPECT_NE(plugin->qt_metacast(base), nullptr) << base;
    EXPECT_EQ(plugin->qt_metacast("IGUIPlugin"), static_cast<IGUIPlugin*>(plugin.Get()));
    EXPECT_EQ(plugin->qt_metacast("qvl::ObjectImpl"), nullptr);
}

// The icons, in the first resource format, are registered before the
// plug-in's object is made and unregistered after it has gone.
TEST(PaneSplitLibrary, RegistersItsIconsBeforeItsObjectAndUnregistersThemAfter)
{
    const toolstest::PluginLifeLines lines =
        toolstest::LoadAndUnload(QVL_PLUGIN_DIR, "PaneSplit.qvllib", [](void* handle) {
            toolstest::ExpectOneObjectPerExport(handle, {"com.velquor.vk.PaneSplitPlugIn/1.0"},
                                                "com.velquor.vk.PaneSplitPlugIn/1.1");
        });
    ASSERT_TRUE(lines.loaded) << dlerror();
    EXPECT_EQ(lines.load, "resources registered 1\nPlugDLL created\n");
    EXPECT_EQ(lines.unload, "PlugDLL deleted\nresources unregistered 1\n");
}

}  // namespace
