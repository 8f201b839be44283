// FacetDesk started as a user starts it, in the real program under Xvfb:
// inside a folder of 100,000 frames, with no name and with one of them, the
// window answers at once (no dialog lists the folder before it is asked
// for), and "Open..." then lists it, filters it and takes a name typed into
// it while the window goes on answering; and named pictures whose headers claim
// more pixels than the command line's memory bound lets it open are told,
// not opened; two movies, or a movie with a picture, open together; and a
// project that cannot fit in memory is refused with the reason.
#include "Installation.h"
#include "Reports.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
        return qvltest::RunProgram("cd '" + folder.string() + "' && env " + FoldersBelow(root) + " TMPDIR='" + root +
                                   "/tmp' HOME='" + root + "/home' " + env + " timeout -k 5 " +
                                   std::to_string(seconds) + " '" + Program().string() + "' " + args + " 2>&1");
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

// A folder of kFrames frames, the first one a picture, a folder and a note.
void MakeFrames(const fs::path& frames)
{
    fs::create_directories(frames / "sub");
    Make(Script() + " png '" + (frames / "f000001.png").string() + "' 16 16");
    for (int i = 2; i <= kFrames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%06d.png", i);
        std::ofstream(frames / name);
    }
    std::ofstream(frames / "notes.txt") << "not a frame\n";
}

