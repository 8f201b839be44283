// The stone view presets in the real program: a stone written at test time
// by OpenSceneGraph, opened from the command line, shown by the presets'
// view builder, and a preset picked in the panel by a driver plug-in as a
// user would.
#include "DriverSteps.h"
#include "Installation.h"
#include "StoneScenes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using modeldriver::ReportOf;

TEST(StonePresetsEndToEnd, AStoneOpensFastAndAPickedPresetIsAppliedAndRecalled)
{
    qvltest::Installation install(fs::path(::testing::TempDir()) / "stonepresets");
    const fs::path root = install.Root();
    fs::create_directories(root / "config");
    fs::create_directories(root / "tmp");
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddFixture(STONEPRESETS_FIXTURE_DIR, "StonePresetsDriver");
    install.AddLibrary("FacetDesk.qvlconfig.xml");
    const fs::path stone = root / "stone.osgt";
    ASSERT_TRUE(shelltest::WriteModel(stonetest::StoneScene().get(), stone.string()));
    const std::string r = root.string();
    const qvltest::CommandResult result =
        qvltest::RunCommand("cd '" + r + "' && env XDG_CONFIG_HOME='" + r + "/config' TMPDIR='" + r +
                            "/tmp' timeout -k 5 70 ./FacetDesk '" + stone.string() + "' 2>&1");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string& out = result.output;
    // Two layers of the stone: the stone alone (inclusions hidden), then the
    // inclusions alone (the stone hidden); the last one selected.
    EXPECT_EQ("count=2 selected=last layers=shown/1 shown/1", ReportOf(out, "built")) << out;
    EXPECT_EQ("preset=Model + Inclusions Fast count=3", ReportOf(out, "panel")) << out;
    EXPECT_EQ("layers=shown/1 hidden/1", ReportOf(out, "picked")) << out;
    EXPECT_EQ("preset=Only model", ReportOf(out, "recalled")) << out;
}

}  // namespace
