// The "Services" panel in the shell's real dock accordion, following the
// registry's events with one rebuild per burst and keeping each row's
// expanded state on its object.
#include "HostRosterPlugin.h"
#include "ProjectList.h"

#include "RosterTestWiring.h"

#include <StorageHostsWiring.h>
#include <TestApplication.h>

#include <qvl/interfaces/IUserDataContainer.h>
#include <qvl/interfaces/IVariant.h>

#include <QMetaMethod>
#include <QToolBar>

#include <gtest/gtest.h>

#include <thread>

using namespace qvl;
using datatest::Import;
using datatest::Instance;

namespace {

using rostertest::CDockHost;

// Members are built in this order and torn down in reverse: the application comes before any
// widget, and the wiring and dock host before the plug-in. The constructor doesn't call
// Initialize; each test that needs the panel does so itself, which leaves room to change an import
// first.
struct ServicesPanelTest : ::testing::Test {
    QApplication* app = TestApplication();
    hoststest::Wiring wiring;
    Ref<CDockHost> host{new CDockHost};
    Ref<CHostRosterPlugin> plugin = Instance<CHostRosterPlugin>();

    ServicesPanelTest()
    {
        Ref<vk::IDataServer> generic;
        hoststest::Hosts()->GetGenericServer(generic.OutParam());
        rostertest::ImportPanelServices(host->Application(), wiring.logger.Get());
    }
    ~ServicesPanelTest() override
    {
        // The plug-in is shut down while the host and the wiring still live, and before the
        // project data goes. The first test counts on exactly one project at the start, so
        // projects left behind could upset its numbers.
        plugin->Uninitialize();
        Ref<vk::IDataServer> server;
        hoststest::Hosts()->GetGenericServer(server.OutParam());
        QueryRef<vk::IGenericDataServer>(server.Get())->DeleteAllProjectData();
    }
    // The logger's entries pile up over the whole test, so a caller takes the count before and
    // after and uses the difference. The message has to match in full.
    int PreventedLines()
    {
        int count = 0;
        for (const auto& entry : wiring.logger->entries)
            count += entry.message == "Prevent from updating servers list";
        return count;
    }
    // Raises two registry events per call, one for activating the server and one for deactivating
    // it. The server is fetched anew inside the call, so a worker thread can run it without
    // sharing a reference.
    void FireServerUpdated()
    {
        Ref<vk::IDataServer> server;
        hoststest::Hosts()->GetGenericServer(server.OutParam());
        hoststest::Hosts()->ActivateServerObj(server.Get());
        hoststest::Hosts()->DeactivateServerObj(server.Get());
    }
};

TEST_F(ServicesPanelTest, ThePanelStandsInTheServicesTabWithItsTree)
{
    ASSERT_EQ(0, plugin->Initialize());
    EXPECT_EQ(host->tabs, std::vector<std::string>{"com.velquor.vk.client.tabs.services/1.0"});
    QWidget* panel = host->accordion->findChild<QWidget*>("ServicesList");
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->findChild<ProjectList*>("ProjectList"), nullptr);
    ASSERT_NE(panel->findChild<QToolBar*>(), nullptr);
    // The single top-level row is the server; projects are its children.
    EXPECT_EQ(plugin->Tree()->topLevelItemCount(), 1);

    // "Create new project" adds a project to the in-memory server.
    panel->findChild<QToolBar*>()->actions().first()->trigger();
    QCoreApplication::processEvents();
    // Two children mean the one that was there from the start plus the new one. The count is read
    // after the event loop has run because the tree does not follow a registry event at once.
    EXPECT_EQ(plugin->Tree()->topLevelItem(0)->childCount(), 2);
}

