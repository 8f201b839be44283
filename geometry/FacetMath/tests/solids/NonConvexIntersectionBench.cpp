// The intersection of two non-convex solids of 20k triangles each (bumpy spheres, the
// second turned and shifted so that their bumps cross, triangles listed in random
// order) beside CGAL's corefinement, pairs of 20k and 64k triangles, and the growth
// from 2k to 64k triangles on five kinds of pairs, each size beside CGAL.
//
// Measured on the development machine (RelWithDebInfo, a shared machine, medians of
// rounds alternated in fresh processes), as a share of CGAL's time on all cores and on
// one: the bumpy 20k pair 0.72 and 0.79, the bumpy 20k by 64k pair 0.71 and 0.90, the
// bumps crossing everywhere 0.3 to 0.6, the smooth grazing spheres 0.13 to 0.3, the
// staircases 0.4 to 0.5 and the 20k sphere in a box 0.9. Those figures were taken when
// pairs of 32,768 faces and more clipped each face by the other solid's section near it
// alone; every face is now clipped by the whole section by its plane, which makes the
// bumpy 20k pair about 4 times as slow, the pairs of 20k and 64k triangles 1 to 6 times
// and the growth to 64k triangles up to 40 times (bumps crossing everywhere), while
// the pairs below 32,768 faces are unchanged. The repair that ends every intersection
// takes about half the time on one core: its linked solid is followed pointer by
// pointer through faces listed in no spatial order, so its passes wait on memory. The
// 64k sphere in a box is at 1.7: the box's faces keep long contours, and most of the
// sphere passes through the repair whole. Results of more than 65,535 vertexes, edges or
// faces come out empty.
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
