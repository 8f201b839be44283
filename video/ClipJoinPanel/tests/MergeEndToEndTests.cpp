// The movie merge in the real program under Xvfb: the File menu's item
// opens the "Merge Videos" dialog over the main window, a merge of four
// movies made by ffmpeg at test time goes through the dialog's panel into
// an H.264 movie, and "Close" keeps the dialog's values in the settings.
// The panel shows its controls whole, "Browse..." opens where the output
// goes (the home folder while that folder does not exist yet), and the movie
// is written with the permissions any new file gets.
#include "Installation.h"
#include "Reports.h"
#include "MergeFixtures.h"
#include "ScratchFolder.h"

#include <MovieChecks.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class MergeInstallation : public qvltest::Installation {
public:
    explicit MergeInstallation(const fs::path& root) : qvltest::Installation(root)
    {
        fs::create_directories(Root() / "config" / "FacetDesk");
        fs::create_directories(Root() / "tmp");
        AddAllLibraries();
        AddAllPlugins();
        AddFixture(QVL_FIXTURE_DIR, "MergeDriver");
        AddLibrary("FacetDesk.qvlconfig.xml");
    }
    qvltest::CommandResult Run(const std::string& movies, const std::string& output, const std::string& env = "") const
    {
        return RunInside("XDG_CACHE_HOME='" + Root().string() + "/cache' MERGE_MOVIES='" + movies + "' MERGE_OUTPUT='" +
                             output + "' " + env,
                         "", 120);
    }
    fs::path Settings() const { return Root() / "config" / "FacetDesk" / "FacetDesk.ini"; }
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(MergeEndToEnd, TheMenuItemOpensTheDialogThatMergesFourMoviesIntoOne)
{
    qvltest::ScratchFolder scratch{"merge-e2e"};
    MergeInstallation install{scratch / "install"};
    std::string movies;
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}) {
        const std::string path = mergetest::TestMovie(scratch / name, 64, 48, 5);
        movies += (movies.empty() ? "" : "|") + path;
    }
    // Mono sources at their own size, as saved by an earlier "Close".
    std::ofstream(install.Settings()) << "[MovieMerger]\nRows=2\nCols=2\nInputVideoType=0\nNaturalSize=1\n"
                                      << "OutputPath=" << scratch.String() << "\n";
    const std::string output = (scratch / "four.mov").string();

    const qvltest::CommandResult run = install.Run(movies, output, "MERGE_RECENT=1");
    const auto reports = qvltest::LastReports(run.output);
    ASSERT_TRUE(reports.count("done")) << run.output;
    EXPECT_EQ(reports.at("menu"), "shortcut=Ctrl+Alt+M separator-next=1 exit-after=1") << run.output;
    // The movies the merge read are the loads File > "Recent Files" lists,
    // newest first, though no tab shows them.
    EXPECT_EQ(reports.at("recent"), "enabled=1 entries=1 " + (scratch / "d.mp4").string() + "|2 " +
                                        (scratch / "c.mp4").string() + "|3 " + (scratch / "b.mp4").string() + "|4 " +
                                        (scratch / "a.mp4").string())
        << run.output;
    EXPECT_EQ(reports.at("dialog"), "title=Merge Videos class=StereoMergeDialog parent-is-main=1") << run.output;
    EXPECT_EQ(reports.at("proposed"), "MergedVideo.mov") << run.output;
    EXPECT_EQ(reports.at("merged"), "ended=1 button=Merge error= next=MergedVideo.mov") << run.output;
    EXPECT_EQ(reports.at("closed"), "modal=0") << run.output;

    EXPECT_EQ(reelouttest::ProbeValue(output, "stream=codec_name,width,height,nb_read_frames",
                                      "-count_frames -select_streams v:0"),
              "h264\n128\n96\n5");
    const std::string settings = ReadAll(install.Settings());
    for (const char* line : {"Rows=2", "Cols=2", "InputVideoType=0", "NaturalSize=1", "DialogLeftPos="})
        EXPECT_NE(settings.find(line), std::string::npos) << line << "\n" << settings;
    // No folder of frame files is left behind in the temporary folder.
    for (const auto& entry : fs::directory_iterator(install.Root() / "tmp"))
        EXPECT_NE(entry.path().filename().string().rfind("pairplay", 0), 0u) << entry.path();
}

