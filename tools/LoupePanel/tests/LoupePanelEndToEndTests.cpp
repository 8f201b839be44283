// The magnifier in the real program: every plug-in the build made, one image
// made at test time, and a driver plug-in that presses M, moves the mouse
// over the view and reads the picture the inset drew.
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

struct Inset {
    float shiftX = 0, shiftY = 0;
    int centre[3] = {0, 0, 0};
    int beside[3] = {0, 0, 0};
};

Inset ParseInset(const std::string& text)
{
    Inset i;
    std::sscanf(text.c_str(), "shift=%f,%f centre=%d,%d,%d beside=%d,%d,%d", &i.shiftX, &i.shiftY, &i.centre[0],
                &i.centre[1], &i.centre[2], &i.beside[0], &i.beside[1], &i.beside[2]);
    return i;
}

int Brightness(const int rgb[3]) { return rgb[0] + rgb[1] + rgb[2]; }

class Installation : public qvltest::Installation {
public:
    Installation() : qvltest::Installation(fs::path(::testing::TempDir()) / "loupe-e2e")
    {
        fs::create_directories(Root() / "config");
        fs::create_directories(Root() / "tmp");
        AddAllPlugins();
        AddFixture(LOUPE_FIXTURE_DIR, "LoupeDriver");
        // The wiring file as the build installs it: it names the manager.
        AddLibrary("FacetDesk.qvlconfig.xml");
        fs::create_directories(LOUPE_ARTIFACT_DIR);
    }

    qvltest::CommandResult Run(const std::string& files) const
    {
        return RunInside("LOUPE_ARTIFACTS='" LOUPE_ARTIFACT_DIR "'", files, 150);
    }
};

TEST(LoupePanelEndToEnd, TheKeyShowsAnInsetWithACrossHairThatFollowsTheMouse)
{
    Installation install;
    const fs::path picture = install.Root() / "stone.png";
    const std::string make = "convert -size 320x240 gradient:white-red '" + picture.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const qvltest::CommandResult r = install.Run("'" + picture.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    EXPECT_EQ(Report(r.output, "button"), "found=1 checked=0") << r.output;
    EXPECT_EQ(Report(r.output, "shown"), "visible=1 checked=1 inset=320x240") << r.output;
    float scale = 0.0f;
    ASSERT_EQ(std::sscanf(Report(r.output, "scale").c_str(), "%f", &scale), 1) << r.output;
    ASSERT_GT(scale, 0.0f);

    const Inset first = ParseInset(Report(r.output, "first"));
    const Inset second = ParseInset(Report(r.output, "second"));
    // The magnified point is the canvas point under the mouse (canvas y up).
    EXPECT_NEAR(second.shiftX - first.shiftX, 40.0f / scale, 0.01f) << r.output;
    EXPECT_NEAR(second.shiftY - first.shiftY, 20.0f / scale, 0.01f) << r.output;
    for (const Inset* inset : {&first, &second}) {
        // The picture fills the inset, and the cross-hair darkens its centre.
        EXPECT_GT(Brightness(inset->beside), 200) << r.output;
        EXPECT_LT(Brightness(inset->centre), Brightness(inset->beside) - 60) << r.output;
    }
    // Up the white-to-red gradient: the inset shows another part of it.
    EXPECT_NE(Brightness(first.beside), Brightness(second.beside)) << r.output;

    EXPECT_EQ(Report(r.output, "hidden"), "visible=0 checked=0") << r.output;
    EXPECT_TRUE(fs::exists(fs::path(LOUPE_ARTIFACT_DIR) / "loupe-second.png"));
}

}  // namespace
