// A run of the real FacetDesk with CoreTypes, the JSON serializer and a small
// application that logs, in a folder laid out as an installation.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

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

std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(CoreTypesEndToEnd, WiredLoggerWritesTheListingAndTheLinesToItsFile)
{
    const fs::path root = fs::path(::testing::TempDir()) / "facetdesk-coretypes";
    fs::remove_all(root);
    fs::create_directories(root / "plugins");
    const fs::path bin = std::getenv("QVL_BIN_DIR");
    for (const char* file : {"FacetDesk", "libModuleHub.so", "libqvlplatform.so"})
        fs::copy_file(bin / file, root / file);
    for (const char* plugin : {"CoreTypes.qvllib", "JsonCodec.qvllib"})
        fs::copy_file(bin / "plugins" / plugin, root / "plugins" / plugin);
    fs::copy_file(fs::path(QVL_E2E_DIR) / "LogWriterApp.qvllib", root / "plugins" / "LogWriterApp.qvllib");
    std::ofstream(root / "FacetDesk.qvlconfig.xml") << kWiring;

    const std::string command = "cd / && '" + (root / "FacetDesk").string() + "' 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    // Main is at DEBUG: the listing comes first, then the application's
    // lines above TRACE, in the file under $APPDIR and on the console.
    const std::string log = Contents(root / "log.txt");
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
    fs::remove_all(root);
}
