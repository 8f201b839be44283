// The panel's own gestures in the shell's real accordion: the tool bar's
// new-folder, link and unlink actions following the selection, the links
// menu of a data row, opening data on activation, choosing the project, and
// showing a data file's folder through the desktop.
#include "HostRosterPlugin.h"
#include "ProjectList.h"
#include "RosterTestWiring.h"

#include <ScratchFolder.h>
#include <TestApplication.h>

#include <vk/ICaseFile.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QHeaderView>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace qvl;
using datatest::Instance;
using datatest::Text;

namespace {

// Takes the addresses the desktop is asked to open.
class CDesktop : public QObject {
    Q_OBJECT
public:
    CDesktop() { QDesktopServices::setUrlHandler("file", this, "Open"); }
    ~CDesktop() override { QDesktopServices::unsetUrlHandler("file"); }
public slots:
    void Open(const QUrl& url) { opened.push_back(url.toLocalFile().toStdString()); }

public:
    std::vector<std::string> opened;
};

// An application that cannot open data in a view.
class CFailingHost : public rostertest::CDockHost {
public:
    int OpenData(vk::IData*, IObject*) override { return -1; }
};

struct ServicesActionsTest : ::testing::Test {
    QApplication* app = TestApplication();
    hoststest::Wiring wiring;
    Ref<rostertest::CDockHost> host{new rostertest::CDockHost};
    Ref<CHostRosterPlugin> plugin = Instance<CHostRosterPlugin>();
    Ref<vk::ICaseFile> project;
    Ref<vk::IDataFolder> root;
    qvltest::ScratchFolder scratch;

