// Start-up of FacetDesk with 60 plug-ins of realistic manifest size, from
// exec to the end of Run, beside the time spent reading their manifests.
#include "Installation.h"

#include <libmanager/Manifest.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
// POSIX leaves this declaration to the program; posix_spawn below takes it to give the child the
// benchmark's own environment.
extern char** environ;

namespace {

// Also the modulus by which the imports in Manifest wrap round, so they name only contracts of
// plug-ins that are made.
constexpr int kPlugins = 60;

// Two exports, each with six optional imports from the plug-ins that follow n. For n = 58 these
// are 59, 0, 1, 2, 3 and 4; as the step is 1 to 6, no plug-in imports from itself.
std::string Manifest(int n)
{
    std::ostringstream m;
    m << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<plugcfg version=\"1\">\n";
    for (int e = 0; e < 2; ++e) {
        m << "  <export>\n    <contract>com.velquor.bench.Contract" << n << "_" << e << "/1.0</contract>\n"
          << "    <contract>com.velquor.vk.GUIPluginContract/1.0</contract>\n"
          << "    <id>com.velquor.bench.Plugin" << n << "_" << e << "/1.0</id>\n"
          << "    <metadata>\n      <name>Benchmark plug-in " << n << "</name>\n"
          << "      <subname>Export " << e << "</subname>\n      <copyright>Velquor</copyright>\n"
          << "      <version>1.0.0</version>\n      <comment>Generated for the start-up benchmark</comment>\n"
          << "      <formats>jpg;png;tif;bmp</formats>\n      <priority>10</priority>\n    </metadata>\n";
        for (int i = 0; i < 6; ++i)
            m << "    <import>\n      <property>Import" << i << "</property>\n"
              << "      <contract>com.velquor.bench.Contract" << (n + i + 1) % kPlugins << "_0/1.0</contract>\n"
              << "      <optional>true</optional>\n    </import>\n";
        m << "  </export>\n";
    }
    m << "</plugcfg>\n";
    return m.str();
}

// The program with the demo application and greeter and the plug-ins made
// for the run, which only carry manifests.
struct Installation : qvltest::Installation {
    // Only the generated plug-ins are listed, not the two demo ones, so BM_ReadManifests reads
    // these alone.
    std::vector<std::string> modules;
    Installation()
        : qvltest::Installation(fs::temp_directory_path() / "facetdesk-startup-bench", BinDir(QVL_BIN_DIR_DEFAULT))
    {
        for (const char* p : {"DemoApplication", "DemoGreeter"})
            AddFixture(QVL_FIXTURE_DIR, p);
        const fs::path base = fs::path(QVL_FIXTURE_DIR) / "fixture_second_greeter.qvllib";
        for (int n = 0; n < kPlugins; ++n) {
            fs::path manifest = Root() / ("manifest" + std::to_string(n) + ".xml");
            // The unnamed stream is destroyed at the end of this statement, which flushes and
            // closes the file before objcopy reads it.
            std::ofstream(manifest) << Manifest(n);
            fs::path plugin = Root() / "plugins" / ("Bench" + std::to_string(n) + ".qvllib");
            // Each plug-in is the same library with another manifest section; the base must
            // already have that section, as objcopy replaces it here and does not add it.
            std::string command = "objcopy --update-section .qvl_plugcfg=" + manifest.string() + " " + base.string() +
                                  " " + plugin.string();
            // A missing plug-in would make both measurements stand for a smaller installation, so
            // the run ends here.
            if (std::system(command.c_str()) != 0)
                std::abort();
            fs::remove(manifest);
            modules.push_back(plugin.string());
        }
    }
};

// Built at the first call and shared by both benchmarks, before their timed loops, so the objcopy
// runs are not in the times.
Installation& Install()
{
    static Installation install;
    return install;
}

void BM_StartupToRun(benchmark::State& state)
{
    Installation& install = Install();
    const std::string program = install.Program().string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child's standard output is dropped; its error stream stays that of the benchmark.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid;
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start FacetDesk");
            break;
        }
        int status = 0;
        // Waiting brings the child's whole life into the measured time and leaves no finished
        // process behind between rounds.
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}
// The child's work shows in the elapsed time, not in the CPU time, which counts the benchmark's
// own process.
BENCHMARK(BM_StartupToRun)->Unit(benchmark::kMillisecond);

void BM_ReadManifests(benchmark::State& state)
{
    Installation& install = Install();
    for (auto _ : state) {
        size_t records = 0;
        for (const std::string& path : install.modules) {
            // Fresh for each module, so exports.size() counts one manifest: two exports each, 120
            // in a round when all 60 parse.
            std::string text;
            std::vector<std::shared_ptr<libmanager::ExportData>> exports;
            libmanager::ReadManifestSection(path, text);
            libmanager::ParseManifest(text, nullptr, exports, [](const std::string&) {});
            records += exports.size();
        }
        // Keeps the compiler from dropping the count as unused.
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_ReadManifests)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
