// The console of the real program while a user works: a movie playing, a
// 16-bit TIFF and a 3D model, each selected in turn, and the merge dialog
// opened and closed. The Disparity panel, which follows the selected layer,
// prints no check line once the layer has a frame, reading a TIFF prints
// none of libtiff's messages, and the merge dialog's panel no QML warning.
#include "Installation.h"
#include "Reports.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool MakeConsoleFile(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

TEST(Console, AUsersSessionPrintsNoRepeatedCheckLinesLibraryMessagesOrQmlWarnings)
{
    qvltest::ScratchFolder scratch("console");
    qvltest::Installation install(scratch / "install");
    install.AddAllLibraries();
    install.AddAllPlugins();
    install.AddFixture(QVL_FIXTURE_DIR, "ConsoleDriver");
    install.AddLibrary("FacetDesk.qvlconfig.xml");
    const fs::path root = install.Root();
    ASSERT_TRUE(
        MakeConsoleFile("ffmpeg -v error -y -f lavfi -i testsrc=size=320x120:rate=10:duration=4 -pix_fmt yuv420p '" +
                        (root / "stone_SBS.mp4").string() + "'"));
    ASSERT_TRUE(MakeConsoleFile("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120 -frames:v 1 -pix_fmt rgb48le '" +
                                (root / "deep.tif").string() + "'"));
    {
        std::ofstream obj(root / "cube.obj");
        for (int i = 0; i < 8; ++i)
            obj << "v " << (i & 1) << ' ' << ((i >> 1) & 1) << ' ' << ((i >> 2) & 1) << '\n';
        obj << "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";
    }
    const std::vector<std::string> files = {"stone_SBS.mp4", "deep.tif", "cube.obj"};
    std::string args = "--play";
    for (const std::string& file : files)
        args += " '" + (root / file).string() + "'";

    const qvltest::CommandResult run = install.RunInside(
        "XDG_CACHE_HOME='" + root.string() + "/cache' CONSOLE_TABS=" + std::to_string(files.size()), args, 300);
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(qvltest::Report(out, "done"), "") << out;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(qvltest::Report(out, "frame " + file), "1") << out;
        // The Disparity panel asks the layer for its frame at every tick of
        // its status timer.
        EXPECT_EQ(qvltest::LinesDuring(out, file, "ParallaxPanel/"), std::vector<std::string>()) << out;
    }
    EXPECT_EQ(out.find("TIFFFieldWithTag"), std::string::npos) << out;
    EXPECT_EQ(qvltest::Report(out, "merge-dialog"), "drawn=1") << out;
    EXPECT_EQ(out.find("Binding loop detected"), std::string::npos) << out;
}

}  // namespace
