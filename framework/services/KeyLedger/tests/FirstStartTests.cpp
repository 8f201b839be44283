// The real FacetDesk, installed with every plug-in of the build and its
// shipped wiring file, started from an empty folder by a user whose home and
// configuration folders are scratch folders. A probe plug-in reports the
// window title and closes the window, so that every run ends the ordinary
// way: the settings are saved where the user's settings belong, the logs go
// to the log folder, and the start folder stays empty. Settings and wiring
// files that once crashed the start are tried the same way.
#include "Installation.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>
#include <sstream>
#include <map>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using qvltest::CommandResult;
using qvltest::Exists;
using qvltest::ReadFile;

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Report(const std::string& output, const std::string& key)
{
    const std::string head = "REPORT " + key + " ";
    const size_t at = output.find(head);
    if (at == std::string::npos)
        return "<missing>";
    const size_t end = output.find('\n', at);
    return output.substr(at + head.size(), end == std::string::npos ? std::string::npos : end - at - head.size());
}

std::string Deep(const char* element, int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += std::string("<") + element + " name=\"s\">";
    return text;
}

// One start tag with that many attributes, some 1.8 MB for 160,000.
std::string Wide(const char* element, int attributes)
{
    std::string text = std::string("<") + element;
    for (int i = 0; i < attributes; ++i)
        text += " a" + std::to_string(i) + "=\"\"";
    return text + ">";
}

class FirstStart : public ::testing::Test {
protected:
    FirstStart() : install(scratch / "install")
    {
        install.AddAllLibraries();
        install.AddAllPlugins();
        install.AddFixture(QVL_FIRST_START_FIXTURE_DIR, "FirstStartProbe");
        // The wiring file exactly as the build installs it beside the program.
        install.AddLibrary("FacetDesk.qvlconfig.xml");
        for (const fs::path& folder : {Start(), Home(), Temp()})
            fs::create_directories(folder);
    }

    fs::path Start() const { return scratch / "start"; }
    fs::path Home() const { return scratch / "home"; }
    fs::path Temp() const { return scratch / "tmp"; }
    fs::path LogFolder() const { return Home() / ".cache" / "FacetDesk"; }

    // configHome: the XDG_CONFIG_HOME of the run, unset when empty. The
    // user's cache folder and $QVL_LOG_DIR are never set: the log folder is
    // the default one.
    CommandResult Run(const std::string& configHome, const std::vector<std::string>& args = {},
                      const std::string& extraEnv = "", int expected = 0) const
    {
        std::string command = "cd '" + Start().string() +
                              "' && env -u XDG_CACHE_HOME -u QVL_LOG_DIR -u XDG_CONFIG_HOME HOME='" + Home().string() +
                              "' TMPDIR='" + Temp().string() + "'";
        if (!configHome.empty())
            command += " XDG_CONFIG_HOME='" + configHome + "'";
        // The bound only ends a start that hangs: a loaded machine may take
        // minutes over an ordinary one.
        command += " " + extraEnv + " timeout -k 5 300 '" + install.Program().string() + "'";
        for (const std::string& a : args)
            command += " '" + a + "'";
        return qvltest::RunProgram(command + " 2>&1", expected);
    }

    // A small picture made by ffmpeg; empty when it cannot be made.
    fs::path Picture(const std::string& name) const
    {
        const fs::path picture = scratch / name;
        const CommandResult made = qvltest::RunCommand(
            "ffmpeg -v error -y -f lavfi -i color=c=teal:s=48x32 -frames:v 1 '" + picture.string() + "' 2>&1");
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return made.exitCode == 0 ? picture : fs::path();
    }

    // A side-by-side movie of that many seconds at 25 frames a second, made
    // by ffmpeg; empty when it cannot be made.
    fs::path Movie(int seconds) const
    {
        const fs::path movie = scratch / "stone_SBS.mp4";
        const CommandResult made =
            qvltest::RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=320x120:rate=25 -t " +
                                std::to_string(seconds) + " -pix_fmt yuv420p '" + movie.string() + "' 2>&1");
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return made.exitCode == 0 ? movie : fs::path();
    }

    qvltest::ScratchFolder scratch{"first-start"};
    qvltest::Installation install;
};

