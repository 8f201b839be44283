// The "&Stereo Tests" submenu in the shell's own main window form, loading
// through the real data server registry, with the logger recording.
#include "PairTestPanelPlugin.h"

#include "MainFrameForm.h"

#include <MenuHost.h>
#include <ScratchFolder.h>
#include <ServiceTestDoubles.h>
#include <StorageHostsWiring.h>
#include <TestApplication.h>

#include <QDesktopServices>
#include <QMainWindow>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

using namespace qvl;
using datatest::Import;
using datatest::Instance;

namespace {

// Receives the addresses the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    // The desktop services call this slot by its name, "Open", so the name must match the one
    // given to setUrlHandler.
    void Open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }

public:
    std::vector<std::string> opened;
};

// Members are built in the order written, and the application has to exist before the window,
// since Qt allows no widget without one.
struct HelpMenuFixture : ::testing::Test {
    QApplication* app = TestApplication();
    hoststest::Wiring hosts;
    qvltest::ScratchFolder folder{"stereo-tests"};
    QMainWindow window;
    Ui_VKServerMainFrameClass form;
    Ref<toolstest::CMenuHost> host{new toolstest::CMenuHost};
    Ref<CPairTestPanelPlugin> plugin = Instance<CPairTestPanelPlugin>();

    HelpMenuFixture()
    {
        // Creates the Help menu under the object name by which the plug-in looks it up.
        form.setupUi(&window);
        host->window = &window;
        Import<CPairTestPanelPlugin>("Application", host->Application());
        Import<CPairTestPanelPlugin>("StorageHosts", static_cast<IObject*>(hoststest::Hosts().Get()));
        Import<CPairTestPanelPlugin>("Logger", hosts.logger.Get());
    }
    // Runs before the members are destroyed, so the window and its menus are still there to be
    // cleaned up.
    ~HelpMenuFixture() override { plugin->Uninitialize(); }

    std::string File(const std::string& name)
    {
        const std::string path = folder.String() + "/" + name;
        std::ofstream(path) << "pair\n";
        return path;
    }
    // A failed assertion in this helper ends the helper alone; the calling test goes on.
    void Configure(std::map<std::string, std::string> values)
    {
        Ref<svctest::CTestConfig> config(new svctest::CTestConfig(std::move(values)));
        ASSERT_EQ(0, plugin->SetConfig(config.Get()));
    }
    QMenu* Submenu() { return form.menuHelp->findChild<QMenu*>("menuStereoTests"); }
    // Works by object name, which for a test is its title. Triggering the action sends the real
    // signal, which OpenTest needs in order to know its sender.
    void Choose(const std::string& title)
    {
        QAction* action = Submenu()->findChild<QAction*>(QString::fromStdString(title));
        ASSERT_NE(action, nullptr) << title;
        action->trigger();
    }
};

TEST_F(HelpMenuFixture, ListsTheTestsWhoseFilesExistAboveTheOnlineHelp)
{
    // Test2 has no file on disk, so it is read but not shown. There is no Test4, so reading stops
    // there and Test5 is never reached although its file exists. That makes three tests and two
    // entries.
    Configure({{"HelpLink", "https://help.example/facetdesk"},
               {"Test1\\TestTitle", "Cube pair"},
               {"Test1\\Filename", File("cube.jps")},
               {"Test2\\TestTitle", "Missing pair"},
               {"Test2\\Filename", folder.String() + "/missing.jps"},
               {"Test3\\TestTitle", "Gem pair"},
               {"Test3\\Filename", File("gem.jps")},
               {"Test5\\TestTitle", "Unreachable"},
               {"Test5\\Filename", File("far.jps")}});
    ASSERT_EQ(0, plugin->Initialize());
    // "Online &Help" belongs to the form itself; the plug-in's own "Online Help" sits inside the
    // submenu.
    EXPECT_EQ(toolstest::MenuTexts(form.menuHelp), (std::vector<std::string>{"&Stereo Tests", "--", "Online &Help"}));
    EXPECT_EQ(toolstest::MenuTexts(Submenu()),
              (std::vector<std::string>{"Cube pair", "Gem pair", "--", "Online Help"}));
    EXPECT_EQ(plugin->Tests().size(), 3u);

    Choose("Gem pair");
    EXPECT_EQ(host->opened, std::vector<std::string>{"gem.jps"});
}

TEST_F(HelpMenuFixture, ATestThatFailsToLoadIsLoggedAndDropped)
{
    const std::string second = File("second.jps");
    Configure({{"HelpLink", "https://help.example"},
               {"Test1\\TestTitle", "First"},
               {"Test1\\Filename", File("first.jps")},
               {"Test2\\TestTitle", "Second PAIR"},
               {"Test2\\Filename", second},
               {"Test3\\TestTitle", "Third"},
               {"Test3\\Filename", File("third.jps")}});
    ASSERT_EQ(0, plugin->Initialize());
    // The file goes only after the menu was built, so the entry is there to be chosen and the load
    // then fails.
    std::remove(second.c_str());

    Choose("Second PAIR");
    EXPECT_TRUE(host->opened.empty());
    ASSERT_EQ(hosts.logger->entries.size(), 1u);
    const svctest::LogEntry& entry = hosts.logger->entries[0];
    EXPECT_EQ(entry.level, 5);
    EXPECT_EQ(entry.channel, "Main");
    EXPECT_EQ(entry.source, "com.velquor.vk.CPairTestPanelPlugin/1.0");
    EXPECT_EQ(entry.function, "CPairTestPanelPlugin::OpenTest");
    EXPECT_EQ(entry.message, "File: " + second + " was not loaded! The second pair will be removed from the list");
    // The refill must put the remaining tests above the separator and leave the help entry below
    // it.
    EXPECT_EQ(toolstest::MenuTexts(Submenu()), (std::vector<std::string>{"First", "Third", "--", "Online Help"}));
}

