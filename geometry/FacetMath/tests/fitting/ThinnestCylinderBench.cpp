// The thinnest cylinder (maximum-norm line fit) of elongated gaussian clouds by the
// support search.
#include "FacetMath/fitting/Fitting.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

void BM_ThinnestCylinder(benchmark::State& state)
{
    std::mt19937 gen(7);
    std::normal_distribution<double> g(0, 1);
    std::vector<vel::Vector3> p;
    for (long i = 0; i < state.range(0); ++i)
        p.emplace_back(4 * g(gen), 0.6 * g(gen), 0.4 * g(gen) + 1);
    for (auto _ : state) {
        auto line = vel::approximateLine(p.data(), unsigned(p.size()), vel::NormInf);
        benchmark::DoNotOptimize(line.status);
    }
}
BENCHMARK(BM_ThinnestCylinder)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
