// The real program opening a project of 60 different pictures of 3000 x
// 3000 pixels named on its command line: the longest that its window left a
// window manager's ping unanswered from its loop's first wait until the
// project was open (longest_ping_ms), the longest of those sent while the
// project loaded (loading_ping_ms), and the load's own time from its
// progress dialog's show to its end (the time). On a display of its own,
// where the driver plays the window manager.
#include "Installation.h"
#include "OwnDisplay.h"
#include "Reports.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Inside the build folder, with every built plug-in and the driver.
struct Installation : qvltest::Installation {
    Installation() : qvltest::Installation(QVL_BENCHMARK_INSTALL_DIR, BinDir("build/bin"))
    {
        AddAllLibraries();
        AddAllPlugins();
        AddFixture(FILEMENU_FIXTURE_DIR, "ProjectLoadDriver");
        AddLibrary("FacetDesk.qvlconfig.xml");
        for (const char* folder : {"config", "tmp", "cache", "home"})
            fs::create_directories(Root() / folder);
    }
};

void BM_WindowAnswersWhileSixtyLargePicturesLoad(benchmark::State& state)
{
    static const Installation install;
    const fs::path folder = install.Root() / "sixty";
    const fs::path project = folder / "sixty.qvlprj";
    if (!fs::exists(project)) {
        fs::create_directories(folder);
        // Sixty frames of ffmpeg's test picture, each of its own.
        const std::string make =
            "ffmpeg -v error -y -f lavfi -i testsrc2=size=3000x3000:rate=1 -frames:v 60 -start_number 0 '" +
            (folder / "p%02d.png").string() +
            "' && /usr/bin/python3 '" QVL_BENCHMARK_SCRIPTS_DIR "/start_files.py' project '" + project.string() +
            "' p%02d.png 60";
        if (std::system(make.c_str()) != 0) {
            state.SkipWithError("the pictures could not be made");
            return;
        }
    }
    const qvltest::OwnDisplay display("1600x1000");
    if (display.Name().empty()) {
        state.SkipWithError("no display of its own");
        return;
    }
    long long longest = 0, loading = 0;
    for (auto _ : state) {
        const qvltest::CommandResult run =
            install.RunInside("HOME='" + install.Root().string() + "/home' DISPLAY='" + display.Name() +
                                  "' LIBGL_ALWAYS_SOFTWARE=1 PROJECT_DRIVER_MODE=measure",
                              "'" + project.string() + "'", 600);
        // "N longest-ms L loading-longest-ms D load-ms T"
        std::istringstream pings(qvltest::Report(run.output, "pings"));
        std::string word;
        long long count = 0, all = -1, during = -1, load = -1;
        pings >> count >> word >> all >> word >> during >> word >> load;
        if (run.exitCode != 0 || qvltest::Report(run.output, "projects") != "1" || load < 0) {
            state.SkipWithError("the project did not open");
            return;
        }
        longest = std::max(longest, all);
        loading = std::max(loading, during);
        state.SetIterationTime(double(load) / 1000);
    }
    state.counters["longest_ping_ms"] = double(longest);
    state.counters["loading_ping_ms"] = double(loading);
}
BENCHMARK(BM_WindowAnswersWhileSixtyLargePicturesLoad)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
