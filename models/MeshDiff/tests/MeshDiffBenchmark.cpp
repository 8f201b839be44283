// Comparison of two stone models of about 100,000 triangles each (spheres of
// 5.05 and 5 mm, faceted), beside CloudCompare's command-line cloud-to-mesh
// distance on the same STL files in the same run. Each case reports its
// wall time and the peak resident memory of the process that did the work.
#include "AabbMetricCalculator.h"
#include "BasicPolyhedron.h"
#include "ComparisonJob.h"
#include "ComparisonModels.h"

#include <TriModelFactory.h>

#include <benchmark/benchmark.h>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>

#include <sys/resource.h>
#include <unistd.h>

#include <tbb/global_control.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const tbb::global_control kTwoThreads(tbb::global_control::max_allowed_parallelism, 2);

// 2 * 316 * 158 = 99,856 triangles per model.
constexpr unsigned kStacks = 159, kSlices = 316;

struct Models {
    std::filesystem::path folder;
    std::string compared, referenced;
    Models()
    {
        char pattern[] = "/tmp/meshdiff-bench-XXXXXX";
        folder = mkdtemp(pattern);
        compared = (folder / "compared.stl").string();
        referenced = (folder / "referenced.stl").string();
        osgDB::writeNodeFile(*meshdiff::testing::Sphere(5.05, kStacks, kSlices), compared);
        osgDB::writeNodeFile(*meshdiff::testing::Sphere(5.0, kStacks, kSlices), referenced);
    }
    ~Models() { std::filesystem::remove_all(folder); }
};

const Models& TheModels()
{
    static Models models;
    return models;
}

qvl::Ref<vk::ITriModel> Load(const std::string& path)
{
    qvl::Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);
    osg::ref_ptr<osg::Node> node = osgDB::readRefNodeFile(path);
    qvl::Ref<vk::ITriModel> model;
    factory->Create(node.get(), "stone", model.OutParam());
    return model;
}

double PeakSelfMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The whole comparison as the plug-in runs it: both models to polyhedra, the
// compared one welded and refined to 0.05 mm, every vertex measured, the
// result converted back to a model.
void BM_MeshDiffComparison(benchmark::State& state)
{
    const Models& models = TheModels();
    auto compared = Load(models.compared);
    auto referenced = Load(models.referenced);
    qvl::Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);
    size_t vertices = 0;
    for (auto _ : state) {
        auto calculator = meshdiff::testing::MakeAabbMetricCalculator();
        meshdiff::JobResult result;
        const int status =
            meshdiff::RunComparisonJob(compared.Get(), referenced.Get(), calculator.Get(), factory.Get(), {}, result);
        if (status != 0)
            state.SkipWithError("comparison failed");
        vertices = result.distances.size();
    }
    state.counters["measured_vertices"] = static_cast<double>(vertices);
    state.counters["peak_MiB"] = PeakSelfMiB();
}
BENCHMARK(BM_MeshDiffComparison)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same vertices that CloudCompare measures (the compared model's own,
// welded but not refined), for a like-for-like figure.
void BM_MeshDiffDistancesOfModelVertices(benchmark::State& state)
{
    const Models& models = TheModels();
    auto compared = Load(models.compared);
    auto referenced = Load(models.referenced);
    size_t vertices = 0;
    for (auto _ : state) {
        qvl::Ref<meshdiff::CBasicPolyhedron> a, b;
        meshdiff::PreprocessModel(compared.Get(), false, a);
        meshdiff::PreprocessModel(referenced.Get(), false, b);
        auto calculator = meshdiff::testing::MakeAabbMetricCalculator();
        std::vector<double> distances;
        if (meshdiff::CalculateDistances(calculator.Get(), *a, *b, distances) != 0)
            state.SkipWithError("distances failed");
        vertices = distances.size();
    }
    state.counters["measured_vertices"] = static_cast<double>(vertices);
    state.counters["peak_MiB"] = PeakSelfMiB();
}
BENCHMARK(BM_MeshDiffDistancesOfModelVertices)->Unit(benchmark::kMillisecond)->Iterations(3);

// CloudCompare's cloud-to-mesh distance from the compared model's vertices to
// the referenced mesh, loading both STL files, as its command line runs it.
// Both sides run on two cores: CloudCompare pinned to them, the calculator
// limited to two threads.
void BM_CloudCompareC2M(benchmark::State& state)
{
    const Models& models = TheModels();
    if (std::system("command -v CloudCompare > /dev/null") != 0) {
        state.SkipWithError("CloudCompare is not installed");
        return;
    }
    const std::string memory = (models.folder / "cc-memory.txt").string();
    const std::string log = (models.folder / "cc-log.txt").string();
    const std::string command = "xvfb-run -a taskset -c 0,1 /usr/bin/time -f %M -o '" + memory +
                                "' CloudCompare -SILENT -AUTO_SAVE OFF -O '" + models.compared + "' -O '" +
                                models.referenced + "' -C2M_DIST > '" + log + "' 2>&1";
    double peakKiB = 0, computeSeconds = 0;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("CloudCompare failed");
        state.PauseTiming();
        std::ifstream memoryIn(memory);
        double kib = 0;
        memoryIn >> kib;
        peakKiB = std::max(peakKiB, kib);
        // CloudCompare's own timing of the distance computation, without
        // start-up and file loading.
        std::ifstream logIn(log);
        std::string line;
        double seconds = 0;
        while (std::getline(logIn, line)) {
            const auto at = line.find("Distances] Time: ");
            if (at != std::string::npos)
                seconds += std::atof(line.c_str() + at + 17);
        }
        computeSeconds = seconds;
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peakKiB / 1024.0;
    state.counters["cc_distance_s"] = computeSeconds;
}
BENCHMARK(BM_CloudCompareC2M)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
