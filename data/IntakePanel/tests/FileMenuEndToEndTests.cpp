// The File menu's project items and the refusal of a file no loader reads,
// in the real program under Xvfb, worked by a driver plug-in as a user
// would: a project saved under a name typed without its extension is listed
// by "Open project...", the dialogs open in the folder last used, and the
// message for a movie of an unknown type names it and points to the log.
#include "Installation.h"
#include "Reports.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
};

TEST(FileMenuEndToEnd, ProjectsAreSavedWithTheirExtensionWhereLastUsedAndAnUnknownTypeIsTold)
{
    qvltest::ScratchFolder scratch{"filemenu-e2e"};
    FileMenuInstallation install{scratch / "install"};
    const fs::path movie = scratch / "clip.mkv";
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i testsrc2=size=160x90:rate=10:duration=1 -c:v mpeg4 '" +
                           movie.string() + "'")
                              .c_str()),
              0);

    const qvltest::CommandResult run = install.Run(movie);
    const std::string& out = run.output;
    EXPECT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(Report(out, "done"), "") << out;

    // Before any folder was used the dialog starts where Qt puts it, the
    // folder the program runs in; the name typed without an extension is
    // saved with it.
    EXPECT_EQ(Report(out, "project"), "save-enabled=1") << out;
    EXPECT_EQ(Report(out, "save"), "title=Select file to save project folder=" + install.Root().string()) << out;
    EXPECT_TRUE(fs::exists(install.Projects() / "stone.qvlprj")) << out;
    EXPECT_FALSE(fs::exists(install.Projects() / "stone")) << out;
    // The next ones open where the project went, and list it.
    EXPECT_EQ(Report(out, "save-as"), "title=Select file to save project folder=" + install.Projects().string()) << out;
    const std::vector<std::string> opened = qvltest::Reports(out, "open-project");
    ASSERT_EQ(opened.size(), 2u) << out;
    EXPECT_EQ(opened[0], "title=Select project file to open folder=" + install.Projects().string()) << out;
    EXPECT_EQ(opened[1], "listed=stone.qvlprj") << out;
    EXPECT_EQ(out.find("Error loading project"), std::string::npos) << out;
    // A file named with its folder leaves the dialog's folder the last used.
    EXPECT_EQ(Report(out, "open-after"), "title=Select project file to open folder=" + install.Root().string()) << out;

    // The refusal names the file and points to the log.
    const std::string box = Report(out, "errorbox");
    ASSERT_NE(box, "<missing>") << out;
    EXPECT_NE(box.find("Cannot load data file \"" + movie.string() + "\". See log for details."), std::string::npos)
        << box;
}

}  // namespace