// Two runs each, with and without XDG_CONFIG_HOME: the second run reads the
// settings that the first one saved.
TEST_F(FirstStart, SettingsGoToTheUserFolderAndNothingToTheStartFolder)
{
    const struct {
        const char* name;
        bool configHomeSet;
    } cases[] = {{"XDG_CONFIG_HOME set", true}, {"XDG_CONFIG_HOME unset", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Home());
        fs::create_directories(Home());
        const fs::path configHome = scratch / "xdg-config";
        fs::remove_all(configHome);
        const fs::path settings = (c.configHomeSet ? configHome : Home() / ".config") / "FacetDesk" / "config.xml";
        for (int run = 1; run <= 2; ++run) {
            const CommandResult r = Run(c.configHomeSet ? configHome.string() : "");
            ASSERT_EQ(r.exitCode, 0) << r.output;
            EXPECT_EQ(Report(r.output, "title"), "FacetDesk") << r.output;
            EXPECT_EQ(Entries(Start()), std::vector<std::string>{}) << "run " << run;
            ASSERT_TRUE(Exists(settings.string())) << "run " << run << "\n" << r.output;
            EXPECT_NE(ReadFile(settings.string()).find("FontWeight"), std::string::npos);
            EXPECT_EQ(Entries(settings.parent_path()), std::vector<std::string>{"config.xml"});
            EXPECT_TRUE(Exists((LogFolder() / "vk-osg.log").string())) << "the scene-graph log in the log folder";
            EXPECT_TRUE(fs::is_directory(LogFolder() / "crash-reports")) << "crash reports in the log folder";
        }
        EXPECT_FALSE(Exists((Home() / "config.xml").string()));
    }
}

// A movie playing for ten seconds prints nothing per frame but the lines the
// design gives for every frame: no other kind of line (its numbers set aside)
// stands more often in a ten-second run than in a three-second one by as much
// as a second of frames. The start itself may still load a few plug-ins after
// three seconds on a slow machine; a line for each frame would stand some 175
// times more. Written for every frame: the frame path's timers and frame line
// on the "Performance" channel (level 3), and the check lines of the movie's
// metadata getters, which the layer asks with each frame and which a movie
// without metadata of its own refuses.
TEST_F(FirstStart, PlaybackPrintsNoLinePerFrameButThoseOfTheFramePath)
{
    const fs::path movie = Movie(15);
    ASSERT_FALSE(movie.empty());
    const auto shapes = [&](int milliseconds) {
        const CommandResult r = Run((scratch / "xdg-config").string(), {movie.string(), "--play"},
                                    "FIRST_START_PROBE_CLOSE_MS=" + std::to_string(milliseconds));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::map<std::string, int> counts;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) {
            line.erase(std::remove_if(line.begin(), line.end(), [](unsigned char c) { return std::isdigit(c) != 0; }),
                       line.end());
            ++counts[line];
        }
        return counts;
    };
    const std::map<std::string, int> brief = shapes(3000);
    const std::map<std::string, int> longer = shapes(10000);
    const int framesInASecond = 25;
    const auto framePath = [](const std::string& shape) {
        for (const char* line : {"] Executed [", "] Thread ID = , Frame index = ", "] Performance checkpoint "})
            if (shape.find(line) != std::string::npos)
                return true;
        return shape.rfind("QVL_", 0) == 0 && shape.find("data/ClipSource/VideoDataMovie.cpp:]") != std::string::npos;
    };
    for (const auto& [shape, count] : longer) {
        if (framePath(shape))
            continue;
        const auto before = brief.find(shape);
        EXPECT_LT(count - (before != brief.end() ? before->second : 0), framesInASecond) << shape;
    }
    EXPECT_EQ(Entries(Start()), std::vector<std::string>{});
}

// The shipped wiring file keeps the "Performance" channel's timers quiet
// while a movie plays; its "MinLevel" of 3 brings them back.
TEST_F(FirstStart, ShippedWiringKeepsThePerformanceTimersQuiet)
{
    const fs::path movie = Movie(5);
    ASSERT_FALSE(movie.empty());
    const auto timerLines = [](const std::string& output) {
        int count = 0;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            for (const char* part : {"] Executed [", "] Thread ID = ", "] Performance checkpoint "})
                count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    };
    const CommandResult quiet =
        Run((scratch / "xdg-config").string(), {movie.string(), "--play"}, "FIRST_START_PROBE_CLOSE_MS=2000");
    ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
    EXPECT_EQ(timerLines(quiet.output), 0) << quiet.output;

    std::string wiring = ReadFile((install.Root() / "FacetDesk.qvlconfig.xml").string());
    const std::string level = "<key name=\"MinLevel\" value=\"4\"/>";
    const size_t at = wiring.find(level);
    ASSERT_NE(at, std::string::npos) << wiring;
    wiring.replace(at, level.size(), "<key name=\"MinLevel\" value=\"3\"/>");
    const fs::path loud = scratch / "loud.qvlconfig.xml";
    std::ofstream(loud) << wiring;
    const CommandResult timed = Run((scratch / "xdg-config").string(), {"-c", loud.string(), movie.string(), "--play"},
                                    "FIRST_START_PROBE_CLOSE_MS=2000");
    ASSERT_EQ(timed.exitCode, 0) << timed.output;
    EXPECT_GT(timerLines(timed.output), 0) << timed.output;
}

