// What a first user meets, end to end with the real FacetDesk: names that
// open nothing are told in a message box, file names are kept as given, a
// saved window larger than the screen is brought onto it, and a start
// without a display is refused plainly.
#include "EndToEnd.h"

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

void MakeMovie(const fs::path& path, const std::string& lavfi)
{
    const std::string make = "ffmpeg -v error -y -f lavfi -i " + lavfi + " -c:v mpeg4 '" + path.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
}

// Runs the program on these files of the installation's folder until its
// error box ends with `last`: the names open one after the other.
CommandResult RunUntilTheBoxEnds(const Installation& install, const std::vector<std::string>& names,
                                 const std::string& last)
{
    std::string args;
    for (const std::string& name : names)
        args += " '" + (install.Root() / name).string() + "'";
    return install.Run("error-box", "SHELL_TEST_WATCHDOG=150 SHELL_TEST_BOX_ENDS='" + last + "'", args,
                       kLoadedMachineSeconds);
}

// Names of a type that a loader reads but that fail to load are told, each
// in its own line of the one message box; a name whose type no loader reads
// (a folder, a name without extension, an unknown type) is passed over.
TEST(FirstUse, NamesThatFailToLoadAreToldInOneMessageBoxAndOthersPassedOver)
{
    Installation install("unopenable");
    const fs::path root = install.Root();
    fs::create_directories(root / "frames");
    std::ofstream(root / "frames" / "notes.txt") << "not a frame\n";
    MakeMovie(root / "clip.mkv", "testsrc2=size=160x90:rate=10:duration=1");
    std::ofstream(root / "README") << "no extension\n";
    std::ofstream(root / "stone.xyz") << "unknown type\n";
    std::ofstream(root / "damaged.mp4") << "not a movie\n";
    struct Case {
        const char* name;
        bool told;
    } cases[] = {
        {"frames", false},    {"clip.mkv", false},   {"README", false},
        {"stone.xyz", false}, {"missing.mp4", true}, {"damaged.mp4", true},
    };
    std::vector<std::string> names;
    for (const Case& c : cases)
        names.push_back(c.name);
    // The box once it holds the last name's line. A loaded machine gets more
    // than the usual time.
    CommandResult r =
        RunUntilTheBoxEnds(install, names, "Cannot load file \"" + (root / "damaged.mp4").string() + "\".");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Report(r.output, "errorboxes"), "1") << r.output;
    // The box's lines are joined by "|".
    const std::string box = "|" + Report(r.output, "errorbox").substr(std::string("title=Error text=").size()) + "|";
    for (const Case& c : cases) {
        const std::string line = "|Cannot load file \"" + (root / c.name).string() + "\".|";
        EXPECT_EQ(box.find(line) != std::string::npos, c.told) << c.name << "\n" << box;
        if (!c.told)
            EXPECT_EQ(box.find((root / c.name).string() + "\""), std::string::npos) << c.name << "\n" << box;
    }
}

// Many damaged files named at once: each failure is an error of its own, and
// the one box that collects them names the first ten and counts the others,
// rather than growing by a line per file. A damaged frame file is told by the
// File menu alone; a damaged picture also by the picture reader first.
TEST(FirstUse, ManyDamagedNamesAreToldInOneShortMessage)
{
    struct Case {
        const char* extension;
        int perFile;          // errors for each file
        const char* first;    // what the box's first line holds
        const char* counted;  // the box's last words
    } cases[] = {
        {"flm", 1, "Cannot load file \"", "and 290 more; the log holds every one."},
        {"jpg", 2, "Cannot read image from \"", "and 590 more; the log holds every one."},
    };
    for (const Case& c : cases) {
        Installation install(std::string("many-damaged-") + c.extension);
        install.AddAllLibraries();
        const fs::path folder = install.Root() / "damaged";
        fs::create_directories(folder);
        for (int i = 0; i < 300; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "clip%03d.%s", i, c.extension);
            std::ofstream(folder / name) << "damaged " << i << "\n";
        }
        CommandResult r =
            install.Run("error-box", std::string("SHELL_TEST_WATCHDOG=150 SHELL_TEST_BOX_ENDS='") + c.counted + "'",
                        "'" + folder.string() + "'/*." + c.extension, kLoadedMachineSeconds);
        ASSERT_EQ(r.exitCode, 0) << c.extension << "\n" << r.output;
        EXPECT_EQ(Report(r.output, "errorboxes"), "1") << c.extension << "\n" << r.output;
        // The box's lines are joined by "|".
        const std::string box = Report(r.output, "errorbox");
        ASSERT_EQ(box.rfind("title=Error text=", 0), 0u) << box;
        EXPECT_NE(box.substr(0, box.find("||")).find(c.first), std::string::npos) << box;
        size_t named = 0;
        for (size_t at = box.find("Cannot load file \""); at != std::string::npos;
             at = box.find("Cannot load file \"", at + 1))
            ++named;
        EXPECT_EQ(named, static_cast<size_t>(10 / c.perFile)) << box;
        char lastNamed[32], firstCounted[32];
        std::snprintf(lastNamed, sizeof lastNamed, "clip%03d.%s\"", 10 / c.perFile - 1, c.extension);
        std::snprintf(firstCounted, sizeof firstCounted, "clip%03d.%s\"", 10 / c.perFile, c.extension);
        EXPECT_NE(box.find((folder / lastNamed).string()), std::string::npos) << box;
        EXPECT_EQ(box.find((folder / firstCounted).string()), std::string::npos) << box;
        EXPECT_EQ(box.size() - box.rfind(c.counted), std::string(c.counted).size()) << box;
        EXPECT_NE(r.output.find("Cannot load file \"" + (folder / "clip299.").string() + c.extension + "\"."),
                  std::string::npos)
            << "the log names every file";
    }
}