    ServicesActionsTest()
    {
        rostertest::ImportPanelServices(host->Application(), wiring.logger.Get());
        Ref<vk::IDataServer> server;
        hoststest::Hosts()->GetGenericServer(server.OutParam());
        Ref<ICollection> projects;
        QueryRef<vk::IDataServer3>(server.Get())->GetProjects(projects.OutParam());
        project = projects->GetItemRef<vk::ICaseFile>(0);
        root = QueryRef<vk::IDataFolder>(project.Get());
        EXPECT_EQ(0, plugin->Initialize());
    }
    ~ServicesActionsTest() override
    {
        plugin->Uninitialize();
        Ref<vk::IDataServer> server;
        hoststest::Hosts()->GetGenericServer(server.OutParam());
        QueryRef<vk::IGenericDataServer>(server.Get())->DeleteAllProjectData();
    }
    ProjectList* Tree() { return plugin->Tree(); }
    QTreeWidgetItem* Row(IObject* object)
    {
        QTreeWidgetItem* row = Tree()->FindItemByObject(object);
        EXPECT_NE(row, nullptr);
        return row;
    }
    void Select(const std::vector<QTreeWidgetItem*>& rows)
    {
        Tree()->clearSelection();
        for (QTreeWidgetItem* row : rows)
            row->setSelected(true);
    }
    std::string File(const char* name)
    {
        const std::filesystem::path path = scratch.Path() / name;
        std::ofstream(path) << "x";
        return path.string();
    }
    // Which of new folder, link and unlink are enabled, and whether each
    // icon says so.
    std::vector<bool> Enabled()
    {
        std::vector<bool> states;
        const std::pair<QAction*, const char*> actions[] = {{plugin->NewFolderAction(), "folder.png"},
                                                            {plugin->LinkAction(), "link.png"},
                                                            {plugin->UnlinkAction(), "unlink.png"}};
        for (const auto& action : actions) {
            const QImage shown = action.first->icon().pixmap(24, 24).toImage();
            const QImage enabledIcon = ProjectList::ResourceIcon(action.second).pixmap(24, 24).toImage();
            EXPECT_EQ(action.first->isEnabled(), shown == enabledIcon) << action.second;
            states.push_back(action.first->isEnabled());
        }
        return states;
    }
};

TEST_F(ServicesActionsTest, TheToolBarFollowsTheSelection)
{
    Ref<vk::IDataFolder> scans = rostertest::NewFolder("Scans", root.Get());
    Ref<datatest::CTestData> a = rostertest::AddItem(root.Get(), "a");
    Ref<datatest::CTestData> b = rostertest::AddItem(scans.Get(), "b");
    rostertest::Rebuild(plugin.Get());
    QToolBar* tools = host->accordion->findChild<QToolBar*>();
    ASSERT_NE(tools, nullptr);
    std::vector<std::string> texts;
    for (QAction* action : tools->actions())
        texts.push_back(action->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Create new project", "Create new folder", "Link selected data",
                                               "Unlink selected data"}));

    struct Case {
        const char* name;
        std::vector<QTreeWidgetItem*> rows;
        std::vector<bool> enabled;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {false, false, false}},
        {"the server", {Tree()->topLevelItem(0)}, {false, false, false}},
        {"one project", {Row(root.Get())}, {true, false, false}},
        {"one folder", {Row(scans.Get())}, {true, false, false}},
        {"two folders", {Row(root.Get()), Row(scans.Get())}, {false, false, false}},
        {"one data item", {Row(a->Data())}, {false, false, false}},
        {"two data items", {Row(a->Data()), Row(b->Data())}, {false, true, false}},
    };
    for (const Case& c : cases) {
        Select(c.rows);
        EXPECT_EQ(Enabled(), c.enabled) << c.name;
    }
    plugin->LinkAction()->trigger();
    Select({Row(a->Data()), Row(b->Data())});
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, true}));
    plugin->UnlinkAction()->trigger();
    Select({Row(a->Data()), Row(b->Data())});
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, true, false}));

    // "Create new folder" puts "New Folder" first under the selected folder,
    // whose name editor opens after the rebuild.
    host->accordion->resize(360, 420);
    host->accordion->show();
    Select({Row(root.Get())});
    plugin->NewFolderAction()->trigger();
    rostertest::Rebuild(plugin.Get());
    QTreeWidgetItem* first = Row(root.Get())->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(0), "New Folder");
    QLineEdit* editor = nullptr;
    for (QLineEdit* open : Tree()->findChildren<QLineEdit*>())
        if (open->isVisible())
            editor = open;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "New Folder");
    const std::filesystem::path dir = std::filesystem::path(QVL_ARTIFACT_DIR) / "host-roster";
    std::filesystem::create_directories(dir);
    host->accordion->grab().save(QString::fromStdString((dir / "services-panel.png").string()));
}

