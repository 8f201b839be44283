// The "Recent Files" submenu in the shell's own main window form: filled by
// the loads the aggregator announces, reloading a chosen entry into the
// in-memory server and a new view tab, and kept in the settings.
#include "HistoryWiring.h"

#include "MainFrameForm.h"

#include <MenuHost.h>
#include <ScratchFolder.h>
#include <TestApplication.h>

#include <qvl/Delivery.h>

#include <QAction>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace historytest;
using vk::client::IRecentFiles;

namespace {

// The order of the members matters. The application comes first because Qt allows no widget
// without one, and the wiring stands before the plug-in so that the imports are in place when the
// plug-in is fetched.
struct RecentFilesMenu : ::testing::Test {
    QApplication* app = TestApplication();
    HistoryWiring wiring;
    qvltest::ScratchFolder folder{"recent"};
    QMainWindow window;
    Ui_VKServerMainFrameClass form;
    Ref<toolstest::CMenuHost> host{new toolstest::CMenuHost};
    Ref<CRecentFilesPlugin> plugin = Instance<CRecentFilesPlugin>();

    // The plug-in is a singleton, so entries or a maximum left by an earlier test would show up
    // here; both are reset. The window and the application import must be ready before a test
    // calls Initialize, which puts the submenu into this form's File menu.
    RecentFilesMenu()
    {
        form.setupUi(&window);
        host->window = &window;
        Import<CRecentFilesPlugin>("Application", host->Application());
        Ref<IRecentFiles> list;
        plugin->GetRecentFiles(list.OutParam());
        list->Clear();
        list->SetMaxCount(CRecentFiles::kDefaultMaxCount);
    }
    // Asks the plug-in each time instead of keeping a reference, because loading from the settings
    // puts another list object in place of the current one.
    Ref<IRecentFiles> List()
    {
        Ref<IRecentFiles> list;
        plugin->GetRecentFiles(list.OutParam());
        return list;
    }
    // Runs before the members are destroyed, so the submenu is taken out while the window, the hub
    // and the settings still exist.
    ~RecentFilesMenu() override { plugin->Uninitialize(); }

