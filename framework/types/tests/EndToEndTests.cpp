// A run of the real FacetDesk with CoreTypes, the JSON serializer and a small
// application that logs, in a folder laid out as an installation.
#include "Installation.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

const char* const kWiring = R"(<?xml version="1.0"?>
<qvlconfig version="1">
  <Config>
    <id>com.velquor.general.qvl.BasicLogger/1.0</id>
    <values>
      <section name="Default">
        <key name="ToFile" value="true"/>
        <key name="Filename" value="$APPDIR/log.txt"/>
      </section>
      <section name="Main">
        <key name="MinLevel" value="2"/>
      </section>
    </values>
  </Config>
</qvlconfig>
)";

// The same logger with a file named without a folder: a file of the log
// folder.
const char* const kLogFolderWiring = R"(<?xml version="1.0"?>
<qvlconfig version="1">
  <Config>
    <id>com.velquor.general.qvl.BasicLogger/1.0</id>
    <values>
      <section name="Default">
        <key name="ToFile" value="true"/>
        <key name="Filename" value="inside.log"/>
      </section>
    </values>
  </Config>
</qvlconfig>
)";

// Every file below `folder`, one a line; empty where it holds none.
std::string FilesBelow(const std::filesystem::path& folder)
{
    std::string files;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            files += entry.path().string() + "\n";
    return files;
}

}  // namespace

// A run as the end-to-end tests make it keeps what the program writes in the
// user's folders below its installation: here its log folder, where a log
// file named without a folder lies, and never in the user's home, nor in a
// log folder that the test's own environment names.
TEST(CoreTypesEndToEnd, ARunForATestKeepsItsLogFolderBelowTheInstallation)
{
    const char* const before = std::getenv("QVL_LOG_DIR");
    const std::optional<std::string> kept = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    for (const bool testHasLogFolder : {false, true}) {
        const qvltest::ScratchFolder scratch("facetdesk-coretypes-folders");
        qvltest::Installation install(scratch / "install");
        for (const char* plugin : {"CoreTypes", "JsonCodec"})
            install.AddPlugin(plugin);
        install.AddFixture(QVL_E2E_DIR, "LogWriterApp");
        install.Write("FacetDesk.qvlconfig.xml", kLogFolderWiring);
        const std::filesystem::path home = scratch / "home", elsewhere = scratch / "elsewhere";
        std::filesystem::create_directories(home);
        if (testHasLogFolder)
            ::setenv("QVL_LOG_DIR", elsewhere.c_str(), 1);
        else
            ::unsetenv("QVL_LOG_DIR");
        const qvltest::CommandResult run = install.RunInside("HOME='" + home.string() + "'", "", 60);
        if (kept)
            ::setenv("QVL_LOG_DIR", kept->c_str(), 1);
        else
            ::unsetenv("QVL_LOG_DIR");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::string log = qvltest::ReadFile((install.Root() / "cache/FacetDesk/inside.log").string());
        EXPECT_NE(log.find(" INFO  [com.velquor.test.LogWriterApp/1.0] application running\n"), std::string::npos)
            << testHasLogFolder << ": " << log << FilesBelow(scratch.Path());
        EXPECT_EQ("", FilesBelow(home)) << testHasLogFolder;
        EXPECT_EQ("", FilesBelow(elsewhere)) << testHasLogFolder;
    }
}

TEST(CoreTypesEndToEnd, WiredLoggerWritesTheListingAndTheLinesToItsFile)
{
    const qvltest::ScratchFolder scratch("facetdesk-coretypes");
    qvltest::Installation install(scratch / "install");
    for (const char* plugin : {"CoreTypes", "JsonCodec"})
        install.AddPlugin(plugin);
    install.AddFixture(QVL_E2E_DIR, "LogWriterApp");
    install.Write("FacetDesk.qvlconfig.xml", kWiring);

    const qvltest::CommandResult run = install.Run();
    const std::string& output = run.output;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << output;

    // Main is at DEBUG: the listing comes first, then the application's
    // lines above TRACE, in the file under $APPDIR and on the console.
    const std::string log = qvltest::ReadFile((install.Root() / "log.txt").string());
    const struct {
        const char* text;
    } expected[] = {
        {" DEBUG [com.velquor.general.qvl.BasicLogger/1.0] Printing installed plugins version...\n"},
        {" DEBUG [com.velquor.general.qvl.BasicLogger/1.0] "},
        {"plugins/CoreTypes.qvllib\n"},
        {"  com.velquor.general.qvl.BasicLogger/1.0 for com.velquor.general.qvl.singletonlogger/1.0 ("},
        {"plugins/LogWriterApp.qvllib\n"},
        {" INFO  [com.velquor.test.LogWriterApp/1.0] application running\n"},
        {" DEBUG [com.velquor.test.LogWriterApp/1.0] debug shown at level 2\n"},
        {" ERROR [com.velquor.test.LogWriterApp/1.0] error shown\n"},
    };
    size_t from = 0;
    for (auto& e : expected) {
        const size_t at = log.find(e.text, from);
        ASSERT_NE(at, std::string::npos) << "missing in order: " << e.text << "\nlog.txt:\n" << log;
        EXPECT_NE(output.find(e.text), std::string::npos) << e.text << "\nconsole:\n" << output;
        from = at + 1;
    }
    EXPECT_EQ(log.find("trace filtered"), std::string::npos);
}
