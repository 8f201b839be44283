// The wiring paths of the real ModuleHub over fixture plug-ins: what each
// export receives, and in which order the manager
// calls the exports, read from the probes' journal.
#include "ManagerTestSupport.h"
#include "ModuleHubBench.h"

#include <gtest/gtest.h>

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
