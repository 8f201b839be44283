// The File menu's project items and the refusal of a file no loader reads,
// in the real program under Xvfb, worked by a driver plug-in as a user
// would: a project saved under a name typed without its extension is listed
// by "Open project...", the dialogs open in the folder last used, and the
// message for a movie of an unknown type names it and why.
// Then the roads of opening as the README gives them: an image set from its
// frames, the sample movie and its markup, the recent files, the folder
// "Save As..." opens in, and why a model or markup file is refused. And every
// dialog of the menu worked in a folder that fills while it shows.
#include "CommaLocale.h"
#include "Installation.h"
#include "Reports.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using qvltest::Report;

class FileMenuInstallation : public qvltest::Installation {
public:
    explicit FileMenuInstallation(const fs::path& root) : qvltest::Installation(root)
    {
        for (const char* folder : {"config", "tmp", "cache", "home", "projects"})
            fs::create_directories(Root() / folder);
        fs::create_directories(FILEMENU_ARTIFACT_DIR);
        AddAllLibraries();
        AddAllPlugins();
        AddFixture(FILEMENU_FIXTURE_DIR, "FileMenuDriver");
        // The wiring file FacetDesk ships.
        AddLibrary("FacetDesk.qvlconfig.xml");
    }
    fs::path Home() const { return Root() / "home"; }
    fs::path Projects() const { return Root() / "projects"; }
    fs::path Cache() const { return Root() / "cache"; }
    qvltest::CommandResult Run(const fs::path& unknown) const
    {
        return RunInside("HOME='" + Home().string() + "' XDG_CACHE_HOME='" + Cache().string() +
                             "' FILEMENU_PROJECTS='" + Projects().string() + "' FILEMENU_UNKNOWN='" + unknown.string() +
                             "' FILEMENU_ARTIFACTS='" + FILEMENU_ARTIFACT_DIR + "'",
                         "", 300);
    }
    // The driver's road `scenario` once the files named have opened in
    // `tabs` tabs, with `env` (NAME='value' words) beside.
    qvltest::CommandResult Road(const std::string& scenario, const std::vector<fs::path>& named, int tabs,
                                const std::string& env) const
    {
        std::string args;
        for (const fs::path& name : named)
            args += " '" + name.string() + "'";
        return RunInside("HOME='" + Home().string() + "' XDG_CACHE_HOME='" + Cache().string() +
                             "' FILEMENU_SCENARIO=" + scenario + " FILEMENU_TABS=" + std::to_string(tabs) + " " + env,
                         args, 300);
    }
};

int Shell(const std::string& command) { return std::system(command.c_str()); }

// count numbered frames <folder>/<name>_0001.png ... of a moving test
// picture, as ffmpeg writes a movie's frames.
void MakeFrames(const fs::path& folder, const std::string& name, int count)
{
    fs::create_directories(folder);
    ASSERT_EQ(Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48:rate=10 -frames:v " + std::to_string(count) +
                    " '" + (folder / (name + "_%04d.png")).string() + "'"),
              0);
}

// One picture of the test pattern; "rgb48be" makes it one of 16-bit samples.
void MakePicture(const fs::path& path, const char* pixels)
{
    fs::create_directories(path.parent_path());
    ASSERT_EQ(Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48 -frames:v 1 -pix_fmt " + std::string(pixels) +
                    " '" + path.string() + "'"),
              0);
}

