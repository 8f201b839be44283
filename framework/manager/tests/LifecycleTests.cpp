// The real ModuleHub from construction to destruction over fixture plug-ins:
// what it reports through its log callback, its listing of
// modules, the one registered instance and the modules that
// fail to load, and what the library exports.
#include "ManagerTestSupport.h"
#include "ModuleHubBench.h"

#include <qvl/interfaces/ILibManager.h>
#include <qvl/interfaces/IString.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

using libmanager::CLibManager;
using managertest::Exported;
using managertest::FixtureId;
using managertest::kGreeting;
using managertest::LogLine;
using managertest::ModuleHubBench;
using managertest::ModuleHubPath;
using managertest::Shown;
using Log = std::vector<LogLine>;
namespace fs = std::filesystem;

namespace {

LogLine Info(const std::string& text) { return {0, "[ModuleHub] " + text + "\n"}; }
LogLine Warning(const std::string& text) { return {1, "Warning! " + text + "\n"}; }
LogLine Error(const std::string& text) { return {2, "Error! " + text + "\n"}; }
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The error of a link on the greeting contract that no export matches.
Log UnresolvedLink()
{
    return {
        Error("Import restricted, but referenced implementation not found for contract " + Quoted(kGreeting) + "!")};
}

// The warnings and errors of a start but the one of the test program itself,
// which carries no manifest.
Log ProblemsBesideTheProgram(const Log& log)
{
    Log problems;
    for (const LogLine& line : log)
        if (line.first != 0 && line != Warning("Load and parsing config failed for module \"\""))
            problems.push_back(line);
    return problems;
}

std::string Listing(CLibManager& manager)
{
    qvl::Ref<qvl::IString> text;
    if (manager.GeneralPluginsVersionsListing(text.OutParam()) != 0 || !text)
        return "(no listing)";
    return text->GetString();
}

}  // namespace

// Every line reaches the callback with its level, its prefix and
// its end of line; a start that fails its dependency check, line by line.
TEST(ModuleHubLog, CallbackReceivesEveryLineWithItsLevelPrefixAndEndOfLine)
{
    ModuleHubBench bench;
    const std::string consumer = bench.AddPlugin("consumer").string();
    const std::string hub = ModuleHubPath();
    ASSERT_FALSE(hub.empty());
    {
        auto manager = bench.Manager();
        EXPECT_FALSE(manager->AddModules());
    }
    // The manifests are read in ascending path order; the test program's own
    // (the empty path) has none.
    std::map<std::string, Log> parses = {
        {"",
         {Info("Starting resource parse in module \"\""), Warning("Load and parsing config failed for module \"\"")}},
        {hub, {Info("Starting resource parse in module " + Quoted(Shown(hub)))}},
        {consumer, {Info("Starting resource parse in module " + Quoted(Shown(consumer)))}},
    };
    Log expected = {
        Info("CLibManager created"),
        Info("Starting plugins search in folder: " + bench.Modules().string()),
        Info("Found " + Quoted(Shown(consumer))),
        Info("Found \"\""),
        Info("Found " + Quoted(Shown(hub))),
        Info("Search finished"),
        Info("Starting extract exports"),
    };
    for (const auto& parse : parses)
        expected.insert(expected.end(), parse.second.begin(), parse.second.end());
    for (const LogLine& line : {Info("Extract exports finished"), Info("Starting validity check"),
                                Error("No implementations found for required contract " + Quoted(kGreeting) + "!"),
                                Info("CLibManager deleted")})
        expected.push_back(line);
    EXPECT_EQ(bench.TakeLog(), expected);
}

