// FacetDesk started as a user starts it, in the real program under Xvfb:
// inside a folder of 100,000 frames, with no name and with one of them, the
// window answers at once (no dialog lists the folder before it is asked
// for), and "Open..." then lists it, filters it and takes a name typed into
// it while the window goes on answering; and named pictures whose headers claim
// more pixels than the command line's memory bound lets it open are told,
// not opened; thousands of names open as many tabs as a user can work with,
// and the window answers; a name that cannot fit is passed over and the
// names after it open; a missing name is told once, with why; two movies,
// or a movie with a picture, open together, two 4K movies too; and a
// project that cannot fit in memory is refused with the reason.
#include "Installation.h"
#include "Reports.h"
#include "ScratchFolder.h"

#include <FileHeaders/LoadedBytes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <unistd.h>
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
    // cache and temporary files below the installation; through `launcher`
    // where one is given (a command that runs the program with limits).
    qvltest::CommandResult Run(const fs::path& folder, const std::string& env, const std::string& args,
                               const std::string& launcher = "") const
    {
        const std::string root = Root().string();
        const int seconds = 300 * qvltest::TimeScale();
        return qvltest::RunProgram("cd '" + folder.string() + "' && env " + FoldersBelow(root) + " TMPDIR='" + root +
                                   "/tmp' HOME='" + root + "/home' " + env + " timeout -k 5 " +
                                   std::to_string(seconds) + " " + launcher + " '" + Program().string() + "' " + args +
                                   " 2>&1");
    }
};

// A box's text as these tests read it. Under AddressSanitizer what a name
// holds once loaded grows by the sanitizer's shadow and by the blocks that its
// quarantine keeps after the decoder freed them, so what the names opened take
// is left out there; what opened, what was passed over and why are read as
// in the plain build.
std::string Taken(std::string text)
{
#if defined(__SANITIZE_ADDRESS__)
    static const std::regex taken(R"(names \(about [^)]*\) (is|are) opened)");
    text = std::regex_replace(text, taken, "names (about ...) $1 opened");
#endif
    return text;
}
std::vector<std::string> Taken(std::vector<std::string> texts)
{
    for (std::string& text : texts)
        text = Taken(text);
    return texts;
}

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

// That folder, made once for the tests that start the program in it: none
// of them leaves a change in it.
const fs::path& Frames()
{
    static const qvltest::ScratchFolder scratch{"intakepanel-frames"};
    static const fs::path frames = [] {
        MakeFrames(scratch / "frames");
        return scratch / "frames";
    }();
    return frames;
}

