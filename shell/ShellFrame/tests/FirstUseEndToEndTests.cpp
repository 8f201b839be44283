// What a first user meets, end to end with the real FacetDesk: names that
// open nothing are told in a message box, file names are kept as given, a
// saved window larger than the screen is brought onto it, and a start
// without a display is refused plainly.
#include "EndToEnd.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

using qvltest::CommandResult;

// Runs that wait for the program's own work are bounded by this time, and
// their driver's watchdog (SHELL_TEST_WATCHDOG) by a little less: on a
// loaded machine the start alone takes tens of seconds.
constexpr int kLoadedMachineSeconds = 170;
// A run that opens a tab for each of many names: each tab sets up a view of
// its own, and twenty runs at once on a busy machine take minutes for it.
constexpr int kManyTabsSeconds = 420;

// A TIFF of some 150 bytes whose header claims about 4.3e8 x 2.1e9 pixels:
// more than any machine's memory would take, so the command line's bound
// passes it over whatever the machine.
void MakeClaimingTiff(const fs::path& path)
{
    const std::string make = "python3 '" + std::string(std::getenv("QVL_SOURCE_DIR")) +
                             "/data/IntakePanel/tests/start_files.py' claim '" + path.string() +
                             "' 430000000 2147483647";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
}

void MakeMovie(const fs::path& path, const std::string& lavfi)
{
    const std::string make = "ffmpeg -v error -y -f lavfi -i " + lavfi + " -c:v mpeg4 '" + path.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
}

// Runs the program on these files of the installation's folder until one of
// its error boxes ends with `last`: the names open one after the other.
CommandResult RunUntilABoxEnds(const Installation& install, const std::vector<std::string>& names,
                               const std::string& last)
{
    std::string args;
    for (const std::string& name : names)
        args += " '" + (install.Root() / name).string() + "'";
    return install.Run("error-box", "SHELL_TEST_WATCHDOG=150 SHELL_TEST_BOX_ENDS='" + last + "'", args,
                       kLoadedMachineSeconds);
}

// The texts of the error boxes a run reported, one for each box.
std::vector<std::string> BoxTexts(const std::string& output)
{
    std::vector<std::string> texts;
    for (const std::string& box : Reports(output, "errorbox"))
        texts.push_back(box.substr(std::string("title=Error text=").size()));
    return texts;
}

// The first line of each box: the message of a failure, over the reasons
// that its loader gave.
std::vector<std::string> Headlines(const std::vector<std::string>& boxes)
{
    std::vector<std::string> lines;
    for (const std::string& box : boxes)
        lines.push_back(box.substr(0, box.find("||")));
    return lines;
}

// Names of a type that a loader reads but that fail to load are told, each
// in a box of its own; what does not open is told in one box besides, with
// why: a missing name, a name whose type no loader reads (a folder, a name
// without extension, an unknown type).
TEST(FirstUse, NamesThatFailToLoadAreToldEachInABoxAndOthersPassedOver)
{
    Installation install("unopenable");
    const fs::path root = install.Root();
    fs::create_directories(root / "frames");
    std::ofstream(root / "frames" / "notes.txt") << "not a frame\n";
    MakeMovie(root / "clip.mkv", "testsrc2=size=160x90:rate=10:duration=1");
    std::ofstream(root / "README") << "no extension\n";
    std::ofstream(root / "stone.xyz") << "unknown type\n";
    std::ofstream(root / "damaged.mp4") << "not a movie\n";
    const std::vector<std::string> names = {"frames", "clip.mkv", "README", "stone.xyz", "missing.mp4", "damaged.mp4"};
    const auto q = [&root](const char* name) { return "\"" + (root / name).string() + "\""; };
    // In the byte order of the names.
    const std::string told = "Of the files named on the command line, none of the 6 names is opened; " + q("README") +
                             ", " + q("clip.mkv") + ", " + q("frames") +
                             " and 1 more are of a type that no loader reads; " + q("damaged.mp4") +
                             " does not load; " + q("missing.mp4") + " cannot be read: No such file or directory.";
    // Told once every name was tried, after the box of the damaged one.
    CommandResult r = RunUntilABoxEnds(install, names, "No such file or directory.");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> boxes = BoxTexts(r.output);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Cannot load file " + q("damaged.mp4") + "."), 1) << r.output;
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), told), 1) << r.output;
}

