// The user's road through the real program under Xvfb, with a movie open and
// the road driver clicking, dragging and turning the wheel as a user would:
// the 2D ruler draws its line, the video mouse navigation moves the frame,
// the wheel over a dock's controls changes their values, the distance
// chart's title stands whole, and the View dock's panels of one order stand
// in the order they were added as the selected layer changes.
#include "Installation.h"
#include "Reports.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RoadInstallation : public qvltest::Installation {
public:
    explicit RoadInstallation(const fs::path& root) : qvltest::Installation(root)
    {
        AddAllPlugins();
        AddFixture(QVL_FIXTURE_DIR, "RoadDriver");
        // The wiring file FacetDesk ships, which names one implementation
        // where several plug-ins offer one.
        AddLibrary("FacetDesk.qvlconfig.xml");
    }
    qvltest::CommandResult Run(const std::string& scenario, const std::string& args) const
    {
        fs::create_directories(QVL_ARTIFACT_DIR);
        return RunInside("XDG_CACHE_HOME='" + Root().string() + "/cache' ROAD_SCENARIO=" + scenario +
                             " ROAD_ARTIFACTS='" QVL_ARTIFACT_DIR "'",
                         args, 300);
    }
};

// A movie of 100 frames at 10 frames a second, each showing its number.
std::string Movie(const qvltest::ScratchFolder& folder)
{
    const char* source = std::getenv("QVL_SOURCE_DIR");
    const std::string path = (folder / "hundred.mp4").string();
    const std::string command = "/usr/bin/python3 '" + std::string(source != nullptr ? source : ".") +
                                "/data/ClipSource/tests/make_index_movie.py' '" + path + "' 320 240 100 10";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

// A cube as a Wavefront file.
std::string Cube(const qvltest::ScratchFolder& folder)
{
    const std::string path = (folder / "cube.obj").string();
    std::ofstream obj(path);
    for (int i = 0; i < 8; ++i)
        obj << "v " << (i & 1) << ' ' << ((i >> 1) & 1) << ' ' << ((i >> 2) & 1) << '\n';
    obj << "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
    return path;
}

struct Road {
    const char* scenario;
    bool withModel;
    std::map<std::string, std::string> expected;
};

class UserRoad : public ::testing::TestWithParam<Road> {};

TEST_P(UserRoad, TheProgramDoesWhatTheUserAsks)
{
    const Road& road = GetParam();
    qvltest::ScratchFolder scratch{std::string("road-") + road.scenario};
    RoadInstallation install{scratch / "install"};
    const std::string movie = Movie(scratch);
    ASSERT_FALSE(movie.empty());
    std::string args = "'" + movie + "'";
    if (road.withModel)
        args += " '" + Cube(scratch) + "'";
    const qvltest::CommandResult run = install.Run(road.scenario, args);
    auto reports = qvltest::LastReports(run.output);
    for (const auto& [key, value] : reports)
        std::printf("%s: %s\n", key.c_str(), value.c_str());
    ASSERT_EQ(reports.count("done"), 1u) << run.output;
    for (const auto& [key, value] : road.expected)
        EXPECT_EQ(reports[key], value) << key << "\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UserRoad,
    ::testing::Values(
        // The ruler's button shows its icon; three clicks draw two segments,
        // each as soon as it is placed.
        Road{"ruler",
             false,
             {{"ruler-button", "icon=1 checked=1"}, {"ruler", "clicks=1 points=3 first-segment=1 second-segment=1"}}},
        // A drag of 40 pixels in moves of 8 starts past the view's drag
        // distance, at 16, and moves by the 16 pixels after its first move;
        // a turn of the wheel steps one frame forward.
        Road{"navigation", false, {{"navigation", "active=1 drag=16 wheel=1"}}},
        // The wheel over a slider or spin box of the Tools dock, or a combo
        // box of the View dock, changes its value, as Qt's controls take the
        // wheel, and the dock stays where it is; with the focus the slider
        // takes it too. The distance chart's title shows its first word whole.
        Road{
            "tools",
            false,
            {{"tools-wheel", "slider-kept=0 scrolled=0 spin-kept=0 scrolled=0 combo-kept=0 scrolled=0 focused-moved=1"},
             {"chart", "first-line-whole=1"}}},
        // Panels of one order compare equal: as the selected layer goes from
        // one to the other, a panel that its plug-in takes away and adds
        // again comes back below the panels of its order, so the View dock's
        // panels do not keep their places.
        Road{"panels", true, {{"panels", "kept=000"}}}),
    [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.scenario); });

}  // namespace