TEST_F(ServicesActionsTest, TheLinksMenuNamesTheOtherItemsAndSelectsThem)
{
    Ref<datatest::CTestData> a = rostertest::AddItem(root.Get(), "a");
    Ref<datatest::CTestData> b = rostertest::AddItem(root.Get(), "b");
    Ref<datatest::CTestData> c = rostertest::AddItem(root.Get(), "c");
    Ref<datatest::CTestData> alone = rostertest::AddItem(root.Get(), "alone");
    rostertest::Rebuild(plugin.Get());
    Select({Row(a->Data()), Row(b->Data())});
    ASSERT_EQ(Tree()->LinkSelectedData(), 0);
    Select({Row(a->Data()), Row(b->Data()), Row(c->Data())});
    ASSERT_EQ(Tree()->LinkSelectedData(), 0);
    rostertest::Rebuild(plugin.Get());

    EXPECT_FALSE(plugin->MakeLinksMenu(Row(alone->Data())));
    std::unique_ptr<QMenu> menu = plugin->MakeLinksMenu(Row(a->Data()));
    ASSERT_TRUE(menu);
    EXPECT_EQ(toolstest::MenuTexts(menu.get()),
              (std::vector<std::string>{"Link 1: with 'b'", "Link 2: with 'c', 'b'"}));
    // The chosen link's items are also listed on the output, after an empty line.
    ::testing::internal::CaptureStdout();
    plugin->SelectLinkItems(menu->actions().at(1));
    std::string listed = ::testing::internal::GetCapturedStdout();
    listed = listed.substr(listed.rfind("\n\n") + 1);
    std::vector<std::string> names;
    for (size_t at = 1, end; (end = listed.find('\n', at)) != std::string::npos; at = end + 1)
        names.push_back(listed.substr(at, end - at));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"})) << listed;
    std::vector<std::string> selected;
    for (QTreeWidgetItem* row : Tree()->selectedItems())
        selected.push_back(row->text(0).toStdString());
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ServicesActionsTest, ActivationOpensDataOrShowsItsFolder)
{
    CDesktop desktop;
    Ref<datatest::CTestData> clip = rostertest::AddItem(root.Get(), "clip", File("clip.mov"));
    rostertest::Rebuild(plugin.Get());
    emit Tree()->itemActivated(Row(clip->Data()), 0);
    emit Tree()->itemActivated(Tree()->topLevelItem(0), 0);
    emit Tree()->itemActivated(Row(root.Get()), 0);
    EXPECT_EQ(host->opened, std::vector<std::string>{"clip"});
    EXPECT_TRUE(desktop.opened.empty());

    // When no view opens it, the file manager shows the file's folder.
    Ref<CFailingHost> failing(new CFailingHost);
    datatest::Import<CHostRosterPlugin>("Application", failing->Application());
    emit Tree()->itemActivated(Row(clip->Data()), 0);
    EXPECT_EQ(desktop.opened, std::vector<std::string>{scratch.Path().string()});
    datatest::Import<CHostRosterPlugin>("Application", host->Application());
}

TEST_F(ServicesActionsTest, TheContainingFolderOpensOnlyForFilesThatExist)
{
    CDesktop desktop;
    std::filesystem::create_directories(scratch.Path() / "odd; $(name)");
    const std::string odd = (scratch.Path() / "odd; $(name)" / "it's \"here\".png").string();
    std::ofstream(odd) << "x";
    const std::string first = File("f1.png");
    struct Case {
        const char* name;
        Ref<datatest::CTestData> item;
        std::vector<std::string> opened;
    };
    Ref<datatest::CTestData> series(new datatest::CTestData("series", {first, File("f2.png"), File("f3.png")}, true));
    const std::vector<Case> cases = {
        {"a file", datatest::Item("one", first), {scratch.Path().string()}},
        {"a name a shell would break up", datatest::Item("odd", odd), {(scratch.Path() / "odd; $(name)").string()}},
        {"several files: the first", series, {scratch.Path().string()}},
        {"a deleted file", datatest::Item("gone", (scratch.Path() / "gone.png").string()), {}},
        {"no file", datatest::Item("nothing"), {}},
    };
    for (const Case& c : cases) {
        desktop.opened.clear();
        emit Tree()->OpenDataInExplorer(c.item->Data());
        EXPECT_EQ(desktop.opened, c.opened) << c.name;
    }
}

TEST_F(ServicesActionsTest, DoubleClickChoosesTheProjectWhileNoDataIsSelected)
{
    Ref<vk::ICaseFile> second;
    Instance<CCaseFileFactory>()->CreateProject(second.OutParam());
    Ref<vk::IDataServer> server;
    hoststest::Hosts()->GetGenericServer(server.OutParam());
    Ref<ICollection> projects;
    QueryRef<vk::IDataServer3>(server.Get())->GetProjects(projects.OutParam());
    projects->Add(second.Get());
    Ref<datatest::CTestData> a = rostertest::AddItem(root.Get(), "a");
    rostertest::Rebuild(plugin.Get());

    Ref<vk::IDataFolder> secondFolder = QueryRef<vk::IDataFolder>(second.Get());
    emit Tree()->itemDoubleClicked(Row(secondFolder.Get()), 0);
    Ref<vk::ICaseFile> selected;
    hoststest::Hosts()->GetSelectedProject(selected.OutParam());
    EXPECT_EQ(selected.Get(), second.Get());

    ASSERT_GE(hoststest::Hosts()->SelectData(a->Data()), 0);
    Ref<vk::ICaseFile> before;
    hoststest::Hosts()->GetSelectedProject(before.OutParam());
    rostertest::Rebuild(plugin.Get());
    const QTreeWidgetItem* rows[] = {Row(secondFolder.Get()), Row(root.Get())};
    for (const QTreeWidgetItem* row : rows) {
        emit Tree()->itemDoubleClicked(const_cast<QTreeWidgetItem*>(row), 0);
        hoststest::Hosts()->GetSelectedProject(selected.OutParam());
        EXPECT_EQ(selected.Get(), before.Get()) << "a selected data item keeps the project";
    }
}

