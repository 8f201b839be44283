// The intersection of two non-convex solids of 20k triangles each (bumpy spheres, the
// second turned and shifted so that their bumps cross, triangles listed in random
// order) beside CGAL's corefinement, pairs of 20k and 64k triangles, and the growth
// from 2k to 64k triangles on five kinds of pairs, each size beside CGAL.
//
// The library runs on the calling thread, as CGAL's corefinement does: the ratio script
// pins both to one core. Measured on the development machine (RelWithDebInfo, a shared and
// busy machine, medians of three rounds alternated in fresh processes, the earlier build
// beside on another core) as a share of CGAL's time: the bumpy 20k pair 4.0 (4.6 before
// the section finder read flat arrays and the chaining its own ends and wider cells; a
// direct comparison on one core gives 0.52 s against 0.87 s), the fine bumps 2.4 (4.5),
// the bumpy 20k by 64k pair 3.9 (8.2), the fine bumps 20k by 64k 3.2 (7.1); the grazing
// spheres 0.2 to 0.3, the staircases 0.6 to 0.7 and the 20k sphere in a box about 1.1,
// unchanged. Every face near the other surface is clipped by the whole section of the
// other solid by its plane, so the time goes into that section (about 40 %: the edges the
// plane meets and the chords of their faces) and into chaining it into contours (about
// 25 %), some 400 segments a face on the bumpy 20k pair, for 3,500 faces; the clip
// itself, the merge and the repair take the rest. Results of more than 65,535 vertexes,
// edges or faces fail.
#include "FacetMath/solids/PolyhedronBuilders.h"
#include "FacetMath/solids/PolyhedronIntersection.h"

#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>

#include <benchmark/benchmark.h>

#include "CgalMeshBridge.h"
#include "IntersectionPairs.h"

namespace {

using Pair = solidtest::IntersectionPair;

void BM_NonConvexIntersection_FacetMath(benchmark::State& state)
{
    const Pair pair(unsigned(state.range(0)), int(state.range(1)), nullptr, unsigned(state.range(2)));
    vel::VelPolyhedron out;
    for (auto _ : state) {
        vel::intersectPolyhedrons(pair.a, pair.b, out);
        benchmark::DoNotOptimize(out.nFaces);
    }
    state.counters["facesA"] = pair.a.nFaces;
    state.counters["facesB"] = pair.b.nFaces;
    state.counters["volume"] = out.volume();
}

using cgalbridge::Mesh;
using cgalbridge::toMesh;

void BM_NonConvexIntersection_CgalCorefinement(benchmark::State& state)
{
    const Pair pair(unsigned(state.range(0)), int(state.range(1)), nullptr, unsigned(state.range(2)));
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

// The 20k case first, then pairs of 20k and 64k triangles of the kinds with two curved
// solids, then the growth of each kind, each size beside CGAL. Arguments: the rings of
// the first solid, the kind, the rings of the second (0: the same).
void sizes(benchmark::internal::Benchmark* b)
{
    for (int kind : {0, 1, 2, 3, 4})
        for (int rings : {32, 63, 100, 127, 179})
            b->Args({rings, kind, 0});
}
void mixed(benchmark::internal::Benchmark* b)
{
    for (int kind : {0, 1, 2, 4})
        b->Args({100, kind, 179});
}
BENCHMARK(BM_NonConvexIntersection_FacetMath)->Args({100, 0, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NonConvexIntersection_CgalCorefinement)->Args({100, 0, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NonConvexIntersection_FacetMath)
    ->Name("BM_NonConvexIntersectionMixed_FacetMath")
    ->Apply(mixed)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_NonConvexIntersection_CgalCorefinement)
    ->Name("BM_NonConvexIntersectionMixed_CgalCorefinement")
    ->Apply(mixed)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_NonConvexIntersection_FacetMath)
    ->Name("BM_NonConvexIntersectionGrowth_FacetMath")
    ->Apply(sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_NonConvexIntersection_CgalCorefinement)
    ->Name("BM_NonConvexIntersectionGrowth_CgalCorefinement")
    ->Apply(sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
