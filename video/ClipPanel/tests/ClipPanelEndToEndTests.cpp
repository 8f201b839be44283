// The video controls in the real program under Xvfb: movies whose frames
// carry their own number, opened from the command line, driven with real
// keys and clicks by the test driver plug-in, whose "REPORT" lines say what
// the panels, the tool bar and the views show.
#include "Installation.h"
#include "Reports.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Every plug-in the build made and the driver; where the build has no data
// view controls, a stand-in for their lock flag of view tabs.
class ClipInstallation : public qvltest::Installation {
public:
    explicit ClipInstallation(const fs::path& root) : qvltest::Installation(root)
    {
        fs::create_directories(Root() / "config");
        fs::create_directories(Root() / "tmp");
        AddAllPlugins();
        AddFixture(QVL_FIXTURE_DIR, "ClipPanelDriver");
        if (!fs::exists(BinDir() / "plugins" / "ViewDeck.qvllib"))
            AddFixture(QVL_FIXTURE_DIR, "ClipPanelLockStandIn");
        Write("FacetDesk.qvlconfig.xml", TestWiring(R"(      <key name="AppTitle" value="FacetDesk under test"/>)"));
    }

    qvltest::CommandResult Run(const std::string& scenario, const std::string& args, const std::string& env = "") const
    {
        return RunInside(
            "XDG_CACHE_HOME='" + Root().string() + "/cache' CLIPPANEL_TEST_SCENARIO=" + scenario + " " + env, args,
            150);
    }
};