    // The file must really exist, since the hub loads regular files only. The temporary stream
    // closes at the end of its statement, so the content is written before the path is returned.
    std::string File(const std::string& name)
    {
        const std::string path = folder.String() + "/" + name;
        std::ofstream(path) << "frames\n";
        return path;
    }
    // The announcement reaches the plug-in through the notification queue, hence the Pump before a
    // test looks at the menu.
    void Load(const std::string& path)
    {
        Ref<vk::IData> data;
        ASSERT_EQ(0, wiring.hub->LoadData(path.c_str(), data.OutParam()));
        Pump();
    }
    static void Pump()
    {
        // Work done in one queue can post to the other, so both are emptied several times instead
        // of once.
        for (int round = 0; round < 3; ++round) {
            PumpNotificationMessages();
            QCoreApplication::processEvents();
        }
    }
    QMenu* Submenu() { return plugin->Submenu(); }
    // The names of the data items in the in-memory server's projects.
    static std::vector<std::string> InMemoryNames()
    {
        // Flattens two levels, the projects of the server and the data in each, into one list of
        // names.
        std::vector<std::string> names;
        Ref<vk::IDataServer> server;
        hoststest::Hosts()->GetGenericServer(server.OutParam());
        Ref<ICollection> list;
        QueryRef<vk::IDataServer3>(server.Get())->GetProjects(list.OutParam());
        for (int i = 0; i < list->GetCount(); ++i) {
            Ref<ICollection> all;
            list->GetItemRef<vk::IDataFolder>(i)->GetAllData(all.OutParam());
            for (int j = 0; j < all->GetCount(); ++j) {
                Ref<IString> name;
                all->GetItemRef<vk::IData>(j)->GetName(name.OutParam());
                names.push_back(Text(name.Get()));
            }
        }
        return names;
    }
    // Takes the number as the menu shows it, starting at 1: number 2 is the action at index 1.
    // This holds because the entries stand before the separator and the clear action.
    void Choose(int number)
    {
        ASSERT_LT(number - 1, Submenu()->actions().size());
        Submenu()->actions().at(number - 1)->trigger();
        Pump();
    }
    void Screenshot(const std::string& name)
    {
        // popup() returns at once, where exec() would wait for a choice and the picture would not
        // be taken.
        Submenu()->popup(QPoint(40, 40));
        Pump();
        const std::filesystem::path dir = std::filesystem::path(QVL_ARTIFACT_DIR) / "history-panel";
        std::filesystem::create_directories(dir);
        Submenu()->grab().save(QString::fromStdString((dir / (name + ".png")).string()));
        Submenu()->hide();
    }
};

// The settings double is new for each test, so nothing is stored yet. The submenu is still
// created, only disabled and empty.
TEST_F(RecentFilesMenu, FirstStartShowsAGreyedSubmenuBeforeExit)
{
    ASSERT_EQ(0, plugin->Initialize());
    EXPECT_EQ(toolstest::MenuTexts(form.menuFile), (std::vector<std::string>{"Recent Files", "--", "&Exit"}));
    EXPECT_FALSE(Submenu()->isEnabled());
    EXPECT_TRUE(toolstest::MenuTexts(Submenu()).empty());
    bool initialised = false;
    plugin->IsInitialized(&initialised);
    EXPECT_TRUE(initialised);
}

// After both loads the second file is number 1 and the first is number 2. Choosing 2 loads the
// first file again, and that load is announced like any other, so the entry moves to the front
// instead of appearing twice.
TEST_F(RecentFilesMenu, LoadsFillTheMenuAndAChosenEntryIsReopened)
{
    ASSERT_EQ(0, plugin->Initialize());
    const std::string first = File("first.mov");
    const std::string second = File("second.mov");
    Load(first);
    EXPECT_TRUE(Submenu()->isEnabled());
    EXPECT_EQ(toolstest::MenuTexts(Submenu()),
              (std::vector<std::string>{"1 " + first, "--", "Clear Recent File List"}));
    Load(second);
    Screenshot("two-files");

    Choose(2);
    EXPECT_EQ(toolstest::MenuTexts(Submenu()),
              (std::vector<std::string>{"1 " + first, "2 " + second, "--", "Clear Recent File List"}));
    EXPECT_EQ(host->opened, std::vector<std::string>{"first.mov"});
    // Only the chosen file is in the server: the two plain loads filled the menu but added no data
    // to a project.
    EXPECT_EQ(InMemoryNames(), std::vector<std::string>{"first.mov"});
}

TEST_F(RecentFilesMenu, AnEntryWhoseFileIsGoneIsLoggedAndDropped)
{
    ASSERT_EQ(0, plugin->Initialize());
    const std::string kept = File("kept.mov");
    const std::string gone = File("gone.mov");
    Load(kept);
    Load(gone);
    std::filesystem::remove(gone);

    // Number 1 is the deleted file, as it was loaded last. The hub refuses it without an
    // announcement, so nothing puts the entry back after it is dropped.
    Choose(1);
    EXPECT_TRUE(host->opened.empty());
    EXPECT_EQ(toolstest::MenuTexts(Submenu()), (std::vector<std::string>{"1 " + kept, "--", "Clear Recent File List"}));
    ASSERT_FALSE(wiring.hosts.logger->entries.empty());
    const svctest::LogEntry& entry = wiring.hosts.logger->entries.back();
    EXPECT_EQ(entry.level, 5);
    EXPECT_EQ(entry.source, "com.velquor.vk.CRecentFilesPlugin/1.0");
    EXPECT_EQ(entry.function, "CRecentFilesPlugin::OnRecentFileClicked");
    EXPECT_EQ(entry.message, "Cannot load file or files \"" + gone + "\".");
}

// The menu rebuilt after a failed reload cannot be rebuilt once the submenu
// is gone: its check line names the plug-in's source as every other does.
TEST_F(RecentFilesMenu, AFailedRebuildAfterAFailedReloadNamesThePluginsSource)
{
    ASSERT_EQ(0, plugin->Initialize());
    const std::string gone = File("gone.mov");
    Load(gone);
    std::filesystem::remove(gone);
    QAction* entry = Submenu()->actions().at(0);
    // Deleting a menu also deletes the actions it owns. Taken out and given to the window, the
    // action outlives the submenu and can still be triggered.
    Submenu()->removeAction(entry);
    entry->setParent(&window);
    // The plug-in holds the submenu in a QPointer, which turns null here; that is the state in
    // which the menu cannot be rebuilt.
    delete Submenu();

    ::testing::internal::CaptureStdout();
    // There is no Pump before the capture ends, so the line has to be printed within trigger()
    // itself.
    entry->trigger();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // The text searched for stops before the line number, so moving code in the plug-in does not
    // break the test.
    EXPECT_NE(printed.find("QVL_ASSERT_AND_RETURN_IF_FAILED: [src/RecentFilesPlugin:"), std::string::npos) << printed;
    bool empty = false;
    // The entry leaves the list even though the menu could not follow.
    List()->IsEmpty(&empty);
    EXPECT_TRUE(empty);
}

// The folder is shown once, before the first name, and the last name stands without it. The hub
// sees two set loads, one from the test and one from the menu, and the second must carry the same
// paths in the same order.
TEST_F(RecentFilesMenu, ASetOfFilesIsOneEntryAndIsReloadedAsASet)
{
    ASSERT_EQ(0, plugin->Initialize());
    const std::vector<std::string> frames = {File("f1.jpg"), File("f2.jpg"), File("f3.jpg")};
    Ref<vk::IData> data;
    ASSERT_EQ(0, wiring.hub->LoadMultiData(datatest::Paths(frames).Get(), data.OutParam()));
    Pump();
    const std::string name = folder.String() + "/f1.jpg ... f3.jpg (3 files)";
    EXPECT_EQ(toolstest::MenuTexts(Submenu()), (std::vector<std::string>{"1 " + name, "--", "Clear Recent File List"}));
    Choose(1);
    ASSERT_EQ(wiring.hub->multiLoads.size(), 2u);
    EXPECT_EQ(wiring.hub->multiLoads.back(), frames);
    EXPECT_EQ(host->opened, std::vector<std::string>{"sequence"});
    // One entry, the separator and the clear action: the reload did not add a second entry.
    EXPECT_EQ(toolstest::MenuTexts(Submenu()).size(), 3u);
}

TEST_F(RecentFilesMenu, ClearingEmptiesTheListAlsoAfterARestart)
{
    ASSERT_EQ(0, plugin->Initialize());
    Load(File("a.mov"));
    // The clear action is the last one in the submenu and takes effect without a Pump.
    Submenu()->actions().last()->trigger();
    EXPECT_FALSE(Submenu()->isEnabled());
    EXPECT_TRUE(toolstest::MenuTexts(Submenu()).empty());
    ASSERT_EQ(0, plugin->Uninitialize());
    // Uninitialize removes the submenu, while the separator before Exit stays.
    EXPECT_EQ(toolstest::MenuTexts(form.menuFile), (std::vector<std::string>{"--", "&Exit"}));

    // Reads what Uninitialize stored, so the empty menu shows that the cleared list reached the
    // settings.
    ASSERT_EQ(0, plugin->Initialize());
    EXPECT_TRUE(toolstest::MenuTexts(Submenu()).empty());
}

TEST_F(RecentFilesMenu, AStoredListOfTwentyFiveShowsTheTwentyNewest)
{
    ASSERT_EQ(0, plugin->Initialize());
    // With -1 there is no maximum, so all 25 entries are kept and stored.
    List()->SetMaxCount(-1);
    for (int i = 1; i <= 25; ++i)
        Load(File(std::to_string(i) + ".mov"));
    ASSERT_EQ(0, plugin->Uninitialize());
    // Emptied after the save, so the entries seen below can come only from the settings. The
    // default maximum is set again before they are read.
    List()->Clear();
    List()->SetMaxCount(CRecentFiles::kDefaultMaxCount);

    ASSERT_EQ(0, plugin->Initialize());
    const std::vector<std::string> entries = toolstest::MenuTexts(Submenu());
    // Twenty entries, the separator and the clear action. 25.mov is the newest and gets number 1,
    // so number 20 is 25 - 19 = 6.
    ASSERT_EQ(entries.size(), 22u);
    EXPECT_EQ(entries.front(), "1 " + folder.String() + "/25.mov");
    EXPECT_EQ(entries[19], "20 " + folder.String() + "/6.mov");
}

// Unreadable text does not make Initialize fail: the plug-in goes on with its empty list, and
// Uninitialize writes that list over the text.
TEST_F(RecentFilesMenu, AStoredTextThatIsNoJsonGivesAnEmptyMenuAndIsOverwritten)
{
    wiring.settings->values[CRecentFilesPlugin::kSettingsKey] = "{ not json";
    ASSERT_EQ(0, plugin->Initialize());
    EXPECT_FALSE(Submenu()->isEnabled());
    ASSERT_EQ(0, plugin->Uninitialize());
    EXPECT_NE(wiring.settings->values[CRecentFilesPlugin::kSettingsKey].find("\"RecentFiles\":[]"), std::string::npos);
}

// Deleting the action also takes it out of the File menu, leaving no place to insert before.
// Initialize then fails without leaving a submenu or a separator behind.
TEST_F(RecentFilesMenu, WithoutAnExitActionTheFileMenuStaysAsItIs)
{
    delete form.action_Exit;
    EXPECT_EQ(-1, plugin->Initialize());
    EXPECT_TRUE(toolstest::MenuTexts(form.menuFile).empty());
    EXPECT_EQ(plugin->Submenu(), nullptr);
}

}  // namespace