TEST(StartEndToEnd, InAFolderOfManyFramesTheWindowAnswersAndOpenListsTheFolder)
{
    qvltest::ScratchFolder scratch{"intakepanel-big-folder"};
    StartInstallation install{scratch / "install", FILEMENU_FIXTURE_DIR, "BigFolderDriver"};
    const fs::path& frames = Frames();
    const std::string listed = std::to_string(kFrames + 1);
    const std::string env = "BIGFOLDER_LISTED=" + listed +
                            " BIGFOLDER_SHOWN=f000001.png BIGFOLDER_HIDDEN=notes.txt "
                            "BIGFOLDER_FILTER='Stereo images' BIGFOLDER_FILTERED=1 BIGFOLDER_TYPED=f09999";
    const int scale = qvltest::TimeScale();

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

// What "Open..." costs the window's thread in that folder: once the folder
// is listed it goes quiet, within 10 s, as soon as Qt's own dialog does
// there and costing the thread no more from its request; and once the dialog
// is closed with Escape nothing is left of it that works, even while files
// come and go in the folder by thousands a second. Open on that changing
// folder it costs about what Qt's own dialog costs there; that is measured
// and shown, not held to a number that a loaded machine would make or break.
TEST(StartEndToEnd, InAFolderOfManyFramesOpenGoesQuietAndCostsNothingOnceClosed)
{
    qvltest::ScratchFolder scratch{"intakepanel-dialog-cost"};
    StartInstallation install{scratch / "install", FILEMENU_FIXTURE_DIR, "BigFolderDriver"};
    const qvltest::CommandResult run =
        install.Run(Frames(), "BIGFOLDER_COST=1 BIGFOLDER_LISTED=" + std::to_string(kFrames + 1), "");
    const std::string& out = run.output;
    ASSERT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(Report(out, "listed"), "<missing>") << out;
    // Seconds after the listing until a quiet one, and the thread's time
    // from the request to then.
    int seconds = 0, plainSeconds = 0;
    long long busy = 0, plainBusy = 0;
    ASSERT_EQ(std::sscanf(Report(out, "quiet").c_str(), "after %d s, %lld ms busy", &seconds, &busy), 2) << out;
    ASSERT_EQ(std::sscanf(Report(out, "plain quiet").c_str(), "after %d s, %lld ms busy", &plainSeconds, &plainBusy), 2)
        << out;
    EXPECT_LE(seconds, 10 * qvltest::TimeScale()) << out;
    EXPECT_LE(busy, plainBusy) << out;
    EXPECT_EQ(Report(out, "dialogs left"), "0") << out;
    // A few thousandths are the thread's clock ticking now and then.
    for (const char* closed : {"changing closed", "still closed"}) {
        const std::string permille = Report(out, closed);
        ASSERT_NE(permille, "<missing>") << out;
        EXPECT_LE(std::atoi(permille.c_str()), 20) << closed << "\n" << out;
    }
    // What each step cost, in thousandths of the window's thread.
    std::printf("quiet %s, Qt's dialog %s; changing: open %s, closed %s, Qt's dialog open %s; still: closed %s\n",
                Report(out, "quiet").c_str(), Report(out, "plain quiet").c_str(), Report(out, "changing open").c_str(),
                Report(out, "changing closed").c_str(), Report(out, "changing plain").c_str(),
                Report(out, "still closed").c_str());
    EXPECT_EQ(Report(out, "done"), "") << out;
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
        // What the two HD movies take, some 3.6 GB, whatever this machine
        // has free.
        const qvltest::CommandResult run =
            install.Run(install.Root(),
                        "FACETDESK_MEMORY_BUDGET=3800000000 SHELL_TEST_SCENARIO=open-many SHELL_TEST_WATCHDOG=250 "
                        "SHELL_TEST_TABS=2",
                        args);
        const std::string& out = run.output;
        ASSERT_EQ(run.exitCode, 0) << c.what << "\n" << out;
        EXPECT_EQ(Report(out, "tabs"), "2") << c.what << "\n" << out;
        EXPECT_EQ(Report(out, "errorboxes"), "0") << c.what << "\n" << out;
    }
}

// A header that claims more pixels than 2^64 bytes can hold is passed over,
// and so are the 8192 x 8192 TIFFs of a few kilobytes after it that do not
// fit in what is left: the sum of the estimates never wraps back to a small
// number that would let them in.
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
    const std::string passed = "; 4 were passed over: \"" + names[1].string() + "\" (about 17179869184.0 GB), \"" +
                               names[2].string() + "\" (about 1.3 GB), \"" + names[3].string() +
                               "\" (about 1.3 GB), \"" + names[4].string() + "\" (about 1.3 GB).";

    const qvltest::CommandResult run =
        install.Run(install.Root(),
                    "FACETDESK_MEMORY_BUDGET=1000000000 SHELL_TEST_SCENARIO=open-many SHELL_TEST_WATCHDOG=250 "
                    "SHELL_TEST_BOX_ENDS='" +
                        names[4].string() + "\" (about 1.3 GB).'",
                    args);
    const std::string& out = run.output;
    ASSERT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(Report(out, "tabs"), "1") << out;
    EXPECT_EQ(Taken(Reports(out, "errorbox")),
              Taken(std::vector<std::string>{"title=Error text=The files named on the command line open while they "
                                             "fit the memory this machine can give them now (about 954 MB) and 20 "
                                             "tabs: 1 of the 5 names (about 13 MB) is opened" +
                                             passed}))
        << out;
}

// "cpu=MS clock=MS" of the report "idle": the window's thread's own time,
// and the clock's.
long IdleCpuMs(const std::string& out)
{
    const std::string idle = Report(out, "idle");
    return idle.rfind("cpu=", 0) == 0 ? std::atol(idle.c_str() + 4) : -1;
}
long IdleClockMs(const std::string& out)
{
    const std::string idle = Report(out, "idle");
    const size_t clock = idle.find(" clock=");
    return idle.rfind("cpu=", 0) == 0 && clock != std::string::npos ? std::atol(idle.c_str() + clock + 7) : -1;
}

