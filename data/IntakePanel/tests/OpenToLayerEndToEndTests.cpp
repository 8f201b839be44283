// "Open to layer..." in the real program under Xvfb: a picture opened with
// "Open..." and a second one opened into a layer of its view, both chosen in
// the real open dialog from the real File menu by the shell's test driver.
#include "Installation.h"
#include "Reports.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class LayerInstallation : public qvltest::Installation {
public:
    explicit LayerInstallation(const fs::path& root) : qvltest::Installation(root)
    {
        fs::create_directories(Root() / "config");
        fs::create_directories(Root() / "tmp");
        // The JPEG codec is a library beside the program.
        AddAllLibraries();
        AddAllPlugins();
        AddFixture(SHELL_FIXTURE_DIR, "ShellTestDriver");
        // The wiring file FacetDesk ships.
        AddLibrary("FacetDesk.qvlconfig.xml");
    }
    qvltest::CommandResult Run(const std::string& env, int seconds = 60) const
    {
        return RunInside("XDG_CACHE_HOME='" + Root().string() + "/cache' SHELL_TEST_SCENARIO=open-to-layer " + env, "",
                         seconds);
    }
};

using qvltest::Reports;

TEST(OpenToLayerEndToEnd, ASecondPictureBecomesTheSelectedLayerOfTheActiveView)
{
    qvltest::ScratchFolder scratch{"open-to-layer-e2e"};
    LayerInstallation install{scratch / "install"};
    // Two of the data area's test pictures, of two file types.
    const char* source = std::getenv("QVL_SOURCE_DIR");
    const fs::path pictures = scratch / "pictures";
    ASSERT_EQ(0, std::system(("/usr/bin/python3 '" + std::string(source != nullptr ? source : ".") +
                              "/data/PictureKit/tests/picture_files.py' '" + pictures.string() + "'")
                                 .c_str()));
    const fs::path first = pictures / "rgb8.png";
    const fs::path second = pictures / "colour.jpg";

    const qvltest::CommandResult run =
        install.Run("SHELL_TEST_OPEN='" + first.string() + "' SHELL_TEST_OPEN_TO_LAYER='" + second.string() + "'");

    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Reports(run.output, "before"), std::vector<std::string>{"enabled=0"}) << run.output;
    EXPECT_EQ(Reports(run.output, "dialog"), (std::vector<std::string>{"title=Select data file to open filled=1",
                                                                       "title=Select data file to open filled=1"}))
        << run.output;
    EXPECT_EQ(Reports(run.output, "after-open"), std::vector<std::string>{"enabled=1"}) << run.output;
    const std::vector<std::string> opened = Reports(run.output, "opened");
    ASSERT_EQ(opened.size(), 2u) << run.output;
    EXPECT_EQ(opened[0], "tabs=1 title=rgb8.png [Mono] views=1 layers=1 selected=rgb8.png [Mono]") << run.output;
    // Still one tab with one view, which now names both pictures.
    EXPECT_EQ(opened[1], "tabs=1 title=rgb8.png [Mono], colour.jpg [Mono] views=1 layers=2 selected=colour.jpg [Mono]")
        << run.output;
}

// A model file whose faces name vertices far past its list, opened into a
// layer of a model's view: the load is refused and the view keeps its model.
TEST(OpenToLayerEndToEnd, AModelFileWithFacesPastItsVerticesIsRefusedAndTheViewStaysAsItWas)
{
    qvltest::ScratchFolder scratch{"open-to-layer-model-e2e"};
    LayerInstallation install{scratch / "install"};
    const std::string vertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const fs::path first = scratch / "triangle.obj";
    std::ofstream(first) << vertices << "f 1 2 3\n";
    const fs::path second = scratch / "past.obj";
    std::ofstream(second) << vertices << "f 1 2 2000000000\n";

    // A loaded machine gets more than the driver's usual time (and the run a
    // little more than that).
    const qvltest::CommandResult run = install.Run("SHELL_TEST_WATCHDOG=150 SHELL_TEST_OPEN='" + first.string() +
                                                       "' SHELL_TEST_OPEN_TO_LAYER='" + second.string() + "'",
                                                   170);

    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> opened = Reports(run.output, "opened");
    ASSERT_EQ(opened.size(), 2u) << run.output;
    EXPECT_EQ(opened[1], opened[0]) << run.output;
    // The model loader's check line, then the File menu's error.
    const size_t checked = run.output.find("QVL_RETURN_FAIL_IF_NULL: [models/MeshIntake/MeshIntake.cpp:");
    EXPECT_NE(checked, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("] Cannot load data file \"" + second.string() + "\".\n", checked), std::string::npos)
        << run.output;
}

}  // namespace
