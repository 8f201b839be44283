// The stone view presets in the real program: a stone written at test time
// by OpenSceneGraph, opened from the command line, shown by the presets'
// view builder, and a preset picked in the panel by a driver plug-in as a
// user would.
#include "Reports.h"
#include "Installation.h"
#include "StoneScenes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;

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
    const qvltest::CommandResult result = install.RunInside("", "'" + stone.string() + "'", 70);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string& out = result.output;
    // Two layers of the stone: the stone alone (inclusions hidden), then the
    // inclusions alone (the stone hidden); the last one selected.
    EXPECT_EQ("count=2 selected=last layers=shown/1 shown/1", Report(out, "built")) << out;
    EXPECT_EQ("preset=Model + Inclusions Fast count=3", Report(out, "panel")) << out;
    EXPECT_EQ("layers=shown/1 hidden/1", Report(out, "picked")) << out;
    EXPECT_EQ("preset=Only model", Report(out, "recalled")) << out;
}

}  // namespace