// Files that once crashed or silently lost the user's own: the program
// starts with its defaults (or, for a wiring file, says it cannot read it)
// and never ends by a signal.
TEST_F(FirstStart, HostileSettingsAndWiringFilesDoNotCrashTheStart)
{
    const fs::path configHome = scratch / "xdg-config";
    const fs::path settings = configHome / "FacetDesk" / "config.xml";
    const fs::path wiring = scratch / "wiring";
    fs::create_directories(wiring / "folder.qvlconfig.xml");
    std::ofstream(wiring / "deep.qvlconfig.xml") << "<qvlconfig version=\"1\">" << Deep("Config", 100000);
    const std::string readOnly = "<config version=\"1.0\">\n    <key name=\"Mine\" value=\"kept\" />\n</config>\n";

    // TinyXML reads the attributes of one element in a time that grows with
    // the square of their number: read whole, these held the start for a
    // minute and a half.
    std::ofstream(wiring / "wide.qvlconfig.xml")
        << "<qvlconfig version=\"1\">" << Wide("Config", 160000) << "</Config></qvlconfig>\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool starts;                              // the window comes up, the run ends normally
        std::vector<std::string> settingsFolder;  // what is left beside the settings
    } cases[] = {
        {"deep settings", {}, true, {"config.xml", "config.xml.unreadable-"}},
        {"wide settings", {}, true, {"config.xml", "config.xml.unreadable-"}},
        {"settings folder", {}, true, {"config.xml"}},
        {"read-only settings", {}, true, {"config.xml"}},
        {"deep wiring", {"-c", (wiring / "deep.qvlconfig.xml").string()}, false, {}},
        {"wide wiring", {"-c", (wiring / "wide.qvlconfig.xml").string()}, false, {}},
        {"wiring folder", {"-c", (wiring / "folder.qvlconfig.xml").string()}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(configHome);
        fs::create_directories(settings.parent_path());
        const std::string name = c.name;
        if (name == "deep settings")
            std::ofstream(settings) << "<config version=\"1.0\">" << Deep("section", 100000);
        else if (name == "wide settings")
            std::ofstream(settings) << Wide("config", 160000) << "</config>\n";
        else if (name == "settings folder")
            fs::create_directories(settings);
        else if (name == "read-only settings") {
            std::ofstream(settings) << readOnly;
            ::chmod(settings.c_str(), 0444);
        }

        const CommandResult r = Run(configHome.string(), c.args, "", c.starts ? 0 : 255);
        EXPECT_EQ(Entries(Start()), std::vector<std::string>{});
        if (!c.starts) {
            EXPECT_EQ(r.exitCode, 255) << r.output;
            EXPECT_NE(r.output.find("Configuration problems!"), std::string::npos) << r.output;
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(Report(r.output, "title"), "FacetDesk") << r.output;
        std::vector<std::string> left = Entries(settings.parent_path());
        for (std::string& entry : left) {
            const size_t copy = entry.find(".unreadable-");
            if (copy != std::string::npos)
                entry.resize(copy + std::strlen(".unreadable-"));
        }
        EXPECT_EQ(left, c.settingsFolder);
        if (name == "settings folder") {
            EXPECT_TRUE(fs::is_directory(settings));
        }
        if (name == "read-only settings") {
            EXPECT_EQ(ReadFile(settings.string()), readOnly);
            EXPECT_NE(r.output.find("Cannot save to file "), std::string::npos) << r.output;
        }
        if (name == "deep settings" || name == "wide settings") {
            EXPECT_NE(ReadFile(settings.string()).find("FontWeight"), std::string::npos);
        }
        if (name == "wide settings") {
            EXPECT_NE(r.output.find("an element with more than 256 attributes"), std::string::npos) << r.output;
        }
    }
}

// $QVL_LOG_DIR names the log folder: the scene-graph log and the crash
// reports go there instead of the user's cache folder.
TEST_F(FirstStart, LogFolderFromTheEnvironment)
{
    const fs::path logs = scratch / "logs";
    const CommandResult r = Run((scratch / "xdg-config").string(), {}, "QVL_LOG_DIR='" + logs.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Exists((logs / "vk-osg.log").string())) << r.output;
    EXPECT_TRUE(fs::is_directory(logs / "crash-reports"));
    EXPECT_FALSE(fs::exists(LogFolder()));
    EXPECT_EQ(Entries(Start()), std::vector<std::string>{});
}

// A link planted where the program writes a file of its log folder is
// neither followed nor emptied, and a FIFO there holds nothing up: the file
// a link points at keeps its content, and the window comes up and closes.
TEST_F(FirstStart, PlantedLogFilesAreNeitherFollowedNorWaitedOn)
{
    const struct {
        const char* file;  // in the log folder
        bool fifo;
    } cases[] = {{"vk-osg.log", false}, {"stat/PointNumber.txt", false}, {"stat/PointNumber.txt", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.fifo ? " FIFO" : " link"));
        fs::remove_all(LogFolder());
        const fs::path planted = LogFolder() / c.file;
        fs::create_directories(planted.parent_path());
        const fs::path victim = scratch / "victim.txt";
        std::ofstream(victim) << "precious";
        if (c.fifo)
            ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
        else
            fs::create_symlink(victim, planted);
        const CommandResult r = Run((scratch / "xdg-config").string());
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(Report(r.output, "title"), "FacetDesk") << r.output;
        EXPECT_EQ(ReadFile(victim.string()), "precious");
        EXPECT_EQ(fs::symlink_status(planted).type(), c.fifo ? fs::file_type::fifo : fs::file_type::symlink);
        EXPECT_EQ(Entries(Start()), std::vector<std::string>{});
    }
}

