// The data view controls in the real program: every plug-in the build made,
// two images made at test time, and a driver plug-in that works the panels,
// the tool bar, the wheel, the keys and a drag as a user would.
#include "Installation.h"
#include "Reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;

// Every plug-in the build made and the driver, in a folder of its own.
class Installation : public qvltest::Installation {
public:
    explicit Installation(const std::string& name)
        : qvltest::Installation(fs::path(::testing::TempDir()) / ("viewdeck-" + name))
    {
        fs::create_directories(Root() / "config");
        fs::create_directories(Root() / "tmp");
        AddAllPlugins();
        AddFixture(VIEWDECK_FIXTURE_DIR, "ViewDeckDriver");
        Write("FacetDesk.qvlconfig.xml", TestWiring());
        fs::create_directories(VIEWDECK_ARTIFACT_DIR);
    }

    qvltest::CommandResult Run(const std::string& scenario, const std::string& files) const
    {
        return RunInside("VIEWDECK_SCENARIO=" + scenario + " VIEWDECK_ARTIFACTS='" VIEWDECK_ARTIFACT_DIR "'", files,
                         150);
    }
};

// "Fit" shows the whole picture: the tighter side decides.
void ExpectWholeFrame(const std::string& output, float width, float height)
{
    int viewportWidth = 0, viewportHeight = 0;
    float fit = 0.0f;
    ASSERT_EQ(
        std::sscanf(Report(output, "fit").c_str(), "scale=%f viewport=%dx%d", &fit, &viewportWidth, &viewportHeight), 3)
        << output;
    EXPECT_NEAR(fit, std::min(viewportWidth / width, viewportHeight / height), 1e-4) << output;
}

TEST(ViewDeckEndToEnd, TheSampleMovieIsShownInStereoZoomedAndPanned)
{
    Installation install("movie");
    const fs::path movie = install.Root() / "stereo-sample_SBS.mp4";
    const std::string make = "bash '" + std::string(QVL_SOURCE_DIR_TEXT) + "/scripts/make-stereo-sample.sh' '" +
                             movie.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const qvltest::CommandResult r = install.Run("movie", "'" + movie.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    EXPECT_EQ(Report(r.output, "shown"), "display=1 layers=1 toolbar=1 views=1 second=0") << r.output;
    EXPECT_NE(Report(r.output, "stereo").find("interlaced=2 "), std::string::npos) << r.output;
    EXPECT_NE(Report(r.output, "stereo").find("anaglyph=1 combo=Anaglyph (Red/Blue)"), std::string::npos) << r.output;
    EXPECT_EQ(Report(r.output, "wheel"), "1.5/150% 2/200% 1.5/150%") << r.output;
    EXPECT_EQ(Report(r.output, "keys"), "minus=1 plus=1.5 label=150%") << r.output;
    EXPECT_EQ(Report(r.output, "drag"), "across=33.3333,0 down=33.3333,-33.3333") << r.output;
}

TEST(ViewDeckEndToEnd, TwoImagesInATabAreZoomedPannedSwitchedAndLockedFromTheControls)
{
    Installation install("images");
    const fs::path first = install.Root() / "stone_a.png";
    const fs::path second = install.Root() / "stone_b.png";
    for (const auto& [file, pattern] : {std::make_pair(first, "rose:"), std::make_pair(second, "logo:")}) {
        const std::string make = "convert " + std::string(pattern) + " -resize 320x240! '" + file.string() + "'";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
    }
    const qvltest::CommandResult r = install.Run("images", "'" + first.string() + "' '" + second.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    EXPECT_EQ(Report(r.output, "shown"), "display=1 layers=1 toolbar=1 views=4 second=1") << r.output;
    EXPECT_EQ(Report(r.output, "layer"), "rows=1 title=stone_a.png [Mono]") << r.output;
    EXPECT_EQ(Report(r.output, "selection"), "same=1") << r.output;
    // Xvfb has no quad-buffer visual: the view falls back to the next lower
    // mode it can show, interlaced (which it took just before), the panel
    // shows that one, and the only warning is the one of full-screen modes.
    EXPECT_EQ(Report(r.output, "stereo").substr(0, 13), "interlaced=2 ") << r.output;
    const std::string stereo = Report(r.output, "stereo");
    EXPECT_NE(stereo.find("driver=2 shown=Interlaced (Polarized) warned=0 anaglyph=1 combo=Anaglyph (Red/Blue)"),
              std::string::npos)
        << r.output;

    ExpectWholeFrame(r.output, 320.0f, 240.0f);
    EXPECT_EQ(Report(r.output, "presets"), "checked=Scale 100%") << r.output;

    EXPECT_EQ(Report(r.output, "wheel"), "1.5/150% 2/200% 1.5/150%") << r.output;
    EXPECT_EQ(Report(r.output, "keys"), "minus=1 plus=1.5 label=150%") << r.output;
    EXPECT_EQ(Report(r.output, "drag"), "across=33.3333,0 down=33.3333,-33.3333") << r.output;
    EXPECT_EQ(Report(r.output, "lock"), "state=1 other scale=1.5 shift=33.3333,-33.3333") << r.output;
    EXPECT_EQ(Report(r.output, "lockzoom"), "other scale=2 shift=33.3333,-33.3333") << r.output;
    EXPECT_EQ(Report(r.output, "fullscreen"), "entered=1 escape=1 after=0 entered=1 escape=1 after=1") << r.output;
}

}  // namespace