// However many names are given, up to the most that a command line holds,
// the program opens as many tabs as a user can work with and tells the rest
// in one box: its window's thread waits for events within 10 s of its own
// time from the start, and within 30 s of the clock's, beside 19 more copies
// of the test too, and goes on waiting; and the program holds little more
// than it holds with those tabs alone.
TEST(StartEndToEnd, ManyNamesOpenAsManyTabsAsAUserCanWorkWithAndTheWindowAnswers)
{
    qvltest::ScratchFolder scratch{"intakepanel-many-names"};
    StartInstallation install{scratch / "install", FILEMENU_FIXTURE_DIR, "CommandLineDriver"};
    const fs::path picture = scratch / "picture.png";
    Make(Script() + " png '" + picture.string() + "' 16 8");
    // A file takes no more than 65,000 names on the disks of many systems.
    const fs::path second = scratch / "picture2.png";
    fs::copy_file(picture, second);
    const auto folderOf = [&scratch, &picture, &second](int count) {
        const fs::path folder = scratch / ("names-" + std::to_string(count));
        fs::create_directories(folder);
        for (int i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "p%05d.png", i);
            fs::create_hard_link(i % 2 == 0 ? picture : second, folder / name);
        }
        return folder;
    };
    constexpr int kTabs = 20;
    // The tabs alone, without a box.
    const qvltest::CommandResult alone = install.Run(folderOf(kTabs), "CMDLINE_TABS=" + std::to_string(kTabs), "*.png");
    ASSERT_EQ(alone.exitCode, 0) << alone.output;
    EXPECT_EQ(Report(alone.output, "errorboxes"), "0") << alone.output;
    const long alonePeak = std::atol(Report(alone.output, "peak-kib").c_str());
    ASSERT_GT(alonePeak, 0) << alone.output;

    for (const int count : {200, 1000, 10000, 99999}) {
        const std::string left = std::to_string(count - kTabs) + " were left, from \"p00021.png\" on.";
        const qvltest::CommandResult run = install.Run(
            folderOf(count), "CMDLINE_TABS=" + std::to_string(kTabs) + " CMDLINE_TOLD='" + left + "'", "*.png");
        const std::string& out = run.output;
        ASSERT_EQ(run.exitCode, 0) << count << "\n" << out;
        EXPECT_EQ(Report(out, "tabs"), std::to_string(kTabs)) << out;
        const std::vector<std::string> boxes = Taken(Reports(out, "errorbox"));
        ASSERT_EQ(boxes.size(), 1u) << out;
        const std::string head =
            "title=Error text=The files named on the command line open while they fit the memory this machine can "
            "give them now (about ";
        const std::string told =
            Taken(" and 20 tabs: 20 of the " + std::to_string(count) + " names (about 260 MB) are opened, and " + left);
        EXPECT_EQ(boxes[0].rfind(head, 0), 0u) << boxes[0];
        EXPECT_TRUE(boxes[0].size() > told.size() &&
                    boxes[0].compare(boxes[0].size() - told.size(), told.size(), told) == 0)
            << boxes[0];
        // What a user meets, kept in the test's record (--gtest_output).
        RecordProperty("idle-" + std::to_string(count), Report(out, "idle"));
        RecordProperty("then-busy-ms-" + std::to_string(count), Report(out, "then-busy"));
        RecordProperty("peak-kib-" + std::to_string(count), Report(out, "peak-kib"));
        EXPECT_GT(IdleCpuMs(out), 0) << out;
        EXPECT_LT(IdleCpuMs(out), 10000l * qvltest::TimeScale()) << out;
        EXPECT_GT(IdleClockMs(out), 0) << out;
        EXPECT_LT(IdleClockMs(out), 30000l * qvltest::TimeScale()) << out;
        // And it stays so: a few milliseconds of the second after.
        EXPECT_LT(std::atol(Report(out, "then-busy").c_str()), 200l * qvltest::TimeScale()) << out;
#if !defined(__SANITIZE_ADDRESS__)
        // The names left cost no more than a few megabytes beside the tabs.
        // (Under AddressSanitizer the quarantine keeps what the longer lists
        // freed while they were read.)
        EXPECT_LT(std::atol(Report(out, "peak-kib").c_str()), alonePeak + 64 * 1024) << out;
#endif
    }
}

