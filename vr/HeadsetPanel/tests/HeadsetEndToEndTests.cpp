// The headset output in the real program: every plug-in the build made, the
// headset layer beside the program, a file made at test time (a
// side-by-side movie, a stereo picture) or the sample stone, and a driver
// plug-in that enables the headset as a user does, reads the headset window
// and the view behind it, and presses r in the headset window.
#include "Installation.h"
#include "Reports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;

struct Rgb {
    int r = -1, g = -1, b = -1;
};

Rgb Parse(const std::string& text)
{
    Rgb c;
    std::sscanf(text.c_str(), "%d,%d,%d", &c.r, &c.g, &c.b);
    return c;
}

// Within 60 of each of the channels.
bool Near(const std::string& text, Rgb want)
{
    const Rgb c = Parse(text);
    return std::abs(c.r - want.r) < 60 && std::abs(c.g - want.g) < 60 && std::abs(c.b - want.b) < 60;
}

const Rgb kYellow{255, 255, 0}, kBlue{0, 0, 255}, kMagenta{255, 0, 255}, kCyan{0, 255, 255}, kGreen{0, 255, 0},
    kRed{255, 0, 0};

class Installation : public qvltest::Installation {
public:
    Installation() : qvltest::Installation(fs::path(::testing::TempDir()) / "headset-e2e")
    {
        fs::create_directories(Root() / "config");
        fs::create_directories(Root() / "tmp");
        AddAllPlugins();
        AddFixture(HEADSET_FIXTURE_DIR, "HeadsetDriver");
        AddLibrary("FacetDesk.qvlconfig.xml");
        AddLibrary("libHeadsetStub.so");
        fs::create_directories(HEADSET_ARTIFACT_DIR);
    }

    qvltest::CommandResult Run(const std::string& scenario, const std::string& file) const
    {
        return RunInside("HEADSET_ARTIFACTS='" HEADSET_ARTIFACT_DIR "' HEADSET_SCENARIO=" + scenario, "'" + file + "'",
                         200);
    }
};

