// The focus gauge in the real program with every plug-in and the shipped
// wiring file, over the sample movie made by the project's script and the
// build's sample markup: what the console shows while the movie plays with
// its layer selected and while the markup's layer is, and the sharpness the
// gauge measures and draws over the side-by-side movie.
#include "Installation.h"
#include "Reports.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using qvltest::LinesDuring;
using qvltest::Report;

std::set<std::string> Distinct(const std::vector<std::string>& lines) { return {lines.begin(), lines.end()}; }

TEST(FocusGaugeEndToEnd, TheSideBySideSampleIsMeasuredQuietlyAndTheMarkupsLayerTellsItHasNoFrame)
{
    qvltest::ScratchFolder scratch("focusgauge-e2e");
    qvltest::Installation install(scratch / "install");
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddFixture(FOCUSGAUGE_FIXTURE_DIR, "FocusGaugeDriver");
    install.AddLibrary("FacetDesk.qvlconfig.xml");
    const fs::path root = install.Root();
    const fs::path movie = root / "stereo-sample_SBS.mp4";
    const char* source = std::getenv("QVL_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string make =
        "bash '" + std::string(source) + "/scripts/make-stereo-sample.sh' '" + movie.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    ASSERT_TRUE(fs::exists(SAMPLE_MARKUP)) << "the build makes it";

    const qvltest::CommandResult run =
        install.RunInside("XDG_CACHE_HOME='" + root.string() + "/cache' FOCUSGAUGE_MARKUP='" SAMPLE_MARKUP "'",
                          "'" + movie.string() + "' --play", 300);
    const std::string& out = run.output;
    ASSERT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(Report(out, "done"), "") << out;

    // The movie's frames are stereo pairs: while it plays with its own layer
    // selected the gauge prints nothing, and the movie only the two refusals
    // of the metadata it has none of.
    EXPECT_EQ(Report(out, "movie"), "panel=1") << out;
    for (const char* phase : {"movie", "movie-again"}) {
        SCOPED_TRACE(phase);
        EXPECT_EQ(LinesDuring(out, phase, "SharpnessMeasurePlugin"), std::vector<std::string>()) << out;
    }
    const std::set<std::string> movieLines = Distinct(LinesDuring(out, "movie", "VideoDataMovie.cpp"));
    const std::set<std::string> named = {"QVL_RETURN_EPOINTER_IF_NULL: [data/ClipSource/VideoDataMovie.cpp:188]",
                                         "QVL_CHECK_PRECOND: [data/ClipSource/VideoDataMovie.cpp:173]"};
    EXPECT_FALSE(movieLines.empty()) << out;
    for (const std::string& line : movieLines)
        EXPECT_EQ(named.count(line), 1u) << line;

    // The markup's contours are no movie or picture: with their layer
    // selected the overlay finds no stream at each draw of the view.
    EXPECT_EQ(Report(out, "markup"), "selected=1 panel=0") << out;
    const std::set<std::string> markupLines = Distinct(LinesDuring(out, "markup", "SharpnessMeasurePlugin"));
    std::set<std::string> macros;
    for (const std::string& line : markupLines)
        macros.insert(line.substr(0, line.find(':')));
    EXPECT_EQ(macros, (std::set<std::string>{"QVL_RETURN_EPOINTER_IF_NULL", "QVL_RETURN_FAIL_IF_FAILED"})) << out;
    EXPECT_GE(LinesDuring(out, "markup", "QVL_RETURN_FAIL_IF_FAILED: [SharpnessMeasurePlugin:").size(), 20u) << out;

    // Back on the movie, the gauge measures the pair and draws the number.
    EXPECT_EQ(Report(out, "reselected"), "panel=1") << out;
    EXPECT_EQ(Report(out, "tracking").rfind("measured=1 state=", 0), 0u) << out;
    EXPECT_EQ(Report(out, "number").rfind("drawn=1 ", 0), 0u) << out;
}

}  // namespace
