// The wiring paths of the real ModuleHub over fixture plug-ins: what each
// export receives, and in which order the manager
// calls the exports, read from the probes' journal.
#include "ManagerTestSupport.h"
#include "ModuleHubBench.h"

#include <libmanager/XMLConfigurator.h>

#include <qvl/ScopeGuard.h>
#include <qvl/interfaces/IString.h>
#include <qvl/utils/Utilities.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using managerprobe::IProbe;
using managertest::Exported;
using managertest::FixtureId;
using managertest::kGreeting;
using managertest::LogLine;
using managertest::ModuleHubBench;
using managertest::Problems;
using Lines = std::vector<std::string>;

// Every importer of a contract that has a proxy export receives
// the proxy export alone; the proxy export receives the other exports. Only
// the modules asked for an object are loaded.
TEST(ModuleHubWiring, ProxyExportStandsInFrontOfTheOtherExportsOfItsContract)
{
    ModuleHubBench bench;
    for (const char* plugin : {"greeters", "greeter_proxy", "consumer", "choir"})
        bench.AddPlugin(plugin);
    auto manager = bench.Manager();
    ASSERT_TRUE(manager->AddModules());
    EXPECT_EQ(bench.TakeJournal(), Lines{});  // no fixture is a start-up module
    bench.TakeLog();

    ASSERT_TRUE(Exported<IProbe>(*manager, FixtureId("ConsumerRole").c_str()));
    qvl::Ref<IProbe> greeting = Exported<IProbe>(*manager, kGreeting.c_str());
    ASSERT_TRUE(greeting);
    EXPECT_STREQ(greeting->ShortName(), "GreeterProxy");
    ASSERT_TRUE(Exported<IProbe>(*manager, FixtureId("ChoirRole").c_str()));
    EXPECT_EQ(bench.TakeJournal(), (Lines{
                                       "Consumer SetImport Greeting GreeterProxy",
                                       "Consumer SetMetadata",
                                       "Consumer OnImportsLoaded",
                                       "GreeterProxy SetImport Implementations {GreeterX, GreeterY}",
                                       "GreeterProxy SetMetadata",
                                       "GreeterProxy OnImportsLoaded",
                                       "Choir SetImport Greetings {GreeterProxy}",
                                       "Choir SetMetadata",
                                       "Choir OnImportsLoaded",
                                   }));
    EXPECT_EQ(Problems(bench.TakeLog()), std::vector<LogLine>{});
}

// A many import of a contract that no module exports passes the
// dependency check and receives an empty collection.
TEST(ModuleHubWiring, ManyImportOfAContractNobodyExportsReceivesAnEmptyCollection)
{
    ModuleHubBench bench;
    bench.AddPlugin("hub");
    auto manager = bench.Manager();
    ASSERT_TRUE(manager->AddModules());
    bench.TakeLog();

    ASSERT_TRUE(Exported<IProbe>(*manager, FixtureId("HubRole").c_str()));
    EXPECT_EQ(bench.TakeJournal(), (Lines{"Hub SetImport Listeners {}", "Hub SetMetadata", "Hub OnImportsLoaded"}));
    EXPECT_EQ(Problems(bench.TakeLog()), std::vector<LogLine>{});
}

