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
        fs::create_directories(QVL_ARTIFACT_DIR);
        return RunInside("XDG_CACHE_HOME='" + Root().string() + "/cache' CLIPPANEL_TEST_SCENARIO=" + scenario +
                             " CLIPPANEL_ARTIFACTS='" QVL_ARTIFACT_DIR "' " + env,
                         args, 150);
    }
};

// A movie of `frames` frames, each showing its number, at 10 frames a second
// and 320 x 96 pixels unless given.
std::string IndexMovie(const qvltest::ScratchFolder& folder, const std::string& name, int frames, int width = 320,
                       int height = 96, int fps = 10)
{
    const char* source = std::getenv("QVL_SOURCE_DIR");
    const char* python = std::getenv("CLIPPANEL_PYTHON");
    const std::string path = (folder / name).string();
    const std::string command = std::string(python != nullptr && *python ? python : "python3") + " '" +
                                (source ? source : ".") + "/data/ClipSource/tests/make_index_movie.py' '" + path +
                                "' " + std::to_string(width) + " " + std::to_string(height) + " " +
                                std::to_string(frames) + " " + std::to_string(fps);
    return std::system(command.c_str()) == 0 ? path : std::string();
}

// The settings of a station whose File > Recent Files lists the movie.
std::string SettingsWithRecentFile(const fs::path& movie)
{
    const std::string folder = movie.parent_path().string() + "/";
    const std::string q = "&quot;";
    const std::string list =
        "{" + q + "FormatVer" + q + ":" + q + "1.0" + q + "," + q + "Data" + q + ":{" + q + "Recent Files" + q + ":{" +
        q + "serid" + q + ":" + q + "com.velquor.vk.client.CRecentFiles/1.0" + q + "," + q + "RecentFiles" + q + ":[{" +
        q + "serid" + q + ":" + q + "com.velquor.vk.client.CRecentFile/1.0" + q + "," + q + "Folder" + q + ":" + q +
        folder + q + "," + q + "FileNames" + q + ":[" + q + movie.filename().string() + q + "]}]}}}";
    return "<config version=\"1.0\">\n  <section name=\"GUI\">\n    <key name=\"RecentFiles\" value=\"" + list +
           "\" />\n  </section>\n</config>\n";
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
    // The panel follows the controller inside the step that moves it.
    EXPECT_EQ(reports["inside-step"], "lcd-before=8 lcd-after=9");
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

// The user's road: an over-and-under movie of 640 x 720 opened from the
// command line, the instrument chosen as a user chooses it, and the mouse
// handed in through the window, which passes it to what lies under the
// pointer. Screenshots of the tool bar and the window are kept.
TEST_F(ClipPanelEndToEnd, MouseNavigationOnTheUsersRoad)
{
    const std::string movie = IndexMovie(scratch, "stone_OU.mp4", 160, 640, 720, 25);
    ASSERT_FALSE(movie.empty());
    const qvltest::CommandResult run = install.Run("road", "'" + movie + "'");
    auto reports = qvltest::LastReports(run.output);
    ASSERT_EQ(reports.count("done"), 1u) << run.output;
    EXPECT_EQ(run.exitCode, 0) << "the program closes cleanly with its video controls";
    // Selecting the movie chose the instrument, and its button shows it:
    // Start is then not offered, and a click on the button turns it off,
    // which the button shows as well.
    EXPECT_EQ(reports["chosen"], "active=1 start-enabled=0 text=1") << run.output;
    EXPECT_EQ(reports["clicked"], "active=0 looks-different=1 start-enabled=1 drag-text=1");
    EXPECT_EQ(reports["started"], "active=1 looks-chosen=1 start-enabled=0");
    // A drag of 150 pixels starts past the view's drag distance of 10, at 20,
    // and moves by the 130 pixels after its first move; two turns of the
    // wheel step two frames forward.
    EXPECT_EQ(reports["drag"], "index=130 text=131");
    EXPECT_EQ(reports["wheel"], "index=132 text=133");
}

// Which way a movie plays, as the play controls and the playback say: a
// movie plays on in the direction of its last step, passes its ends with
// Round and turns at them without; of several movies named with --play the
// one in front plays, since a movie stops when its tab goes to the back.
TEST_F(ClipPanelEndToEnd, MoviesPlayInTheDirectionOfTheLastStep)
{
    const std::string first = IndexMovie(scratch, "first.mp4", 30);
    const std::string second = IndexMovie(scratch, "second.mp4", 30);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    install.Write("config.xml", SettingsWithRecentFile(first));
    const qvltest::CommandResult run = install.Run("direction", "--play '" + first + "' '" + second + "'");
    auto reports = qvltest::LastReports(run.output);
    ASSERT_EQ(reports.count("done"), 1u) << run.output;
    EXPECT_EQ(run.exitCode, 0) << "the program closes cleanly with its video controls";
    EXPECT_EQ(reports["two-movies"], "front-plays=1 wrapped=1 front-back=0 behind-playing=0") << run.output;
    EXPECT_EQ(reports["behind-in-front"], "paused=1 space-plays=1");
    EXPECT_EQ(reports["step-back"], "index=29 back=1 plays-backward=1");
    EXPECT_EQ(reports["step-forward"], "back=0 plays-forward=1");
    EXPECT_EQ(reports["no-round"], "turned-at-end=1 turned-at-start=1");
    EXPECT_EQ(reports["recent"], "start=0 back=0 plays-forward=1");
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