TEST(StartEndToEnd, InAFolderOfManyFramesTheWindowAnswersAndOpenListsTheFolder)
{
    qvltest::ScratchFolder scratch{"intakepanel-big-folder"};
    StartInstallation install{scratch / "install", FILEMENU_FIXTURE_DIR, "BigFolderDriver"};
    const fs::path frames = scratch / "frames";
    MakeFrames(frames);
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

// What "Open..." costs the window's thread in that folder, as a share of its
// time: it goes quiet once the folder is listed, and once the dialog is
// closed with Escape nothing is left of it that works, even while files come
// and go in the folder by thousands a second. Open on that folder it costs
// about what Qt's own dialog costs there; that is measured and shown, not
// held to a number that a loaded machine would make or break.
TEST(StartEndToEnd, InAFolderOfManyFramesOpenGoesQuietAndCostsNothingOnceClosed)
{
    qvltest::ScratchFolder scratch{"intakepanel-dialog-cost"};
    StartInstallation install{scratch / "install", FILEMENU_FIXTURE_DIR, "BigFolderDriver"};
    const fs::path frames = scratch / "frames";
    MakeFrames(frames);
    const qvltest::CommandResult run =
        install.Run(frames, "BIGFOLDER_COST=1 BIGFOLDER_LISTED=" + std::to_string(kFrames + 1), "");
    const std::string& out = run.output;
    ASSERT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(Report(out, "listed"), "<missing>") << out;
    EXPECT_EQ(Report(out, "quiet").rfind("after ", 0), 0u) << out;
    EXPECT_EQ(Report(out, "dialogs left"), "0") << out;
    // A few thousandths are the thread's clock ticking now and then.
    for (const char* closed : {"changing closed", "still closed"}) {
        const std::string permille = Report(out, closed);
        ASSERT_NE(permille, "<missing>") << out;
        EXPECT_LE(std::atoi(permille.c_str()), 20) << closed << "\n" << out;
    }
    // What each step cost, in thousandths of the window's thread.
    std::printf("quiet %s; changing: open %s, closed %s, Qt's dialog open %s; still: closed %s\n",
                Report(out, "quiet").c_str(), Report(out, "changing open").c_str(),
                Report(out, "changing closed").c_str(), Report(out, "changing plain").c_str(),
                Report(out, "still closed").c_str());
    EXPECT_EQ(Report(out, "done"), "") << out;
}

// The box's text: "The files named on the command line would take more
// memory than this machine can give them now (about <what it can give>):
// <what opens> (about <what it takes>) is opened, and <what is left>".
std::string BoundTold(const std::string& box, const std::string& opened, const std::string& left)
{
    const std::string head =
        "title=Error text=The files named on the command line would take more memory than "
        "this machine can give them now (about ";
    const size_t given = box.find("): " + opened + " (about ");
    if (box.rfind(head, 0) != 0 || given == std::string::npos || box.size() < left.size() ||
        box.compare(box.size() - left.size(), left.size(), left) != 0)
        return "unexpected: " + box;
    return "told";
}

// What a stereo user names every day opens whole, each name in a tab of its
// own: two movies of either eye, also in HD, or a movie with a picture.
TEST(StartEndToEnd, TwoMoviesOrAMovieAndAPictureOpenEachInATabOfItsOwn)
{
    qvltest::ScratchFolder scratch{"intakepanel-stereo-pair"};
    StartInstallation install{scratch / "install", SHELL_FIXTURE_DIR, "ShellTestDriver"};
    const auto movie = [&scratch](const std::string& name, const char* size) {
        const fs::path path = scratch / name;
        Make(std::string("ffmpeg -v error -y -f lavfi -i testsrc2=size=") + size +
             ":rate=25:duration=10 -c:v mpeg4 -q:v 31 '" + path.string() + "'");
        return path;
    };
    const fs::path picture = scratch / "right.png";
    Make(Script() + " png '" + picture.string() + "' 1280 720");
    const struct {
        const char* what;
        std::vector<fs::path> names;
    } cases[] = {
        {"two 640 x 480 movies", {movie("left.mp4", "640x480"), movie("right.mp4", "640x480")}},
        {"two 1920 x 1080 movies", {movie("hd-left.mp4", "1920x1080"), movie("hd-right.mp4", "1920x1080")}},
        {"a side-by-side movie and a picture", {movie("pair.mp4", "1280x360"), picture}},
    };
    for (const auto& c : cases) {
        std::string args;
        for (const fs::path& name : c.names)
            args += " '" + name.string() + "'";
        const qvltest::CommandResult run = install.Run(
            install.Root(), "SHELL_TEST_SCENARIO=open-many SHELL_TEST_WATCHDOG=250 SHELL_TEST_TABS=2", args);
        const std::string& out = run.output;
        ASSERT_EQ(run.exitCode, 0) << c.what << "\n" << out;
        EXPECT_EQ(Report(out, "tabs"), "2") << c.what << "\n" << out;
        EXPECT_EQ(Report(out, "errorboxes"), "0") << c.what << "\n" << out;
    }
}

// A header that claims more pixels than 2^64 bytes can hold stops the
// command line where it stands, and the 8192 x 8192 TIFFs of a few
// kilobytes after it are told, not opened: the sum of the estimates never
// wraps back to a small number that would let them in.
TEST(StartEndToEnd, PicturesWhoseHeadersExceedTheBoundAreToldNotOpened)
{
    qvltest::ScratchFolder scratch{"intakepanel-bound"};
    StartInstallation install{scratch / "install", SHELL_FIXTURE_DIR, "ShellTestDriver"};
    // The names open in the order of their bytes.
    std::vector<fs::path> names = {scratch / "a-first.png", scratch / "b-claim.tif"};
    Make(Script() + " png '" + names[0].string() + "' 16 16");
    Make(Script() + " claim '" + names[1].string() + "' 430000000 2147483647");
    for (const char* name : {"c-large1.tif", "c-large2.tif", "c-large3.tif"}) {
        names.push_back(scratch / name);
        Make(Script() + " tiff '" + names.back().string() + "' 8192 8192 8");
        ASSERT_LT(fs::file_size(names.back()), 65536u);
    }
    std::string args;
    for (const fs::path& name : names)
        args += " '" + name.string() + "'";
    const std::string left = "4 of the 5 names were left, from \"" + names[1].string() + "\" on.";

    const qvltest::CommandResult run =
        install.Run(install.Root(),
                    "SHELL_TEST_SCENARIO=open-many SHELL_TEST_WATCHDOG=250 SHELL_TEST_BOX_ENDS='" + left + "'", args);
    const std::string& out = run.output;
    ASSERT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(Report(out, "tabs"), "1") << out;
    const std::vector<std::string> boxes = Reports(out, "errorbox");
    ASSERT_EQ(boxes.size(), 1u) << out;
    EXPECT_EQ(BoundTold(boxes[0], "only the first name", left), "told") << out;
}

// A project file that names the same picture under a new number, as often
// as asked.
void WriteProject(const fs::path& path, const std::string& picture, int entries)
{
    const std::string collection =
        "{\"serid\":\"com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0\","
        "\"Values\":[]}";
    std::string proxies;
    for (int i = 0; i < entries; ++i)
        proxies += std::string(i > 0 ? "," : "") + "{\"serid\":\"com.velquor.vk.CDataProxyFormat/1.0\",\"name\":\"p" +
                   std::to_string(i) + "\",\"id\":" + std::to_string(i) + ",\"multipleFiles\":false,\"path\":\"" +
                   picture + "\"}";
    std::ofstream(path)
        << "{\"FormatVer\":\"1.0\",\"Data\":{\"data\":{\"serid\":\"com.velquor.vk.CCaseFileFormat/1.0\","
           "\"name\":\"Pictures\",\"data\":["
        << proxies << "],\"folders\":" << collection << ",\"links\":" << collection << "}}}";
}

// A project has a bound too: one whose pictures cannot fit in this machine's
// memory is refused before it loads any of them, with a box that says why;
// one whose picture is missing is refused with a box that names it; one
// that fits opens whole, every picture read.
TEST(StartEndToEnd, AProjectThatCannotFitIsRefusedAndOneThatFitsOpensWhole)
{
    qvltest::ScratchFolder scratch{"intakepanel-project-bound"};
    StartInstallation install{scratch / "install", SHELL_FIXTURE_DIR, "ShellTestDriver"};
    // 1,000 pictures of 3000 x 3000, 27 GB of pixels in a file of a few
    // kilobytes; more where this machine has the memory for them.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t totalKib = 0;
    meminfo >> key >> totalKib;
    ASSERT_EQ(key, "MemTotal:");
    const int many = std::max<int>(1000, int(totalKib * 1024 / (3000ull * 3000 * 3)) + 1);
    Make(Script() + " png '" + (scratch / "big.png").string() + "' 3000 3000");
    WriteProject(scratch / "many.qvlprj", "big.png", many);
    const std::string head = "title=Error text=Error loading project from " + (scratch / "many.qvlprj").string() +
                             ": its data would take about ";
    const qvltest::CommandResult refused =
        install.Run(install.Root(), "SHELL_TEST_SCENARIO=error-box SHELL_TEST_WATCHDOG=250 SHELL_TEST_BOX_ENDS='GB).'",
                    "'" + (scratch / "many.qvlprj").string() + "'");
    ASSERT_EQ(refused.exitCode, 0) << refused.output;
    const std::vector<std::string> boxes = Reports(refused.output, "errorbox");
    ASSERT_EQ(boxes.size(), 1u) << refused.output;
    EXPECT_EQ(boxes[0].rfind(head, 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(" GB once loaded, more than this machine can give it now (about "), std::string::npos)
        << boxes[0];

    // One whose picture is missing names it.
    WriteProject(scratch / "gone.qvlprj", "gone.png", 1);
    const std::string gone = "Error loading project from " + (scratch / "gone.qvlprj").string() + ": its data file \"" +
                             (scratch / "gone.png").string() + "\" is missing.";
    const qvltest::CommandResult missing = install.Run(
        install.Root(), "SHELL_TEST_SCENARIO=error-box SHELL_TEST_WATCHDOG=250 SHELL_TEST_BOX_ENDS='is missing.'",
        "'" + (scratch / "gone.qvlprj").string() + "'");
    ASSERT_EQ(missing.exitCode, 0) << missing.output;
    EXPECT_EQ(Reports(missing.output, "errorbox"), std::vector<std::string>{"title=Error text=" + gone})
        << missing.output;
    // The large one was refused before its pictures were read: it took no
    // more than the one that loads nothing, give or take five pictures
    // (whatever the program holds of its own, under a sanitizer too).
    ASSERT_NE(Report(missing.output, "peak-kib"), "<missing>") << missing.output;
    EXPECT_LT(std::atol(Report(refused.output, "peak-kib").c_str()),
              std::atol(Report(missing.output, "peak-kib").c_str()) + 3000l * 3000 * 4 * 5 / 1024)
        << refused.output << missing.output;

    Make(Script() + " png '" + (scratch / "small.png").string() + "' 1000 1000");
    WriteProject(scratch / "sixty.qvlprj", "small.png", 60);
    const qvltest::CommandResult opened =
        install.Run(install.Root(), "SHELL_TEST_SCENARIO=project-pixels SHELL_TEST_WATCHDOG=250",
                    "'" + (scratch / "sixty.qvlprj").string() + "'");
    ASSERT_EQ(opened.exitCode, 0) << opened.output;
    const std::vector<std::string> read = Reports(opened.output, "project-pixels");
    ASSERT_FALSE(read.empty()) << opened.output;
    EXPECT_EQ(read[0].rfind("read pictures=60 read=60 ", 0), 0u) << read[0];
}

}  // namespace