// The line by which each situation of a start is
// reported, at its level, and whether AddModules succeeds.
TEST(ModuleHubLog, EachSituationOfAStartIsReportedAtItsLevel)
{
    struct Case {
        const char* name;
        std::vector<std::string> plugins;
        std::string startupModule;     // a start-up module missing from the modules folder
        libmanager::Restriction link;  // on the greeting contract
        bool started;
        Log lines;  // $ stands for the start-up module's path as stored, @ for it as shown
    } cases[] = {
        {"a start-up module that is missing",
         {},
         "missing.qvllib",
         {},
         true,
         {Warning("Load and parsing config failed for module \"@\""),
          Warning("Failed to load module \"$\": $: cannot open shared object file: No such file or directory"),
          Warning("Can't load exports from module $")}},
        {"a required contract that nobody exports",
         {"consumer"},
         "",
         {},
         false,
         {Error("No implementations found for required contract " + Quoted(kGreeting) + "!")}},
        {"a link that no export matches",
         {"consumer", "greeters"},
         "",
         {FixtureId("Nobody"), ""},
         false,
         UnresolvedLink()},
        // A <many> import would take an empty collection: every plug-in of
        // the contract gone without a word.
        {"a link that no export matches, of a contract imported as many",
         {"choir", "greeters"},
         "",
         {FixtureId("Nobody"), ""},
         false,
         UnresolvedLink()},
        {"a link to the importer itself, of a contract imported as many",
         {"choir", "greeters"},
         "",
         {FixtureId("Choir"), ""},
         false,
         UnresolvedLink()},
        {"a link to a file without the contract's exports, of a contract imported as many",
         {"choir", "greeters"},
         "",
         {FixtureId("GreeterX"), "choir.qvllib"},
         false,
         UnresolvedLink()},
        {"a link that an export matches, of a contract imported as many",
         {"choir", "greeters"},
         "",
         {"", "greeters.qvllib"},
         true,
         {}},
        {"several exports for a single import",
         {"consumer", "greeters"},
         "",
         {},
         false,
         {Error("Multiple implementation, but no import many found for contract " + Quoted(kGreeting) + "!")}},
        // The single import is left to the wiring, which finds two exports.
        {"several exports for a single import beside a many import",
         {"consumer", "choir", "greeters"},
         "",
         {},
         true,
         {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleHubBench bench;
        for (const std::string& plugin : c.plugins)
            bench.AddPlugin(plugin);
        auto manager = bench.Manager();
        if (!c.startupModule.empty()) {
            const std::string path = (bench.Modules().parent_path() / c.startupModule).string();
            EXPECT_TRUE(manager->RegisterModule(path, true));
            for (LogLine& line : c.lines) {
                for (size_t at; (at = line.second.find('$')) != std::string::npos;)
                    line.second.replace(at, 1, path);
                for (size_t at; (at = line.second.find('@')) != std::string::npos;)
                    line.second.replace(at, 1, Shown(path));
            }
        }
        if (!c.link.IsEmpty())
            manager->SetImportRestriction(kGreeting, c.link);
        EXPECT_EQ(manager->AddModules(), c.started);
        EXPECT_EQ(ProblemsBesideTheProgram(bench.TakeLog()), c.lines);
    }
}

// The search lists the modules of the folder before those of its
// sub-folders, passes over folders whose name begins with a dot, and takes
// every entry by its name: a hidden file named like a module is one, and so
// is a folder, whose manifest then cannot be read. The program and ModuleHub
// come last.
TEST(ModuleHubSearch, FolderBeforeSubFoldersAndEveryEntryByItsName)
{
    ModuleHubBench bench;
    const fs::path modules = bench.Modules();
    for (const char* folder : {"a_sub", ".svn", "folder.qvllib"})
        fs::create_directories(modules / folder);
    for (const char* file : {"b.qvllib", ".e.qvllib", "a_sub/c.qvllib", ".svn/d.qvllib", "folder.qvllib/f.qvllib"})
        bench.AddPlugin("loose", file);
    const std::string hub = ModuleHubPath();
    ASSERT_FALSE(hub.empty());
    auto manager = bench.Manager();
    ASSERT_TRUE(manager->AddModules());
    Log found;
    Log problems;
    for (const LogLine& line : bench.TakeLog()) {
        if (line.second.rfind("[ModuleHub] Found ", 0) == 0)
            found.push_back(line);
        else if (line.first != 0)
            problems.push_back(line);
    }
    Log expected;
    for (const char* file : {".e.qvllib", "b.qvllib", "folder.qvllib", "a_sub/c.qvllib", "folder.qvllib/f.qvllib"})
        expected.push_back(Info("Found " + Quoted(Shown((modules / file).string()))));
    expected.push_back(Info("Found \"\""));
    expected.push_back(Info("Found " + Quoted(Shown(hub))));
    EXPECT_EQ(found, expected);
    EXPECT_EQ(problems, (Log{Warning("Load and parsing config failed for module \"\""),
                             Warning("Load and parsing config failed for module " +
                                     Quoted(Shown((modules / "folder.qvllib").string())))}));
}

// The listing names every module in ascending path order, each
// export record under it with its contract and its metadata in key order;
// ModuleHub's importable object gives the same text while a manager is
// registered, and fails once none is.
TEST(ModuleHubListing, ListsEveryModuleAndExportRecordInPathOrder)
{
    ModuleHubBench bench;
    const std::string greeters = bench.AddPlugin("greeters").string();
    const std::string loose = bench.AddPlugin("loose").string();
    const std::string twoFaced = bench.AddPlugin("two_faced").string();
    const std::string broken = (bench.Modules() / "broken.qvllib").string();
    std::ofstream(broken) << "not a library\n";
    const std::string hub = ModuleHubPath();
    ASSERT_FALSE(hub.empty());

    const std::string libManager = "com.velquor.general.qvl.libmanager.LibManager/1.0";
    const std::string x = FixtureId("GreeterX"), y = FixtureId("GreeterY");
    const std::string twoFacedId = FixtureId("TwoFaced"), looseId = FixtureId("Loose");
    const std::map<std::string, std::string> modules = {
        {"", ""},
        {hub,
         "  " + libManager + " for com.velquor.general.qvl.LibManagerContract/1.0 (\"id\":\"" + libManager + "\")\n"},
        {broken, ""},
        {greeters, "  " + x + " for " + kGreeting + " (\"comment\":\"The first\", \"id\":\"" + x +
                       "\", \"name\":\"Greeter X\", \"version\":\"2.5\")\n"
                       "  " +
                       y + " for " + kGreeting + " (\"id\":\"" + y + "\")\n"},
        {loose, "  " + looseId + " for  (\"id\":\"" + looseId + "\")\n"},
        {twoFaced, "  " + twoFacedId + " for " + FixtureId("Front") + " (\"id\":\"" + twoFacedId +
                       "\", \"name\":\"Two faced\")\n"
                       "  " +
                       twoFacedId + " for " + FixtureId("Back") + " (\"id\":\"" + twoFacedId +
                       "\", \"name\":\"Two faced\")\n"},
    };
    std::string expected;
    for (const auto& module : modules)
        expected += module.first + "\n" + module.second;

    auto manager = bench.Manager();
    ASSERT_TRUE(manager->AddModules());
    EXPECT_EQ(Listing(*manager), expected);
    EXPECT_EQ(manager->GeneralPluginsVersionsListing(nullptr), qvl::STATUS_NULL_POINTER);

    qvl::Ref<qvl::ILibManager> importable =
        Exported<qvl::ILibManager>(*manager, "com.velquor.general.qvl.LibManagerContract/1.0");
    ASSERT_TRUE(importable);
    qvl::Ref<qvl::IString> text;
    ASSERT_EQ(importable->GeneralPluginsVersionsListing(text.OutParam()), qvl::STATUS_OK);
    EXPECT_EQ(text->GetString(), expected);

    manager.reset();
    testing::internal::CaptureStdout();
    EXPECT_EQ(importable->GeneralPluginsVersionsListing(text.OutParam()), qvl::STATUS_FAIL);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QVL_RETURN_FAIL_IF_NULL: [src/CLibManagerPlugin:25]\n");
}

// A copy of the manager would share its module records, and the copy's
// destruction would shut down and release the imports of every export that
// the original still runs: the manager is not copied.
static_assert(!std::is_copy_constructible_v<CLibManager> && !std::is_copy_assignable_v<CLibManager>,
              "a copy's destructor would shut the original's plug-ins down");

// A second manager is refused but constructed; it stays empty, so that a
// start of its own finds only the plug-ins of its folder, neither the
// program nor ModuleHub, and its destruction leaves the first one registered.
TEST(ModuleHubInstance, SecondManagerIsRefusedAndLeavesTheFirstRegistered)
{
    ModuleHubBench bench;
    const std::string greeters = bench.AddPlugin("greeters").string();
    auto first = bench.Manager();
    EXPECT_EQ(CLibManager::GetInstance(), first.get());
    EXPECT_EQ(bench.TakeLog(), Log{Info("CLibManager created")});
    {
        CLibManager second;
        EXPECT_EQ(bench.TakeLog(), Log{Error("Only one instance of CLibManager is allowed!")});
        EXPECT_EQ(CLibManager::GetInstance(), first.get());
        EXPECT_EQ(Listing(second), "");
        second.SetModulesPath(bench.Modules().string());
        EXPECT_TRUE(second.AddModules());
        EXPECT_EQ(Listing(second).find(greeters + "\n"), 0u) << Listing(second);
        EXPECT_EQ(Listing(second).find(ModuleHubPath()), std::string::npos) << Listing(second);
        bench.TakeLog();
    }
    EXPECT_EQ(bench.TakeLog(), Log{Info("CLibManager deleted")});
    EXPECT_EQ(CLibManager::GetInstance(), first.get());
    ASSERT_TRUE(first->AddModules());
    EXPECT_NE(Listing(*first).find(FixtureId("GreeterX")), std::string::npos);

    first.reset();
    EXPECT_EQ(CLibManager::GetInstance(), nullptr);
    bench.TakeLog();
    auto next = bench.Manager();
    EXPECT_EQ(CLibManager::GetInstance(), next.get());
    EXPECT_EQ(bench.TakeLog(), Log{Info("CLibManager created")});
}

// A module whose library fails to load is marked
// failed on the first request for one of its objects; a second request is
// refused with an error line, and the loader is not tried again, even once
// the library could load.
TEST(ModuleHubFailedModule, SecondRequestIsRefusedWithoutLoadingAgain)
{
    struct Case {
        const char* name;
        std::string plugin;
        std::string contract;
        bool removedUntilSecondRequest;
        Log firstRequest;  // $ stands for the module's path
    } cases[] = {
        {"library removed after the search",
         "greeters",
         kGreeting,
         true,
         {Warning("Failed to load module \"$\": $: cannot open shared object file: No such file or directory")}},
        {"library with an unresolved symbol",
         "unresolved",
         FixtureId("Unloadable"),
         false,
         {Warning("Failed to load module \"$\": $: undefined symbol: ModuleHubFixtureNowhere")}},
        {"library without GetExport", "no_entry", FixtureId("Unloadable"), false, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleHubBench bench;
        const std::string path = bench.AddPlugin(c.plugin).string();
        for (LogLine& line : c.firstRequest)
            for (size_t at; (at = line.second.find('$')) != std::string::npos;)
                line.second.replace(at, 1, path);
        auto manager = bench.Manager();
        ASSERT_TRUE(manager->AddModules());
        if (c.removedUntilSecondRequest)
            fs::remove(path);
        bench.TakeLog();

        qvl::ICollection* proxies = manager->GetExportProxy(c.contract, false);
        ASSERT_NE(proxies, nullptr);
        qvl::Ref<qvl::IExportProxy> proxy = proxies->GetItemRef<qvl::IExportProxy>(0);
        ASSERT_TRUE(proxy);
        bench.TakeLog();
        qvl::Ref<qvl::IObject> object;
        EXPECT_EQ(proxy->GetObject(object.OutParam()), qvl::STATUS_FAIL);
        EXPECT_EQ(bench.TakeLog(), c.firstRequest);

        if (c.removedUntilSecondRequest)
            bench.AddPlugin(c.plugin);
        EXPECT_EQ(proxy->GetObject(object.OutParam()), qvl::STATUS_FAIL);
        EXPECT_FALSE(object);
        EXPECT_FALSE(proxy->IsObjectCreated());
        EXPECT_EQ(bench.TakeLog(),
                  Log{Error("The library " + path + " is already failed to load, skipping load imports")});
    }
}

// ModuleHub exports the manager's classes and keeps the symbols of the
// helper archives it links to itself: the launcher and the tests of every
// area link it by these names.
TEST(ModuleHubLibrary, ExportsTheManagerAndKeepsItsHelpersHidden)
{
    void* library = ::dlopen(MODULEHUB_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(::dlsym(library, "GetExport"), nullptr);
    EXPECT_NE(::dlsym(library, "_ZN10libmanager11CLibManager10AddModulesEv"), nullptr);
    EXPECT_NE(::dlsym(library, "_ZN10libmanager16CXMLConfigurator9ConfigureEiPPcRNS_11CLibManagerE"), nullptr);
    // libmanager::IsProperId of the manifest reader, declared MODULEHUB_API.
    EXPECT_EQ(::dlsym(library, "_ZN10libmanager10IsProperIdERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"),
              nullptr);
    ::dlclose(library);
}