// Many damaged files named at once: the command line tries no more of them
// than the tabs a user can work with, passes over a picture among them whose
// header claims more than any machine holds, and says so in one error, with
// none opened; each name tried fails with an error of its own; of the burst,
// no more boxes are open at once than the window's bound, and the log names
// every name tried and holds that error.
// A damaged frame file is told by the File menu alone; a damaged picture
// also by the picture reader, in the same box.
TEST(FirstUse, ManyDamagedNamesOpenNoMoreThanTheBoundOfBoxes)
{
    for (const char* extension : {"flm", "jpg"}) {
        Installation install(std::string("many-damaged-") + extension);
        install.AddAllLibraries();
        const fs::path folder = install.Root() / "damaged";
        fs::create_directories(folder);
        for (int i = 0; i < 300; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "clip%03d.%s", i, extension);
            std::ofstream(folder / name) << "damaged " << i << "\n";
        }
        // Named after the first 10, before "clip010.".
        const fs::path claim = folder / "clip010-claim.tif";
        MakeClaimingTiff(claim);
        CommandResult r = install.Run("error-box", "SHELL_TEST_WATCHDOG=150 SHELL_TEST_BOXES=10",
                                      "'" + folder.string() + "'/*", kLoadedMachineSeconds);
        ASSERT_EQ(r.exitCode, 0) << extension << "\n" << r.output;
        EXPECT_EQ(Report(r.output, "errorboxes"), "10") << extension << "\n" << r.output;
        // Told once the names were tried, after the boxes of the first ten
        // that failed: in the log.
        std::istringstream lines(r.output);
        std::string line;
        const std::string head = "The files named on the command line open while they fit the memory ";
        while (std::getline(lines, line) && line.find(head) == std::string::npos) {
        }
        const std::string* bound = &line;
        ASSERT_NE(line.find(head), std::string::npos) << r.output;
        // "... and 20 tabs: none of the 301 names is opened; "<the claiming
        // picture>" (about ...) was passed over; "<the first damaged file>",
        // ... and 17 more do not load; and 280 were left, from "<the 21st
        // damaged file>" on."
        EXPECT_NE(bound->find(" and 20 tabs: none of the 301 names is opened; \"" + claim.string() + "\" (about "),
                  std::string::npos)
            << *bound;
        EXPECT_NE(
            bound->find(") was passed over; \"" + (folder / (std::string("clip000.") + extension)).string() + "\", "),
            std::string::npos)
            << *bound;
        EXPECT_NE(bound->find(" and 17 more do not load; and 280 were left, from \"" +
                              (folder / (std::string("clip020.") + extension)).string() + "\" on."),
                  std::string::npos)
            << *bound;
        const int tried = 20;
        for (int i = 0; i < 300; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "clip%03d.%s", i, extension);
            const std::string told = "Cannot load file \"" + (folder / name).string() + "\".";
            EXPECT_EQ(r.output.find(told) != std::string::npos, i < tried) << name << "\n" << r.output;
        }
    }
}

