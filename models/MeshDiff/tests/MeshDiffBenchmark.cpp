// Comparison of two stone models of about 100,000 triangles each, beside
// CloudCompare's command-line cloud-to-mesh distance on the same STL files in
// the same run. Three pairs: smooth (spheres of 5.05 and 5 mm), bumped (a
// sphere with random-looking bumps against a plain one of 98,000 triangles)
// and flat (two discs a tenth of their width high). The models are read by the
// program's own mesh loader and measured by the cavity analysis's metric
// calculator through the surface library, as the plug-in does. Each case
// reports its wall time and the peak resident memory of the process that did
// the work.
#include "BasicPolyhedron.h"
#include "ComparisonJob.h"
#include "ComparisonModels.h"
#include "MetricsCalculator.h"

#include <MeshIntake.h>
#include <TriModelFactory.h>

#include <benchmark/benchmark.h>
#include <osgDB/WriteFile>

#include <sys/resource.h>
#include <unistd.h>

#include <tbb/global_control.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <string>

namespace {

const tbb::global_control kTwoThreads(tbb::global_control::max_allowed_parallelism, 2);

// 2 * 316 * 158 = 99,856 triangles per model.
constexpr unsigned kStacks = 159, kSlices = 316;

// Bumps of up to 0.1 mm from three waves of unrelated periods.
double Bumps(double theta, double phi)
{
    return 0.04 * std::sin(7 * theta + 1.3) * std::cos(11 * phi) +
           0.03 * std::sin(23 * theta) * std::sin(17 * phi + 0.4) + 0.03 * std::cos(41 * theta + 53 * phi);
}

enum Pair { kSmooth, kBumped, kFlat };

struct Models {
    std::filesystem::path folder;
    std::string compared, referenced;
    explicit Models(Pair pair)
    {
        char pattern[] = "/tmp/meshdiff-bench-XXXXXX";
        folder = mkdtemp(pattern);
        compared = (folder / "compared.stl").string();
        referenced = (folder / "referenced.stl").string();
        using meshdiff::testing::Sphere;
        switch (pair) {
        case kSmooth:
            osgDB::writeNodeFile(*Sphere(5.05, kStacks, kSlices), compared);
            osgDB::writeNodeFile(*Sphere(5.0, kStacks, kSlices), referenced);
            break;
        case kBumped:
            // 2 * 312 * 157 = 97,968 triangles in the plain sphere.
            osgDB::writeNodeFile(*Sphere(5.0, kStacks, kSlices, Bumps), compared);
            osgDB::writeNodeFile(*Sphere(5.0, 158, 312), referenced);
            break;
        case kFlat:
            osgDB::writeNodeFile(*Sphere(5.0, kStacks, kSlices, nullptr, 0.1), compared);
            osgDB::writeNodeFile(*Sphere(5.0, kStacks, kSlices, nullptr, 0.105), referenced);
            break;
        }
    }
    ~Models() { std::filesystem::remove_all(folder); }
};

const Models& TheModels(Pair pair)
{
    static Models smooth(kSmooth), bumped(kBumped), flat(kFlat);
    return pair == kSmooth ? smooth : pair == kBumped ? bumped : flat;
}

// A model as the program opens it: through its mesh loader.
qvl::Ref<vk::ITriModel> Load(const std::string& path)
{
    qvl::Ref<vk::CMeshIntake> intake;
    vk::CMeshIntake::GetInstance(&intake);
    qvl::Ref<vk::IData> data;
    if (intake->LoadData(path.c_str(), data.OutParam()) != 0 || !data)
        return {};
    qvl::Ref<vk::ITriModel> model;
    data->QueryInterface(vk::ITriModel::IID(), reinterpret_cast<void**>(model.OutParam()));
    return model;
}

// The calculator the plug-in hands out, with the surface library beside the program.
qvl::Ref<InclusionScan::IPolyhedronMetricCalculator> Calculator()
{
    qvl::Ref<inclusionscan::CPolyhedronMetricCalculator> calculator(
        new inclusionscan::CPolyhedronMetricCalculator(MESHDIFF_BIN_DIR));
    return qvl::Ref<InclusionScan::IPolyhedronMetricCalculator>(calculator.Get());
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
    const Models& models = TheModels(static_cast<Pair>(state.range(0)));
    auto compared = Load(models.compared);
    auto referenced = Load(models.referenced);
    if (!compared || !referenced) {
        state.SkipWithError("the models did not load");
        return;
    }
    qvl::Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);
    size_t vertices = 0;
    for (auto _ : state) {
        auto calculator = Calculator();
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
BENCHMARK(BM_MeshDiffComparison)->Arg(kSmooth)->Unit(benchmark::kMillisecond)->Iterations(3);

// The painted model of a comparison: the compared polyhedron, refined to
// 0.05 mm, turned back into a model with one primitive set per face.
void BM_MeshDiffPaintedModel(benchmark::State& state)
{
    const Models& models = TheModels(static_cast<Pair>(state.range(0)));
    auto compared = Load(models.compared);
    qvl::Ref<meshdiff::CBasicPolyhedron> polyhedron;
    if (!compared || meshdiff::PreprocessModel(compared.Get(), true, polyhedron) != 0) {
        state.SkipWithError("the model did not load");
        return;
    }
    qvl::Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);
    unsigned sets = 0;
    for (auto _ : state) {
        vk::ITriModel* raw = nullptr;
        polyhedron->ConvertOptimized(factory.Get(), false, &raw);
        auto model = qvl::Ref<vk::ITriModel>::Adopt(raw);
        osg::Node* node = nullptr;
        if (!model || model->GetNode(&node) != 0 || node == nullptr) {
            state.SkipWithError("no model");
            break;
        }
        meshdiff::OSGAllNodesExtractor extractor;
        node->accept(extractor);
        sets = extractor.geometries.empty() ? 0 : extractor.geometries.front()->getNumPrimitiveSets();
    }
    state.counters["faces"] = polyhedron->GetSidesCount();
    state.counters["primitive_sets"] = sets;
    state.counters["peak_MiB"] = PeakSelfMiB();
}
BENCHMARK(BM_MeshDiffPaintedModel)->Arg(kSmooth)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same vertices that CloudCompare measures (the compared model's own,
// welded but not refined), for a like-for-like figure.
void BM_MeshDiffDistancesOfModelVertices(benchmark::State& state)
{
    const Models& models = TheModels(static_cast<Pair>(state.range(0)));
    auto compared = Load(models.compared);
    auto referenced = Load(models.referenced);
    if (!compared || !referenced) {
        state.SkipWithError("the models did not load");
        return;
    }
    size_t vertices = 0;
    double distanceSeconds = 0, polyhedraSeconds = 0;
    for (auto _ : state) {
        qvl::Ref<meshdiff::CBasicPolyhedron> a, b;
        const auto preparing = std::chrono::steady_clock::now();
        meshdiff::PreprocessModel(compared.Get(), false, a);
        meshdiff::PreprocessModel(referenced.Get(), false, b);
        const auto started = std::chrono::steady_clock::now();
        polyhedraSeconds += std::chrono::duration<double>(started - preparing).count();
        auto calculator = Calculator();
        std::vector<double> distances;
        if (meshdiff::CalculateDistances(calculator.Get(), *a, *b, distances) != 0)
            state.SkipWithError("distances failed");
        distanceSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        vertices = distances.size();
    }
    state.counters["measured_vertices"] = static_cast<double>(vertices);
    // The distance computation alone (the surface library's structure over the
    // referenced model and every query), without turning the models into
    // welded polyhedra: the part that CloudCompare's own distance time covers,
    // whose loading and merging of the STL files it leaves out.
    state.counters["distance_s"] = benchmark::Counter(distanceSeconds, benchmark::Counter::kAvgIterations);
    state.counters["peak_MiB"] = PeakSelfMiB();
    // Turning both models into welded polyhedra.
    state.counters["polyhedra_s"] = benchmark::Counter(polyhedraSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MeshDiffDistancesOfModelVertices)
    ->Arg(kSmooth)
    ->Arg(kBumped)
    ->Arg(kFlat)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// CloudCompare's cloud-to-mesh distance from the compared model's vertices to
// the referenced mesh, loading both STL files, as its command line runs it.
// Both sides run on two cores: CloudCompare pinned to them, the calculator
// limited to two threads.
void BM_CloudCompareC2M(benchmark::State& state)
{
    const Models& models = TheModels(static_cast<Pair>(state.range(0)));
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
BENCHMARK(BM_CloudCompareC2M)->Arg(kSmooth)->Arg(kBumped)->Arg(kFlat)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