// An optional single import that does not get exactly one
// export is left unset, and nothing is logged about it.
TEST(ModuleHubWiring, OptionalSingleImportWithoutExactlyOneExportIsLeftUnsetSilently)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> plugins;  // fixture, file name ("" for its own)
        libmanager::Restriction link;                              // on the greeting contract
    } cases[] = {
        {"no export of the contract", {{"optional", ""}}, {}},
        {"two exports", {{"optional", ""}, {"greeters", ""}}, {}},
        {"two proxy exports", {{"optional", ""}, {"greeter_proxy", ""}, {"greeter_proxy", "copy.qvllib"}}, {}},
        {"a link that no export matches", {{"optional", ""}, {"greeters", ""}}, {FixtureId("Nobody"), ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleHubBench bench;
        for (const auto& plugin : c.plugins)
            bench.AddPlugin(plugin.first, plugin.second);
        auto manager = bench.Manager();
        if (!c.link.IsEmpty())
            manager->SetImportRestriction(kGreeting, c.link);
        ASSERT_TRUE(manager->AddModules());
        bench.TakeLog();

        ASSERT_TRUE(Exported<IProbe>(*manager, FixtureId("OptionalRole").c_str()));
        EXPECT_EQ(bench.TakeJournal(), (Lines{"Optional SetMetadata", "Optional OnImportsLoaded"}));
        EXPECT_EQ(Problems(bench.TakeLog()), std::vector<LogLine>{});
    }
}

// An object exported under two contracts is wired
// once but shut down once per contract in each pass; the first pass goes
// over every module, in path order, before the second starts.
TEST(ModuleHubWiring, ObjectUnderTwoContractsIsWiredOnceAndShutDownTwiceInEachPass)
{
    ModuleHubBench bench;
    bench.AddPlugin("two_faced");
    bench.AddPlugin("greeters");
    auto manager = bench.Manager();
    manager->SetModuleConfig(FixtureId("TwoFaced"), "<values><key name=\"Side\" value=\"front\"/></values>");
    ASSERT_TRUE(manager->AddModules());

    {
        qvl::Ref<IProbe> front = Exported<IProbe>(*manager, FixtureId("Front").c_str());
        qvl::Ref<IProbe> back = Exported<IProbe>(*manager, FixtureId("Back").c_str());
        ASSERT_TRUE(front);
        EXPECT_EQ(front.Get(), back.Get());
        // Wired after the module that sorts after it.
        ASSERT_TRUE(Exported<IProbe>(*manager, kGreeting.c_str()));
    }
    EXPECT_EQ(bench.TakeJournal(), (Lines{
                                       "TwoFaced SetImport Greetings {GreeterX, GreeterY}",
                                       "TwoFaced SetConfig",
                                       "TwoFaced SetMetadata",
                                       "TwoFaced OnImportsLoaded",
                                       "GreeterX SetMetadata",
                                       "GreeterX OnImportsLoaded",
                                       "GreeterY SetMetadata",
                                       "GreeterY OnImportsLoaded",
                                   }));

    manager.reset();
    EXPECT_EQ(bench.TakeJournal(), (Lines{
                                       "GreeterX OnShutdown",
                                       "GreeterY OnShutdown",
                                       "TwoFaced OnShutdown",
                                       "TwoFaced OnShutdown",
                                       "GreeterX ReleaseImports",
                                       "GreeterY ReleaseImports",
                                       "TwoFaced ReleaseImports",
                                       "TwoFaced ReleaseImports",
                                   }));
}

// A single import beside a many import of a contract with two exports
// passes the dependency check; the many import receives both exports, the
// single one is left unset with "Too many dependencies", and the start goes
// on, also when the importer is a start-up module.
TEST(ModuleHubWiring, SingleImportBesideAManyImportIsLeftUnsetWithTooManyDependencies)
{
    const LogLine tooMany = {2, "Error! Too many dependencies " + kGreeting + " for " + FixtureId("Consumer") +
                                    ". Expected: 1, found: 2. Specify <many> option if you want to accept "
                                    "arbitrary number of dependencies.\n"};
    for (bool startup : {false, true}) {
        SCOPED_TRACE(startup ? "the importer a start-up module" : "the importer asked for later");
        ModuleHubBench bench;
        const std::string consumer = bench.AddPlugin("consumer").string();
        bench.AddPlugin("choir");
        bench.AddPlugin("greeters");
        auto manager = bench.Manager();
        if (startup)
            manager->RegisterModule(consumer, true);
        ASSERT_TRUE(manager->AddModules());
        if (startup) {
            EXPECT_EQ(bench.TakeJournal(), (Lines{"Consumer SetMetadata", "Consumer OnImportsLoaded"}));
        }
        ASSERT_TRUE(Exported<IProbe>(*manager, FixtureId("ConsumerRole").c_str()));
        ASSERT_TRUE(Exported<IProbe>(*manager, FixtureId("ChoirRole").c_str()));
        Lines expected = {"Choir SetImport Greetings {GreeterX, GreeterY}", "Choir SetMetadata",
                          "Choir OnImportsLoaded"};
        if (!startup)
            expected.insert(expected.begin(), {"Consumer SetMetadata", "Consumer OnImportsLoaded"});
        EXPECT_EQ(bench.TakeJournal(), expected);
        std::vector<LogLine> problems;
        for (const LogLine& line : Problems(bench.TakeLog()))
            if (line.second != "Warning! Load and parsing config failed for module \"\"\n")
                problems.push_back(line);
        EXPECT_EQ(problems, std::vector<LogLine>{tooMany});
    }
}

// Two proxy exports of one contract: the first importer wired finds the
// contract unreachable; every later one receives the collections as far as
// they were filled, here the first proxy export alone, which itself receives
// the other exports registered before the second proxy export: none.
TEST(ModuleHubWiring, TwoProxyExportsLeaveTheFirstImporterUnsetAndLaterOnesTheFirstProxy)
{
    ModuleHubBench bench;
    for (const char* plugin : {"consumer", "choir", "greeter_proxy", "greeters"})
        bench.AddPlugin(plugin);
    bench.AddPlugin("greeter_proxy", "copy.qvllib");  // its export is registered first
    auto manager = bench.Manager();
    ASSERT_TRUE(manager->AddModules());
    bench.TakeLog();

    ASSERT_TRUE(Exported<IProbe>(*manager, FixtureId("ConsumerRole").c_str()));
    EXPECT_EQ(bench.TakeJournal(), (Lines{"Consumer SetMetadata", "Consumer OnImportsLoaded"}));
    const LogLine unreachable = {2,
                                 "Error! Can't reach dependency " + kGreeting + " for " + FixtureId("Consumer") + "\n"};
    EXPECT_EQ(Problems(bench.TakeLog()), std::vector<LogLine>{unreachable});

    ASSERT_TRUE(Exported<IProbe>(*manager, FixtureId("ChoirRole").c_str()));
    qvl::Ref<IProbe> greeting = Exported<IProbe>(*manager, kGreeting.c_str());
    ASSERT_TRUE(greeting);
    EXPECT_STREQ(greeting->ShortName(), "GreeterProxy");
    EXPECT_EQ(bench.TakeJournal(), (Lines{
                                       "Choir SetImport Greetings {GreeterProxy}",
                                       "Choir SetMetadata",
                                       "Choir OnImportsLoaded",
                                       "GreeterProxy SetImport Implementations {}",
                                       "GreeterProxy SetMetadata",
                                       "GreeterProxy OnImportsLoaded",
                                   }));
    EXPECT_EQ(Problems(bench.TakeLog()), std::vector<LogLine>{});
}

// An export proxy tells its export's metadata without loading its module; the
// first request for the object loads and wires the module, and every request
// gets the same object.
TEST(ModuleHubProxies, MetadataWithoutLoadingAndOneObjectOnceLoaded)
{
    ModuleHubBench bench;
    bench.AddPlugin("greeters");
    auto manager = bench.Manager();
    ASSERT_TRUE(manager->AddModules());
    bench.TakeLog();

    qvl::ICollection* proxies = manager->GetExportProxy(kGreeting, false);
    ASSERT_NE(proxies, nullptr);
    ASSERT_EQ(proxies->GetCount(), 2);
    qvl::Ref<qvl::IExportProxy> x = proxies->GetItemRef<qvl::IExportProxy>(0);
    qvl::Ref<qvl::IExportProxy> y = proxies->GetItemRef<qvl::IExportProxy>(1);
    ASSERT_TRUE(x && y);
    EXPECT_EQ(std::string(x->GetId()), FixtureId("GreeterX"));
    EXPECT_STREQ(x->GetName(), "Greeter X");
    EXPECT_STREQ(x->GetComment(), "The first");
    EXPECT_EQ(std::string(y->GetId()), FixtureId("GreeterY"));
    EXPECT_EQ(y->GetComment(), nullptr);
    EXPECT_EQ(y->GetMetadataValue("version"), nullptr);
    qvl::Ref<qvl::ICollection> keys;
    ASSERT_EQ(x->GetMetadataKeys(keys.OutParam()), 0);
    Lines names;
    for (int i = 0; i < keys->GetCount(); ++i)
        names.push_back(keys->GetItemRef<qvl::IString>(i)->GetString());
    EXPECT_EQ(names, (Lines{"comment", "id", "name", "version"}));
    EXPECT_FALSE(x->IsObjectCreated());
    EXPECT_EQ(bench.TakeJournal(), Lines{});

    qvl::Ref<qvl::IObject> first;
    qvl::Ref<qvl::IObject> second;
    ASSERT_EQ(x->GetObject(first.OutParam()), 0);
    ASSERT_EQ(x->GetObject(second.OutParam()), 0);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_TRUE(x->IsObjectCreated());
    EXPECT_FALSE(y->IsObjectCreated());
    EXPECT_EQ(bench.TakeJournal(), (Lines{"GreeterX SetMetadata", "GreeterX OnImportsLoaded", "GreeterY SetMetadata",
                                          "GreeterY OnImportsLoaded"}));

    testing::internal::CaptureStdout();
    EXPECT_EQ(x->GetObject(nullptr), qvl::STATUS_NULL_POINTER);
    EXPECT_EQ(x->GetMetadataKeys(nullptr), qvl::STATUS_NULL_POINTER);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "QVL_RETURN_EPOINTER_IF_NULL: [src/ImportExportLazyConnector:100]\n"
              "QVL_RETURN_EPOINTER_IF_NULL: [src/ImportExportLazyConnector:83]\n");
}