// A project's pictures are read whole as the project opens, the pictures
// that no view shows as well as the one a view shows: what they show does
// not wait on their files.
TEST(FirstUse, AProjectReadsThePixelsOfEveryPictureItNames)
{
    Installation install("project-pixels");
    const fs::path folder = install.Root() / "project";
    const std::string make = "python3 '" + std::string(std::getenv("QVL_TEST_DATA")) + "/make_picture_project.py' '" +
                             folder.string() + "' 4 4 320 240";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    CommandResult r = install.Run("project-pixels", "SHELL_TEST_WATCHDOG=150",
                                  "'" + (folder / "many.qvlprj").string() + "'", kLoadedMachineSeconds);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> lines = Reports(r.output, "project-pixels");
    ASSERT_EQ(lines.size(), 2u) << r.output;
    EXPECT_EQ(lines[0].rfind("read pictures=4 read=4 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("shown pictures=4 read=4 ", 0), 0u) << lines[1];
}

// A list of pictures opens every one of them, each in a tab of its own, as
// long as what they would take fits the command line's memory bound; a
// damaged picture named last is told in a box. A longer list opens the tabs
// a user can work with, passing over a picture that claims more than this
// machine holds, and one error tells it and how many were left.
TEST(FirstUse, AListOfPicturesOpensTheNamesThatFitItsMemory)
{
    struct Case {
        const char* label;
        int pictures;
        bool damagedLast;
    } cases[] = {{"short", 10, true}, {"long", 60, false}};
    for (const Case& c : cases) {
        Installation install(std::string("many-pictures-") + c.label);
        install.AddAllLibraries();
        const fs::path folder = install.Root() / "pictures";
        fs::create_directories(folder);
        const std::string make = "convert -size 32x24 gradient:red-blue -duplicate " + std::to_string(c.pictures - 1) +
                                 " +adjoin '" + folder.string() + "/p%03d.jpg'";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        if (c.damagedLast)
            std::ofstream(folder / "zzz.jpg") << "damaged\n";
        else
            MakeClaimingTiff(folder / "p010-claim.tif");
        const std::string last =
            c.damagedLast ? "Cannot load file \"" + (folder / "zzz.jpg").string() + "\"." : std::string(" on.");
        CommandResult r = install.Run("open-many", "SHELL_TEST_WATCHDOG=400 SHELL_TEST_BOX_ENDS='" + last + "'",
                                      "'" + folder.string() + "'/*", kManyTabsSeconds);
        ASSERT_EQ(r.exitCode, 0) << c.label << "\n" << r.output;
        const std::vector<std::string> boxes = BoxTexts(r.output);
        const int tabs = std::atoi(Report(r.output, "tabs").c_str());
        if (c.damagedLast) {
            EXPECT_EQ(tabs, c.pictures) << r.output;
            const std::vector<std::string> told = Headlines(boxes);
            EXPECT_EQ(std::count(told.begin(), told.end(), last), 1) << r.output;
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u) << r.output;
        ASSERT_EQ(tabs, 20) << r.output;
        EXPECT_NE(boxes[0].find(" and 20 tabs: 20 of the 61 names (about "), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("; \"" + (folder / "p010-claim.tif").string() + "\" (about "), std::string::npos)
            << boxes[0];
        EXPECT_NE(
            boxes[0].find(") was passed over; and 40 were left, from \"" + (folder / "p020.jpg").string() + "\" on."),
            std::string::npos)
            << boxes[0];
    }
}

// An FLM frame file whose header promises more than its records hold, or
// whose JPEG records libjpeg refuses (a frame header with no scan after it):
// the frame is refused once, in one box that gives the reason, and the
// program does not ask for it over and over.
TEST(FirstUse, AFrameFileThatCannotHoldItsFramesIsToldOnceWithTheReason)
{
    auto le32 = [](std::string& bytes, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"short.flm", "the file ends after 100 of its 75000000 bytes"},
        {"lying.flm", "it holds a picture of 64 x 48 pixels where the file's header says 5000 x 5000"},
        {"no-scan.flm", "it holds no JPEG picture that can be read"},
    };
    for (const Case& c : cases) {
        Installation install(std::string("damaged-") + c.name);
        install.AddAllLibraries();
        std::string bytes;
        if (std::string(c.name) == "short.flm") {
            // One colour frame of 5000 x 5000, and 100 bytes of it.
            for (uint32_t v : {1u, 1u, 5000u, 5000u})
                le32(bytes, v);
            bytes.append(100, '\x07');
        } else {
            // Three JPEG records of 64 x 48: under a header of 5000 x 5000, or
            // under their own size but cut before their scan.
            const fs::path jpeg = install.Root() / "small.jpg";
            const std::string make = "convert -size 64x48 gradient:red-blue '" + jpeg.string() + "'";
            ASSERT_EQ(std::system(make.c_str()), 0) << make;
            std::ifstream in(jpeg, std::ios::binary);
            std::string payload((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ASSERT_FALSE(payload.empty());
            const bool lying = std::string(c.name) == "lying.flm";
            if (!lying) {
                const size_t scan = payload.find("\xFF\xDA");
                ASSERT_NE(scan, std::string::npos);
                payload = payload.substr(0, scan) + "\xFF\xD9";
            }
            for (uint32_t v : {5u, 3u, lying ? 5000u : 64u, lying ? 5000u : 48u, 4u, 1u})
                le32(bytes, v);
            for (int i = 0; i < 3; ++i) {
                le32(bytes, static_cast<uint32_t>(payload.size()));
                bytes += payload;
            }
        }
        const fs::path file = install.Root() / c.name;
        std::ofstream(file, std::ios::binary) << bytes;
        const std::string told = std::string("Cannot read frame 1 of '") + c.name + "': " + c.reason + ".";
        CommandResult r = install.Run("error-box", "SHELL_TEST_WATCHDOG=150 SHELL_TEST_BOX_ENDS=\"" + told + "\"",
                                      "'" + file.string() + "'", kLoadedMachineSeconds);
        ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << r.output;
        EXPECT_EQ(Report(r.output, "errorboxes"), "1") << c.name << "\n" << r.output;
        EXPECT_EQ(Report(r.output, "errorbox"), "title=Error text=" + told) << c.name << "\n" << r.output;
    }
}

// Model files that once crashed the program, froze its window or filled its
// memory, named on the command line together: the program stays up, a box
// of its own tells of each file that its loader refuses (its loader's check
// line or reason under the File menu's message that names it), and one box
// tells of all that did not open, the pipes and devices among them, which no
// loader is given.
TEST(FirstUse, ModelFilesThatCannotBeReadSafelyAreEachToldInABox)
{
    Installation install("hostile-models");
    install.AddAllLibraries();
    const fs::path root = install.Root();
    ASSERT_EQ(::mkfifo((root / "pipe.obj").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((root / "pipe.mme").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "zero.stl");
    fs::create_symlink("/dev/zero", root / "zero.osgb");
    std::ofstream(root / "past.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 2000000000\n";
    std::ofstream(root / "corner.stl") << "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nendloop\nendfacet\n"
                                          "endsolid s\n";
    std::ofstream deep(root / "deep.osgt");
    deep << "#Ascii Scene\n#Version 161\n#Generator OpenSceneGraph 3.6.5\n\n";
    for (int i = 0; i < 100000; ++i)
        deep << "osg::Group {\n  UniqueID " << i + 1 << "\n  Children 1 {\n";
    for (int i = 0; i < 100000; ++i)
        deep << "}\n}\n";
    deep.close();
    const std::vector<std::string> names = {"pipe.obj", "pipe.mme",   "zero.stl", "zero.osgb",
                                            "past.obj", "corner.stl", "deep.osgt"};
    // Once the line of what did not open is, every box before it is.
    CommandResult r = RunUntilABoxEnds(install, names, " are devices.");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> boxes = BoxTexts(r.output);
    const std::vector<std::string> headlines = Headlines(boxes);
    const auto q = [&root](const char* name) { return "\"" + (root / name).string() + "\""; };
    for (const char* name : {"past.obj", "corner.stl", "deep.osgt"})
        EXPECT_EQ(std::count(headlines.begin(), headlines.end(), "Cannot load file " + q(name) + "."), 1)
            << name << "\n"
            << r.output;
    // The pipes and the devices reach no loader, which would wait on a pipe
    // or read for ever.
    const std::string told = "Of the files named on the command line, none of the 7 names is opened; " +
                             q("corner.stl") + ", " + q("deep.osgt") + " and " + q("past.obj") + " do not load; " +
                             q("pipe.mme") + " and " + q("pipe.obj") + " are named pipes; " + q("zero.osgb") + " and " +
                             q("zero.stl") + " are devices.";
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), told), 1) << r.output;
}

TEST(FirstUse, ANameWithDashAndSpacesOpensAsGivenThroughItsFolder)
{
    Installation install("dashes");
    MakeMovie(install.Root() / " -x stone_SBS.mp4", "testsrc2=size=320x120:rate=10:duration=1");
    // Relative to the installation, where the program runs: the name itself
    // starts with a space and a dash, so it is named through its folder; "--"
    // is passed over and ends nothing.
    CommandResult r = install.Run("opened", "", "-- './ -x stone_SBS.mp4'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Report(r.output, "opened"),
              "tabs=1 title= -x stone_SBS.mp4 [Video] views=1 layers=1 selected= -x stone_SBS.mp4 [Video]")
        << r.output;
    EXPECT_EQ(r.output.find("Cannot load file"), std::string::npos) << r.output;
    // An ordinary start with a file prints no failure trace of the shell or
    // of loading, but for the lines that say what a first start does: the
    // view's stereo mode asked for before its OpenGL context exists (the
    // widget keeps it for later and answers a failure, which the view
    // reports), and each dock panel without an opened or closed state stored.
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("QVL_FORWARD_FAILURE: [shell/views/DataViewDisplay.cpp:", 0) == 0 ||
            line.rfind("QVL_FORWARD_FAILURE: [shell/ShellFrame/VkAccordion.cpp:", 0) == 0)
            continue;
        for (const char* place : {": [shell/", ": [data/IntakePanel/", ": [data/IntakeHub/"})
            EXPECT_EQ(line.find(place), std::string::npos) << place << "\n" << r.output;
    }
}

// The stored geometry is the window's, as it stands, where a screen shows
// it; a size larger than the screen is shrunk to it, and a window that no
// screen would show is brought onto the screen.
TEST(FirstUse, ASavedWindowLargerThanTheScreenIsBroughtOntoIt)
{
    struct Case {
        const char* label;
        int x, y, width, height;
        bool asStored;
    } cases[] = {
        {"inside", 100, 80, 1200, 700, true},
        {"partly off", 1300, 200, 1200, 700, true},
        {"huge", 50, 40, 100000, 100000, false},
        {"far off", 90000, -90000, 1200, 700, false},
    };
    for (const Case& c : cases) {
        Installation install(std::string("saved-geometry-") + c.label);
        auto key = [](const char* name, int value) {
            return std::string("<key name=\"") + name + "\" value=\"" + std::to_string(value) + "\" />";
        };
        install.Write("config.xml",
                      "<config version=\"1.0\">\n<section name=\"GUI\">\n<section name=\"Geometry\">\n"
                      "<section name=\"Size\">" +
                          key("Width", c.width) + key("Height", c.height) + "</section>\n<section name=\"Pos\">" +
                          key("X", c.x) + key("Y", c.y) + "</section>\n" + key("State", 0) +
                          "\n</section>\n</section>\n</config>\n");
        CommandResult r = install.Run("geometry-report");
        ASSERT_EQ(r.exitCode, 0) << c.label << "\n" << r.output;
        std::istringstream geometry(Report(r.output, "geometry"));
        std::istringstream screen(Report(r.output, "screen"));
        int x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0, sw = 0, sh = 0;
        geometry >> x >> y >> w >> h;
        screen >> sx >> sy >> sw >> sh;
        ASSERT_GT(sw, 0) << r.output;
        if (c.asStored) {
            EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({c.x, c.y, c.width, c.height}))
                << c.label << "\n"
                << r.output;
            continue;
        }
        EXPECT_LE(w, sw) << c.label << "\n" << r.output;
        EXPECT_LE(h, sh) << c.label << "\n" << r.output;
        // On the screen's free area, if not wholly.
        EXPECT_LT(x, sx + sw) << c.label << "\n" << r.output;
        EXPECT_LT(y, sy + sh) << c.label << "\n" << r.output;
        EXPECT_GT(x + w, sx) << c.label << "\n" << r.output;
        EXPECT_GT(y + h, sy) << c.label << "\n" << r.output;
    }
}

TEST(FirstUse, WithoutADisplayTheStartIsRefusedWithoutACrashReport)
{
    Installation install("no-display");
    const fs::path cache = install.Root() / "cache";
    fs::create_directories(cache);
    // A second env takes the display away: no xvfb, no X11 at all.
    CommandResult r = install.Run("structure",
                                  "env -u DISPLAY -u QT_QPA_PLATFORM HOME='" + install.Root().string() +
                                      "' XDG_CACHE_HOME='" + cache.string() + "'",
                                  "", 120, 255);
    EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("FacetDesk cannot open the display: DISPLAY is not set."), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("REPORT initialized"), std::string::npos) << r.output;
    size_t reports = 0;
    if (fs::exists(cache / "FacetDesk" / "crash-reports"))
        reports =
            std::distance(fs::directory_iterator(cache / "FacetDesk" / "crash-reports"), fs::directory_iterator());
    EXPECT_EQ(reports, 0u) << "crash reports were written";
}

}  // namespace
