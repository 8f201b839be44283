// The headset output in the real program: every plug-in the build made, the
// headset layer beside the program, a side-by-side movie made at test time
// (green left picture, red right one) and a driver plug-in that enables the
// headset, reads its window off the screen and presses r in it.
#include "Installation.h"
#include "Reports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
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

    qvltest::CommandResult Run(const std::string& files) const
    {
        return RunInside("HEADSET_ARTIFACTS='" HEADSET_ARTIFACT_DIR "'", files, 100);
    }
};

TEST(HeadsetEndToEnd, EnableShowsTheStereoPairThroughTheLensesAndTheKeyRecentres)
{
    Installation install;
    const fs::path movie = install.Root() / "pair_SBS.mp4";
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i color=c=0x00ff00:s=160x120:r=10:d=30 -f lavfi -i "
        "color=c=0xff0000:s=160x120:r=10:d=30 -filter_complex hstack=inputs=2 -c:v mpeg4 -q:v 2 "
        "-pix_fmt yuv420p '" +
        movie.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const qvltest::CommandResult r = install.Run("'" + movie.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    EXPECT_EQ(Report(r.output, "panel"), "Enable Oculus") << r.output;
    EXPECT_EQ(Report(r.output, "enabled"), "Disable Oculus") << r.output;
    // One undecorated window of the headset panel's size.
    EXPECT_EQ(Report(r.output, "window"), "1280x800 decorations=0") << r.output;
    EXPECT_NE(r.output.find("HeadsetStub: emulating"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("no headset device is attached"), std::string::npos) << r.output;

    // Each eye shows its own picture at its lens centre...
    const Rgb left = Parse(Report(r.output, "left"));
    const Rgb right = Parse(Report(r.output, "right"));
    EXPECT_GT(left.g, 150) << r.output;
    EXPECT_LT(left.r, 80) << r.output;
    EXPECT_GT(right.r, 150) << r.output;
    EXPECT_LT(right.g, 80) << r.output;
    // ...inside the eye texture's bluish clear colour, and the lens mesh's
    // vignette takes the panel's corners to black.
    for (const char* key : {"leftsurround", "rightsurround"}) {
        const Rgb around = Parse(Report(r.output, key));
        EXPECT_GT(around.b, around.r + 20) << key << "\n" << r.output;
        EXPECT_GT(around.b, around.g + 20) << key << "\n" << r.output;
    }
    for (const char* key : {"leftcorner", "rightcorner"}) {
        const Rgb corner = Parse(Report(r.output, key));
        EXPECT_LT(corner.r + corner.g + corner.b, 30) << key << "\n" << r.output;
    }
    EXPECT_TRUE(fs::exists(fs::path(HEADSET_ARTIFACT_DIR) / "headset.png"));

    // Once when the output started, once for the key r.
    EXPECT_NE(r.output.find("HeadsetStub: tracking recentred (2)"), std::string::npos) << r.output;
    EXPECT_EQ(Report(r.output, "disabled"), "Enable Oculus") << r.output;
}

}  // namespace