// The signal and the slots that the panel's meta-object offers, in order.
TEST_F(ServicesPanelTest, TheMetaInterfaceListsTheSignalThenTheSlots)
{
    // methodOffset skips what QObject and the other bases bring, so just the panel's own methods
    // are compared. moc puts signals before slots and keeps the order of declaration, so moving,
    // renaming or adding a slot in the header fails this test.
    const QMetaObject* meta = plugin->metaObject();
    std::vector<std::string> methods;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods.push_back(meta->method(i).methodSignature().toStdString());
    EXPECT_EQ(methods,
              (std::vector<std::string>{"needUpdateServersList()", "OnItemSelectionChanged()",
                                        "OnItemActivated(QTreeWidgetItem*)", "OnItemDoubleClick(QTreeWidgetItem*,int)",
                                        "OnLinkClicked()", "OnUnlinkClicked()", "OnNewProjectActionClicked()",
                                        "OnNewFolderActionClicked()", "OnItemClicked(QTreeWidgetItem*,int)",
                                        "OnOpenDataInExplorer(vk::IData*)", "OnItemExpanded(QTreeWidgetItem*)",
                                        "OnItemCollapsed(QTreeWidgetItem*)", "UpdateServersList()"}));
    // Every one but the signal is a private slot, the rebuild included.
    for (int i = meta->methodOffset() + 1; i < meta->methodCount(); ++i) {
        EXPECT_EQ(meta->method(i).methodType(), QMetaMethod::Slot) << meta->method(i).methodSignature().data();
        EXPECT_EQ(meta->method(i).access(), QMetaMethod::Private) << meta->method(i).methodSignature().data();
    }
    // indexOfMethod wants the normalised signature, with no spaces. The parameter names come from
    // the header's declaration, so renaming one there shows up here.
    const QMetaMethod clicked = meta->method(meta->indexOfMethod("OnItemClicked(QTreeWidgetItem*,int)"));
    EXPECT_EQ(clicked.parameterNames(), (QList<QByteArray>{"in_pItem", "in_iColumn"}));

    // The tree's own: its signal, then its three slots, with their parameters.
    const QMetaObject* tree = &ProjectList::staticMetaObject;
    // The static meta-object needs no tree instance, which is why this test never initializes the
    // plug-in.
    std::vector<std::string> treeMethods;
    for (int i = tree->methodOffset(); i < tree->methodCount(); ++i) {
        const QMetaMethod method = tree->method(i);
        // Each name is added with a space before it, so a method without parameters stays a bare
        // signature.
        std::string names;
        for (const QByteArray& name : method.parameterNames())
            names += " " + name.toStdString();
        treeMethods.push_back(method.methodSignature().toStdString() + names);
    }
    EXPECT_EQ(treeMethods,
              (std::vector<std::string>{"OpenDataInExplorer(vk::IData*) in_pData",
                                        "OnItemChanged(QTreeWidgetItem*,int) item column", "OnItemSelectionChanged()",
                                        "OnShowContextMenu(QPoint) in_point"}));
}

// Without the data server registry the panel still comes up, with an empty
// tree and its tool bar.
TEST_F(ServicesPanelTest, WithoutTheRegistryThePanelComesUpEmpty)
{
    // The null import has to come before Initialize, as it takes the place of the registry that
    // the plug-in would otherwise start with.
    Import<CHostRosterPlugin>("StorageHosts", nullptr);
    EXPECT_EQ(0, plugin->Initialize());
    QWidget* panel = host->accordion->findChild<QWidget*>("ServicesList");
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->findChild<QToolBar*>(), nullptr);
    ASSERT_NE(plugin->Tree(), nullptr);
    EXPECT_EQ(plugin->Tree()->topLevelItemCount(), 0);
    // Creating a project with no registry behind it must do nothing: the action is triggered, the
    // loop runs, and the tree is still empty.
    panel->findChild<QToolBar*>()->actions().first()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(plugin->Tree()->topLevelItemCount(), 0);
}

