// The frame metadata of a movie in the real program: a movie made at test
// time with a side file written by hand as a user would, its cues in the
// forms users try (key=value lines, a plain JSON object, a metadata map),
// and a driver plug-in that reads the "Frame metadata" panel frame by frame.
// The cues give the frames in their order; a cue that gives its frame no
// map leaves that frame without metadata.
#include "Installation.h"
#include "Reports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;

class Installation : public qvltest::Installation {
public:
    Installation() : qvltest::Installation(fs::path(::testing::TempDir()) / "frametag-e2e")
    {
        AddAllLibraries();
        AddAllPlugins();
        AddFixture(FRAMETAG_FIXTURE_DIR, "FrameTagDriver");
        AddLibrary("FacetDesk.qvlconfig.xml");
        fs::create_directories(FRAMETAG_ARTIFACT_DIR);
    }
};

TEST(FrameMetadataEndToEnd, CuesGiveTheFramesInTheirOrder)
{
    Installation install;
    const fs::path movie = install.Root() / "stone.mp4";
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i testsrc=s=160x120:r=10:d=3 -c:v mpeg4 -q:v 2 "
        "-pix_fmt yuv420p '" +
        movie.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const fs::path side = install.Root() / "stone_metadata.srt";
    std::ofstream(side) << "1\n00:00:00,000 --> 00:00:01,000\nStage X=11.0\nNote=first\n\n"
                        << "2\n00:00:01,000 --> 00:00:02,000\n{\"Stage X\": 12.0}\n\n"
                        << "3\n00:00:02,000 --> 00:00:03,000\n{\"FrameMetadata\": {\"serid\": "
                           "\"com.velquor.general.qvl.GenericSimpleMapImplementationFormat/1.1\", \"Values\": "
                           "[\"Stage X\", \"12.5\", \"Note\", \"scratch\"]}}\n\n";
    const qvltest::CommandResult r =
        install.RunInside("FRAMETAG_ARTIFACTS='" FRAMETAG_ARTIFACT_DIR "'", "'" + movie.string() + "'", 150);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Report(r.output, "panel"), "1") << r.output;
    // The first cue holds no JSON and gives no frame; the second is JSON
    // without the frame's map and gives frame 0 nothing; the third gives
    // frame 1; frame 2 has no cue left, whatever the cues' times say.
    EXPECT_EQ(Report(r.output, "frame-0"), "") << r.output;
    EXPECT_EQ(Report(r.output, "frame-1"), "Note=scratch;Stage X=12.5") << r.output;
    EXPECT_EQ(Report(r.output, "frame-2"), "") << r.output;
    EXPECT_TRUE(fs::exists(fs::path(FRAMETAG_ARTIFACT_DIR) / "frame-metadata-1.png"));
}

}  // namespace