TEST_F(HelpMenuFixture, WithoutHelpLinkOrTestsTheSubmenuStandsEmptyAtTheTop)
{
    // A title without a file name ends the list at its first number, and an empty link brings
    // neither the inner separator nor the help entry.
    Configure({{"HelpLink", ""}, {"Test1\\TestTitle", "Title without a file"}});
    EXPECT_TRUE(plugin->Tests().empty());
    ASSERT_EQ(0, plugin->Initialize());
    EXPECT_TRUE(toolstest::MenuTexts(Submenu()).empty());
    EXPECT_EQ(toolstest::MenuTexts(form.menuHelp), (std::vector<std::string>{"&Stereo Tests", "--", "Online &Help"}));

    // Taken out and put back: once, at the top again.
    ASSERT_EQ(0, plugin->Uninitialize());
    // The submenu and its separator are both gone, and the form's own entry is untouched.
    EXPECT_EQ(toolstest::MenuTexts(form.menuHelp), std::vector<std::string>{"Online &Help"});
    ASSERT_EQ(0, plugin->Initialize());
    EXPECT_EQ(toolstest::MenuTexts(form.menuHelp), (std::vector<std::string>{"&Stereo Tests", "--", "Online &Help"}));
}

TEST_F(HelpMenuFixture, WithoutAHelpMenuNothingIsAdded)
{
    // Without a window CreateMenu returns null, which Initialize reports as -1.
    host->window = nullptr;
    EXPECT_EQ(-1, plugin->Initialize());
    // The window is put back so that the fixture's destructor finds the menu as usual.
    host->window = &window;
    EXPECT_EQ(toolstest::MenuTexts(form.menuHelp), std::vector<std::string>{"Online &Help"});
}

TEST_F(HelpMenuFixture, TestFilesNameEnvironmentVariables)
{
    setenv("QVL_PAIRS_DIR", "/opt/pairs", 1);
    unsetenv("QVL_PAIRS_UNSET");
    // Refers to itself: the expansion must still end.
    setenv("QVL_PAIRS_LOOP", "x$QVL_PAIRS_LOOP", 1);
    struct Case {
        const char* file;
        std::string expanded;
    };
    // An unset variable becomes nothing, and a dollar sign with no name after it stays. A name
    // runs on through underscores, so "$QVL_PAIRS_DIR_SUFFIX" is a different, unset variable and
    // leaves just ".jps". A backslash ends a name and is kept as it is.
    const std::vector<Case> cases = {
        {"$QVL_PAIRS_DIR\\cube.jps", "/opt/pairs\\cube.jps"},
        {"$QVL_PAIRS_UNSET/cube.jps", "/cube.jps"},
        {"cost $ 5.jps", "cost $ 5.jps"},
        {"$QVL_PAIRS_DIR_SUFFIX.jps", ".jps"},
    };
    for (const Case& c : cases) {
        // Neither the file nor the menu is needed here: the expanded path is read straight from
        // the list.
        Configure({{"Test1\\TestTitle", "T"}, {"Test1\\Filename", c.file}});
        ASSERT_EQ(plugin->Tests().size(), 1u);
        EXPECT_EQ(plugin->Tests()[0].second, c.expanded) << c.file;
    }
    Configure({{"Test1\\TestTitle", "T"}, {"Test1\\Filename", "$QVL_PAIRS_LOOP"}});
    ASSERT_EQ(plugin->Tests().size(), 1u);
    // The reference is 15 characters long, so its first occurrence must also be the end of the
    // text. However many rounds were expanded, one reference is left: in "xx$QVL_PAIRS_LOOP", 17
    // characters long, it is found at 2.
    EXPECT_EQ(plugin->Tests()[0].second.find("$QVL_PAIRS_LOOP"), plugin->Tests()[0].second.size() - 15);
}

// The link goes to the desktop's handler for its scheme, parsed tolerantly:
// a web address opens in the browser, any other link with its own handler.
TEST_F(HelpMenuFixture, OnlineHelpHandsTheLinkToTheDesktopsHandler)
{
    UrlCatcher catcher;
    // With these handlers in place the links reach the catcher and no browser is started.
    for (const char* scheme : {"http", "https", "file", "ftp"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
    struct Case {
        const char* link;
        const char* opened;
    };
    // The link with a space is accepted by the tolerant parsing, and the address reads back with
    // the space in it.
    const std::vector<Case> cases = {
        {"https://help.example/facetdesk?page=1", "https://help.example/facetdesk?page=1"},
        {"http://help.example/a b", "http://help.example/a b"},
        {"file:///usr/share/doc/facetdesk/index.html", "file:///usr/share/doc/facetdesk/index.html"},
        {"ftp://files.example/help", "ftp://files.example/help"},
    };
    ASSERT_EQ(0, plugin->Initialize());
    for (const Case& c : cases) {
        // Takes the previous submenu out, so that each round builds a new one holding a single
        // help entry.
        plugin->Uninitialize();
        Configure({{"HelpLink", c.link}});
        ASSERT_EQ(0, plugin->Initialize());
        // Drops the previous round's address, so the comparison below sees this click alone.
        catcher.opened.clear();
        // The help entry is found by its object name, not by the text it shows.
        Choose("testingOnlineHelp");
        EXPECT_EQ(catcher.opened, std::vector<std::string>{c.opened}) << c.link;
    }
    // The handlers point to the local catcher, so they are removed while it still exists.
    for (const char* scheme : {"http", "https", "file", "ftp"})
        QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace

#include "HelpMenuTests.moc"
