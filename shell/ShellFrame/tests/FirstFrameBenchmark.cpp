// From exec to the first painted frame of the stereo sample movie, started as
// scripts/run.sh starts it (the movie named, --play), beside the floor under
// it in the same run: a bare Qt program to its first painted window, and
// ffmpeg to the first decoded frame of the same movie.
#include "ExecTiming.h"
#include "Installation.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Installation : qvltest::Installation {
    // Inside the build folder: a temporary folder may not allow running programs.
    Installation() : qvltest::Installation(QVL_BENCHMARK_INSTALL_DIR, BinDir("build/bin"))
    {
        // The program as the build lays it out, its wiring file included.
        fs::create_directories(Root() / "config");
        AddAllLibraries();
        AddLibrary("FacetDesk.qvlconfig.xml");
        AddAllPlugins();
        AddFixture(QVL_FIXTURE_DIR, "ShellTestDriver");
        const std::string make = "bash '" + std::string(QVL_SOURCE_DIR) + "/scripts/make-stereo-sample.sh' '" +
                                 Sample().string() + "' >/dev/null";
        ok = std::system(make.c_str()) == 0;
    }
    fs::path Sample() const { return Root() / "stereo-sample_SBS.mp4"; }
    bool ok = false;
};

const Installation& Install()
{
    static const Installation install;
    return install;
}

using exectiming::Measure;

// state.range(0): 1 started playing (--play, as scripts/run.sh does), 0 standing.
void BM_FacetDeskExecToFirstMovieFrame(benchmark::State& state)
{
    const Installation& install = Install();
    if (!install.ok) {
        state.SkipWithError("the sample movie could not be made");
        return;
    }
    const std::string root = install.Root().string();
    Measure(state,
            "cd '" + root + "' && env " + Installation::FoldersBelow(root) +
                " SHELL_TEST_SCENARIO=movie-paint-time timeout 30 ./FacetDesk '" + install.Sample().string() + "'" +
                (state.range(0) != 0 ? " --play" : "") + " 2>&1",
            "REPORT frame-painted");
}
BENCHMARK(BM_FacetDeskExecToFirstMovieFrame)
    ->ArgName("play")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_BareQtExecToFirstPaintedWindow(benchmark::State& state)
{
    Measure(state, "timeout 30 '" + std::string(QVL_BARE_QT_WINDOW) + "' 2>&1", "painted");
}
BENCHMARK(BM_BareQtExecToFirstPaintedWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FfmpegExecToFirstDecodedFrame(benchmark::State& state)
{
    const Installation& install = Install();
    if (!install.ok) {
        state.SkipWithError("the sample movie could not be made");
        return;
    }
    Measure(state, "ffmpeg -v error -i '" + install.Sample().string() + "' -frames:v 1 -f null - 2>&1", "");
}
BENCHMARK(BM_FfmpegExecToFirstDecodedFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
