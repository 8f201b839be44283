// The cost of one rebuild of the services tree over a project of 10^2 to
// 10^4 data items in folders of ten, every other pair of items linked: it
// should grow about as the number of rows does.
#include "ProjectList.h"
#include "RosterTestWiring.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace qvl;

namespace {

// Creates the application on the first call and keeps it for the whole process. The arguments are
// static because QApplication refers to them for as long as it lives. The platform must be set
// before the constructor runs, and the final 0 of setenv keeps a value that is already in the
// environment.
QApplication* Application()
{
    static int argc = 1;
    static char name[] = "HostRosterBenchmark";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

void RebuildOfAProject(benchmark::State& state)
{
    Application();
    hoststest::Wiring wiring;
    Ref<rostertest::CDockHost> host(new rostertest::CDockHost);
    rostertest::ImportPanelServices(host->Application(), wiring.logger.Get());
    Ref<CHostRosterPlugin> plugin = datatest::Instance<CHostRosterPlugin>();
    plugin->Initialize();
    Ref<vk::IStorageHosts4> hosts = hoststest::Hosts();
    Ref<vk::IDataServer> server;
    hosts->GetGenericServer(server.OutParam());
    Ref<ICollection> projects;
    QueryRef<vk::IDataServer3>(server.Get())->GetProjects(projects.OutParam());
    Ref<vk::ICaseFile> project = projects->GetItemRef<vk::ICaseFile>(0);
    Ref<vk::IDataFolder> root = QueryRef<vk::IDataFolder>(project.Get());
    Ref<ICollection2> links;
    project->GetLinks(links.OutParam());

    std::vector<Ref<datatest::CTestData>> items;
    Ref<vk::IDataFolder> folder;
    for (int64_t i = 0; i < state.range(0); ++i) {
        if (i % 10 == 0)
            folder = rostertest::NewFolder(("folder " + std::to_string(i / 10)).c_str(), root.Get());
        items.push_back(rostertest::AddItem(folder.Get(), ("item " + std::to_string(i)).c_str()));
        // Links items 0 and 1, 4 and 5, 8 and 9, leaving 2 and 3 or 6 and 7 without a link. The
        // current item is already in the list, so its partner is the last but one.
        if (i % 4 == 1) {
            Ref<vk::IDataLink> link;
            datatest::Instance<CCaseFileFactory>()->CreateLink(link.OutParam());
            Ref<ICollection2> members;
            link->GetItems(members.OutParam());
            members->Add(items[items.size() - 2]->Data());
            members->Add(items.back()->Data());
            links->Add(link.Get());
        }
    }
    // Only the rebuild is timed; the project above is built once per run.
    for (auto _ : state)
        rostertest::Rebuild(plugin.Get());
    // Items, their folders, the server and the project: 100 items give 100 + 10 + 2 = 112 rows.
    state.counters["rows"] = static_cast<double>(state.range(0) + state.range(0) / 10 + 2);
    state.SetComplexityN(state.range(0));
    plugin->Uninitialize();
    // Empties the server so that the next size does not start with these items.
    QueryRef<vk::IGenericDataServer>(server.Get())->DeleteAllProjectData();
}

}  // namespace

BENCHMARK(RebuildOfAProject)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_MAIN();