// Once the next menu pops up, chooses its entry as the keyboard does and
// records what the menu offered. Events handled before the menu shows (the
// rest of a click) pass it by.
void ChooseInNextPopup(const QString& entry, std::vector<std::string>& offered, QPoint* shownAt = nullptr,
                       int turns = 100)
{
    QTimer::singleShot(0, [entry, &offered, shownAt, turns] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            if (turns > 0)
                ChooseInNextPopup(entry, offered, shownAt, turns - 1);
            return;
        }
        offered = toolstest::MenuTexts(menu);
        if (shownAt != nullptr)
            *shownAt = menu->pos();
        for (QAction* action : menu->actions())
            if (action->text() == entry)
                menu->setActiveAction(action);
        QTest::keyClick(menu, menu->activeAction() != nullptr ? Qt::Key_Return : Qt::Key_Escape);
    });
}

TEST_F(ServicesActionsTest, MenusOpenUnderTheMouse)
{
    Ref<vk::IDataFolder> scans = rostertest::NewFolder("Scans", root.Get());
    Ref<datatest::CTestData> a = rostertest::AddItem(root.Get(), "a");
    Ref<datatest::CTestData> b = rostertest::AddItem(root.Get(), "b");
    host->accordion->resize(360, 420);
    host->accordion->show();
    rostertest::Rebuild(plugin.Get());
    Select({Row(a->Data()), Row(b->Data())});
    ASSERT_EQ(Tree()->LinkSelectedData(), 0);
    rostertest::Rebuild(plugin.Get());

    std::vector<std::string> offered;
    // A click on the link marker of a data row: its links, and the rows of
    // the chosen link selected.
    Tree()->clearSelection();
    QTreeWidgetItem* row = Row(a->Data());
    const QPoint onMarker(Tree()->header()->sectionViewportPosition(1) + Tree()->columnWidth(1) / 2,
                          Tree()->visualItemRect(row).center().y());
    QPoint shownAt;
    ChooseInNextPopup("Link 1: with 'b'", offered, &shownAt);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, onMarker);
    EXPECT_EQ(offered, std::vector<std::string>{"Link 1: with 'b'"});
    // Where column 1 begins on the row's top edge, taken from the tree widget
    // to the screen.
    const QRect rect = Tree()->visualItemRect(Row(a->Data()));
    EXPECT_EQ(shownAt, Tree()->mapToGlobal(QPoint(rect.right() - Tree()->columnWidth(1), rect.top())));
    std::vector<std::string> selected;
    for (QTreeWidgetItem* chosen : Tree()->selectedItems())
        selected.push_back(chosen->text(0).toStdString());
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"a", "b"}));

    // A right click on the folder row: its menu, whose link entries follow
    // the selection, and a new first sub-folder.
    ChooseInNextPopup("Add new folder", offered);
    emit Tree()->customContextMenuRequested(Tree()->visualItemRect(Row(scans.Get())).center());
    EXPECT_EQ(offered, (std::vector<std::string>{"Add new folder", "Unlink selected data", "Delete folder"}));
    Ref<ICollection2> subs;
    scans->GetSubFolders(subs.OutParam());
    EXPECT_EQ(subs->GetCount(), 1);
}