// A name that cannot fit is passed over and named, and the names after it
// open: a TIFF of some 150 bytes claiming 200000 x 200000 pixels, first in
// the order of the names' bytes, among six small pictures.
TEST(StartEndToEnd, ANameThatCannotFitIsPassedOverAndTheNamesAfterItOpen)
{
    qvltest::ScratchFolder scratch{"intakepanel-passed-over"};
    StartInstallation install{scratch / "install", FILEMENU_FIXTURE_DIR, "CommandLineDriver"};
    Make(Script() + " claim '" + (scratch / "a-claim.tif").string() + "' 200000 200000");
    ASSERT_LT(fs::file_size(scratch / "a-claim.tif"), 200u);
    for (int i = 1; i <= 6; ++i)
        Make(Script() + " png '" + (scratch / ("b" + std::to_string(i) + ".png")).string() + "' 16 16");
    const qvltest::CommandResult run =
        install.Run(scratch.Path(), "CMDLINE_TABS=6 CMDLINE_TOLD=' was passed over.'", "*.tif *.png");
    const std::string& out = run.output;
    ASSERT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(Report(out, "tabs"), "6") << out;
    const std::vector<std::string> boxes = Taken(Reports(out, "errorbox"));
    ASSERT_EQ(boxes.size(), 1u) << out;
    EXPECT_NE(boxes[0].find(Taken(" and 20 tabs: 6 of the 7 names (about 78 MB) are opened; \"a-claim.tif\" (about ")),
              std::string::npos)
        << boxes[0];
}

// Two 4K movies, one for each eye, open together against a budget that
// holds what their reader keeps of them (two blocks of their 25 frames
// each), where the read-ahead of three blocks once charged would not fit.
TEST(StartEndToEnd, Two4KMoviesOpenAgainstABudgetThatHoldsWhatTheirReaderKeeps)
{
    qvltest::ScratchFolder scratch{"intakepanel-4k-pair"};
    StartInstallation install{scratch / "install", FILEMENU_FIXTURE_DIR, "CommandLineDriver"};
    for (const char* eye : {"left", "right"})
        Make(std::string("ffmpeg -v error -y -f lavfi -i testsrc2=size=3840x2160:rate=25:duration=1 -c:v mpeg4 "
                         "-q:v 31 '") +
             (scratch / (std::string(eye) + ".mp4")).string() + "'");
    const qvltest::CommandResult run =
        install.Run(scratch.Path(), "FACETDESK_MEMORY_BUDGET=4700000000 CMDLINE_TABS=2", "left.mp4 right.mp4");
    const std::string& out = run.output;
    ASSERT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(Report(out, "tabs"), "2") << out;
    EXPECT_EQ(Report(out, "errorboxes"), "0") << out;
}

// A missing file named on the command line is told in a box that names it
// and says why, not also in the words of the picture or video loader that
// would have failed on it; the names beside it open. Two are told in one.
TEST(StartEndToEnd, AMissingNameIsToldInOneBoxThatSaysWhy)
{
    qvltest::ScratchFolder scratch{"intakepanel-missing-name"};
    StartInstallation install{scratch / "install", FILEMENU_FIXTURE_DIR, "CommandLineDriver"};
    Make(Script() + " png '" + (scratch / "here.png").string() + "' 16 16");
    const struct {
        const char* names;
        const char* told;
    } cases[] = {
        {"gone.png here.png", "Cannot load file \"gone.png\": No such file or directory."},
        {"gone.png here.png gone.mp4",
         "Of the files named on the command line, 1 of the 3 names (about 13 MB) is opened; \"gone.mp4\" and "
         "\"gone.png\" cannot be read: No such file or directory."},
    };
    for (const auto& c : cases) {
        const qvltest::CommandResult run = install.Run(scratch.Path(), "CMDLINE_TABS=1 CMDLINE_BOXES=1", c.names);
        const std::string& out = run.output;
        ASSERT_EQ(run.exitCode, 0) << out;
        EXPECT_EQ(Report(out, "tabs"), "1") << out;
        EXPECT_EQ(Taken(Reports(out, "errorbox")),
                  Taken(std::vector<std::string>{"title=Error text=" + std::string(c.told)}))
            << out;
    }
}

