// The intersection of two non-convex solids of 20k triangles each (bumpy spheres, the
// second turned and shifted so that their bumps cross, triangles listed in random
// order) beside CGAL's corefinement, and its growth from 2k to 64k triangles on five
// kinds of pairs, each size beside CGAL.
#include "FacetMath/solids/PolyhedronBuilders.h"
#include "FacetMath/solids/PolyhedronIntersection.h"

#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>

#include <benchmark/benchmark.h>

#include "CgalMeshBridge.h"
#include "SolidFixtures.h"

namespace {

// Kinds of pairs of about 2 * rings^2 triangles each (range(0) = rings: 32, 63, 100,
// 127 and 179 give 2k, 8k, 20k, 32k and 64k; the box of kind 3 has 12):
// 0: the bumpy spheres of the 20k case, offset so that their bumps cross;
// 1: bumps whose number grows with the size on two spheres of nearly the same radius,
//    so that the surfaces cross all over (the crossings grow with the faces);
// 2: two smooth spheres of the same radius offset by 0.002: the crossing is one long
//    circle where the surfaces meet at a grazing angle, in long thin slivers;
// 3: the bumpy sphere of kind 0 cut by a box whose faces pass through it, so that one
//    face of the box takes a long wavy contour;
// 4: two staircases of unit cubes (as voxel surfaces are), shifted by whole and half
//    units, so that many faces of the two lie in common planes.
struct Pair {
    Pair(unsigned rings, int kind)
    {
        const vel::Vector3 zero(0, 0, 0);
        if (kind == 0) {
            a = solidtest::bumpySphere(rings, rings + 1, 0, zero);
            b = solidtest::bumpySphere(rings + 1, rings, 0.7, vel::Vector3(0.35, 0.2, 0.1));
        } else if (kind == 1) {
            solidtest::Bumps fine;
            fine.amplitude = 0.03;
            fine.thetaWaves = int(rings / 6);
            fine.phiWaves = int(rings / 5);
            a = solidtest::bumpySphere(rings, rings + 1, 0, zero, fine);
            b = solidtest::bumpySphere(rings + 1, rings, 0.7, vel::Vector3(0.01, 0.02, 0.015), fine);
        } else if (kind == 4) {
            // Of about the same number of triangles as the spheres.
            std::mt19937 rng(rings);
            const int n = int(rings) * 3 / 10;
            a = solidtest::staircaseSolid(solidtest::risingHeights(n, rng), zero);
            b = solidtest::staircaseSolid(solidtest::risingHeights(n, rng), vel::Vector3(1, 0.5, 0));
        } else if (kind == 3) {
            a = solidtest::bumpySphere(rings, rings + 1, 0, zero);
            // The box's squares split into triangles, which CGAL's mesh needs.
            vel::VelPolyhedron box;
            vel::makeParallelepiped(box, 1.2, 1.2, 1.2);
            vel::translate(box, vel::Vector3(0.55, 0.45, 0.35));
            std::vector<std::vector<unsigned>> triangles;
            for (unsigned f = 0; f < box.nFaces; ++f)
                for (unsigned j = 1; j + 1 < box.faces[f].count; ++j)
                    triangles.push_back({box.faces[f][0], box.faces[f][j], box.faces[f][j + 1]});
            b = solidtest::makeSolid(std::vector<vel::Vector3>(box.vertexes, box.vertexes + box.nVertexes), triangles);
        } else {
            solidtest::Bumps smooth;
            smooth.amplitude = 0;
            a = solidtest::bumpySphere(rings, rings + 1, 0, zero, smooth);
            b = solidtest::bumpySphere(rings + 1, rings, 0.7, vel::Vector3(0.002, 0, 0), smooth);
        }
    }
    vel::VelPolyhedron a, b;
};

void BM_NonConvexIntersection_FacetMath(benchmark::State& state)
{
    const Pair pair(unsigned(state.range(0)), int(state.range(1)));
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
    const Pair pair(unsigned(state.range(0)), int(state.range(1)));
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

// The 20k case first, then the growth of each kind, each size beside CGAL.
void sizes(benchmark::internal::Benchmark* b)
{
    for (int kind : {0, 1, 2, 3, 4})
        for (int rings : {32, 63, 100, 127, 179})
            b->Args({rings, kind});
}
BENCHMARK(BM_NonConvexIntersection_FacetMath)->Args({100, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NonConvexIntersection_CgalCorefinement)->Args({100, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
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