TEST(FileMenuEndToEnd, ProjectsAreSavedWithTheirExtensionWhereLastUsedAndAnUnknownTypeIsTold)
{
    qvltest::ScratchFolder scratch{"filemenu-e2e"};
    FileMenuInstallation install{scratch / "install"};
    const fs::path movie = scratch / "clip.mkv";
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i testsrc2=size=160x90:rate=10:duration=1 -c:v mpeg4 '" +
                           movie.string() + "'")
                              .c_str()),
              0);
    // The name typed is that of a folder beside it too.
    fs::create_directories(install.Projects() / "stone");

    const qvltest::CommandResult run = install.Run(movie);
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(Report(out, "done"), "") << out;

    // Before any folder was used the dialog starts where Qt puts it, the
    // folder the program runs in; the name typed without an extension is
    // saved with it, beside the folder of that name, which it does not enter.
    EXPECT_EQ(Report(out, "project"), "save-enabled=1") << out;
    EXPECT_EQ(Report(out, "save"), "title=Select file to save project folder=" + install.Root().string()) << out;
    EXPECT_TRUE(fs::exists(install.Projects() / "stone.qvlprj")) << out;
    EXPECT_TRUE(fs::is_empty(install.Projects() / "stone")) << out;
    // The next ones open where the project went, and list it.
    EXPECT_EQ(Report(out, "save-as"), "title=Select file to save project folder=" + install.Projects().string()) << out;
    const std::vector<std::string> opened = qvltest::Reports(out, "open-project");
    ASSERT_EQ(opened.size(), 2u) << out;
    EXPECT_EQ(opened[0], "title=Select project file to open folder=" + install.Projects().string()) << out;
    EXPECT_EQ(opened[1], "listed=stone,stone.qvlprj") << out;
    EXPECT_EQ(out.find("Error loading project"), std::string::npos) << out;
    // A file named with its folder leaves the dialog's folder the last used.
    EXPECT_EQ(Report(out, "open-after"), "title=Select project file to open folder=" + install.Root().string()) << out;

    // The refusal names the file, and why under it.
    EXPECT_EQ(Report(out, "errorbox"), "Cannot load data file \"" + movie.string() + "\".||Cannot load \"" +
                                           movie.string() + "\": no data loader reads files of the extension \"mkv\".")
        << out;
}

}  // namespace

namespace {

// Count names "<folder>/<name>_0001.png" ... each in quotes, as a user
// chooses them together in the open dialog.
std::string Chosen(const fs::path& folder, const std::string& name, int count)
{
    std::string chosen;
    for (int i = 1; i <= count; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "%s_%04d.png", name.c_str(), i);
        chosen += (i == 1 ? "\"" : " \"") + (folder / file).string() + "\"";
    }
    return chosen;
}

// An image set opens from its frames chosen together, with "Open..." and
// with "Open to layer..."; one frame named alone, on the command line, opens
// as that one picture.
TEST(FileMenuEndToEnd, AnImageSetOpensFromItsFramesChosenTogether)
{
    qvltest::ScratchFolder scratch{"filemenu-frames"};
    FileMenuInstallation install{scratch / "install"};
    MakeFrames(scratch / "stone", "stone", 5);
    MakeFrames(scratch / "shot", "shot", 3);

    const qvltest::CommandResult run =
        install.Road("open", {scratch / "stone" / "stone_0003.png"}, 1,
                     "FILEMENU_OPEN='" + Chosen(scratch / "shot", "shot", 3) + "' FILEMENU_LAYER='" +
                         Chosen(scratch / "stone", "stone", 5) + "'");
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(qvltest::Report(out, "done"), "") << out;
    EXPECT_EQ(qvltest::Report(out, "started tab0"), "stone_0003.png") << out;
    EXPECT_EQ(qvltest::Reports(out, "open tab1"), std::vector<std::string>{"shot_0001.png (3 images) frames=3"}) << out;
    EXPECT_EQ(qvltest::Reports(out, "layer tab1"),
              std::vector<std::string>{"shot_0001.png (3 images) frames=3|stone_0001.png (5 images) frames=5"})
        << out;
    EXPECT_EQ(qvltest::Reports(out, "box"), std::vector<std::string>{}) << out;
}