// Every export without a contract, and a link without one, gets a connector
// of its own: "nocontract." and 30 characters drawn with rand() from the
// digits and letters, in the order the manager meets them (the link first,
// then the manifests by path).
TEST(ModuleHubWiring, ExportsWithoutContractEachHaveAConnectorOfTheirOwn)
{
    ModuleHubBench bench;
    bench.AddPlugin("loose");
    bench.AddPlugin("loose", "loose_twin.qvllib");
    auto manager = bench.Manager();
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const unsigned seed = 20261231;
    std::srand(seed);
    Lines names(3, "nocontract.");
    for (std::string& name : names)
        for (int i = 0; i < 30; ++i)
            name += alphabet[std::rand() % 62];
    std::srand(seed);
    ASSERT_TRUE(manager->SetImportRestriction("", libmanager::Restriction()));
    ASSERT_TRUE(manager->AddModules());
    bench.TakeLog();

    qvl::ICollection* link = manager->GetExportProxy(names[0], false);
    ASSERT_NE(link, nullptr) << names[0];
    EXPECT_EQ(link->GetCount(), 0);
    for (const std::string& name : {names[1], names[2]}) {
        qvl::ICollection* proxies = manager->GetExportProxy(name, false);
        ASSERT_NE(proxies, nullptr) << name;
        ASSERT_EQ(proxies->GetCount(), 1);
        EXPECT_EQ(std::string(proxies->GetItemRef<qvl::IExportProxy>(0)->GetId()), FixtureId("Loose"));
    }
    EXPECT_NE(manager->GetExportProxy(names[1], false), manager->GetExportProxy(names[2], false));
    EXPECT_EQ(manager->GetExportProxy("", false), nullptr);
    EXPECT_EQ(manager->GetExportProxy("nocontract.", false), nullptr);
}

