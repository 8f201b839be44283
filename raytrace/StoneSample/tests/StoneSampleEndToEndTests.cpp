// The sample stone that the build makes, in the real program beside a plain
// STL model that another program wrote: a driver plug-in selects each layer
// as a user does and reports the panels, menus and rendering engines that
// the program offers then.
#include <Installation.h>
#include <Reports.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(StoneSampleEndToEnd, TheSampleStoneOffersTheRayTracerPresetsAndComparisonAPlainStlOnlyTheFastRenderer)
{
    ASSERT_TRUE(fs::exists(STONE_SAMPLE)) << "the build makes the sample stone";
    qvltest::Installation install(fs::path(::testing::TempDir()) / "tour-e2e");
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddFixture(TOUR_FIXTURE_DIR, "ToolsTourDriver");
    install.AddLibrary("FacetDesk.qvlconfig.xml");
    const std::string plain = (install.Root() / "wedge.stl").string();
    const qvltest::CommandResult made =
        qvltest::RunCommand("/usr/bin/python3 '" MESH_SCRIPT "' 'stl:" + plain + "' 2>&1");
    ASSERT_EQ(0, made.exitCode) << made.output;
    fs::create_directories(TOUR_ARTIFACT_DIR);

    const qvltest::CommandResult result = install.RunInside("TOUR_FILES=2 TOUR_ARTIFACTS='" TOUR_ARTIFACT_DIR "'",
                                                            "'" + plain + "' '" STONE_SAMPLE "'", 420);
    const std::string& out = result.output;
    EXPECT_EQ(0, result.exitCode) << out;
    EXPECT_EQ("", Report(out, "closing")) << out;

    // A plain STL model holds no marked stone: only the fast renderer draws it.
    EXPECT_EQ("Default Fast Renderer", Report(out, "engines wedge.stl#0")) << out;
    EXPECT_FALSE(Has(Report(out, "docks wedge.stl#0"), "Stone view presets")) << out;

    // The sample opens as the stone and its inclusions, two layers of one view.
    EXPECT_TRUE(Has(Report(out, "tab stone-sample.osgt"), "layers=2")) << out;
    for (const char* step : {"stone-sample.osgt#0", "stone-sample.osgt#1"}) {
        EXPECT_EQ("Default Fast Renderer|GPU Inclusions Renderer", Report(out, std::string("engines ") + step))
            << step << out;
        EXPECT_TRUE(Has(Report(out, std::string("docks ") + step), "Stone view presets")) << step << out;
    }
    // Both selected: the model comparison.
    EXPECT_TRUE(Has(Report(out, "docks stone-sample.osgt#0+1"), "Comparison 3D models")) << out;
}

}  // namespace