// A movie of `frames` frames at 10 frames a second, each showing its number.
std::string IndexMovie(const qvltest::ScratchFolder& folder, const std::string& name, int frames)
{
    const char* source = std::getenv("QVL_SOURCE_DIR");
    const char* python = std::getenv("CLIPPANEL_PYTHON");
    const std::string path = (folder / name).string();
    const std::string command = std::string(python != nullptr && *python ? python : "python3") + " '" +
                                (source ? source : ".") + "/data/ClipSource/tests/make_index_movie.py' '" + path +
                                "' 320 96 " + std::to_string(frames) + " 10";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

class ClipPanelEndToEnd : public ::testing::Test {
protected:
    qvltest::ScratchFolder scratch{"clippanel"};
    ClipInstallation install{scratch / "install"};
};

TEST_F(ClipPanelEndToEnd, KeysToolBarAndPanelsPlayStepAndSeekTheMovie)
{
    const std::string movie = IndexMovie(scratch, "index.mp4", 30);
    ASSERT_FALSE(movie.empty());
    const qvltest::CommandResult run = install.Run("controls", "'" + movie + "'");
    auto reports = qvltest::LastReports(run.output);
    ASSERT_EQ(reports.count("done"), 1u) << run.output;
    EXPECT_EQ(run.exitCode, 0) << "the program closes cleanly with its video controls";
    // The play panel's entries, then the source panel's.
    EXPECT_EQ(reports["menu"], "|&Play/Pause;Frame &Backward;Frame &Forward;|Split type;Round;Half Time;")
        << run.output;
    EXPECT_EQ(reports["start"], "index=0 lcd=1");
    EXPECT_EQ(reports["ctrl-right"], "index=1 lcd=2 text=2");
    // Space plays (the button shows it) and pauses again, where the display
    // shows the frame reached.
    EXPECT_EQ(reports["reset"], "index=0 playing=0");
    EXPECT_EQ(reports["play"], "advanced=1 checked=1");
    EXPECT_EQ(reports["pause"], "stays=1 lcd-matches=1");
    // The tool bar steps back one frame and its label shows the frame text.
    // A step back also turns the playing direction back, a step forward
    // forward again.
    const std::string back = reports["toolbar-back"];
    EXPECT_EQ(back.substr(0, 9), "moved=-1 ") << back;
    const size_t label = back.find("label=") + 6;
    const size_t text = back.find(" text=") + 6;
    EXPECT_EQ(back.substr(label, text - 6 - label), back.substr(text, back.find(" back=") - text)) << back;
    EXPECT_EQ(back.substr(back.find(" back=")), " back=1 then-forward=1");
    EXPECT_EQ(reports["slider"], "index=7 lcd=8");
    // Stepped on a worker thread: the panel learns of it on the GUI thread,
    // after the step, not inside it.
    EXPECT_EQ(reports["worker-step"], "lcd-before=8 lcd-after=9");
    EXPECT_EQ(reports["half"], "frames-before=30 frames=16 state-round=0 state-half=1 panel-round=0 round-enabled=0");
}

TEST_F(ClipPanelEndToEnd, MouseNavigationScrubsOneFramePerPixelAndWheelSteps)
{
    const std::string movie = IndexMovie(scratch, "hundred.mp4", 100);
    ASSERT_FALSE(movie.empty());
    const qvltest::CommandResult run = install.Run("instrument", "'" + movie + "'");
    auto reports = qvltest::LastReports(run.output);
    ASSERT_EQ(reports.count("done"), 1u) << run.output;
    EXPECT_EQ(run.exitCode, 0) << "the program closes cleanly with its video controls";
    EXPECT_EQ(reports["before-movie"], "found=1 visible=0") << run.output;
    EXPECT_EQ(reports["with-movie"], "visible=1 exclusive=1");
    // From frame 5: 10 pixels right, then 30 left (clamped at the first frame).
    EXPECT_EQ(reports["drag"], "right=15 left=0 back=1");
    EXPECT_EQ(reports["drag-end"], "handled=1 right-button-handled=0");
    // With round, 3 pixels left from frame 1 wraps to the end.
    EXPECT_EQ(reports["round-drag"], "index=98");
    // A playing movie pauses for the drag and plays on in its direction.
    EXPECT_EQ(reports["playing-drag"], "paused=1 resumed=1 back=1");
    // Modifiers or buttons leave the wheel alone; delta 0 steps back.
    EXPECT_EQ(reports["wheel"], "ctrl=10 button=10 zero=9h up=10h");
    EXPECT_EQ(reports["empty-tab"], "panel=0 toolbar=0 menu=0 visible=0");
}

TEST_F(ClipPanelEndToEnd, MovieDroppedOnAViewPlays)
{
    const std::string first = IndexMovie(scratch, "first.mp4", 30);
    const std::string dropped = IndexMovie(scratch, "dropped.mp4", 30);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(dropped.empty());
    const qvltest::CommandResult run = install.Run("drop", "'" + first + "'", "CLIPPANEL_DROP_FILE='" + dropped + "'");
    auto reports = qvltest::LastReports(run.output);
    ASSERT_EQ(reports.count("done"), 1u) << run.output;
    EXPECT_EQ(run.exitCode, 0) << "the program closes cleanly with its video controls";
    // Space now plays the dropped movie, not the first one.
    EXPECT_EQ(reports["dropped"], "layer=1 played=1 first-still=1") << run.output;
}

TEST_F(ClipPanelEndToEnd, LockedTabMovesTheSecondMovieWithTheFirst)
{
    const std::string first = IndexMovie(scratch, "first.mp4", 30);
    const std::string second = IndexMovie(scratch, "second.mp4", 12);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    const qvltest::CommandResult run = install.Run("locked", "'" + first + "' '" + second + "'");
    auto reports = qvltest::LastReports(run.output);
    ASSERT_EQ(reports.count("done"), 1u) << run.output;
    EXPECT_EQ(run.exitCode, 0) << "the program closes cleanly with its video controls";
    EXPECT_EQ(reports["unlocked"], "master=3 slave=1") << run.output;
    // Locking aligns at once; every step of the master then moves the slave.
    EXPECT_EQ(reports["locked"], "master=3 slave=3");
    EXPECT_EQ(reports["step"], "master=4 slave=4");
    EXPECT_EQ(reports["played"], "same=1 slave-playing=0");
    // Beyond the shorter movie's end the slave keeps its frame, and follows
    // again once the master is back in its range.
    const std::string beyond = reports["beyond"];
    EXPECT_EQ(beyond.substr(0, 10), "master=21 ") << beyond;
    EXPECT_LE(std::stoi(beyond.substr(beyond.find("slave=") + 6)), 12) << beyond;
    EXPECT_EQ(reports["back-in-range"], "master=5 slave=5");
    // Unlocked, a master step leaves the slave alone, but a lock change of
    // any tab aligns the master's tab once.
    EXPECT_EQ(reports["unlocked-step"], "master=6 slave=5");
    EXPECT_EQ(reports["other-tab"], "master=6 slave=6");
}

}  // namespace