// The wiring file's links and configurations as the configurator hands them
// to the manager: element names of any letter case, a later link of a
// contract adding to the earlier one, an empty configuration printed whole,
// and the elements that lack a required part reported and left out.
TEST(ModuleHubWiring, WiringFileLinksAddUpAndIncompleteElementsAreLeftOut)
{
    ModuleHubBench bench;
    bench.AddPlugin("consumer");
    bench.AddPlugin("greeters");
    const std::string wiring = (bench.Modules().parent_path() / "wiring.xml").string();
    std::ofstream(wiring) << "<qvlconfig version=\"1\">\n"
                             "  <LINK><contract>" +
                                 kGreeting + "</contract><id>" + FixtureId("GreeterY") +
                                 "</id></LINK>\n"
                                 "  <link><contract>" +
                                 kGreeting +
                                 "</contract><filename>greeters.qvllib</filename></link>\n"
                                 "  <Link><Contract>com.velquor.test.manager.Other/1.0</Contract></Link>\n"
                                 "  <config><id>com.velquor.test.manager.Empty/1.0</id><values/></config>\n"
                                 "  <Config><id>com.velquor.test.manager.NoValues/1.0</id></Config>\n"
                                 "  <Config><values/></Config>\n"
                                 "  <Other/>\n"
                                 "</qvlconfig>\n";
    const char* previous = std::getenv("APPDIR");
    const std::string saved = previous != nullptr ? previous : "";
    qvl::ScopeGuard restore([previous, saved] {
        if (previous != nullptr)
            ::setenv("APPDIR", saved.c_str(), 1);
        else
            ::unsetenv("APPDIR");
    });
    auto manager = bench.Manager();
    std::string arguments[] = {"FacetDesk", "-c", wiring};
    char* argv[] = {&arguments[0][0], &arguments[1][0], &arguments[2][0], nullptr};
    libmanager::CXMLConfigurator configurator;
    testing::internal::CaptureStdout();
    EXPECT_EQ(configurator.Configure(3, argv, *manager), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "QVL_RETURN_FAIL_IF_NULL: [src/CXMLConfigurator:143]\n"
              "QVL_RETURN_FAIL_IF_NULL: [src/CXMLConfigurator:122]\n"
              "QVL_RETURN_FAIL_IF_NULL: [src/CXMLConfigurator:117]\n");
    std::string text;
    EXPECT_EQ(manager->FindConfigForExport("com.velquor.test.manager.Empty/1.0", text), 102);
    EXPECT_EQ(text, "<values />\n");
    EXPECT_EQ(manager->FindConfigForExport("com.velquor.test.manager.NoValues/1.0", text), 103);

    // The link names GreeterY and its file: the single import gets GreeterY.
    manager->SetModulesPath(bench.Modules().string());
    ASSERT_TRUE(manager->AddModules());
    bench.TakeLog();
    ASSERT_TRUE(Exported<IProbe>(*manager, FixtureId("ConsumerRole").c_str()));
    EXPECT_EQ(bench.TakeJournal(),
              (Lines{"Consumer SetImport Greeting GreeterY", "Consumer SetMetadata", "Consumer OnImportsLoaded"}));
    EXPECT_EQ(Problems(bench.TakeLog()), std::vector<LogLine>{});
}

