// End-to-end runs of the real FacetDesk with ModuleHub and demo plug-ins,
// each in a folder of its own laid out as an installation.
#include "Installation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using qvltest::CommandResult;

// An installation in a scratch folder of its own, with the launcher's demo
// plug-ins at hand.
class Installation : public qvltest::Installation {
public:
    // The name ends the folder's path, as "ok" gives facetdesk-ok, so each test and each case of
    // the table needs a name of its own, or two of them would share a folder.
    explicit Installation(const std::string& name)
        : qvltest::Installation(fs::path(::testing::TempDir()) / ("facetdesk-" + name))
    {
    }
    void AddPlugin(const std::string& name, const std::string& as = "") { AddFixture(QVL_FIXTURE_DIR, name, as); }
};

// The value comes back in the greeting that the first test looks for, which shows that the setting
// reached the greeter.
const char* const kGreeterWiring = R"(<?xml version="1.0"?>
<qvlconfig version="1">
  <Config>
    <id>com.velquor.test.DemoGreeter/1.0</id>
    <values><key name="Text" value="Hello from the wiring file"/></values>
  </Config>
</qvlconfig>
)";

// A text that is absent gives npos, the greatest size_t, so an order check below fails when the
// text that should come first is missing.
size_t Find(const std::string& text, const std::string& what) { return text.find(what); }

}  // namespace

