// The data view controls in the real program: every plug-in the build made,
// two images made at test time, and a driver plug-in that works the panels,
// the tool bar, the wheel, the keys and a drag as a user would.
#include "Installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Report(const std::string& output, const std::string& key)
{
    std::istringstream lines(output);
    const std::string head = "REPORT " + key + " ";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(head, 0) == 0)
            return line.substr(head.size());
    return "<missing>";
}

TEST(ViewDeckEndToEnd, TwoImagesInATabAreZoomedPannedSwitchedAndLockedFromTheControls)
{
    qvltest::Installation install(fs::path(::testing::TempDir()) / "viewdeck-e2e");
    fs::create_directories(install.Root() / "config");
    fs::create_directories(install.Root() / "tmp");
    install.AddAllPlugins();
    install.AddFixture(VIEWDECK_FIXTURE_DIR, "ViewDeckDriver");
    install.Write("FacetDesk.qvlconfig.xml", R"(<?xml version="1.0"?>
<qvlconfig version="1">
  <Link>
    <contract>com.velquor.general.qvl.ImageContract/1.0</contract>
    <id>com.velquor.general.qvl.GenericImageImplementation/1.0</id>
  </Link>
</qvlconfig>
)");
    const fs::path first = install.Root() / "stone_a.png";
    const fs::path second = install.Root() / "stone_b.png";
    for (const auto& [file, pattern] : {std::make_pair(first, "rose:"), std::make_pair(second, "logo:")}) {
        const std::string make = "convert " + std::string(pattern) + " -resize 320x240! '" + file.string() + "'";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
    }
    fs::create_directories(VIEWDECK_ARTIFACT_DIR);

    const std::string root = install.Root().string();
    const qvltest::CommandResult r =
        qvltest::RunCommand("cd '" + root + "' && env XDG_CONFIG_HOME='" + root + "/config' TMPDIR='" + root +
                            "/tmp' VIEWDECK_ARTIFACTS='" VIEWDECK_ARTIFACT_DIR "' timeout -k 5 60 ./FacetDesk '" +
                            first.string() + "' '" + second.string() + "' 2>&1");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    EXPECT_EQ(Report(r.output, "shown"), "display=1 layers=1 toolbar=1 views=4 second=1") << r.output;
    EXPECT_EQ(Report(r.output, "layer"), "rows=1 title=stone_a.png [Mono]") << r.output;
    // Xvfb has no quad-buffer visual: the panel says so and shows the mode
    // the view really took.
    EXPECT_EQ(Report(r.output, "stereo").substr(0, 13), "interlaced=2 ") << r.output;
    const std::string stereo = Report(r.output, "stereo");
    EXPECT_NE(stereo.find("refused=1 anaglyph=1 combo=Anaglyph (Red/Blue)"), std::string::npos) << r.output;
    EXPECT_EQ(stereo.find("driver=3"), std::string::npos) << r.output;
    EXPECT_NE(Report(r.output, "refusal").find("cannot show the stereo mode \"Graphics Driver\""), std::string::npos)
        << r.output;

    // "Fit" shows the whole 320 x 240 picture: the tighter side decides.
    int width = 0, height = 0;
    float fit = 0.0f;
    ASSERT_EQ(std::sscanf(Report(r.output, "fit").c_str(), "scale=%f viewport=%dx%d", &fit, &width, &height), 3)
        << r.output;
    EXPECT_NEAR(fit, std::min(width / 320.0f, height / 240.0f), 1e-4) << r.output;

    EXPECT_EQ(Report(r.output, "wheel"), "1.5/150% 2/200% 1.5/150%") << r.output;
    EXPECT_EQ(Report(r.output, "keys"), "minus=1 plus=1.5 label=150%") << r.output;
    EXPECT_EQ(Report(r.output, "drag"), "across=33.3333,0 down=33.3333,-33.3333") << r.output;
    EXPECT_EQ(Report(r.output, "lock"), "state=1 other scale=1.5 shift=33.3333,-33.3333") << r.output;
    EXPECT_EQ(Report(r.output, "lockzoom"), "other scale=2 shift=33.3333,-33.3333") << r.output;
}

}  // namespace