// The wiring file that the configurator read is named in the environment,
// as a full path, for the program's crash reports; without one the name goes.
TEST(ModuleHubWiring, TheWiringFileReadIsNamedInTheEnvironment)
{
    ModuleHubBench bench;
    const std::filesystem::path wiring = bench.Modules().parent_path() / "named.qvlconfig.xml";
    std::ofstream(wiring) << "<qvlconfig version=\"1\"/>\n";
    const std::string relative = std::filesystem::relative(wiring).string();
    ASSERT_NE(relative[0], '/');
    qvl::ScopeGuard forget([] { ::unsetenv(Utilities::kWiringFileVariable); });
    auto configure = [&bench](std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(&argument[0]);
        argv.push_back(nullptr);
        libmanager::CXMLConfigurator configurator;
        auto manager = bench.Manager();
        EXPECT_EQ(configurator.Configure(static_cast<int>(arguments.size()), argv.data(), *manager), 0);
        const char* named = std::getenv(Utilities::kWiringFileVariable);
        return std::string(named != nullptr ? named : "<unset>");
    };
    const std::filesystem::path named = configure({"FacetDesk", "-c", relative});
    EXPECT_TRUE(named.is_absolute()) << named;
    std::error_code ignored;
    EXPECT_TRUE(std::filesystem::equivalent(named, wiring, ignored)) << named;
    // No file beside the test program: none was read.
    EXPECT_EQ(configure({"FacetDesk"}), "<unset>");
}

// Two exports of one module, the first importing what only the second
// exports: asked during its own wiring, the proxy hands over the second's
// object at once, before that object has been wired itself.
TEST(ModuleHubWiring, ProxyAskedDuringItsModulesWiringGivesTheObjectBeforeItIsWired)
{
    ModuleHubBench bench;
    bench.AddPlugin("pair");
    ::setenv(managerprobe::kAskVariable, "Consumer", 1);
    qvl::ScopeGuard forget([] { ::unsetenv(managerprobe::kAskVariable); });
    auto manager = bench.Manager();
    ASSERT_TRUE(manager->AddModules());
    bench.TakeLog();

    ASSERT_TRUE(Exported<IProbe>(*manager, FixtureId("ConsumerRole").c_str()));
    EXPECT_EQ(bench.TakeJournal(), (Lines{
                                       "Consumer SetImport Greeting GreeterX",
                                       "Consumer GetObject Greeting 0 GreeterX",
                                       "Consumer SetMetadata",
                                       "Consumer OnImportsLoaded",
                                       "GreeterX SetMetadata",
                                       "GreeterX OnImportsLoaded",
                                   }));
    EXPECT_EQ(Problems(bench.TakeLog()), std::vector<LogLine>{});
}
