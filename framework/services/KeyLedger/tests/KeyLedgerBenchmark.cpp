// Load and save of a settings file with 10,000 keys, beside xmllint parsing
// the same file in the same run.
#include <config/IConfig.h>

#include "ScratchFolder.h"
#include "ServiceTestDoubles.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Built once per run: the constructor loads the plug-in, sets the String and Logger imports on its
// factory, then writes the settings file that the three benchmarks share.
struct Plugin {
    Plugin()
    {
        const char* bin = std::getenv("QVL_BIN_DIR");
        const std::string root = bin != nullptr ? bin : "bin";
        library = dlopen((root + "/plugins/KeyLedger.qvllib").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        auto getExport = reinterpret_cast<int (*)(const char*, qvl::IObject**)>(dlsym(library, "GetExport"));
        qvl::Ref<qvl::IObject> object;
        getExport("com.velquor.general.config.CXMLConfigFactory/1.0", object.OutParam());
        factory = qvl::QueryRef<config::IConfigFactory>(object.Get());
        qvl::Ref<qvl::IImportsContainer> importer = qvl::QueryRef<qvl::IImportsContainer>(object.Get());
        svctest::SetImport(importer.Get(), "String", svctest::Strings().Get());
        qvl::Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger());
        svctest::SetImport(importer.Get(), "Logger", logger.Get());
        path = (scratch / "settings.xml").string();
        qvl::Ref<config::IConfig1> store;
        factory->OpenConfig(store.OutParam(), path.c_str(), nullptr);
        // 100 sections of 100 keys make the 10,000. With s = 7 and k = 9, "Section7\Group\Key9"
        // gets "value & <63>", so each value holds characters that XML must escape.
        for (int s = 0; s < 100; ++s)
            for (int k = 0; k < 100; ++k)
                store->SetString(("Section" + std::to_string(s) + "\\Group\\Key" + std::to_string(k)).c_str(),
                                 ("value & <" + std::to_string(s * k) + ">").c_str());
        store->SaveConfig();
    }
    // Declared before the factory, so it is destroyed after the factory is released.
    qvltest::ScratchFolder scratch{"keyledger-benchmark"};
    void* library = nullptr;
    qvl::Ref<config::IConfigFactory> factory;
    std::string path;
};

Plugin& Shared()
{
    // Constructed at the first call, which each benchmark makes ahead of its timed loop, so
    // building the file is not measured and any single benchmark can run alone.
    static Plugin plugin;
    return plugin;
}

void BM_Load10000Keys(benchmark::State& state)
{
    qvl::Ref<config::IConfig1> store;
    Shared().factory->OpenConfig(store.OutParam(), Shared().path.c_str(), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(store->Load());
}
BENCHMARK(BM_Load10000Keys)->Unit(benchmark::kMillisecond);

void BM_Save10000Keys(benchmark::State& state)
{
    qvl::Ref<config::IConfig1> store;
    Shared().factory->OpenConfig(store.OutParam(), Shared().path.c_str(), nullptr);
    // A newly opened store holds no keys, and saving an empty store writes no file; this load
    // gives the loop its 10,000 keys to save.
    store->Load();
    for (auto _ : state)
        benchmark::DoNotOptimize(store->SaveConfig());
}
BENCHMARK(BM_Save10000Keys)->Unit(benchmark::kMillisecond);

// The outside reference: xmllint parsing the same file (a process start
// included, as a user would run it).
void BM_XmllintParse10000Keys(benchmark::State& state)
{
    // The quotes keep a path with spaces as one shell argument, and --noout stops xmllint from
    // printing the document, which would add to the time.
    const std::string command = "xmllint --noout '" + Shared().path + "'";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_XmllintParse10000Keys)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
