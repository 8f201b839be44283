// The model locker in the real program: a cube written at test time by
// OpenSceneGraph, opened from the command line and shown in two views of one
// tab; a driver plug-in turns the first view's model, locks and unlocks the
// tab as a user would, and reports whether the other view's model follows.
#include "Reports.h"
#include "Installation.h"
#include "TestModels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;

TEST(ModelPinEndToEnd, TheOtherViewsModelTurnsWithTheLeaderOnlyWhileTheTabIsLocked)
{
    qvltest::Installation install(fs::path(::testing::TempDir()) / "modelpin");
    const fs::path root = install.Root();
    fs::create_directories(root / "config");
    fs::create_directories(root / "tmp");
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddFixture(MODELPIN_FIXTURE_DIR, "ModelPinDriver");
    install.AddLibrary("FacetDesk.qvlconfig.xml");
    const fs::path cube = root / "cube.osgt";
    ASSERT_TRUE(shelltest::WriteModel(shelltest::UnitCube().get(), cube.string()));
    const qvltest::CommandResult result = install.RunInside("", "'" + cube.string() + "'", 300);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string& out = result.output;
    EXPECT_EQ("same=0", Report(out, "unlocked")) << out;
    EXPECT_EQ("same=1", Report(out, "locked")) << out;
    EXPECT_EQ("same=1", Report(out, "turned")) << out;
    EXPECT_EQ("same=0", Report(out, "released")) << out;
}

}  // namespace
