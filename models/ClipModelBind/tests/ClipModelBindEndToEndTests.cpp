// The video-to-model linker in the real program: a movie, a 3D model and a
// plain photo, all made at test time, opened from the command line; a driver
// plug-in builds a view of the movie and the model through the linker's view
// builder, turns the model with the trackball instrument and the panel, and
// gives the photo a recorded stage pose for the model beside it to follow.
#include "Installation.h"
#include "Reports.h"

#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/Shape>
#include <osg/ShapeDrawable>
#include <osgDB/WriteFile>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;

TEST(ClipModelBindEndToEnd, AMovieAndAModelShareOneViewAndTheModelTurnsOrFollowsTheRecordedPose)
{
    qvltest::Installation install(fs::path(::testing::TempDir()) / "clipmodelbind-e2e");
    const fs::path root = install.Root();
    fs::create_directories(root / "config");
    fs::create_directories(root / "tmp");
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddFixture(CLIPBIND_FIXTURE_DIR, "ClipModelBindDriver");
    install.AddLibrary("FacetDesk.qvlconfig.xml");
    const std::string artifacts = CLIPBIND_ARTIFACT_DIR;
    fs::create_directories(artifacts);

    const std::string r = root.string();
    const qvltest::CommandResult movie =
        qvltest::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=128x96:rate=10 -t 1 -c:v mpeg4 '" +
                            r + "/stone.mp4' 2>&1");
    ASSERT_EQ(movie.exitCode, 0) << movie.output;
    const qvltest::CommandResult photo =
        qvltest::RunCommand("convert -size 96x64 gradient:navy-gold '" + r + "/photo.png' 2>&1");
    ASSERT_EQ(photo.exitCode, 0) << photo.output;
    const qvltest::CommandResult posed =
        qvltest::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=128x96:rate=10 -t 1 -c:v mpeg4 '" +
                            r + "/posed.mp4' 2>&1");
    ASSERT_EQ(posed.exitCode, 0) << posed.output;
    osg::ref_ptr<osg::Geode> cube = new osg::Geode;
    cube->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(1, 2, 3), 2.0f)));
    ASSERT_TRUE(osgDB::writeNodeFile(*cube, r + "/cube.osgt"));

    const qvltest::CommandResult result =
        install.RunInside("CLIPBIND_ARTIFACTS='" + artifacts + "' CLIPBIND_POSED_MOVIE='" + r + "/posed.mp4'",
                          "'" + r + "/stone.mp4' '" + r + "/cube.osgt' '" + r + "/photo.png'", 300);
    const std::string& out = result.output;
    EXPECT_EQ(result.exitCode, 0);

    // The views of the files named on the command line have their linkers.
    EXPECT_EQ(Report(out, "linkers"), "early=1");
    EXPECT_EQ(Report(out, "qualify"),
              "movie+model=1 model+movie+model=1 movie=0 model=0 movie+model+photo=0 movie+movie+model=0 "
              "photo+model=0");
    EXPECT_EQ(Report(out, "built"), "result=0 order=movie model selected=movie");
    // The movie at the bottom drives the model although it records no poses;
    // a view of the model alone offers the trackball, seen through two eye
    // cameras rather than the identity.
    EXPECT_EQ(Report(out, "backdrop"), "trackball=0 driven=1");
    EXPECT_EQ(Report(out, "trackball"), "offered=1 panel=1 identity=0 stereo=1");
    EXPECT_EQ(Report(out, "instrument"), "action=1 visible=1 icon=1");
    EXPECT_EQ(Report(out, "drag"), "turned=1");
    EXPECT_EQ(Report(out, "top"), "pressed=1 facing=1");
    EXPECT_EQ(Report(out, "panels"), "count=1 locked=0 unlocked=1");
    // A photo without a recorded pose is a backdrop all the same.
    EXPECT_EQ(Report(out, "plain"), "photo trackball=0 driven=1");
    EXPECT_EQ(Report(out, "recorded"), "main=1 left=1 right=1 trackball=0 driven=1");
    EXPECT_EQ(Report(out, "overrule"), "kept=1");
    EXPECT_EQ(Report(out, "released"), "trackball=1 driven=0");
    // A movie with recorded poses drives the model frame by frame, and the
    // model's cameras change on the GUI thread even when another thread
    // steps the movie.
    EXPECT_EQ(Report(out, "movie"), "first=1 steps=3 frame=3 trackball=0");
    EXPECT_EQ(Report(out, "stepped"), "frame=6 early=0 changes=1 elsewhere=0 follows=1");
    if (::testing::Test::HasFailure())
        std::cout << out;
}

}  // namespace