TEST(Launcher, RunsTheApplicationAndLoadsItsImportsLazily)
{
    Installation install("ok");
    install.AddPlugin("DemoApplication");
    install.AddPlugin("DemoGreeter");
    install.Write("FacetDesk.qvlconfig.xml", kGreeterWiring);
    CommandResult r = install.Run({"extra", "file.mov"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string& out = r.output;
    EXPECT_NE(Find(out, "[ModuleHub] Found \"plugins/DemoApplication.qvllib\"\n"), std::string::npos) << out;
    // Paths are printed relative to the installation's folder: this library lies directly in it,
    // the plug-ins one level down.
    EXPECT_NE(Find(out, "[ModuleHub] Found \"libModuleHub.so\"\n"), std::string::npos) << out;
    EXPECT_NE(Find(out, "[ModuleHub] Extract exports finished\n"), std::string::npos);
    EXPECT_NE(Find(out, "Greeting: Hello from the wiring file\n"), std::string::npos) << out;
    // Two arguments are passed and three counted, since the program's own name is one of them; the
    // cases below that pass none expect 1.
    EXPECT_NE(Find(out, "Demo application running with 3 arguments"), std::string::npos) << out;
    // The greeter's module runs no code before the application asks for it.
    EXPECT_LT(Find(out, "Demo application running"), Find(out, "Demo greeter loaded")) << out;
    // The empty path stands for the running executable itself, which is listed after the plug-in
    // found in the folder.
    EXPECT_LT(Find(out, "Found \"plugins/DemoApplication.qvllib\""), Find(out, "Found \"\"")) << out;
}

// An exit status keeps only the low eight bits, so the -1 of a failed start arrives as 255.
TEST(Launcher, FailingStartsSayWhyAndExitWithMinusOne)
{
    // One start each: name labels the failures and the folder, an empty wiring means that no
    // wiring file is written, and expected is a part of the output, not the whole of it.
    struct Case {
        const char* name;
        std::vector<std::string> plugins;
        std::string wiring;
        std::vector<std::string> args;
        std::string expected;
        int exitCode;
    } cases[] = {
        {"missing-export",
         {"DemoApplication"},
         "",
         {},
         "Error! No implementations found for required contract \"com.velquor.test.GreeterContract/1.0\"!\n"
         "Dependencies are not satisfied. See log for details",
         255},
        {"link-to-wrong-file",
         {"DemoApplication", "DemoGreeter"},
         "<qvlconfig version=\"1\"><link><contract>com.velquor.test.GreeterContract/1.0</contract>"
         "<filename>demogreeter.qvllib</filename></link></qvlconfig>",
         {},
         "Error! Import restricted, but referenced implementation not found for contract "
         "\"com.velquor.test.GreeterContract/1.0\"!",
         255},
        {"missing-wiring-file",
         {"DemoApplication", "DemoGreeter"},
         "",
         {"-c", "/nonexistent/wiring.xml"},
         "Configuration problems!\n",
         255},
        {"option-without-value",
         {"DemoApplication", "DemoGreeter"},
         "",
         {"--qvlconfig"},
         "Configuration problems!\n",
         255},
        {"wrong-version",
         {"DemoApplication", "DemoGreeter"},
         "<qvlconfig version=\"1.0\"/>",
         {},
         "QVL_RETURN_FAIL_IF_FAILED: [src/CXMLConfigurator:58]\nConfiguration problems!\n",
         255},
        {"run-returns-false", {"DemoApplication", "DemoGreeter"}, "", {"--fail"}, "Greeting: ", 255},
        // The start goes on; the application's single import of the greeter
        // is left unset, so its Run fails.
        {"two-proxy-exports",
         {"DemoApplication", "DemoGreeter", "fixture_proxy_greeter_a", "fixture_proxy_greeter_b"},
         "",
         {},
         "Error! Can't reach dependency com.velquor.test.GreeterContract/1.0 for "
         "com.velquor.test.DemoApplication/1.0\n"
         "Demo application running with 1 arguments\n",
         255},
        {"single-beside-many",
         {"DemoApplication", "DemoGreeter", "fixture_second_greeter", "fixture_many_greeters"},
         "",
         {},
         "Error! Too many dependencies com.velquor.test.GreeterContract/1.0 for "
         "com.velquor.test.DemoApplication/1.0. Expected: 1, found: 2. Specify <many> option if you want to "
         "accept arbitrary number of dependencies.\n"
         "Demo application running with 1 arguments\n",
         255},
        {"not-a-plugin",
         {"DemoApplication", "DemoGreeter"},
         "",
         {},
         "Warning! Load and parsing config failed for module \"plugins/x.qvllib\"\n",
         0},
    };
    for (const Case& c : cases) {
        Installation install(c.name);
        for (const std::string& p : c.plugins)
            install.AddPlugin(p);
        if (!c.wiring.empty())
            install.Write("qvlconfig.xml", c.wiring);
        // This case is picked out by its name, so renaming it in the table alone would leave the
        // file unwritten and the expected warning unprinted. The file has a plug-in's suffix but
        // no library inside, and the start must still succeed.
        if (std::string(c.name) == "not-a-plugin")
            install.Write("plugins/x.qvllib", "just text\n");
        CommandResult r = install.Run(c.args, "/", c.exitCode);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.name << "\n" << r.output;
        // Where the application runs and fails, it was handed no greeter.
        if (c.exitCode != 0 && c.expected.find("Demo application running") != std::string::npos) {
            // The condition passes over "run-returns-false", whose expected text is the greeting
            // itself: there the greeter was delivered and only Run failed.
            EXPECT_EQ(r.output.find("Greeting: "), std::string::npos) << c.name << "\n" << r.output;
        }
    }
}

TEST(Launcher, SearchStaysBesideTheRealProgramAndFollowsNoFolderLinks)
{
    Installation install("search");
    install.AddPlugin("DemoApplication");
    install.AddPlugin("DemoGreeter");
    fs::create_directories(install.Root() / "plugins" / ".hidden");
    // The copy has a file name of its own, so that its absence from the output can be told from
    // the plain DemoGreeter, which is found.
    install.AddPlugin("DemoGreeter", ".hidden/Copy.qvllib");
    // The link leads back to the folder that holds it, so a search that followed it would meet the
    // same tree again.
    fs::create_symlink(install.Root(), install.Root() / "plugins" / "loop");
    fs::create_directory_symlink("/usr/lib", install.Root() / "plugins" / "outside");
    // A link to the program elsewhere still searches the real program's folder.
    fs::path elsewhere = fs::path(::testing::TempDir()) / "facetdesk-link";
    // What a broken-off earlier run left here has to go first, as create_symlink throws when the
    // link already exists.
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    fs::create_symlink(install.Root() / "FacetDesk", elsewhere / "FacetDesk");
    // Starting from "/" keeps the working directory from leading the program to its plug-ins, and
    // 2>&1 brings its error stream into the text checked below.
    const CommandResult run = qvltest::RunProgram("cd / && '" + (elsewhere / "FacetDesk").string() + "' 2>&1");
    const std::string& out = run.output;
    fs::remove_all(elsewhere);
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << out;
    // The line break after the path makes the whole folder name match, so a search started in a
    // folder further down would not pass.
    EXPECT_NE(out.find("Starting plugins search in folder: " + install.Root().string() + "\n"), std::string::npos)
        << out;
    // The whole output is searched, printed folder paths included, so neither link name may occur
    // in any other text of the run.
    EXPECT_EQ(out.find("loop"), std::string::npos) << out;
    EXPECT_EQ(out.find("outside"), std::string::npos) << out;
    EXPECT_EQ(out.find("Copy.qvllib"), std::string::npos) << out;
}

// An installation holds the build's program and plug-ins as the build's own
// files, not copies, where its folder is on the build's file system; what a
// test writes in a placed file's stead, or a file placed again over it, is a
// file of the installation's own, and the build's file stays as it was.
TEST(Launcher, AnInstallationTakesTheBuildsFilesAndNeverWritesIntoThem)
{
    Installation install("placed");
    install.AddPlugin("DemoApplication");
    install.AddPlugin("DemoGreeter");
    const fs::path program = qvltest::Installation::BinDir() / "FacetDesk";
    const fs::path plugin = fs::path(QVL_FIXTURE_DIR) / "DemoApplication.qvllib";
    const fs::path placed = install.Root() / "plugins" / "DemoApplication.qvllib";
    // Taken before anything is written, so that the later comparisons would show a change to the
    // build's file.
    const auto size = fs::file_size(plugin);
    struct stat root {};
    struct stat build {};
    // These stop the test on failure: with both structures still zero, the two devices would
    // compare equal and the check below would mean nothing.
    ASSERT_EQ(::stat(install.Root().c_str(), &root), 0);
    ASSERT_EQ(::stat(program.c_str(), &build), 0);
    // One file can have two names only within a file system, so identity is checked only there;
    // the checks after it hold for copies as well.
    if (root.st_dev == build.st_dev) {
        EXPECT_TRUE(fs::equivalent(install.Program(), program));
        EXPECT_TRUE(fs::equivalent(placed, plugin));
    }
    // Were this written into the shared file, the build's plug-in would shrink to the same 13
    // bytes and the second size check would fail.
    install.Write("plugins/DemoApplication.qvllib", "not a plug-in");
    EXPECT_EQ(fs::file_size(placed), 13u);
    EXPECT_EQ(fs::file_size(plugin), size);
    // The first call replaces the text just written, the second places the file over one that is
    // already in place.
    install.AddPlugin("DemoApplication");
    install.AddPlugin("DemoApplication");
    EXPECT_EQ(fs::file_size(placed), size);
    EXPECT_EQ(fs::file_size(plugin), size);
    // Equal sizes do not prove equal contents; that the application runs shows that the placed
    // file is a working plug-in again.
    const CommandResult run = install.Run();
    EXPECT_NE(run.output.find("Demo application running"), std::string::npos) << run.output;
}
