// The intersection of two non-convex solids of 20k triangles each (bumpy spheres, the
// second turned and shifted so that their bumps cross, triangles listed in random
// order) beside CGAL's corefinement.
#include "FacetMath/solids/PolyhedronIntersection.h"

#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>

#include <benchmark/benchmark.h>

#include "CgalMeshBridge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

// A sphere of radius 1 with bumps of 0.25 on a rings x sectors grid: 2 * rings * sectors
// triangles, closed, outward.
vel::VelPolyhedron bumpySphere(unsigned rings, unsigned sectors, double turn, const vel::Vector3& shift)
{
    std::vector<vel::Vector3> v;
    auto at = [&](double theta, double phi) {
        const double r = 1 + 0.25 * std::sin(6 * theta) * std::sin(5 * phi);
        const double x = r * std::sin(theta) * std::cos(phi), y = r * std::sin(theta) * std::sin(phi),
                     z = r * std::cos(theta);
        // Turned about the x axis, then shifted.
        return vel::Vector3(x, y * std::cos(turn) - z * std::sin(turn), y * std::sin(turn) + z * std::cos(turn)) +
               shift;
    };
    v.push_back(at(0, 0));
    for (unsigned i = 1; i < rings; ++i)
        for (unsigned j = 0; j < sectors; ++j)
            v.push_back(at(M_PI * i / rings, 2 * M_PI * j / sectors));
    v.push_back(at(M_PI, 0));
    const unsigned south = unsigned(v.size() - 1);
    auto ring = [&](unsigned i, unsigned j) { return 1 + (i - 1) * sectors + j % sectors; };
    std::vector<std::array<unsigned, 3>> t;
    for (unsigned j = 0; j < sectors; ++j) {
        t.push_back({0, ring(1, j), ring(1, j + 1)});
        t.push_back({south, ring(rings - 1, j + 1), ring(rings - 1, j)});
    }
    for (unsigned i = 1; i + 1 < rings; ++i)
        for (unsigned j = 0; j < sectors; ++j) {
            t.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
            t.push_back({ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
        }
    // Meshes from scanners list their triangles in no particular order.
    std::shuffle(t.begin(), t.end(), std::mt19937(rings * 1000 + sectors));
    vel::VelPolyhedron p;
    p.resizeVertexes(unsigned(v.size()), false);
    std::copy(v.begin(), v.end(), p.vertexes);
    p.resizeFaces(unsigned(t.size()), false);
    for (unsigned f = 0; f < t.size(); ++f)
        p.faces[f].copyFrom(t[f].data(), 3);
    p.initEdges();
    p.calcPlanes();
    return p;
}

// rings (the argument) * (rings + 1) * 2 triangles each: 100 gives the 20k case.
struct Pair {
    explicit Pair(unsigned rings)
        : a(bumpySphere(rings, rings + 1, 0, vel::Vector3(0, 0, 0))),
          b(bumpySphere(rings + 1, rings, 0.7, vel::Vector3(0.35, 0.2, 0.1)))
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
