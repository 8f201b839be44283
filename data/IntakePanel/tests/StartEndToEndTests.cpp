// FacetDesk started as a user starts it, in the real program under Xvfb:
// inside a folder of 100,000 frames, with no name and with one of them, the
// window answers at once (no dialog lists the folder before it is asked
// for), and "Open..." then lists it, filters it and takes a name typed into
// it while the window goes on answering; and named pictures whose headers claim
// more pixels than the command line's memory bound lets it open are told,
// not opened.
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

using qvltest::Report;
using qvltest::Reports;

// Every plug-in and library of the build, a driver, and the wiring file
// FacetDesk ships.
class StartInstallation : public qvltest::Installation {
public:
    StartInstallation(const fs::path& root, const fs::path& driverFolder, const std::string& driver)
        : qvltest::Installation(root)
    {
        for (const char* folder : {"config", "tmp", "cache", "home"})
            fs::create_directories(Root() / folder);
        AddAllLibraries();
        AddAllPlugins();
        AddFixture(driverFolder, driver);
        AddLibrary("FacetDesk.qvlconfig.xml");
    }
    // The program started from `folder` with the names given, its settings,
    // cache and temporary files below the installation.
    qvltest::CommandResult Run(const fs::path& folder, const std::string& env, const std::string& args) const
    {
        const std::string root = Root().string();
        int seconds = 300;
        if (const char* scale = std::getenv("FACETDESK_TEST_TIME_SCALE"); scale != nullptr && std::atoi(scale) > 1)
            seconds *= std::atoi(scale);
        return qvltest::RunProgram("cd '" + folder.string() + "' && env XDG_CONFIG_HOME='" + root +
                                   "/config' TMPDIR='" + root + "/tmp' XDG_CACHE_HOME='" + root + "/cache' HOME='" +
                                   root + "/home' " + env + " timeout -k 5 " + std::to_string(seconds) + " '" +
                                   Program().string() + "' " + args + " 2>&1");
    }
};

std::string Script() { return "/usr/bin/python3 '" + std::string(std::getenv("QVL_TEST_DATA")) + "/start_files.py'"; }

void Make(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

constexpr int kFrames = 100000;

// The longest the window's thread may work without turning its event loop
// while the dialog lists, filters or takes a key. Qt's dialog alone, which
// matches every name against the filter's patterns anew at every layout of
// its list, works over 20 s at the listing; this one under 4 s even beside
// 19 more copies of this test. Measured in the thread's own time, of which
// the other programs of a loaded machine take no share.
constexpr int kLongestBusyMs = 10000;

TEST(StartEndToEnd, InAFolderOfManyFramesTheWindowAnswersAndOpenListsTheFolder)
{
    qvltest::ScratchFolder scratch{"intakepanel-big-folder"};
    StartInstallation install{scratch / "install", FILEMENU_FIXTURE_DIR, "BigFolderDriver"};
    // A folder of frames, the first one a picture, a folder and a note.
    const fs::path frames = scratch / "frames";
    fs::create_directories(frames / "sub");
    Make(Script() + " png '" + (frames / "f000001.png").string() + "' 16 16");
    for (int i = 2; i <= kFrames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%06d.png", i);
        std::ofstream(frames / name);
    }
    std::ofstream(frames / "notes.txt") << "not a frame\n";
    const std::string listed = std::to_string(kFrames + 1);
    const std::string env = "BIGFOLDER_LISTED=" + listed +
                            " BIGFOLDER_SHOWN=f000001.png BIGFOLDER_HIDDEN=notes.txt "
                            "BIGFOLDER_FILTER='Stereo images' BIGFOLDER_FILTERED=1 BIGFOLDER_TYPED=f09999";
    int scale = 1;
    if (const char* factor = std::getenv("FACETDESK_TEST_TIME_SCALE"); factor != nullptr && std::atoi(factor) > 1)
        scale = std::atoi(factor);

    for (const std::string args : {"", "f000001.png"}) {
        const qvltest::CommandResult run =
            install.Run(frames, env + (args.empty() ? "" : " BIGFOLDER_TABS=1"), args.empty() ? "" : "'" + args + "'");
        const std::string& out = run.output;
        EXPECT_EQ(run.exitCode, 0) << args << "\n" << out;
        EXPECT_EQ(Report(out, "tabs"), args.empty() ? "0" : "1") << out;
        // The start made no dialog to list the folder with.
        EXPECT_EQ(Report(out, "dialogs"), "0") << out;
        // Asked for, the dialog lists the frames and the folder, by its
        // filter of every type a loader reads.
        EXPECT_EQ(Report(out, "listed"), listed) << out;
        EXPECT_EQ(Reports(out, "shown"), (std::vector<std::string>{"f000001.png 1", "notes.txt 0"})) << out;
        // With the stereo pictures' filter, the folder alone.
        EXPECT_EQ(Report(out, "filtered"), "1") << out;
        EXPECT_EQ(Report(out, "typed"), "f09999") << out;
        const std::vector<std::string> pauses = Reports(out, "pause");
        ASSERT_EQ(pauses.size(), 3u) << out;
        for (const std::string& pause : pauses) {
            const std::string step = pause.substr(0, pause.find(' '));
            EXPECT_LT(std::stoi(pause.substr(step.size() + 1)), kLongestBusyMs * scale) << args << ": " << pause;
        }
        EXPECT_EQ(Report(out, "done"), "") << out;
    }
}

TEST(StartEndToEnd, PicturesWhoseHeadersExceedTheBoundAreToldNotOpened)
{
    qvltest::ScratchFolder scratch{"intakepanel-bound"};
    StartInstallation install{scratch / "install", SHELL_FIXTURE_DIR, "ShellTestDriver"};
    // A small picture, then TIFFs of 8192 x 8192 pixels in a few kilobytes
    // each: each would take more than the bound once open. The names open
    // in the order of their bytes.
    std::vector<fs::path> names = {scratch / "first.png"};
    Make(Script() + " png '" + names[0].string() + "' 16 16");
    for (const char* name : {"large1.tif", "large2.tif", "large3.tif"}) {
        names.push_back(scratch / name);
        Make(Script() + " tiff '" + names.back().string() + "' 8192 8192 8");
        ASSERT_LT(fs::file_size(names.back()), 65536u);
    }
    std::string args;
    for (const fs::path& name : names)
        args += " '" + name.string() + "'";
    const std::string told =
        "The files named on the command line would take more memory than the 512 MB that "
        "FacetDesk gives them: only the first name (about 13 MB) is opened, and 3 of the 4 "
        "names were left, from \"" +
        names[1].string() + "\" on.";

    const qvltest::CommandResult run =
        install.Run(install.Root(),
                    "SHELL_TEST_SCENARIO=open-many SHELL_TEST_WATCHDOG=250 SHELL_TEST_BOX_ENDS='" + told + "'", args);
    const std::string& out = run.output;
    ASSERT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(Report(out, "tabs"), "1") << out;
    const std::vector<std::string> boxes = Reports(out, "errorbox");
    ASSERT_EQ(boxes.size(), 1u) << out;
    EXPECT_EQ(boxes[0], "title=Error text=" + told) << out;
}

}  // namespace