// Names that do not open are told with why, in one box however many they
// are: ten thousand folders named as pictures, named by the first few, and
// the names after the twenty looked at left; ten thousand names of a type
// that no loader reads, all counted; and a folder, a picture file over the
// picture loaders' limit, a named pipe, a socket and a device named as
// pictures, each with its reason, none of them reaching a loader, which
// would tell them in words of its own or wait on the pipe.
TEST(StartEndToEnd, NamesThatDoNotOpenAreToldInOneBoxWithWhy)
{
    qvltest::ScratchFolder scratch{"intakepanel-why-not"};
    StartInstallation install{scratch / "install", FILEMENU_FIXTURE_DIR, "CommandLineDriver"};
    const fs::path folders = scratch / "folders";
    const fs::path unknown = scratch / "unknown";
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "d%05d.png", i);
        fs::create_directories(folders / name);
        std::snprintf(name, sizeof name, "n%05d.xyz", i);
        fs::create_directories(unknown);
        std::ofstream(unknown / name);
    }
    const fs::path odd = scratch / "odd";
    fs::create_directories(odd / "folder.tif");
    Make(Script() + " png '" + (odd / "good.png").string() + "' 16 16");
    {
        // Zeros that take no room on the disk.
        std::ofstream huge(odd / "huge.jpg", std::ios::binary);
        huge << "\xFF\xD8";
        huge.seekp(std::streamoff(600) << 20);
        huge << "\xFF\xD9";
    }
    Make("mkfifo '" + (odd / "pipe.png").string() + "'");
    // Bound from its folder: a socket's path is short.
    Make("cd '" + odd.string() +
         "' && /usr/bin/python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind(\"sock.png\")'");
    fs::create_symlink("/dev/zero", odd / "zero.jpg");
    const std::string bound =
        "The files named on the command line open while they fit the memory this machine can give them now (about ";
    const std::string some = "Of the files named on the command line, 1 of the 6 names (about ";
    const struct {
        fs::path folder;
        const char* tabs;
        std::string head;   // the box's start, before what the machine gives or what opened takes
        std::string told;   // the box's end
        std::string whole;  // the box, where a sanitizer's memory leaves it as the plain build's
    } cases[] = {
        {folders, "0", bound,
         " and 20 tabs: none of the 10000 names is opened; \"d00000.png\", \"d00001.png\", \"d00002.png\" and 17 more "
         "are folders; and 9980 were left, from \"d00020.png\" on.",
         ""},
        {unknown, "0", "",
         "Of the files named on the command line, none of the 10000 names is opened; \"n00000.xyz\", "
         "\"n00001.xyz\", \"n00002.xyz\" and 9997 more are of a type that no loader reads.",
         ""},
        {odd, "1", some,
         ") is opened; \"folder.tif\" is a folder; \"huge.jpg\" is larger than the 512 MB that the picture loaders "
         "read; \"pipe.png\" is a named pipe; \"sock.png\" is a socket; \"zero.jpg\" is a device.",
         "13 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.filename().string());
        const qvltest::CommandResult run =
            install.Run(c.folder, std::string("CMDLINE_TABS=") + c.tabs + " CMDLINE_TOLD='" + c.told + "'", "*");
        const std::string& out = run.output;
        ASSERT_EQ(run.exitCode, 0) << out;
        RecordProperty("idle-" + c.folder.filename().string(), Report(out, "idle"));
        EXPECT_EQ(Report(out, "tabs"), c.tabs) << out;
        const std::vector<std::string> boxes = Reports(out, "errorbox");
        ASSERT_EQ(boxes.size(), 1u) << out;
        const std::string& box = boxes[0];
        EXPECT_EQ(box.size() > c.told.size() ? box.substr(box.size() - c.told.size()) : box, c.told) << out;
        if (c.head.empty())
            EXPECT_EQ(box, "title=Error text=" + c.told) << out;
        else
            EXPECT_EQ(box.rfind("title=Error text=" + c.head, 0), 0u) << out;
#if !defined(__SANITIZE_ADDRESS__)
        // (Under AddressSanitizer what the picture that opens holds grows by
        // the sanitizer's shadow and quarantine: the names and reasons above
        // tell there what opened and why the rest did not.)
        if (!c.whole.empty())
            EXPECT_EQ(box, "title=Error text=" + c.head + c.whole + c.told) << out;
#endif
    }
}

