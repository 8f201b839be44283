// End-to-end runs of the real FacetDesk with ModuleHub, ShellFrame, every
// plug-in that the build has produced and small test plug-ins, each run in a
// folder of its own laid out as an installation. A driver plug-in plays the
// user and reports what it sees; every run is bounded by a time-out.
#include "EndToEnd.h"
#include "TestModels.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using qvltest::CommandResult;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Distinct colours in a region: drawn content has many, an empty area few.
int DistinctColours(const QImage& image, const Rect& r)
{
    std::set<QRgb> colours;
    for (int y = r.y; y < r.y + r.h && y < image.height(); y += 2)
        for (int x = r.x; x < r.x + r.w && x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

}  // namespace

TEST(ShellFrameEndToEnd, MainWindowShowsItsMenusDocksAndAccordions)
{
    Installation install("structure");
    // The screenshot is taken inside this run's installation, where no other
    // run can write it, and kept among the artifacts once read.
    const fs::path shot = install.Root() / "shellframe-main-window.png";
    CommandResult r = install.Run("structure", "SHELL_TEST_SCREENSHOT='" + shot.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Report(r.output, "menus"), "menuFile|menuView|menuHelp") << r.output;
    EXPECT_EQ(Report(r.output, "stylesheet"), "1 bold=0");
    // Other GUI plug-ins of the build may add pages of their own.
    EXPECT_NE(("|" + Report(r.output, "tabs com.velquor.vk.client.dock.left/1.0") + "|").find("|General|"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(Report(r.output, "tabs com.velquor.vk.client.dock.right/1.0").rfind("Hardware", 0), 0u)
        << "the hardware page stands before the general one" << r.output;
    EXPECT_NE(r.output.find("REPORT uninitialized"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(install.Root() / "osg-test.log")) << "the OSG log goes where the wiring file says";

    // The screenshot: the window's size, drawn docks on both sides and the
    // dark tab area between them.
    std::istringstream window(Report(r.output, "window"));
    int width = 0, height = 0;
    window >> width >> height;
    ASSERT_EQ(Report(r.output, "screenshot").rfind("saved=1", 0), 0u) << r.output;
    QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull());
    const fs::path artifacts = QVL_ARTIFACT_DIR;
    std::error_code ignored;
    fs::create_directories(artifacts, ignored);
    fs::copy_file(shot, artifacts / "shellframe-main-window.png", fs::copy_options::overwrite_existing, ignored);
    EXPECT_EQ(image.width(), width);
    EXPECT_EQ(image.height(), height);
    std::map<std::string, Rect> docks;
    for (const std::string& line : Reports(r.output, "dock")) {
        std::istringstream in(line);
        std::string name, visible;
        Rect rect;
        in >> name >> visible >> rect.x >> rect.y >> rect.w >> rect.h;
        EXPECT_EQ(visible, "visible=1") << line;
        docks[name] = rect;
    }
    ASSERT_EQ(docks.count("com.velquor.vk.client.dock.left/1.0"), 1u) << r.output;
    ASSERT_EQ(docks.count("com.velquor.vk.client.dock.right/1.0"), 1u) << r.output;
    const Rect left = docks["com.velquor.vk.client.dock.left/1.0"];
    const Rect right = docks["com.velquor.vk.client.dock.right/1.0"];
    EXPECT_LT(left.x + left.w, right.x);
    EXPECT_GT(DistinctColours(image, left), 8) << "the left dock shows its tab and panel";
    EXPECT_GT(DistinctColours(image, right), 8) << "the right dock shows its tab and panel";
    const Rect centre{left.x + left.w + 20, left.y + 40, right.x - (left.x + left.w) - 40, left.h / 2};
    ASSERT_GT(centre.w, 0);
    const QColor background(image.pixel(centre.x + centre.w / 2, centre.y + centre.h / 2));
    EXPECT_LT(background.lightness(), 80) << "the dark style is applied";
}

TEST(ShellFrameEndToEnd, FailingPluginGivesAnErrorBoxForEachOfItsErrors)
{
    Installation install("errors");
    install.AddFixture("ShellFailingPlugin");
    CommandResult r = install.Run("errors");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> boxes = qvltest::Reports(r.output, "errorbox");
    std::sort(boxes.begin(), boxes.end());
    EXPECT_EQ(boxes, (std::vector<std::string>{"title=Error text=Camera 1 is not connected",
                                               "title=Error text=Camera 2 is not connected",
                                               "title=Error text=Camera 3 is not connected",
                                               "title=Error text=Plugin initialization failed! Class id: "
                                               "\"com.velquor.test.ShellFailingPlugin/1.0\"."}))
        << r.output;
    // A plug-in that failed to start is never uninitialised.
    EXPECT_EQ(r.output.find("FAILING PLUGIN UNINITIALIZED"), std::string::npos) << r.output;
}

TEST(ShellFrameEndToEnd, VetoingListenerKeepsTheWindowOpen)
{
    Installation install("veto");
    install.AddFixture("ShellVetoListener");
    CommandResult r = install.Run("veto");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Report(r.output, "after-veto"), "visible=1") << r.output;
    const size_t veto = r.output.find("LISTENER VETOES");
    const size_t allow = r.output.find("LISTENER ALLOWS");
    ASSERT_NE(veto, std::string::npos) << r.output;
    ASSERT_NE(allow, std::string::npos) << r.output;
    // The vetoed close took nothing down: plug-ins are uninitialised only
    // after the second, accepted close.
    const size_t uninitialized = r.output.find("REPORT uninitialized");
    EXPECT_GT(uninitialized, allow) << r.output;
    EXPECT_EQ(r.output.find("REPORT uninitialized", uninitialized + 1), std::string::npos) << r.output;
}

TEST(ShellFrameEndToEnd, GeometrySurvivesRestartAndAMinimisedWindowComesBackMinimised)
{
    Installation install("geometry");
    CommandResult first = install.Run("geometry-save");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // The geometry lives in the settings store's file beside the program.
    std::ifstream settingsFile(install.Root() / "config.xml");
    const std::string settings((std::istreambuf_iterator<char>(settingsFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("<key name=\"Width\" value=\"1150\" />"), std::string::npos) << settings;
    EXPECT_NE(settings.find("<key name=\"FontWeight\" value=\"normal\" />"), std::string::npos) << settings;
    CommandResult second = install.Run("geometry-report");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(Report(second.output, "geometry"), "140 90 1150 720 state=0 visible=1") << second.output;

    CommandResult minimised = install.Run("geometry-minimised");
    ASSERT_EQ(minimised.exitCode, 0) << minimised.output;
    EXPECT_NE(Report(minimised.output, "geometry").find("state=1"), std::string::npos) << minimised.output;
    // The state bit is stored with the place and size and the next start
    // builds the window minimised.
    std::ifstream afterFile(install.Root() / "config.xml");
    const std::string stored((std::istreambuf_iterator<char>(afterFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("<key name=\"State\" value=\"1\" />"), std::string::npos) << stored;
    CommandResult after = install.Run("geometry-report");
    ASSERT_EQ(after.exitCode, 0) << after.output;
    EXPECT_EQ(Report(after.output, "geometry").rfind("140 90 1150 720 state=1", 0), 0u) << after.output;
}

TEST(ShellFrameEndToEnd, WorkerThreadNotificationReachesTheGuiThread)
{
    Installation install("delivery");
    CommandResult r = install.Run("delivery");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Report(r.output, "delivered"), "3 gui=3") << r.output;
}

TEST(ShellFrameEndToEnd, AStereoMovieNamedOnTheCommandLineOpensInANewTab)
{
    Installation install("opened");
    const fs::path movie = install.Root() / "stone_SBS.mp4";
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=320x120:rate=10:duration=1 -c:v mpeg4 '" + movie.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    CommandResult r = install.Run("opened", "", "'" + movie.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Report(r.output, "opened"),
              "tabs=1 title=stone_SBS.mp4 [Video] views=1 layers=1 selected=stone_SBS.mp4 [Video]")
        << r.output;
}

TEST(ShellFrameEndToEnd, StandardOutputGoesToTheConfiguredLogFile)
{
    Installation install("stdout", R"(<key name="StdOutLogPath" value="$APPDIR/stdout.log"/>)");
    CommandResult r = install.Run("structure");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream file(install.Root() / "stdout.log");
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Both C and C++ writers of every plug-in land in the file.
    EXPECT_NE(log.find("REPORT initialized structure"), std::string::npos) << log;
    EXPECT_NE(log.find("DRIVER STREAM initialized structure"), std::string::npos) << log;
    EXPECT_EQ(r.output.find("REPORT initialized"), std::string::npos) << r.output;
}

// A standard-output log that is no regular file (a FIFO that nobody reads)
// is refused, with the reason, and the start goes on with the output on the
// console; a relative name is a file of the log folder, never one of the
// folder the program was started from.
TEST(ShellFrameEndToEnd, StandardOutputLogIsARegularFileOfTheLogFolder)
{
    {
        Installation install("stdout-fifo", R"(<key name="StdOutLogPath" value="$APPDIR/stdout.fifo"/>)");
        const fs::path fifo = install.Root() / "stdout.fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        CommandResult r = install.Run("structure", "", "", 60);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(
            r.output.find("The log file \"" + fifo.string() + "\" is not written: it is a FIFO, not a regular file.\n"),
            std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("REPORT initialized structure"), std::string::npos) << r.output;
    }
    {
        Installation install("stdout-relative", R"(<key name="StdOutLogPath" value="logs/stdout.log"/>)");
        const fs::path folder = install.Root() / "log-folder";
        CommandResult r = install.Run("structure", "QVL_LOG_DIR='" + folder.string() + "'");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::ifstream file(folder / "logs" / "stdout.log");
        const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(log.find("REPORT initialized structure"), std::string::npos) << log;
        EXPECT_FALSE(fs::exists(install.Root() / "logs"));
    }
}

TEST(ShellFrameEndToEnd, FontWeightPicksTheStyleSheetAndIsWrittenBack)
{
    struct Case {
        const char* weight;
        const char* stylesheet;
        bool complaint;
    } cases[] = {
        {"bold", "1 bold=1", false},
        {"heavy", "0 bold=0", true},
    };
    for (const Case& c : cases) {
        Installation install(std::string("weight-") + c.weight);
        install.Write("config.xml", std::string("<config version=\"1.0\">\n    <section name=\"Style\">\n"
                                                "        <key name=\"FontWeight\" value=\"") +
                                        c.weight + "\" />\n    </section>\n</config>\n");
        CommandResult r = install.Run("structure");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(Report(r.output, "stylesheet"), c.stylesheet) << c.weight;
        EXPECT_EQ(r.output.find("Unable to set stylesheet, file not found\n") != std::string::npos, c.complaint)
            << r.output;
        std::ifstream file(install.Root() / "config.xml");
        const std::string settings((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(settings.find(std::string("<key name=\"FontWeight\" value=\"") + c.weight + "\" />"),
                  std::string::npos)
            << settings;
    }
}

// A model file named on the command line opens in a view drawn by the
// OpenSceneGraph renderer; its layer is selected, so the renderer's settings
// panel is shown. The window's picture is kept.
TEST(ShellFrameEndToEnd, AModelFileOpensInAViewWithTheRendererPanel)
{
    Installation install("model");
    const fs::path model = install.Root() / "cube.osgt";
    ASSERT_TRUE(shelltest::WriteModel(shelltest::UnitCube().get(), model.string()));
    const fs::path artifacts = QVL_ARTIFACT_DIR;
    fs::create_directories(artifacts);
    const fs::path shot = artifacts / "shellframe-model.png";
    CommandResult r =
        install.Run("model-opened", "SHELL_TEST_SCREENSHOT='" + shot.string() + "'", "'" + model.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string opened = Report(r.output, "opened");
    EXPECT_EQ(0u, opened.find("tabs=1 title=cube.osgt")) << r.output;
    EXPECT_NE(std::string::npos, opened.find("layers=1 selected=cube.osgt")) << r.output;
    EXPECT_EQ(Report(r.output, "renderer-panel"), "1 visible=1") << r.output;
    EXPECT_EQ(Report(r.output, "screenshot"), "saved=1") << r.output;
    EXPECT_EQ(r.output.find(": [shell/renderer/"), std::string::npos) << r.output;
}

// A copy of the installed wiring file with one more link that no plug-in
// answers: the start stops with the manager's error naming the link's
// contract, before any window, and FacetDesk exits with -1; never an empty
// window in silence.
TEST(ShellFrameEndToEnd, AWiringLinkThatNoPlugInAnswersStopsTheStartNamingItsContract)
{
    struct Case {
        const char* label;
        const char* contract;
        const char* id;
    } cases[] = {
        {"an id no plug-in has", "com.velquor.vk.GUIPluginContract/1.0", "com.velquor.vk.Nobody/1.0"},
        {"the application itself", "com.velquor.vk.GUIPluginContract/1.0",
         "com.velquor.vk.server.CApplicationClass/1.3"},
    };
    for (const Case& c : cases) {
        Installation install("unresolved-link");
        std::ifstream file(fs::path(qvltest::Installation::BinDir()) / "FacetDesk.qvlconfig.xml");
        std::string wiring((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_NE(wiring.find("</qvlconfig>"), std::string::npos) << c.label;
        wiring.replace(wiring.find("</qvlconfig>"), std::string::npos,
                       std::string("  <Link>\n    <contract>") + c.contract + "</contract>\n    <id>" + c.id +
                           "</id>\n  </Link>\n</qvlconfig>\n");
        install.Write("FacetDesk.qvlconfig.xml", wiring);
        CommandResult r = install.Run("structure", "", "", 120, 255);
        EXPECT_EQ(r.exitCode, 255) << c.label << "\n" << r.output;
        EXPECT_NE(r.output.find(std::string("Error! Import restricted, but referenced implementation not found for "
                                            "contract \"") +
                                c.contract + "\"!\n"),
                  std::string::npos)
            << c.label << "\n"
            << r.output;
        EXPECT_NE(r.output.find("Dependencies are not satisfied. See log for details"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("REPORT initialized"), std::string::npos) << "no plug-in started\n" << r.output;
    }
}

// A crash report carries the wiring file that the program read: the one
// beside the program, or the one given with -c, whose copy in the report is
// that file's own text.
TEST(ShellFrameEndToEnd, ACrashReportCarriesTheWiringFileThatWasRead)
{
    Installation install("crash-wiring");
    const fs::path beside = install.Root() / "FacetDesk.qvlconfig.xml";
    const fs::path given = install.Root() / "wirings" / "given.qvlconfig.xml";
    install.Write("wirings/given.qvlconfig.xml", qvltest::ReadFile(beside.string()) + "<!-- given with -c -->\n");
    const struct {
        const char* name;
        std::string args;
        fs::path read;
    } cases[] = {{"beside", "", beside}, {"given", "-c '" + given.string() + "'", given}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path logs = install.Root() / (std::string("logs-") + c.name);
        CommandResult r = install.Run("crash", "QVL_LOG_DIR='" + logs.string() + "'", c.args, 120, 128 + SIGSEGV);
        ASSERT_NE(r.output.find("REPORT crashing"), std::string::npos) << r.output;
        std::vector<fs::path> reports;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(logs / "crash-reports", ignored))
            reports.push_back(entry.path());
        ASSERT_EQ(reports.size(), 1u) << r.output;
        std::string attached;
        std::istringstream info(qvltest::ReadFile((reports[0] / "crashinfo.xml").string()));
        for (std::string line; std::getline(info, line);)
            if (line.find("description=\"Config file\"") != std::string::npos)
                attached = line;
        EXPECT_NE(attached.find("source=\"" + c.read.string() + "\""), std::string::npos) << attached;
        EXPECT_NE(attached.find("present=\"true\""), std::string::npos) << attached;
        EXPECT_EQ(qvltest::ReadFile((reports[0] / "files" / c.read.filename()).string()),
                  qvltest::ReadFile(c.read.string()));
    }
}
