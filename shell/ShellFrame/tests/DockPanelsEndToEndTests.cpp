// Every panel of every dock in the real program, on a laptop's and a
// desktop's screen: with a movie, a 16-bit picture, a stereo picture and two
// models open, the driver selects each tab's layer and then both models in
// one view, opens every panel of every dock page and finds each widget a
// panel shows laid out at least as large as it asks to be; and the main
// window, with each of these tabs shown and with the 2D ruler's options
// beside the tab's tool bars, still fits the screen.
#include "EndToEnd.h"
#include "OwnDisplay.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// A cube of the edge as a Wavefront file.
void WriteCube(const fs::path& path, double edge)
{
    std::ofstream obj(path);
    for (int i = 0; i < 8; ++i)
        obj << "v " << edge * (i & 1) << ' ' << edge * ((i >> 1) & 1) << ' ' << edge * ((i >> 2) & 1) << '\n';
    obj << "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
}

// The scene of an .osgt file under a group, as the scans are kept.
void WrapInGroup(const fs::path& from, const fs::path& to)
{
    std::ifstream in(from);
    std::ofstream out(to);
    std::string line;
    bool opened = false;
    while (std::getline(in, line)) {
        if (!opened && !line.empty() && line[0] != '#') {
            out << "osg::Group {\n  UniqueID 100000\n  Children 1 {\n";
            opened = true;
        }
        out << line << '\n';
    }
    out << "  }\n}\n";
}