// The row builders refuse what they cannot build with a check line that names
// the plug-in's source, and add no row.
TEST_F(ServicesActionsTest, RowBuildersRefuseMissingServersAndParents)
{
    rostertest::Rebuild(plugin.Get());
    const int rows = Tree()->topLevelItemCount();
    Ref<datatest::CTestData> item = datatest::Item("loose");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(plugin->AddServerItem(nullptr), -7);
    EXPECT_EQ(plugin->AddDataItem(item->Data(), nullptr), -7);
    EXPECT_EQ(plugin->AddFolderItem(nullptr, root.Get(), nullptr), -7);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("QVL_CHECK_PRECOND: [src/CHostRosterPlugin:"), std::string::npos) << output;
    EXPECT_EQ(Tree()->topLevelItemCount(), rows);
    // A null folder or item is no failure: nothing is added.
    QTreeWidgetItem* top = Tree()->topLevelItem(0);
    const int children = top->childCount();
    EXPECT_EQ(plugin->AddFolderItem(nullptr, nullptr, top), 0);
    EXPECT_EQ(plugin->AddDataItem(nullptr, top), 0);
    EXPECT_EQ(top->childCount(), children);
}

// What the panel's gestures cannot do is said in a check line that names the
// plug-in's source, and nothing is started or shown.
TEST_F(ServicesActionsTest, RefusedGesturesWriteTheirCheckLines)
{
    const std::string gone = (scratch.Path() / "gone.png").string();
    struct Case {
        const char* name;
        Ref<datatest::CTestData> data;
        const char* check;
    };
    const Case cases[] = {
        {"no data", nullptr, "QVL_CHECK_PRECOND: [src/CHostRosterPlugin:"},
        {"no file name", datatest::Item("nameless"), "QVL_RETURN_FAIL_IF: [src/CHostRosterPlugin:"},
        {"deleted file", datatest::Item("gone", gone), "QVL_RETURN_FAIL_IF: [src/CHostRosterPlugin:"},
    };
    CDesktop desktop;
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        emit Tree()->OpenDataInExplorer(c.data ? c.data->Data() : nullptr);
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find(c.check), std::string::npos) << c.name << ": " << output;
    }
    EXPECT_TRUE(desktop.opened.empty());

    // A data row whose item belongs to no project has no links menu.
    Ref<datatest::CTestData> item = rostertest::AddItem(root.Get(), "listed");
    rostertest::Rebuild(plugin.Get());
    QTreeWidgetItem* row = Row(item->Data());
    ASSERT_NE(row, nullptr);
    Ref<ICollection2> data;
    root->GetData(data.OutParam());
    ASSERT_GE(data->Remove(item->Data()), 0);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(plugin->MakeLinksMenu(row));
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("QVL_ASSERT_AND_RETURN_IF_FAILED: [src/CHostRosterPlugin:"), std::string::npos) << output;
}