// The sample movie and its markup: chosen together in "Open..." they are
// refused, as files of two types; the movie opened first and the markup
// opened into its view with "Open to layer..." make one view of both.
TEST(FileMenuEndToEnd, TheSampleMarkupOpensIntoTheMoviesViewAfterTheMovie)
{
    qvltest::ScratchFolder scratch{"filemenu-markup"};
    FileMenuInstallation install{scratch / "install"};
    const std::string source = std::getenv("QVL_SOURCE_DIR") != nullptr ? std::getenv("QVL_SOURCE_DIR") : ".";
    const fs::path movie = scratch / "stereo-sample_SBS.mp4";
    const fs::path markup = scratch / "stereo-sample_SBS.qvlmkp";
    ASSERT_EQ(Shell("bash '" + source + "/scripts/make-stereo-sample.sh' '" + movie.string() + "' >/dev/null"), 0);
    ASSERT_EQ(Shell("/usr/bin/python3 '" + source + "/tools/PairTestPanel/samples/make_samples.py' '" +
                    scratch.String() + "'"),
              0);

    const qvltest::CommandResult both = install.Road(
        "open", {}, 0, "FILEMENU_OPEN='\"" + movie.string() + "\" \"" + markup.string() + "\"' FILEMENU_BOXES=1");
    EXPECT_EQ(both.exitCode, 0) << both.output;
    EXPECT_EQ(qvltest::Reports(both.output, "box"),
              std::vector<std::string>{"Cannot load files with different extensions"})
        << both.output;
    EXPECT_EQ(qvltest::Reports(both.output, "open tab0"), std::vector<std::string>{}) << both.output;

    const qvltest::CommandResult apart =
        install.Road("open", {}, 0, "FILEMENU_OPEN='" + movie.string() + "' FILEMENU_LAYER='" + markup.string() + "'");
    EXPECT_EQ(apart.exitCode, 0) << apart.output;
    EXPECT_EQ(qvltest::Reports(apart.output, "layer tab0"),
              std::vector<std::string>{"stereo-sample_SBS.mp4 frames=150|stereo-sample_SBS.qvlmkp"})
        << apart.output;
    EXPECT_EQ(qvltest::Reports(apart.output, "box"), std::vector<std::string>{}) << apart.output;
}

// Files chosen together in "Open..." that do not open as one item: one box
// tells that they did not open and, under it, which files and why, as the
// log does before the message of the File menu.
TEST(FileMenuEndToEnd, FilesThatDoNotOpenTogetherAreToldWithTheirReason)
{
    qvltest::ScratchFolder scratch{"filemenu-together"};
    FileMenuInstallation install{scratch / "install"};
    for (const char* movie : {"left.mp4", "right.mp4"})
        ASSERT_EQ(Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=160x90:rate=10:duration=1 -c:v mpeg4 '" +
                        (scratch / movie).string() + "'"),
                  0);
    MakePicture(scratch / "left.tif", "rgb24");
    MakePicture(scratch / "right.tif", "rgb24");
    MakePicture(scratch / "large.png", "rgb24");
    ASSERT_EQ(Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=32x24 -frames:v 1 '" +
                    (scratch / "small.png").string() + "'"),
              0);
    for (const char* model : {"left.stl", "right.stl"})
        std::ofstream(scratch / model) << "solid facet\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                          "vertex 0 1 0\nendloop\nendfacet\nendsolid facet\n";
    const auto both = [&scratch](const char* first, const char* second) {
        return "\"" + (scratch / first).string() + "\" \"" + (scratch / second).string() + "\"";
    };
    const auto together = [&scratch](const char* first) {
        return "Cannot load \"" + (scratch / first).string() + "\" and 1 other file together";
    };
    const struct {
        const char* what;
        std::string chosen;
        const char* type;
        std::string reason;
    } cases[] = {
        {"two movies", both("left.mp4", "right.mp4"), "",
         together("left.mp4") + " as one image set: only jpg, bmp, png, jps and pns pictures make one; a file of the "
                                "extension \"mp4\" opens on its own."},
        {"two pictures no loader reads as one", both("left.tif", "right.tif"), "",
         together("left.tif") + ": no data loader reads several files of the extension \"tif\" as one item."},
        {"two pictures of different sizes", both("large.png", "small.png"), "",
         "Image 'small.png' has different resolution in contrast to files before it."},
        {"two models for their own loader", both("left.stl", "right.stl"), "3D models",
         together("left.stl") + ": the loader of the type \"3D models (*.osgb *.osgt *.obj *.stl)\" reads one file at "
                                "a time."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qvltest::CommandResult run = install.Road(
            "open", {}, 0, "FILEMENU_OPEN='" + c.chosen + "' FILEMENU_TYPE='" + c.type + "' FILEMENU_BOXES=1");
        const std::string& out = run.output;
        EXPECT_EQ(run.exitCode, 0) << out;
        const std::string told =
            "Cannot load data files \"" + c.chosen.substr(1, c.chosen.find('"', 1) - 1) + "\" and 1 other file.";
        EXPECT_EQ(qvltest::Reports(out, "box"), std::vector<std::string>{told + "||" + c.reason}) << out;
        // In the log the reason comes first.
        const size_t reason = out.find("] " + c.reason);
        EXPECT_NE(reason, std::string::npos) << out;
        if (reason != std::string::npos)
            EXPECT_LT(reason, out.find("] " + told)) << out;
        EXPECT_EQ(qvltest::Reports(out, "open tab0"), std::vector<std::string>{}) << out;
    }
}

