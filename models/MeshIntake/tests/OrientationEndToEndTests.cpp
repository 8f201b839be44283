// The orientation of opened models in the real program: one solid, written
// at test time as OBJ and as STL by a script (not by FacetDesk), opened from
// the command line; a driver plug-in reads where each model lies, presses
// "Top" in the "3D Navigation" panel, saves each model through File > "Save
// As..." as OBJ and as STL and opens the saved files again.
#include "MeshFiles.h"

#include <Installation.h>
#include <Reports.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;

TEST(OrientationEndToEnd, AnObjAndAnStlOfOneSolidOpenAlikeInTheirFilesCoordinatesAndReopenWhereTheyWereSaved)
{
    qvltest::Installation install(fs::path(::testing::TempDir()) / "orientation-e2e");
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddFixture(ORIENT_FIXTURE_DIR, "OrientationDriver");
    install.AddLibrary("FacetDesk.qvlconfig.xml");
    const std::string root = install.Root().string();
    fs::create_directories(root + "/saved");
    modeltest::MakeMeshFiles(MODELS_MESH_SCRIPT, {"obj:" + root + "/wedge.obj", "stl:" + root + "/wedge.stl"});
    const std::string artifacts = ORIENT_ARTIFACT_DIR;
    fs::create_directories(artifacts);

    const qvltest::CommandResult result =
        install.RunInside("ORIENT_MODELS=2 ORIENT_FORMATS='obj stl' ORIENT_SAVED='" + root + "/saved' " +
                              "ORIENT_ARTIFACTS='" + artifacts + "'",
                          "'" + root + "/wedge.obj' '" + root + "/wedge.stl'", 420);
    const std::string& out = result.output;
    EXPECT_EQ(0, result.exitCode) << out;

    // Where the script put the solid: longest along x, flat along z.
    const std::string file = "x=0.5..2.5 y=1..2 z=1..1.5";
    // Seen from the top, the solid's 2 by 1 units (from the side it would
    // be 2 by 0.5).
    const std::string top = Report(out, "top wedge.obj");
    int width = 0, height = 0;
    ASSERT_EQ(2, std::sscanf(top.c_str(), "%dx%d", &width, &height)) << out;
    EXPECT_NEAR(2.0, double(std::max(width, height)) / std::min(width, height), 0.1) << top;

    EXPECT_EQ(file, Report(out, "extent wedge.obj")) << out;
    EXPECT_EQ(file, Report(out, "extent wedge.stl")) << out;
    EXPECT_EQ(top, Report(out, "top wedge.stl")) << out;
    for (const char* saved : {"from-obj.obj", "from-stl.obj", "from-obj.stl", "from-stl.stl"}) {
        EXPECT_EQ("answered=1", Report(out, std::string("saved ") + root + "/saved/" + saved)) << saved << out;
        EXPECT_EQ(file, Report(out, std::string("extent reopened-") + saved)) << saved << out;
        EXPECT_EQ(top, Report(out, std::string("top reopened-") + saved)) << saved << out;
    }
    EXPECT_EQ("", Report(out, "closing")) << out;
}

}  // namespace