// "Open containing folder" on a session bus of the test's own (dbus-run-session):
// a file manager there is a real process on the bus, which selects the file; without
// one, or when it refuses, the desktop opens the file's folder.
struct ServicesFileManagerTest : ServicesActionsTest {
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("QVL_PRIVATE_SESSION_BUS"))
            GTEST_SKIP() << "runs on a private session bus, as HostRosterFileManagerTests";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }
    void TearDown() override
    {
        Settle();
        if (manager.state() != QProcess::NotRunning) {
            manager.kill();
            manager.waitForFinished(30000);
        }
        // The bus has let go of the name before the next test asks for it.
        Await([] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered(kService); });
    }
    // Lets every answer of the running file manager reach the panel: the bus keeps
    // the order of one sender's messages, and the manager answers its calls in
    // turn, so once it answers Settle its earlier answers have arrived, and the
    // event loop hands them on.
    void Settle()
    {
        if (manager.state() != QProcess::Running)
            return;
        const QDBusMessage ping =
            QDBusMessage::createMethodCall(kService, "/org/freedesktop/FileManager1", kService, "Settle");
        EXPECT_EQ(QDBusConnection::sessionBus().call(ping, QDBus::Block, 60000).type(), QDBusMessage::ReplyMessage);
        QCoreApplication::processEvents();
    }
    // Runs the event loop until the condition holds, for at most a minute.
    static bool Await(const std::function<bool()>& condition)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return condition();
    }
    // The next line the file manager writes, or "" when it writes none.
    std::string NextLine()
    {
        QElapsedTimer clock;
        clock.start();
        while (!manager.canReadLine() && manager.state() == QProcess::Running && clock.elapsed() < 60000)
            manager.waitForReadyRead(1000);
        return manager.canReadLine() ? manager.readLine().trimmed().toStdString() : std::string();
    }
    void StartFileManager(const QStringList& arguments)
    {
        manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager.start(HOSTROSTER_FILE_MANAGER, arguments);
        ASSERT_TRUE(manager.waitForStarted(60000)) << manager.errorString().toStdString();
        ASSERT_EQ(NextLine(), "ready");
    }

    static constexpr const char* kService = "org.freedesktop.FileManager1";
    QProcess manager;
};

TEST_F(ServicesFileManagerTest, TheFileManagerSelectsTheFileInItsFolder)
{
    CDesktop desktop;
    StartFileManager({});
    std::filesystem::create_directories(scratch.Path() / "odd; $(name)");
    const std::string odd = (scratch.Path() / "odd; $(name)" / "it's #1 \"here\".png").string();
    std::ofstream(odd) << "x";
    Ref<datatest::CTestData> series(new datatest::CTestData("series", {File("f1.png"), File("f2.png")}, true));
    const std::pair<Ref<datatest::CTestData>, std::string> cases[] = {
        {datatest::Item("odd", odd), odd},
        {series, (scratch.Path() / "f1.png").string()},
    };
    for (const auto& c : cases) {
        emit Tree()->OpenDataInExplorer(c.first->Data());
        const std::string line = NextLine();
        ASSERT_EQ(line.rfind("ShowItems ", 0), 0u) << line;
        const QUrl shown(QString::fromStdString(line.substr(10)), QUrl::StrictMode);
        EXPECT_TRUE(shown.isValid()) << line;
        EXPECT_EQ(shown.toLocalFile().toStdString(), c.second) << line;
    }
    // A deleted file shows nothing: the next line the manager writes is the file
    // after it.
    emit Tree()->OpenDataInExplorer(datatest::Item("gone", (scratch.Path() / "gone.png").string())->Data());
    emit Tree()->OpenDataInExplorer(datatest::Item("one", File("one.png"))->Data());
    EXPECT_EQ(QUrl(QString::fromStdString(NextLine().substr(10))).toLocalFile().toStdString(),
              (scratch.Path() / "one.png").string());
    Settle();
    EXPECT_TRUE(desktop.opened.empty()) << "a file manager that answers opens nothing more";
}

TEST_F(ServicesFileManagerTest, WithoutAFileManagerOrWhenItRefusesTheDesktopOpensTheFolder)
{
    CDesktop desktop;
    Ref<datatest::CTestData> item = datatest::Item("one", File("one.png"));

    // No file manager on the bus: the folder opens at once.
    emit Tree()->OpenDataInExplorer(item->Data());
    EXPECT_EQ(desktop.opened, std::vector<std::string>{scratch.Path().string()});

    // A file manager that refuses: the call succeeds, and the folder opens when the
    // refusal comes back.
    desktop.opened.clear();
    StartFileManager({"--refuse"});
    emit Tree()->OpenDataInExplorer(item->Data());
    EXPECT_EQ(NextLine().rfind("ShowItems ", 0), 0u);
    EXPECT_TRUE(Await([&] { return !desktop.opened.empty(); }));
    EXPECT_EQ(desktop.opened, std::vector<std::string>{scratch.Path().string()});
}

}  // namespace

#include "ServicesPanelActionsTests.moc"
