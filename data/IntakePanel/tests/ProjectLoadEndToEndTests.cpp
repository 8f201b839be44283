// A project named on the command line, opened in the real program under
// Xvfb as a user meets it: while its pictures load, a progress dialog shows
// how far the load has come and the window answers a window manager's
// pings; its Cancel leaves nothing loaded and tells no error. A picture that
// grows after the project's files were looked at is counted by what it
// really takes: the load stops at the item past the memory this machine can
// give it, with the refusal of a project that cannot fit.
#include "Installation.h"
#include "OwnDisplay.h"
#include "Reports.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;
using qvltest::Reports;

// Every plug-in and library of the build, the driver of the project's load,
// and the wiring file FacetDesk ships.
class ProjectInstallation : public qvltest::Installation {
public:
    explicit ProjectInstallation(const fs::path& root) : qvltest::Installation(root)
    {
        AddAllLibraries();
        AddAllPlugins();
        AddFixture(FILEMENU_FIXTURE_DIR, "ProjectLoadDriver");
        AddLibrary("FacetDesk.qvlconfig.xml");
    }
    // The program opening the project, the driver in `mode`.
    qvltest::CommandResult Open(const fs::path& project, const std::string& mode, const std::string& env = "") const
    {
        return RunInside("HOME='" + Root().string() + "' PROJECT_DRIVER_MODE=" + mode + " " + env,
                         "'" + project.string() + "'", 300);
    }
};

// Runs the File menu tests' file maker with these words.
void StartFiles(const std::string& words)
{
    const std::string command =
        "/usr/bin/python3 '" + std::string(std::getenv("QVL_TEST_DATA")) + "/start_files.py' " + words;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Sixty pictures, each of which takes the picture loader some milliseconds:
// the window answers pings while they load, and the progress shows; once
// three pings were sent and answered while items were loading, Cancel
// stops the load, and the project opens nothing, with no error told. The
// driver pings as a window manager does, on a display of the test's own,
// where it is the only one.
TEST(ProjectLoadEndToEnd, TheWindowAnswersWhileAProjectLoadsAndCancelLeavesNothingLoaded)
{
    qvltest::ScratchFolder scratch{"intakepanel-project-load"};
    ProjectInstallation install{scratch / "install"};
    StartFiles("png '" + (scratch / "picture.png").string() + "' 1000 1000");
    StartFiles("project '" + (scratch / "sixty.qvlprj").string() + "' picture.png 60");
    qvltest::OwnDisplay display("1600x1000");
    ASSERT_FALSE(display.Name().empty());
    const qvltest::CommandResult run =
        install.Open(scratch / "sixty.qvlprj", "cancel", "DISPLAY='" + display.Name() + "' PROJECT_DRIVER_ANSWERS=3");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string progress = Report(run.output, "progress");
    EXPECT_EQ(progress.rfind("shown=1 items=60 highest=", 0), 0u) << run.output;
    EXPECT_GE(std::atoi(progress.substr(progress.rfind('=') + 1).c_str()), 1) << run.output;
    EXPECT_EQ(Report(run.output, "answered-while-loading"), "3") << run.output;
    EXPECT_EQ(Report(run.output, "projects"), "0") << run.output;
    EXPECT_EQ(Report(run.output, "tabs"), "0") << run.output;
    EXPECT_EQ(Report(run.output, "errorboxes"), "0") << run.output;
}

// Fifty items of a 64 x 64 picture, which the survey counts as small; as the
// items begin to load, the picture becomes one of 1000 x 1000 pixels. The
// load stops at the item past the budget and the project is refused, where
// it would otherwise hold fifty large pictures.
TEST(ProjectLoadEndToEnd, APictureThatGrowsAfterTheSurveyStopsTheLoadAtTheBudget)
{
    qvltest::ScratchFolder scratch{"intakepanel-project-grown"};
    ProjectInstallation install{scratch / "install"};
    const fs::path picture = scratch / "picture.png";
    const fs::path big = scratch / "big.png";
    const fs::path project = scratch / "fifty.qvlprj";
    StartFiles("png '" + picture.string() + "' 64 64");
    StartFiles("png '" + big.string() + "' 1000 1000");
    StartFiles("project '" + project.string() + "' picture.png 50");
    // 60 MB: some twenty of the large pictures, fifty of the small.
    const std::string budget = "FACETDESK_MEMORY_BUDGET=60000000";
    const std::string swap =
        " PROJECT_DRIVER_SWAP_FROM='" + big.string() + "' PROJECT_DRIVER_SWAP_TO='" + picture.string() + "'";

    // Unchanged, the small pictures fit.
    const qvltest::CommandResult fits = install.Open(project, "swap", budget);
    ASSERT_EQ(fits.exitCode, 0) << fits.output;
    EXPECT_EQ(Report(fits.output, "projects"), "1") << fits.output;
    EXPECT_EQ(Report(fits.output, "errorboxes"), "0") << fits.output;

    const qvltest::CommandResult grown = install.Open(project, "swap", budget + swap);
    ASSERT_EQ(grown.exitCode, 0) << grown.output;
    EXPECT_EQ(Report(grown.output, "swapped"), "1") << grown.output;
    EXPECT_EQ(Report(grown.output, "projects"), "0") << grown.output;
    const std::vector<std::string> boxes = Reports(grown.output, "errorbox");
    ASSERT_EQ(boxes.size(), 1u) << grown.output;
    const std::string head =
        "title=Error text=Error loading project from " + project.string() + ": its data would take at least ";
    ASSERT_EQ(boxes[0].rfind(head, 0), 0u) << boxes[0];
    EXPECT_TRUE(std::regex_match(boxes[0].substr(head.size()),
                                 std::regex("[0-9.]+ MB once loaded, more than this machine can give it now "
                                            "\\(about 57(\\.[0-9]+)? MB\\)\\.")))
        << boxes[0];
#if !defined(__SANITIZE_ADDRESS__)
    // It held no more than the budget and the item past it beside what the
    // small pictures take, give or take what decoding one picture takes.
    // (Under AddressSanitizer the pictures take an eighth more for their
    // shadow: the refusal above tells there that the load stopped.)
    EXPECT_LT(std::atol(Report(grown.output, "peak-kib").c_str()) - std::atol(Report(fits.output, "peak-kib").c_str()),
              (60000000l + 40000000l) / 1024)
        << grown.output << fits.output;
#endif
}

}  // namespace
