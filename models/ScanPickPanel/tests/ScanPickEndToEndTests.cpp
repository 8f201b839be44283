// The scan section highlight in the real program with every plug-in: the
// build's sample scan, its volume opened from the command line and its
// sections as an image set; a driver plug-in opens the set beside the volume,
// changes its frame in each way a user has and reports what the volume's
// view draws.
#include "Installation.h"
#include "Reports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ScanPickEndToEnd, TheVolumeDrawsTheSectionOfEachNewFrameOfTheSetByItself)
{
    const fs::path samples = SCAN_SAMPLE_DIR;
    ASSERT_TRUE(fs::exists(samples / "scan-sample.osgt")) << "the build makes it";
    qvltest::Installation install(fs::path(::testing::TempDir()) / "scanpick");
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddFixture(SCANPICK_FIXTURE_DIR, "ScanPickDriver");
    install.AddLibrary("FacetDesk.qvlconfig.xml");
    fs::create_directories(SCANPICK_ARTIFACT_DIR);
    const std::string volume = (samples / "scan-sample.osgt").string();
    const std::string set = (samples / "slices" / "scan_MONO_0001.png").string();
    const qvltest::CommandResult result = install.RunInside(
        "SCANPICK_ARTIFACTS='" SCANPICK_ARTIFACT_DIR "' SCANPICK_SET='" + set + "'", "'" + volume + "'", 300);
    const std::string& out = result.output;
    EXPECT_EQ(0, result.exitCode) << out;
    EXPECT_EQ("ok=1", Report(out, "bound")) << out;
    // The Video tool bar's Frame Forward, Ctrl+Right, the play panel's slider
    // and a turn of the wheel over the set's view.
    std::string missed;
    for (const char* way : {"tool-bar", "keyboard", "slider", "wheel"}) {
        const std::string report = Report(out, way);
        if (!Has(report, "moved=1 drawn=1"))
            missed += std::string(way) + ": " + report + "\n";
    }
    EXPECT_EQ("", missed) << out;
}

}  // namespace