bool MakeDockFile(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

TEST(DockPanels, EveryPanelOfEveryDockShowsEachWidgetAtLeastAsLargeAsItAsksAndTheWindowFitsTheScreen)
{
    for (const char* size : {"1280x800", "1920x1080"}) {
        SCOPED_TRACE(size);
        qvltest::ScratchFolder scratch(std::string("dock-panels-") + size);
        qvltest::Installation install(scratch / "install");
        install.AddAllLibraries();
        install.AddAllPlugins();
        install.AddFixture(QVL_FIXTURE_DIR, "DockPanelsDriver");
        // The wiring file FacetDesk ships, which names one implementation
        // where several plug-ins offer one.
        install.AddLibrary("FacetDesk.qvlconfig.xml");
        const fs::path root = install.Root();
        ASSERT_TRUE(
            MakeDockFile("ffmpeg -v error -y -f lavfi -i testsrc=size=320x120:rate=10:duration=2 -pix_fmt yuv420p '" +
                         (root / "stone_SBS.mp4").string() + "'"));
        ASSERT_TRUE(MakeDockFile("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120 -frames:v 1 -pix_fmt rgb48be '" +
                                 (root / "deep.png").string() + "'"));
        ASSERT_TRUE(MakeDockFile("ffmpeg -v error -y -f lavfi -i testsrc=size=320x120 -frames:v 1 '" +
                                 (root / "pair.jpg").string() + "'"));
        fs::rename(root / "pair.jpg", root / "pair.jps");
        // A photograph with a device entry in its comment.
        ASSERT_TRUE(MakeDockFile("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120 -frames:v 1 '" +
                                 (root / "photo.jpg").string() +
                                 "' && exiv2 -M'set Exif.Photo.UserComment charset=Ascii <MovieMetaData version=\"1\">"
                                 "<Stage>A</Stage></MovieMetaData>' '" +
                                 (root / "photo.jpg").string() + "'"));
        // A scan of four slices as a volume.
        std::string slices;
        for (int i = 0; i < 4; ++i) {
            const std::string slice = (root / ("slice" + std::to_string(i) + ".png")).string();
            ASSERT_TRUE(MakeDockFile("ffmpeg -v error -y -f lavfi -i testsrc=size=32x32 -frames:v 1 -pix_fmt gray '" +
                                     slice + "'"));
            slices += " '" + slice + "'";
        }
        ASSERT_TRUE(MakeDockFile("cd '" + root.string() + "' && osgvolume --images" + slices + " -o volume.osgt"));
        WrapInGroup(root / "volume.osgt", root / "scan.osgt");
        WriteCube(root / "small.obj", 4.0);
        WriteCube(root / "large.obj", 4.2);
        fs::copy_file(QVL_STONE_SAMPLE, root / "stone-sample.osgt");
        // Each file's tab, as its layer is selected, and the panels that the
        // selection brings, by dock page and title; the others stay beside
        // them.
        const std::vector<std::pair<std::string, std::vector<std::string>>> states = {
            {"stone_SBS.mp4",
             {"View/Video Source", "View/Video Play", "Tools/Disparity", "Tools/Sharpness Measure",
              "Data/Frame metadata"}},
            {"deep.png", {"Processing/RAW Conversion", "Data/Histogram"}},
            {"pair.jps", {"View/Display", "View/Layers", "Tools/Sharpness Measure", "Tools/Oculus Rift"}},
            {"photo.jpg", {"Data/Metadata", "Services/Services", "Services/Cooperative mode"}},
            {"small.obj", {"View/3D Navigation", "View/3D Rendering", "View/Renderer settings"}},
            {"large.obj", {"View/3D Navigation"}},
            {"stone-sample.osgt", {"View/Stone view presets"}},
            {"stone-sample.osgt+tracer", {"View/Renderer settings"}},
            {"scan.osgt", {"View/Volume Control"}},
            {"comparison", {"View/Comparison 3D models"}},
        };
        std::string args, expect;
        for (const auto& [state, panels] : states) {
            if (state.find('.') != std::string::npos && state.find('+') == std::string::npos)
                args += " '" + (root / state).string() + "'";
            expect += (expect.empty() ? "" : ";") + state + ":";
            for (size_t i = 0; i < panels.size(); ++i)
                expect += (i == 0 ? "" : "|") + panels[i].substr(panels[i].find('/') + 1);
        }

        qvltest::OwnDisplay display(size);
        ASSERT_NE(display.Name(), "");
        fs::create_directories(QVL_ARTIFACT_DIR);
        const CommandResult run = install.RunInside(
            std::string("DISPLAY=") + display.Name() + " DOCKS_TABS=" + std::to_string(states.size() - 2) +
                " DOCKS_EXPECT='" + expect + "' DOCKS_WATCHDOG=900 DOCKS_SHOT=docks-" + size +
                " DOCKS_ARTIFACTS='" QVL_ARTIFACT_DIR "'",
            args, 960);
        const std::string& out = run.output;
        // What the driver saw, for the test's log.
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("REPORT ", 0) == 0)
                std::printf("%s\n", line.c_str() + 7);
        EXPECT_EQ(run.exitCode, 0) << out;
        EXPECT_EQ(Report(out, "screen"), size) << out;
        EXPECT_EQ(Report(out, "done"), "") << out;
        EXPECT_EQ(Report(out, "missing"), "<missing>") << out;
        // "<state> <page>/<title> widgets=N short=S ..." for every panel of
        // every page in each state.
        std::map<std::string, std::set<std::string>> shown;
        for (const std::string& panel : Reports(out, "panel")) {
            const size_t space = panel.find(' '), widgets = panel.find(" widgets=");
            shown[panel.substr(0, space)].insert(panel.substr(space + 1, widgets - space - 1));
            EXPECT_NE(panel.find(" short=0"), std::string::npos) << panel;
        }
        for (const auto& [state, panels] : states)
            for (const std::string& panel : panels)
                EXPECT_EQ(shown[state].count(panel), 1u) << state << ": " << panel << "\n" << out;
        // "<state> yes|no window=WxH least=WxH": a model's tab, every other
        // tab and the started ruler.
        std::set<std::string> fitted;
        for (const std::string& fit : Reports(out, "fit")) {
            fitted.insert(fit.substr(0, fit.find(' ')));
            EXPECT_NE(fit.find(" yes "), std::string::npos) << fit;
        }
        for (const char* state : {"small.obj", "stone-sample.osgt", "stone_SBS.mp4", "pair.jps", "ruler"})
            EXPECT_EQ(fitted.count(state), 1u) << state << "\n" << out;
    }
}

}  // namespace