void Make(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// What every run shows alike: the panel's button, one undecorated window
// of the headset panel's size, the emulated headset, the lens mesh's
// vignette taking the panel's corners to black around the eye texture's
// bluish clear colour, and the key r recentring the tracking.
void ExpectHeadsetRun(const qvltest::CommandResult& r, const std::string& scenario)
{
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Report(r.output, "panel"), "Enable Oculus") << r.output;
    EXPECT_EQ(Report(r.output, "enabled"), "Disable Oculus") << r.output;
    EXPECT_EQ(Report(r.output, "window"), "1280x800 decorations=0") << r.output;
    EXPECT_NE(r.output.find("HeadsetStub: emulating"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("no headset device is attached"), std::string::npos) << r.output;
    for (const char* key : {"leftsurround", "rightsurround"}) {
        const Rgb around = Parse(Report(r.output, key));
        EXPECT_GT(around.b, around.r + 20) << key << "\n" << r.output;
        EXPECT_GT(around.b, around.g + 20) << key << "\n" << r.output;
    }
    for (const char* key : {"leftcorner", "rightcorner"}) {
        const Rgb corner = Parse(Report(r.output, key));
        EXPECT_LT(corner.r + corner.g + corner.b, 30) << key << "\n" << r.output;
    }
    // The view behind the headset window keeps its picture (the layout
    // round it may have moved it a little).
    for (const char* part : {"top", "bottom"})
        EXPECT_TRUE(Near(Report(r.output, std::string("view-during-") + part),
                         Parse(Report(r.output, std::string("view-before-") + part))))
            << part << "\n"
            << r.output;
    const int redBefore = std::atoi(Report(r.output, "view-before-red").c_str());
    const int redDuring = std::atoi(Report(r.output, "view-during-red").c_str());
    EXPECT_GE(redDuring * 2, redBefore) << r.output;
    EXPECT_TRUE(fs::exists(fs::path(HEADSET_ARTIFACT_DIR) / ("headset-" + scenario + ".png")));
    EXPECT_TRUE(fs::exists(fs::path(HEADSET_ARTIFACT_DIR) / ("view-" + scenario + "-during.png")));
    // Once when the output started, once for the key r.
    EXPECT_NE(r.output.find("HeadsetStub: tracking recentred (2)"), std::string::npos) << r.output;
    EXPECT_EQ(Report(r.output, "disabled"), "Enable Oculus") << r.output;
}

// A movie that does not play: the headset shows its first frame, each eye
// its own half, as soon as it is enabled, and the next frame once the movie
// steps on.
TEST(HeadsetEndToEnd, MovieShowsEachEyeItsHalfAndFollowsAStep)
{
    Installation install;
    const fs::path movie = install.Root() / "pair_SBS.mp4";
    Make(
        "ffmpeg -v error -y -f lavfi -i color=c=0xffff00:s=320x240:r=10:d=0.1 -f lavfi -i "
        "color=c=0x00ff00:s=320x240:r=10:d=2.9 -f lavfi -i color=c=0xff00ff:s=320x240:r=10:d=0.1 -f lavfi -i "
        "color=c=0xff0000:s=320x240:r=10:d=2.9 -filter_complex "
        "'[0][1]concat=n=2[l];[2][3]concat=n=2[r];[l][r]hstack=inputs=2' -c:v mpeg4 -q:v 2 -pix_fmt yuv420p '" +
        movie.string() + "'");
    const qvltest::CommandResult r = install.Run("movie", movie.string());
    ExpectHeadsetRun(r, "movie");
    EXPECT_TRUE(Near(Report(r.output, "left"), kYellow)) << r.output;
    EXPECT_TRUE(Near(Report(r.output, "right"), kMagenta)) << r.output;
    EXPECT_TRUE(Near(Report(r.output, "view-before-top"), kYellow)) << r.output;
    EXPECT_EQ(Report(r.output, "forward"), "1") << r.output;
    EXPECT_TRUE(Near(Report(r.output, "stepped-left"), kGreen)) << r.output;
    EXPECT_TRUE(Near(Report(r.output, "stepped-right"), kRed)) << r.output;
}

// A stereo picture draws once and never again: the headset shows it as
// soon as it is enabled, the right way up, each eye its own half.
TEST(HeadsetEndToEnd, StillPictureShowsAtOnceTheRightWayUp)
{
    Installation install;
    const fs::path picture = install.Root() / "pair.jps";
    Make(
        "convert \\( -size 320x120 xc:'#ffff00' -size 320x120 xc:'#0000ff' -append \\) \\( -size 320x120 "
        "xc:'#ff00ff' -size 320x120 xc:'#00ffff' -append \\) +append jpg:'" +
        picture.string() + "'");
    const qvltest::CommandResult r = install.Run("still", picture.string());
    ExpectHeadsetRun(r, "still");
    EXPECT_TRUE(Near(Report(r.output, "left-top"), kYellow)) << r.output;
    EXPECT_TRUE(Near(Report(r.output, "left-bottom"), kBlue)) << r.output;
    EXPECT_TRUE(Near(Report(r.output, "right-top"), kMagenta)) << r.output;
    EXPECT_TRUE(Near(Report(r.output, "right-bottom"), kCyan)) << r.output;
    EXPECT_TRUE(Near(Report(r.output, "view-before-top"), kYellow)) << r.output;
    EXPECT_TRUE(Near(Report(r.output, "view-before-bottom"), kBlue)) << r.output;
}

// A 3D model draws only when it moves: the headset shows the selected
// layer (the sample stone's inclusions, red lines) as the view drew it.
TEST(HeadsetEndToEnd, ModelShowsTheLayerTheViewDrew)
{
    Installation install;
    const qvltest::CommandResult r = install.Run("model", STONE_SAMPLE);
    ExpectHeadsetRun(r, "model");
    EXPECT_GE(std::atoi(Report(r.output, "left-red").c_str()), 20) << r.output;
    EXPECT_GE(std::atoi(Report(r.output, "right-red").c_str()), 20) << r.output;
    EXPECT_GT(std::atoi(Report(r.output, "view-before-red").c_str()), 0) << r.output;
}

}  // namespace