// Files that change between the look at them and their load, as a sync tool
// or a camera's transfer may change them: twenty names of a small picture,
// each replaced by one of 2000 x 2000 once the first tab opens, are charged
// what they hold once loaded. Those past the bound are closed again and
// told with what they took, and the program holds no more than the bound
// beside its own.
TEST(StartEndToEnd, NamesThatHoldMoreOnceLoadedAreClosedPastTheBound)
{
    qvltest::ScratchFolder scratch{"intakepanel-changed"};
    StartInstallation install{scratch / "install", FILEMENU_FIXTURE_DIR, "CommandLineDriver"};
    const fs::path names = scratch / "names";
    fs::create_directories(names);
    Make(Script() + " png '" + (scratch / "small.png").string() + "' 64 64");
    Make(Script() + " png '" + (scratch / "large.png").string() + "' 2000 2000");
    for (int i = 1; i <= 20; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%02d.png", i);
        fs::create_hard_link(scratch / "small.png", names / name);
    }
    // What the program holds of its own.
    const qvltest::CommandResult nothing = install.Run(scratch.Path(), "CMDLINE_TABS=0 CMDLINE_BOXES=1", "gone.png");
    ASSERT_EQ(nothing.exitCode, 0) << nothing.output;
    const long ownKiB = std::atol(Report(nothing.output, "peak-kib").c_str());
    ASSERT_GT(ownKiB, 0) << nothing.output;

    constexpr long kBudget = 400000000;
    const qvltest::CommandResult run =
        install.Run(names,
                    "FACETDESK_MEMORY_BUDGET=" + std::to_string(kBudget) + " CMDLINE_TABS=1+ CMDLINE_REPLACE_IN='" +
                        names.string() + "' CMDLINE_REPLACE_BY='" + (scratch / "large.png").string() + "'",
                    "*.png");
    const std::string& out = run.output;
    ASSERT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(Report(out, "replaced"), "20") << out;
    const int tabs = std::atoi(Report(out, "tabs").c_str());
    EXPECT_GE(tabs, 2) << out;
    EXPECT_LT(tabs, 20) << out;
    const std::vector<std::string> boxes = Reports(out, "errorbox");
    ASSERT_EQ(boxes.size(), 1u) << out;
    EXPECT_NE(boxes[0].find(" and 20 tabs: " + std::to_string(tabs) + " of the 20 names (about "), std::string::npos)
        << out;
    EXPECT_NE(boxes[0].find("; " + std::to_string(20 - tabs) + " were passed over: \"p"), std::string::npos) << out;
    EXPECT_NE(boxes[0].find(" MB once loaded)"), std::string::npos) << out;
    RecordProperty("told", boxes[0]);
    RecordProperty("peak-kib", Report(out, "peak-kib"));
    RecordProperty("own-kib", std::to_string(ownKiB));
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(std::atol(Report(out, "peak-kib").c_str()) - ownKiB, kBudget / 1024) << out;
#endif
}

// Under an address-space limit (ulimit -v) the address space that the GL's
// and Qt's threads map as they start is left to them: of three 8192 x 4096
// pictures, which the memory of this machine would hold, no more open than
// fit beside those threads, the rest are told, the window goes on
// answering, and the program ends once its window is closed.
TEST(StartEndToEnd, UnderAnAddressSpaceLimitTheWindowAnswersAndCloses)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer maps terabytes of shadow memory";
#endif
    qvltest::ScratchFolder scratch{"intakepanel-address-space"};
    StartInstallation install{scratch / "install", FILEMENU_FIXTURE_DIR, "CommandLineDriver"};
    for (const char* name : {"a.tif", "b.tif", "c.tif"})
        Make(Script() + " tiff '" + (scratch / name).string() + "' 8192 4096 8");
    const qvltest::CommandResult run = install.Run(scratch.Path(), "CMDLINE_TABS=0+ CMDLINE_BOXES=1 CMDLINE_CLOSE=1",
                                                   "*.tif", "prlimit --as=4000000000");
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(Report(out, "closing"), "") << out;
    const int tabs = std::atoi(Report(out, "tabs").c_str());
    EXPECT_LT(tabs, 3) << out;
    const std::vector<std::string> boxes = Reports(out, "errorbox");
    ASSERT_EQ(boxes.size(), 1u) << out;
    const std::string opened = tabs == 0 ? " tabs: none of the 3 names is opened; "
                                         : " tabs: " + std::to_string(tabs) + " of the 3 names (about ";
    EXPECT_NE(boxes[0].find(opened), std::string::npos) << out;
    EXPECT_NE(boxes[0].find(" passed over"), std::string::npos) << out;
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
                             ": its data would take at least ";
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