// "Open..." keeps what was chosen in it for the next time it is asked for,
// the type and the files; accepted as it stands, it opens them again.
TEST(FileMenuEndToEnd, OpenKeepsTheTypeAndTheFilesLastChosen)
{
    qvltest::ScratchFolder scratch{"filemenu-kept"};
    FileMenuInstallation install{scratch / "install"};
    MakeFrames(scratch / "shot", "shot", 3);

    const qvltest::CommandResult run =
        install.Road("kept", {}, 0,
                     "FILEMENU_FOLDER='" + (scratch / "shot").string() +
                         "' FILEMENU_TYPE=Movies FILEMENU_OPEN='\"shot_0001.png\" \"shot_0003.png\"'");
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(qvltest::Report(out, "kept"), "type=Movies names=\"shot_0001.png\" \"shot_0003.png\"") << out;
    EXPECT_EQ(qvltest::Reports(out, "kept tab0"), std::vector<std::string>{"shot_0001.png (2 images) frames=2"}) << out;
    EXPECT_EQ(qvltest::Reports(out, "kept tab1"), std::vector<std::string>{"shot_0001.png (2 images) frames=2"}) << out;
    EXPECT_EQ(qvltest::Reports(out, "box"), std::vector<std::string>{}) << out;
}

// File > "Recent Files" lists what the loader registry loaded: a picture
// opened with "Open...", not the one named on the command line.
TEST(FileMenuEndToEnd, RecentFilesListWhatOpenLoadedAndNotTheCommandLine)
{
    qvltest::ScratchFolder scratch{"filemenu-recent"};
    FileMenuInstallation install{scratch / "install"};
    MakePicture(scratch / "start" / "first.png", "rgb24");
    MakePicture(scratch / "later" / "second.png", "rgb24");

    const qvltest::CommandResult run =
        install.Road("recent", {scratch / "start" / "first.png"}, 1,
                     "FILEMENU_OPEN='" + (scratch / "later" / "second.png").string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(qvltest::Report(run.output, "recent-started"), "enabled=0 entries=") << run.output;
    EXPECT_EQ(qvltest::Report(run.output, "recent-opened"),
              "enabled=1 entries=1 " + (scratch / "later" / "second.png").string())
        << run.output;
}

// "Save As..." opens in the folder the File menu's dialogs used last: before
// any was used, where the program was started, not the picture's folder.
TEST(FileMenuEndToEnd, SaveAsOpensWhereTheDialogsWereLastUsed)
{
    qvltest::ScratchFolder scratch{"filemenu-save-as"};
    FileMenuInstallation install{scratch / "install"};
    MakePicture(scratch / "pictures" / "deep.png", "rgb48be");
    MakePicture(scratch / "other" / "plain.png", "rgb24");

    const qvltest::CommandResult run =
        install.Road("save-as", {scratch / "pictures" / "deep.png"}, 1,
                     "FILEMENU_FOLDER='" + (scratch / "other").string() + "' FILEMENU_OPEN=plain.png");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(qvltest::Report(run.output, "save-as-started"),
              "title=Select file to save data folder=" + install.Root().string())
        << run.output;
    EXPECT_EQ(qvltest::Report(run.output, "save-as-opened"),
              "title=Select file to save data folder=" + (scratch / "other").string())
        << run.output;
}

// Each dialog of the File menu opens in the folder the last one was left in,
// whether a file was opened there or the dialog was cancelled; before any
// was used, where Qt's own dialog opens, the folder the program runs in, not
// on the machine's drives.
TEST(FileMenuEndToEnd, EveryDialogOpensWhereTheLastWasLeftOpenedFromOrCancelled)
{
    qvltest::ScratchFolder scratch{"filemenu-folders"};
    FileMenuInstallation install{scratch / "install"};
    MakePicture(scratch / "start" / "first.png", "rgb24");
    std::vector<std::string> folders;
    std::string list;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        fs::create_directories(scratch / name);
        folders.push_back((scratch / name).string());
        list += (list.empty() ? "" : ":") + folders.back();
    }
    MakePicture(scratch / "f" / "last.png", "rgb24");

    const qvltest::CommandResult run = install.Road("folders", {scratch / "start" / "first.png"}, 1,
                                                    "FILEMENU_FOLDERS='" + list + "' FILEMENU_OPEN=last.png");
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << out;
    const std::string started = install.Root().string();
    EXPECT_EQ(qvltest::Reports(out, "folders"),
              (std::vector<std::string>{"first qt=" + started, "Open... shows=" + started,
                                        "Open to layer... shows=" + folders[0], "Save As... shows=" + folders[1],
                                        "Save Project As... shows=" + folders[2], "Open project... shows=" + folders[3],
                                        "Open... shows=" + folders[4], "Open... shows=" + folders[5]}))
        << out;
    EXPECT_EQ(qvltest::Reports(out, "opened tab1"), std::vector<std::string>{"last.png"}) << out;
    EXPECT_EQ(qvltest::Reports(out, "box"), std::vector<std::string>{}) << out;
}

