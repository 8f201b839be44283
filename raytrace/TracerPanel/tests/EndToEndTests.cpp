// The real FacetDesk, installed with every plug-in and library of this build
// and its own wiring file, opens a stone with inclusions; the driver switches
// the stone's layer to the "GPU Inclusions Renderer" and reports the panel,
// the traced frame and the settings' trip through JSON. The window's picture
// is kept as an artefact.
#include "StoneModels.h"

#include <Installation.h>
#include <Reports.h>
#include <TestModels.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;

TEST(TracerEndToEnd, AStoneIsRayTracedInTheRealProgram)
{
    qvltest::Installation install(fs::path(::testing::TempDir()) / "tracer-stone");
    install.AddLibrary("FacetDesk.qvlconfig.xml");
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddFixture(TRACER_FIXTURE_DIR, "TracerDriver");
    fs::create_directories(install.Root() / "config");
    const fs::path model = install.Root() / "stone.osgt";
    // The view shows a model unit as a pixel: the stone is scaled up to be
    // seen, by a transform the tracer has to apply.
    osg::ref_ptr<osg::MatrixTransform> scaled = new osg::MatrixTransform(osg::Matrixd::scale(60, 60, 60));
    scaled->addChild(tracertest::Stone(3));
    ASSERT_TRUE(shelltest::WriteModel(scaled.get(), model.string()));
    fs::create_directories(TRACER_ARTIFACT_DIR);
    // The picture is taken inside this run's installation, which copies of
    // this test running at once do not share, and then kept as an artefact.
    const fs::path shot = install.Root() / "tracer-stone.png";
    const qvltest::CommandResult r =
        install.RunInside("TRACER_SCREENSHOT='" + shot.string() + "'", "'" + model.string() + "'", 300);
    std::ofstream(fs::path(TRACER_ARTIFACT_DIR) / "tracer-stone.txt") << r.output;
    EXPECT_EQ(0, r.exitCode) << r.output;
    EXPECT_EQ("0 renderer=GPU Inclusions Renderer", Report(r.output, "switch")) << r.output;
    EXPECT_EQ("visible=1 ri=2.419", Report(r.output, "panel")) << r.output;
    const std::string frame = Report(r.output, "frame");
    EXPECT_NE("<missing>", frame) << r.output;
    int width = 0, height = 0, opaque = 0;
    ASSERT_EQ(3, std::sscanf(frame.c_str(), "%dx%d opaque=%d", &width, &height, &opaque)) << r.output;
    // The three inclusions of 36 x 48 pixels show through the clear stone;
    // the rest of the view stays clear.
    EXPECT_GT(opaque, 3 * 30 * 40) << frame;
    EXPECT_LT(opaque, width * height / 2) << frame;
    EXPECT_EQ("saved=1", Report(r.output, "screenshot")) << r.output;
    EXPECT_TRUE(fs::exists(shot));
    std::error_code ignored;
    fs::copy_file(shot, fs::path(TRACER_ARTIFACT_DIR) / "tracer-stone.png", fs::copy_options::overwrite_existing,
                  ignored);
    // The settings go out as JSON and come back as they are; an index the
    // scene cannot keep in single precision is refused when applied.
    EXPECT_NE(std::string::npos, Report(r.output, "state").find("com.velquor.vk.COptixRendererState/1.0")) << r.output;
    EXPECT_EQ("read=1 set=0 now=0", Report(r.output, "applied ri=0")) << r.output;
    EXPECT_EQ("read=1 set=0 now=-1", Report(r.output, "applied ri=-1")) << r.output;
    EXPECT_EQ("read=1 set=-1 now=-1", Report(r.output, "applied ri=1e300")) << r.output;
    EXPECT_EQ("read=1 set=0 now=1.7000000476837158", Report(r.output, "applied ri=1.7")) << r.output;
    EXPECT_EQ("1.7", Report(r.output, "field")) << r.output;
    // Locked layers take the panel's editors out of reach; another renderer
    // takes the panel away.
    EXPECT_EQ("0 0 0", Report(r.output, "locked")) << r.output;
    EXPECT_EQ("1 1 1", Report(r.output, "unlocked")) << r.output;
    EXPECT_EQ("renderer=Default Fast Renderer panel=0", Report(r.output, "back")) << r.output;
}

}  // namespace