// A project names more pictures than a view shows: reading it reads their
// headers, not their pixels, nor does the project list read them for
// thumbnails; the picture opened in a view is read then, and it alone.
TEST(FirstUse, AProjectReadsThePixelsOfThePictureAViewShowsAndNoOthers)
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
    EXPECT_EQ(lines[0].rfind("read pictures=4 read=0 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("shown pictures=4 read=1 ", 0), 0u) << lines[1];
}

// A long list of pictures opens every one of them, each in a tab of its
// own; a damaged picture named last is told in the one box that follows.
TEST(FirstUse, ALongListOfPicturesOpensEveryName)
{
    Installation install("many-pictures");
    install.AddAllLibraries();
    const fs::path folder = install.Root() / "pictures";
    fs::create_directories(folder);
    const std::string make =
        "convert -size 32x24 gradient:red-blue -duplicate 44 +adjoin '" + folder.string() + "/p%03d.jpg'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    std::ofstream(folder / "zzz.jpg") << "damaged\n";
    CommandResult r =
        install.Run("open-many", "SHELL_TEST_WATCHDOG=400", "'" + folder.string() + "'/*.jpg", kManyTabsSeconds);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Report(r.output, "tabs"), "45") << r.output;
    EXPECT_EQ(Report(r.output, "errorboxes"), "1") << r.output;
    EXPECT_NE(Report(r.output, "errorbox").find("Cannot load file \"" + (folder / "zzz.jpg").string() + "\"."),
              std::string::npos)
        << r.output;
}

// An FLM frame file whose header promises more than its records hold: the
// frame is refused once, in one box that gives the reason, and the program
// does not ask for it over and over.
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
            // Three JPEG records of 64 x 48 under a header of 5000 x 5000.
            const fs::path jpeg = install.Root() / "small.jpg";
            const std::string make = "convert -size 64x48 gradient:red-blue '" + jpeg.string() + "'";
            ASSERT_EQ(std::system(make.c_str()), 0) << make;
            std::ifstream in(jpeg, std::ios::binary);
            const std::string payload((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ASSERT_FALSE(payload.empty());
            for (uint32_t v : {5u, 3u, 5000u, 5000u, 4u, 1u})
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
// memory, named on the command line together: the program stays up, one box
// tells of them and the log of each, with the reason it was refused where its
// loader gives one (the MME loader refuses a file with its code alone).
TEST(FirstUse, ModelFilesThatCannotBeReadSafelyAreToldWithTheirReason)
{
    Installation install("hostile-models");
    install.AddAllLibraries();
    const fs::path root = install.Root();
    ASSERT_EQ(::mkfifo((root / "pipe.obj").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((root / "pipe.mme").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "zero.stl");
    fs::create_symlink("/dev/zero", root / "zero.osgb");
    std::ofstream(root / "past.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 2000000000\n";
    std::ofstream deep(root / "deep.osgt");
    deep << "#Ascii Scene\n#Version 161\n#Generator OpenSceneGraph 3.6.5\n\n";
    for (int i = 0; i < 100000; ++i)
        deep << "osg::Group {\n  UniqueID " << i + 1 << "\n  Children 1 {\n";
    for (int i = 0; i < 100000; ++i)
        deep << "}\n}\n";
    deep.close();
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {
        {"pipe.obj", "it is no regular file"},
        {"pipe.mme", nullptr},
        {"zero.stl", "it is no regular file"},
        {"zero.osgb", "it is no regular file"},
        {"past.obj", "line 4 refers to vertex \"2000000000\", which is not there"},
        {"deep.osgt", "its objects are nested more than 256 levels deep"},
    };
    std::vector<std::string> names;
    for (const Case& c : cases)
        names.push_back(c.name);
    // Two errors for each but the MME file: the reader's reason and the File
    // menu's line; the box names the first ten and counts the others, the log
    // holds them all.
    CommandResult r = RunUntilTheBoxEnds(install, names, "and 1 more; the log holds every one.");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Report(r.output, "errorboxes"), "1") << r.output;
    for (const Case& c : cases) {
        const fs::path path = root / c.name;
        if (c.reason == nullptr) {
            EXPECT_NE(r.output.find("Cannot load file \"" + path.string() + "\"."), std::string::npos) << c.name << "\n"
                                                                                                       << r.output;
            EXPECT_EQ(r.output.find("Cannot load file: " + path.string() + ","), std::string::npos) << c.name << "\n"
                                                                                                    << r.output;
            continue;
        }
        const bool told = r.output.find("Cannot load file: " + path.string() + ", " + c.reason) != std::string::npos ||
                          r.output.find("Cannot load file \"" + path.string() + "\": " + c.reason) != std::string::npos;
        EXPECT_TRUE(told) << c.name << "\n" << r.output;
    }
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

TEST(FirstUse, ASavedWindowLargerThanTheScreenIsBroughtOntoIt)
{
    struct Case {
        const char* label;
        int x, y, width, height;
    } cases[] = {
        {"huge", 50, 40, 100000, 100000},
        {"far off", 90000, -90000, 1200, 700},
    };
    for (const Case& c : cases) {
        Installation install(std::string("huge-geometry-") + (c.width > 10000 ? "size" : "place"));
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
        EXPECT_LE(w, sw) << c.label << "\n" << r.output;
        EXPECT_LE(h, sh) << c.label << "\n" << r.output;
        EXPECT_GE(x, sx) << c.label << "\n" << r.output;
        EXPECT_GE(y, sy) << c.label << "\n" << r.output;
        EXPECT_LE(x + w, sx + sw) << c.label << "\n" << r.output;
        EXPECT_LE(y + h, sy + sh) << c.label << "\n" << r.output;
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
