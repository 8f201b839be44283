// The model comparison in the real program: two cubes written at test time
// (4 mm and 4.2 mm), opened from the command line, put into one view
// and compared by a driver plug-in as a user would. The model added to the
// view comes first in its layer order and is the reference: the 4 mm cube.
#include "ComparisonModels.h"
#include "Installation.h"
#include "Reports.h"

#include <gtest/gtest.h>
#include <osgDB/WriteFile>

#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;

// Runs the program on a 4 mm STL cube (the reference) and a 4.2 mm cube
// written to `comparedName`; the driver's screenshots go to a folder per run.
std::string RunComparison(const std::string& name, const std::string& comparedName, bool doubles)
{
    qvltest::Installation install(fs::path(::testing::TempDir()) / ("meshdiff-" + name));
    const fs::path root = install.Root();
    fs::create_directories(root / "config");
    fs::create_directories(root / "tmp");
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddFixture(MESHDIFF_FIXTURE_DIR, "MeshDiffDriver");
    install.AddLibrary("FacetDesk.qvlconfig.xml");
    const std::string artifacts = std::string(MESHDIFF_ARTIFACT_DIR) + "/" + name;
    fs::create_directories(artifacts);
    const fs::path reference = root / "reference.stl";
    const fs::path compared = root / comparedName;
    EXPECT_TRUE(osgDB::writeNodeFile(*meshdiff::testing::Cube(4), reference.string()));
    EXPECT_TRUE(osgDB::writeNodeFile(*meshdiff::testing::Cube(4.2, doubles), compared.string()));
    const qvltest::CommandResult result = install.RunInside(
        "MESHDIFF_ARTIFACTS='" + artifacts + "'", "'" + compared.string() + "' '" + reference.string() + "'", 300);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

// `early`: what a probe before the comparison finds; `comparedName`: the
// compared model's file.
void ExpectComparedAndProbed(const std::string& output, const std::string& early, const std::string& comparedName)
{
    EXPECT_EQ(Report(output, "layers"), "count=2") << output;
    EXPECT_EQ(Report(output, "panel"), "compare=1 reset=0") << output;
    // Coloured by the distances (red: the larger cube lies outside), with the
    // scale drawn at the left edge; a probe in the middle of a face reads
    // 0.1 mm after the comparison.
    const std::string compared = Report(output, "compared");
    EXPECT_EQ(compared.substr(0, 8), "reset=1 ") << output;
    EXPECT_NE(compared.find(" painted=1 before=0 scale=1"), std::string::npos) << output;
    EXPECT_EQ(Report(output, "during"), "modal=1 table=MPL seismic") << output;
    EXPECT_EQ(Report(output, "early"), early) << output;
    // Without a menu named "menuView" the first comparison adds no submenu;
    // the next one, with the menu back, adds it once.
    EXPECT_EQ(Report(output, "nomenu"), "submenus=0 hint=alignment") << output;
    EXPECT_EQ(Report(output, "probe"), "markers=1 label=0.1000 mm") << output;
    EXPECT_EQ(Report(output, "menu"), "submenus=1 hint=alignment") << output;
    EXPECT_EQ(Report(output, "again"), "submenus=1 reset=1") << output;
    // Change scale mode toggles the histogram strip and back.
    EXPECT_EQ(Report(output, "mode"), "changed=1 back=1") << output;
    // Interchanged after the comparison: compared again the other way round,
    // the probe put back on the model now compared (inside the larger cube).
    EXPECT_EQ(Report(output, "interchanged"),
              "reference=" + comparedName + " [3D] compared=reference.stl [3D] markers=1 label=-0.1000 mm")
        << output;
    // Another view activated: the overlay leaves the view that showed it and
    // the panel goes; back on the first view the panel is built anew, not yet
    // compared, with no submenu.
    EXPECT_EQ(Report(output, "switched"), "panel=0 overlays=-1") << output;
    EXPECT_EQ(Report(output, "back"), "panel=1 reset=0 overlays=+1 submenus=0") << output;
    // One layer selected: everything of the comparison goes, and both layers
    // show their own models again.
    EXPECT_EQ(Report(output, "teardown"), "panel=0 submenus=0 message=none markers=0 label=none") << output;
}

TEST(MeshDiffEndToEnd, TwoStlModelsInOneViewAreComparedColouredAndProbed)
{
    ExpectComparedAndProbed(RunComparison("stl", "compared.stl", false), "markers=1 label=0.1000 mm", "compared.stl");
}

// A model shown with double-precision vertices is probed only through the
// polyhedron of an earlier probe: the first right click finds none and marks
// nothing; once compared, the painted model is single precision and probes.
TEST(MeshDiffEndToEnd, ADoublePrecisionModelIsProbedOnlyAfterAnEarlierProbe)
{
    ExpectComparedAndProbed(RunComparison("double", "compared.osgt", true), "markers=0 label=none", "compared.osgt");
}

}  // namespace