TEST_F(ServicesPanelTest, ABurstOfEventsCostsOneRebuild)
{
    ASSERT_EQ(0, plugin->Initialize());
    // The baseline is taken after Initialize, so rebuilds made while the panel comes up are not
    // counted.
    const int before = plugin->RebuildCount();
    const int prevented = PreventedLines();
    for (int i = 0; i < 5; ++i)
        FireServerUpdated();
    EXPECT_EQ(plugin->RebuildCount(), before) << "never inside the event's own call";
    QCoreApplication::processEvents();
    EXPECT_EQ(plugin->RebuildCount(), before + 1);
    // Five calls raise ten events. The first one asks for the rebuild and the other nine find it
    // pending, each writing one line, hence at least 9.
    EXPECT_GE(PreventedLines() - prevented, 9);

    // An event from a worker thread is rebuilt on the GUI thread.
    std::thread worker([this] { FireServerUpdated(); });
    // Joining first makes sure the worker's request is already queued when the loop runs;
    // otherwise processEvents could return before it arrives and the count would stay at before +
    // 1.
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(plugin->RebuildCount(), before + 2);
}

TEST_F(ServicesPanelTest, ACollapsedProjectStaysCollapsedAfterARebuild)
{
    ASSERT_EQ(0, plugin->Initialize());
    QTreeWidgetItem* project = plugin->Tree()->topLevelItem(0)->child(0);
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->isExpanded()) << "never touched: expanded";
    // Collapsing through the item makes the tree emit its signal just as a user's click would, and
    // that is how the state reaches the project's object.
    project->setExpanded(false);
    rostertest::Rebuild(plugin.Get());
    // The row is looked up again because a rebuild may replace the items, and the old pointer must
    // not be used after it.
    project = plugin->Tree()->topLevelItem(0)->child(0);
    EXPECT_FALSE(project->isExpanded());
    EXPECT_TRUE(plugin->Tree()->topLevelItem(0)->isExpanded());
}

// A stored state that is no bool stops the walk with its check line: the rows
// after it are not expanded by this rebuild.
TEST_F(ServicesPanelTest, AStoredStateThatIsNoBoolStopsTheRestoring)
{
    ASSERT_EQ(0, plugin->Initialize());
    Ref<vk::IDataFolder> root =
        QueryRef<vk::IDataFolder>(plugin->Tree()->GetItemObject(plugin->Tree()->topLevelItem(0)->child(0)).Get());
    ASSERT_TRUE(root);
    // "Odd" is made before "Later", so the walk meets the bad state first and "Later" is a row
    // after it.
    Ref<vk::IDataFolder> odd = rostertest::NewFolder("Odd", root.Get());
    Ref<vk::IDataFolder> later = rostertest::NewFolder("Later", root.Get());
    // Gives "Later" a child, so its row has something to expand.
    Ref<datatest::CTestData> item = rostertest::AddItem(later.Get(), "inside");
    IVariantFactory* variants = VariantFactory::Instance().Get();
    // An int of 1 would pass for true if it were converted; the test shows that the type itself is
    // checked.
    QueryRef<IUserDataContainer>(odd.Get())->SetUserData(CHostRosterPlugin::kExpandedKey, variants->CreateInt(1).Get());
    ::testing::internal::CaptureStdout();
    rostertest::Rebuild(plugin.Get());
    const std::string output = ::testing::internal::GetCapturedStdout();
    // The text stops at the colon before the line number, so moving code in the plug-in's source
    // does not break the test.
    EXPECT_NE(output.find("QVL_FORWARD_FAILURE: [src/CHostRosterPlugin:"), std::string::npos) << output;
    ProjectList* tree = plugin->Tree();
    EXPECT_TRUE(tree->FindItemByObject(root.Get())->isExpanded()) << "rows before it are restored";
    // A row with no stored state is normally expanded, so a collapsed one here proves that the
    // walk never reached it.
    EXPECT_FALSE(tree->FindItemByObject(later.Get())->isExpanded());
}

}  // namespace