// Three FacetDesks on one user's settings, each opening a picture of its own
// through the loaders (as File > Open does) and all closed together (a user
// who logs out): the list that the next start reads holds every one's recent
// file.
TEST_F(FirstStart, RecentFilesOfInstancesClosedTogetherAllSurvive)
{
    const fs::path configHome = scratch / "xdg-config";
    const fs::path barrier = scratch / "close-now";
    const std::vector<std::string> names = {"first.png", "second.png", "third.png"};
    std::vector<std::future<CommandResult>> runs;
    for (const std::string& name : names) {
        const fs::path picture = Picture(name);
        ASSERT_FALSE(picture.empty());
        runs.push_back(std::async(std::launch::async, [this, configHome, picture, barrier] {
            return Run(configHome.string(), {},
                       "FIRST_START_PROBE_OPEN='" + picture.string() + "' FIRST_START_PROBE_BARRIER='" +
                           barrier.string() + "'");
        }));
    }
    // Every one has read the settings and holds its picture in its list
    // before any closes.
    const auto readyCount = [&] {
        size_t ready = 0;
        for (const std::string& entry : Entries(scratch.Path()))
            ready += entry.rfind(barrier.filename().string() + ".ready.", 0) == 0 ? 1 : 0;
        return ready;
    };
    const auto anyEnded = [&] {
        for (auto& run : runs)
            if (run.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                return true;
        return false;
    };
    while (readyCount() < names.size() && !anyEnded())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ofstream(barrier) << "close\n";
    for (auto& run : runs) {
        const CommandResult r = run.get();
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(Report(r.output, "opened"), "0") << r.output;
    }
    const std::string settings = ReadFile((configHome / "FacetDesk" / "config.xml").string());
    for (const std::string& name : names)
        EXPECT_NE(settings.find(name), std::string::npos) << name << " is not among the recent files:\n" << settings;
    EXPECT_EQ(Entries(configHome / "FacetDesk"), std::vector<std::string>{"config.xml"});
}

// Anyone who can open the settings folder can lock it, another local user
// too: FacetDesk still ends once its window is closed, says that it could
// not save, and saves at its next start once the lock is gone.
TEST_F(FirstStart, ALockedSettingsFolderDoesNotHoldTheExit)
{
    const fs::path configHome = scratch / "xdg-config";
    const fs::path folder = configHome / "FacetDesk";
    fs::create_directories(folder);
    const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const CommandResult locked = Run(configHome.string());
    ::close(lock);
    ASSERT_EQ(locked.exitCode, 0) << locked.output;
    EXPECT_EQ(Report(locked.output, "title"), "FacetDesk") << locked.output;
    EXPECT_NE(locked.output.find("Cannot save to file "), std::string::npos) << locked.output;
    EXPECT_FALSE(Exists((folder / "config.xml").string()));

    const CommandResult free = Run(configHome.string());
    ASSERT_EQ(free.exitCode, 0) << free.output;
    EXPECT_NE(ReadFile((folder / "config.xml").string()).find("FontWeight"), std::string::npos) << free.output;
}

}  // namespace
