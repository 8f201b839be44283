// The sample scan in the real program with every plug-in and the shipped
// wiring file: opened from the command line, its view shows the stone from
// the first picture drawn with the panel's technique on, and shows it as
// framed as "Reset canvas zoom and pan" frames it.
#include "Installation.h"
#include "Reports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;

TEST(VolumeControlEndToEnd, TheSampleScanOpensShowingTheStoneFramedAsAfterTheReset)
{
    const fs::path scan = fs::path(SCAN_SAMPLE_DIR) / "scan-sample.osgt";
    ASSERT_TRUE(fs::exists(scan)) << "the build makes it";
    qvltest::Installation install(fs::path(::testing::TempDir()) / "volumecontrol");
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddFixture(VOLUMECONTROL_FIXTURE_DIR, "VolumeControlDriver");
    install.AddLibrary("FacetDesk.qvlconfig.xml");
    fs::create_directories(VOLUMECONTROL_ARTIFACT_DIR);
    const qvltest::CommandResult result =
        install.RunInside("VOLUMECONTROL_ARTIFACTS='" VOLUMECONTROL_ARTIFACT_DIR "'", "'" + scan.string() + "'", 300);
    const std::string& out = result.output;
    ASSERT_EQ(0, result.exitCode) << out;
    EXPECT_EQ("", Report(out, "done")) << out;
    EXPECT_EQ("panel=1 first-flat=0 flat=0", Report(out, "volume")) << out;
    EXPECT_EQ("flat=0", Report(out, "opened")) << out;
    EXPECT_EQ("same=1 scale=1 shift=0,0", Report(out, "reset")) << out;
}

}  // namespace