// A model or markup file that its checks refuse is refused in a box that
// holds the reason; an STL text behind a byte-order mark opens.
TEST(FileMenuEndToEnd, RefusedModelAndMarkupFilesTellWhyAndAMarkedStlTextOpens)
{
    qvltest::ScratchFolder scratch{"filemenu-reasons"};
    FileMenuInstallation install{scratch / "install"};
    const fs::path cut = scratch / "cut.stl";
    std::string binary(80, ' ');
    const uint32_t facets = 1000;
    binary.append(reinterpret_cast<const char*>(&facets), sizeof facets);
    std::ofstream(cut, std::ios::binary) << binary << std::string(50, '\0');
    const fs::path markup = scratch / "notes.qvlmkp";
    std::ofstream(markup) << "not a markup";
    const fs::path marked = scratch / "marked.stl";
    std::ofstream(marked, std::ios::binary) << "\xEF\xBB\xBFsolid marked\nfacet normal 0 0 1\nouter loop\n"
                                               "vertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
                                               "endsolid marked\n";

    const qvltest::CommandResult run = install.Road("boxes", {cut, markup, marked}, 1, "FILEMENU_BOXES=2");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> boxes = qvltest::Reports(run.output, "box");
    auto told = [&boxes](const fs::path& path, const std::string& why) {
        return std::count(boxes.begin(), boxes.end(), "Cannot load file \"" + path.string() + "\".||" + why) == 1;
    };
    EXPECT_TRUE(told(cut, "Cannot load file: " + cut.string() + ", it is cut short: it names 1000 facets and holds 1"))
        << run.output;
    EXPECT_TRUE(told(markup, "The file \"" + markup.string() + "\" is no markup file: it is no JSON document."))
        << run.output;
    EXPECT_EQ(qvltest::Reports(run.output, "started tab0"), std::vector<std::string>{"marked.stl"}) << run.output;
}

}  // namespace

