// The intersection of two non-convex solids of 20k triangles each (bumpy spheres, the
// second turned and shifted so that their bumps cross, triangles listed in random
// order) beside CGAL's corefinement.
#include "FacetMath/solids/PolyhedronIntersection.h"

#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>

#include <benchmark/benchmark.h>

#include "CgalMeshBridge.h"
#include "SolidFixtures.h"

namespace {

// rings (the argument) * (rings + 1) * 2 triangles each: 100 gives the 20k case.
struct Pair {
    explicit Pair(unsigned rings)
        : a(solidtest::bumpySphere(rings, rings + 1, 0, vel::Vector3(0, 0, 0))),
          b(solidtest::bumpySphere(rings + 1, rings, 0.7, vel::Vector3(0.35, 0.2, 0.1)))
    {
    }
    vel::VelPolyhedron a, b;
};

void BM_NonConvexIntersection_FacetMath(benchmark::State& state)
{
    const Pair pair(unsigned(state.range(0)));
    vel::VelPolyhedron out;
    for (auto _ : state) {
        vel::intersectPolyhedrons(pair.a, pair.b, out);
        benchmark::DoNotOptimize(out.nFaces);
    }
    state.counters["facesA"] = pair.a.nFaces;
    state.counters["facesB"] = pair.b.nFaces;
    state.counters["volume"] = out.volume();
}
BENCHMARK(BM_NonConvexIntersection_FacetMath)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
// Growth with the size: 2k, 8k and 32k triangles.
BENCHMARK(BM_NonConvexIntersection_FacetMath)
    ->Name("BM_NonConvexIntersectionGrowth")
    ->Arg(32)
    ->Arg(63)
    ->Arg(127)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

using cgalbridge::Mesh;
using cgalbridge::toMesh;

void BM_NonConvexIntersection_CgalCorefinement(benchmark::State& state)
{
    const Pair pair(unsigned(state.range(0)));
    double volume = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Mesh a = toMesh(pair.a), b = toMesh(pair.b), out;
        state.ResumeTiming();
        CGAL::Polygon_mesh_processing::corefine_and_compute_intersection(a, b, out);
        benchmark::DoNotOptimize(out.number_of_faces());
        state.PauseTiming();
        volume = CGAL::to_double(CGAL::Polygon_mesh_processing::volume(out));
        state.ResumeTiming();
    }
    state.counters["volume"] = volume;
}
BENCHMARK(BM_NonConvexIntersection_CgalCorefinement)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
