// The orientation of opened models in the real program: one solid, written
// at test time as OBJ and as STL by a script (not by FacetDesk), opened from
// the command line; a driver plug-in reads where each model lies, presses
// "Top" in the "3D Navigation" panel, saves each model through File > "Save
// As..." as OBJ and as STL and opens the saved files again; and an OBJ opened
// and saved under a user's locale that writes a decimal comma.
#include "MeshFiles.h"

#include <CommaLocale.h>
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

// The program with every plug-in and the driver, and a folder "saved" for
// what the driver saves; the installation's folder.
std::string Equip(qvltest::Installation& install)
{
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddFixture(ORIENT_FIXTURE_DIR, "OrientationDriver");
    install.AddLibrary("FacetDesk.qvlconfig.xml");
    const std::string root = install.Root().string();
    fs::create_directories(root + "/saved");
    return root;
}

TEST(OrientationEndToEnd, AnObjAndAnStlOfOneSolidOpenAlikeInTheirFilesCoordinatesAndReopenWhereTheyWereSaved)
{
    qvltest::Installation install(fs::path(::testing::TempDir()) / "orientation-e2e");
    const std::string root = Equip(install);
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

// Under a user's locale that writes a decimal comma (made for the test), an
// OBJ with decimal coordinates opens where its file has them, and saved as
// OBJ it opens there again.
TEST(OrientationEndToEnd, AnObjWithDecimalsOpensAndReopensUnderAUsersLocaleWithADecimalComma)
{
    const fs::path locales = fs::path(::testing::TempDir()) / "comma-locales";
    ASSERT_TRUE(qvltest::MakeCommaLocale(locales));
    qvltest::Installation install(fs::path(::testing::TempDir()) / "comma-e2e");
    const std::string root = Equip(install);
    modeltest::MakeMeshFiles(MODELS_MESH_SCRIPT, {"obj:" + root + "/wedge.obj"});

    const qvltest::CommandResult result = install.RunInside(
        "LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 LOCPATH='" + locales.string() + "' " +
            "ORIENT_MODELS=1 ORIENT_FORMATS=obj ORIENT_EXTENT_ONLY=1 ORIENT_SAVED='" + root + "/saved'",
        "'" + root + "/wedge.obj'", 300);
    const std::string& out = result.output;
    EXPECT_EQ(0, result.exitCode) << out;
    const std::string file = "x=0.5..2.5 y=1..2 z=1..1.5";
    EXPECT_EQ(file, Report(out, "extent wedge.obj")) << out;
    EXPECT_EQ("answered=1", Report(out, "saved " + root + "/saved/from-obj.obj")) << out;
    EXPECT_EQ(file, Report(out, "extent reopened-from-obj.obj")) << out;
    EXPECT_EQ("", Report(out, "closing")) << out;
}

}  // namespace
