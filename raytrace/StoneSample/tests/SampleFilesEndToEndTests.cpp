// The samples that the build makes beside the sample movie and stone, in the
// real program with its shipped wiring file: Help > Stereo Tests offers the
// stereo test pictures, the scan's volume offers the "Volume Control" panel,
// and the sample movie's markup opens.
#include <Installation.h>
#include <Reports.h>
#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SampleFilesEndToEnd, StereoTestsScanAndMarkupReachTheirTools)
{
    const fs::path samples = SAMPLES_DIR;
    for (const char* made : {"scan-sample/scan-sample.osgt", "scan-sample/slices/scan_MONO_0001.png",
                             "stereo-tests/depth-steps.jps", "stereo-sample_SBS.qvlmkp"})
        ASSERT_TRUE(fs::exists(samples / made)) << made << ": the build makes it";
    const qvltest::ScratchFolder scratch("samples-e2e");
    qvltest::Installation install(scratch / "bin");
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddFixture(TOUR_FIXTURE_DIR, "ToolsTourDriver");
    install.AddLibrary("FacetDesk.qvlconfig.xml");
    // The wiring file names the test pictures beside the program's folder.
    fs::copy(samples, scratch / "samples", fs::copy_options::recursive);
    fs::create_directories(TOUR_ARTIFACT_DIR);

    const std::string scan = (scratch / "samples/scan-sample/scan-sample.osgt").string();
    const std::string markup = (scratch / "samples/stereo-sample_SBS.qvlmkp").string();
    const qvltest::CommandResult result = install.RunInside("TOUR_FILES=2 TOUR_ARTIFACTS='" TOUR_ARTIFACT_DIR "'",
                                                            "'" + scan + "' '" + markup + "'", 420);
    const std::string& out = result.output;
    EXPECT_EQ(0, result.exitCode) << out;
    EXPECT_EQ("", Report(out, "closing")) << out;
    EXPECT_TRUE(Has(Report(out, "menus start"), "&Stereo Tests[Depth steps|Left and right eye|Alignment grid")) << out;
    EXPECT_TRUE(Has(Report(out, "docks scan-sample.osgt#0"), "Volume Control")) << out;
    EXPECT_TRUE(Has(Report(out, "tab stereo-sample_SBS.qvlmkp"), "layers=1")) << out;
}

}  // namespace