namespace {

// Every dialog of the File menu in a folder that keeps filling while it
// shows, a file every half millisecond, under the C locale and under a
// user's locale with a decimal comma: each of its types chosen with the
// keys, names typed in quotes with one that is not there among them, which
// the dialog names in its box and stays open for, then again and again with
// the type changed before each time, and then the dialog used for what it
// is for. A name filter that changed its list while the file model was
// still telling its views of a new order crashed here.
TEST(FileMenuEndToEnd, EveryDialogTakesItsTypesAndTypedNamesWhileItsFolderFills)
{
    constexpr int kRounds = 20;
    qvltest::ScratchFolder scratch{"filemenu-dialogs"};
    const fs::path locales = scratch / "locales";
    ASSERT_TRUE(qvltest::MakeCommaLocale(locales));
    for (const std::string locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        FileMenuInstallation install{scratch / ("install-" + locale)};
        const fs::path folder = scratch / ("folder-" + locale);
        MakeFrames(folder, "frame", 2);
        MakePicture(folder / "colour.jpg", "yuvj420p");
        const qvltest::CommandResult run =
            install.Road("dialogs", {}, 0,
                         "LANG=" + locale + " LC_ALL=" + locale + " LOCPATH='" + locales.string() +
                             "' FILEMENU_FOLDER='" + folder.string() +
                             "' FILEMENU_OPEN='\"frame_0001.png\" \"frame_0002.png\"' FILEMENU_LAYER=colour.jpg "
                             "FILEMENU_MISSING=gone.png FILEMENU_ROUNDS=" +
                             std::to_string(kRounds));
        const std::string& out = run.output;
        EXPECT_EQ(run.exitCode, 0) << out;
        EXPECT_EQ(qvltest::Report(out, "done"), "") << out;
        // Every type of every dialog was chosen.
        for (const char* step : {"open", "open-to-layer", "save-as", "save-project-as", "open-project"}) {
            const std::string types = qvltest::Report(out, step);
            const std::string chosen = types.substr(types.find('=') + 1);
            EXPECT_EQ(types.rfind("types=", 0), 0u) << step << "\n" << out;
            EXPECT_EQ(chosen.substr(0, chosen.find('/')), chosen.substr(chosen.find('/') + 1)) << step;
            EXPECT_NE(chosen, "0/0") << step;
        }
        // A missing name among those typed is told, and the dialog stays for
        // the names that are there; a missing project is told once its
        // dialog has closed.
        const std::string notFound = "gone.png|File not found.|Please verify the correct file name was given.";
        EXPECT_EQ(qvltest::Reports(out, "box"),
                  (std::vector<std::string>{notFound, notFound,
                                            "Error loading project from " + (folder / "gone.png").string()}))
            << out;
        for (const char* step : {"open", "open-to-layer"}) {
            const std::vector<std::string> reports = qvltest::Reports(out, step);
            for (const std::string& report : {std::string("accept-enabled=1"), std::string("kept=1"),
                                              "stayed=" + std::to_string(kRounds) + "/" + std::to_string(kRounds)})
                EXPECT_NE(std::find(reports.begin(), reports.end(), report), reports.end()) << step << report << out;
        }
        // Then each did its work: the frames opened together, the picture
        // into their view, the picture saved, the project saved and listed.
        EXPECT_EQ(qvltest::Reports(out, "dialogs tab0"),
                  std::vector<std::string>{"frame_0001.png (2 images) frames=2|colour.jpg"})
            << out;
        EXPECT_EQ(qvltest::Reports(out, "dialogs tab1"), std::vector<std::string>{}) << out;
        bool saved = false;
        for (const auto& entry : fs::directory_iterator(folder))
            saved = saved || entry.path().stem() == "saved";
        EXPECT_TRUE(saved) << out;
        EXPECT_TRUE(fs::exists(folder / "stone.qvlprj")) << out;
        const std::vector<std::string> project = qvltest::Reports(out, "open-project");
        EXPECT_NE(std::find(project.begin(), project.end(), "listed=stone.qvlprj"), project.end()) << out;
        EXPECT_EQ(out.find("QSortFilterProxyModel"), std::string::npos) << out;
    }
}

}  // namespace