// The file's bytes with `inserted` put in at `at`.
void Insert(const fs::path& from, const fs::path& to, size_t at, const std::string& inserted)
{
    std::ifstream in(from, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_LE(at, bytes.size());
    std::ofstream(to, std::ios::binary) << bytes.substr(0, at) << inserted << bytes.substr(at);
}

// Files whose headers pass a reader that is not their loader's: a JPEG with a
// stuffed zero after its start and a false 1 x 1 frame header in an APP1
// segment behind it, a PNG with a private chunk before its image header, a
// 630 MB JPEG of zeros, which no picture loader opens; and a 10-second HD
// movie, whose reader holds far more than its frame. Named twice on the
// command line against a bound that holds one of them, the second is told,
// not opened (or both are told, unread, past the loaders' limit); named by
// 60 items of a project, the project is refused. Either way the program
// takes no more than the bound beside what it holds of its own.
TEST(StartEndToEnd, HeadersThatHideTheirSizeAreCountedAsTheirLoadersReadThem)
{
    qvltest::ScratchFolder scratch{"intakepanel-header-tricks"};
    StartInstallation install{scratch / "install", SHELL_FIXTURE_DIR, "ShellTestDriver"};
    const fs::path plain = scratch / "plain.jpg";
    Make("ffmpeg -v error -y -f lavfi -i testsrc2=size=2000x2000 -frames:v 1 '" + plain.string() + "'");
    const std::string falseFrame("\xFF\xC0\x00\x0B\x08\x00\x01\x00\x01\x01\x11\x00", 12);
    Insert(plain, scratch / "stuffed.jpg", 2,
           std::string("\xFF\x00\x00\x0A\xFF\xE1\x00\x12\x00\x00\x00\x00", 12) + falseFrame);
    Make(Script() + " png '" + (scratch / "grey.png").string() + "' 2000 2000");
    Make(
        "/usr/bin/python3 -c 'import struct, sys, zlib; d = open(sys.argv[1], \"rb\").read(); "
        "c = b\"prVtprivate\"; open(sys.argv[2], \"wb\").write(d[:8] + struct.pack(\">I\", 7) + c + "
        "struct.pack(\">I\", zlib.crc32(c)) + d[8:])' '" +
        (scratch / "grey.png").string() + "' '" + (scratch / "private.png").string() + "'");
    {
        // Zeros after the start, and the picture's own segments at the end;
        // the zeros take no room on the disk.
        std::ifstream in(plain, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(scratch / "zeros.jpg", std::ios::binary);
        out << bytes.substr(0, 2);
        out.seekp(std::streamoff(630) << 20);
        out << bytes.substr(2);
    }
    Make("ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=10 -c:v mpeg4 -q:v 31 '" +
         (scratch / "hd.mp4").string() + "'");
    // What the program holds of its own: a run that loads nothing.
    WriteProject(scratch / "gone.qvlprj", "gone.png", 1);
    const qvltest::CommandResult nothing = install.Run(
        install.Root(), "SHELL_TEST_SCENARIO=error-box SHELL_TEST_WATCHDOG=250 SHELL_TEST_BOX_ENDS='is missing.'",
        "'" + (scratch / "gone.qvlprj").string() + "'");
    ASSERT_EQ(nothing.exitCode, 0) << nothing.output;
    const long ownKiB = std::atol(Report(nothing.output, "peak-kib").c_str());
    ASSERT_GT(ownKiB, 0) << nothing.output;
    const auto peakKiB = [](const qvltest::CommandResult& run) {
        return std::atol(Report(run.output, "peak-kib").c_str());
    };

    constexpr uint64_t MB = 1000000;
    // The movie's bound holds one movie as the command line counts it.
    const int hd = ::open((scratch / "hd.mp4").c_str(), O_RDONLY);
    ASSERT_GE(hd, 0);
    const uint64_t movie =
        fileheaders::EstimateBytes(hd, "mp4", fileheaders::LoaderKind::Video, fileheaders::Keeping::Shown);
    ::close(hd);
    const struct {
        const char* name;
        uint64_t budget;  // of the command line
        bool refused;     // by its loader, both names
    } cases[] = {
        {"stuffed.jpg", 150 * MB, false},
        {"private.png", 150 * MB, false},
        {"zeros.jpg", 150 * MB, true},
        {"hd.mp4", movie / 2 * 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = scratch / c.name;
        const std::string extension = file.extension().string();
        const fs::path first = scratch / (file.stem().string() + "-1" + extension);
        const fs::path second = scratch / (file.stem().string() + "-2" + extension);
        fs::create_hard_link(file, first);
        fs::create_hard_link(file, second);
        const std::string budget = "FACETDESK_MEMORY_BUDGET=" + std::to_string(c.budget);
        // The second name does not fit beside the first and is passed over.
        const std::string passed = "\"" + second.string() + "\" (about ";
        const std::string last =
            c.refused ? " are larger than the 512 MB that the picture loaders read." : ") was passed over.";
#if defined(__SANITIZE_ADDRESS__)
        // (Under AddressSanitizer the first name may hold more once loaded
        // than the bound, grown by the sanitizer's quarantine, and be passed
        // over too, so the line may end with the second.)
        const std::string ends = c.refused ? last : ".";
#else
        const std::string ends = last;
#endif
        // The run ends at the last box, or as a second tab opens.
        const qvltest::CommandResult named = install.Run(
            install.Root(),
            budget + " SHELL_TEST_SCENARIO=open-many SHELL_TEST_WATCHDOG=250 SHELL_TEST_TABS=2 SHELL_TEST_BOX_ENDS='" +
                ends + "'",
            "'" + first.string() + "' '" + second.string() + "'");
        ASSERT_EQ(named.exitCode, 0) << named.output;
        const std::vector<std::string> boxes = Reports(named.output, "errorbox");
        if (c.refused) {
            // Refused unread, before any loader.
            EXPECT_EQ(Report(named.output, "tabs"), "0") << named.output;
            EXPECT_EQ(boxes,
                      std::vector<std::string>{"title=Error text=Of the files named on the command line, none of "
                                               "the 2 names is opened; \"" +
                                               first.string() + "\" and \"" + second.string() + "\"" + last})
                << named.output;
        } else {
            EXPECT_EQ(boxes.size(), 1u) << named.output;
            const std::string box = boxes.empty() ? std::string() : boxes[0];
            EXPECT_EQ(box.rfind("title=Error text=The files named on the command line open while they fit the memory "
                                "this machine can give them now (about ",
                                0),
                      0u)
                << named.output;
#if defined(__SANITIZE_ADDRESS__)
            EXPECT_NE(box.find(passed), std::string::npos) << named.output;
            EXPECT_NE(box.find(" passed over"), std::string::npos) << named.output;
#else
            EXPECT_EQ(Report(named.output, "tabs"), "1") << named.output;
            EXPECT_NE(box.find(" and 20 tabs: 1 of the 2 names (about "), std::string::npos) << named.output;
            EXPECT_NE(box.find(") is opened; " + passed), std::string::npos) << named.output;
            EXPECT_EQ(box.size() >= last.size() ? box.substr(box.size() - last.size()) : box, last) << named.output;
#endif
        }
#if !defined(__SANITIZE_ADDRESS__)
        // (Under AddressSanitizer the picture that opens takes an eighth more
        // for its shadow, and the blocks freed while it is read stay in the
        // sanitizer's quarantine: the tabs and the bound line above tell
        // there that the second name took nothing.)
        EXPECT_LT(peakKiB(named) - ownKiB, long(c.budget / 1024)) << named.output;
#endif

        // 60 items of a project, against a bound that would hold 60 frames
        // of the movie and not what its reader keeps, nor 60 pictures.
        constexpr uint64_t kProjectBudget = 500 * MB;
        WriteProject(scratch / "sixty.qvlprj", c.name, 60);
        const std::string project = (scratch / "sixty.qvlprj").string();
        // A file larger than a picture file can be is refused for its size.
        const auto sizes = fileheaders::SizeTexts(fs::file_size(file), uint64_t(512) << 20);
        const std::string refusal = c.refused ? "its data file \"" + fs::canonical(file).string() + "\" takes " +
                                                    sizes.first + ", more than a picture file that can be read (" +
                                                    sizes.second + ")."
                                              : "MB).";
        const qvltest::CommandResult held = install.Run(
            install.Root(),
            "FACETDESK_MEMORY_BUDGET=" + std::to_string(kProjectBudget) +
                " SHELL_TEST_SCENARIO=error-box SHELL_TEST_WATCHDOG=250 SHELL_TEST_BOX_ENDS='" + refusal + "'",
            "'" + project + "'");
        ASSERT_EQ(held.exitCode, 0) << held.output;
        const std::vector<std::string> refused = Reports(held.output, "errorbox");
        const std::string head = "title=Error text=Error loading project from " + project + ": ";
        const auto box = std::find_if(refused.begin(), refused.end(),
                                      [&head](const std::string& text) { return text.rfind(head, 0) == 0; });
        const std::string reason = box != refused.end() ? box->substr(head.size()) : "(not refused)";
        // (The picture loader's reason may show under it.)
        if (c.refused)
            EXPECT_EQ(reason.substr(0, reason.find("||")), refusal) << held.output;
        else
            EXPECT_EQ(reason.rfind("its data would take at least ", 0), 0u) << reason;
        EXPECT_LT(peakKiB(held) - ownKiB, long(kProjectBudget / 1024)) << held.output;
    }
}

}  // namespace