// The dialog's place as the settings file holds it may be anything; the
// dialog opens on the screen whatever it says, and "Close" keeps the place
// where it opened.
TEST(MergeEndToEnd, TheDialogOpensOnTheScreenWhateverItsSavedPlaceSays)
{
    struct Case {
        const char* label;
        const char* place;
    } cases[] = {
        {"larger than any screen", "DialogLeftPos=0\nDialogTopPos=0\nDialogRightPos=100000\nDialogBottomPos=100000\n"},
        {"edges at the lowest int",
         "DialogLeftPos=1000\nDialogTopPos=1000\nDialogRightPos=-2147483648\nDialogBottomPos=-2147483648\n"},
    };
    for (const Case& c : cases) {
        qvltest::ScratchFolder scratch{"merge-place"};
        MergeInstallation install{scratch / "install"};
        std::ofstream(install.Settings()) << "[MovieMerger]\n" << c.place;
        const qvltest::CommandResult run = install.Run("", "", "MERGE_PLACE_ONLY=1");
        const auto reports = qvltest::LastReports(run.output);
        ASSERT_TRUE(reports.count("done")) << c.label << "\n" << run.output;
        ASSERT_TRUE(reports.count("place")) << c.label << "\n" << run.output;
        EXPECT_EQ(reports.at("place").rfind("on-screen=1 ", 0), 0u) << c.label << "\n" << run.output;
        EXPECT_EQ(run.exitCode, 0) << c.label << "\n" << run.output;
        const std::string settings = ReadAll(install.Settings());
        EXPECT_EQ(settings.find("DialogRightPos=-"), std::string::npos) << c.label << "\n" << settings;
        EXPECT_EQ(settings.find("DialogRightPos=100000"), std::string::npos) << c.label << "\n" << settings;
    }
}

TEST(MergeEndToEnd, ThePanelShowsItsControlsWholeAndBrowsesWhereTheOutputGoes)
{
    qvltest::ScratchFolder scratch{"merge-e2e-road"};
    MergeInstallation install{scratch / "install"};
    std::string movies;
    for (const char* name : {"a.mp4", "b.mp4"}) {
        const std::string path = mergetest::TestMovie(scratch / name, 64, 48, 3);
        movies += (movies.empty() ? "" : "|") + path;
    }
    // No output folder saved: the proposed one is the home's movies folder,
    // which a new user does not have yet.
    const fs::path home = install.Root() / "home";
    fs::create_directories(home);
    fs::create_directories(scratch / "out");
    std::ofstream(install.Settings()) << "[MovieMerger]\nRows=1\nCols=2\nInputVideoType=0\nNaturalSize=1\n";
    const fs::path artifacts = fs::path(QVL_ARTIFACT_DIR) / "merge";
    fs::create_directories(artifacts);
    const std::string output = (scratch / "out" / "two.mov").string();

    // The movie gets what any new file gets under the user's umask.
    const mode_t before = ::umask(027);
    const qvltest::CommandResult run = install.Run(
        movies, output, "HOME='" + home.string() + "' MERGE_BROWSE=1 MERGE_ARTIFACTS='" + artifacts.string() + "'");
    ::umask(before);
    const auto reports = qvltest::LastReports(run.output);
    ASSERT_TRUE(reports.count("done")) << run.output;
    EXPECT_EQ(reports.at("layout"), "cut=") << run.output;
    EXPECT_EQ(reports.at("title"), "Drag&drop movies here or press '+' button to browse for a file") << run.output;
    EXPECT_EQ(reports.at("browse"), "folder=" + home.string()) << run.output;
    EXPECT_EQ(reports.at("browsed"), "field=" + output) << run.output;
    EXPECT_EQ(reports.at("browse-again"), "folder=" + (scratch / "out").string()) << run.output;
    EXPECT_EQ(reports.at("merged"), "ended=1 button=Merge error= next=MergedVideo.mov") << run.output;

    struct stat status;
    ASSERT_EQ(::stat(output.c_str(), &status), 0) << run.output;
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A new user's merge goes to the proposed "~/Videos/MergedVideo.mov": where
// that folder is missing, or is not a folder, the merge fails with the
// export's error text.
TEST(MergeEndToEnd, AMergeIntoAFolderThatCannotTakeItFails)
{
    struct Case {
        const char* label;
        bool videosIsAFile;
    } cases[] = {
        {"no Videos folder", false},
        {"a file named Videos", true},
    };
    for (const Case& c : cases) {
        qvltest::ScratchFolder scratch{"merge-e2e-folder"};
        MergeInstallation install{scratch / "install"};
        const std::string movie = mergetest::TestMovie(scratch / "a.mp4", 64, 48, 3);
        const fs::path home = install.Root() / "home";
        fs::create_directories(home);
        if (c.videosIsAFile)
            std::ofstream(home / "Videos") << "not a folder\n";
        std::ofstream(install.Settings()) << "[MovieMerger]\nRows=1\nCols=1\nInputVideoType=0\nNaturalSize=1\n";
        const qvltest::CommandResult run = install.Run(movie, "", "HOME='" + home.string() + "'");
        const auto reports = qvltest::LastReports(run.output);
        ASSERT_TRUE(reports.count("done")) << c.label << "\n" << run.output;
        const std::string videos = (home / "Videos").string();
        EXPECT_EQ(reports.at("proposed-folder"), videos) << c.label << "\n" << run.output;
        EXPECT_EQ(reports.at("merged"), "ended=1 button=Merge error=Export error next=MergedVideo.mov")
            << c.label << "\n"
            << run.output;
        EXPECT_FALSE(fs::exists(home / "Videos" / "MergedVideo.mov")) << c.label;
    }
}
