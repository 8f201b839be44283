// 3D hull beside qhull, sections per second of a 60k-face solid, and the intersection
// of a 10k-face and a 60k-face solid beside CGAL's corefinement.
//
// Measured on the development machine (Release, a shared machine under a load of 45 to
// 95 on 15 cores, medians of six runs): hulls of 10^6 points on one core in a cube 185 ms
// against qhull's 270 ms, on a sphere 11.8 s against 8.9 s, in a thin slab 295 ms against
// 240 ms and in a thin ellipsoid shell 1.37 s against 1.83 s. On the sphere and in the
// slab the hull of split triangles and edge flips leaves edges that turn inward by an
// exact reading, and the exact hull builds it again (5 s and 100 ms of the time); the
// exact check of a run (every edge, and every point inside the hull) adds a few per cent
// to the others. 580 sections per second. The intersection of the 10k-face and the
// 60k-face spheres about 0.9 of CGAL's time, on one core or all: the faces near the other
// surface are clipped by the other solid's faces near them alone (on all cores), the
// others placed by an exact ray test, and most of the rest goes to the repair's linked
// solid, whose passes follow pointers through faces listed in no spatial order.
#include "FacetMath/VelPolygonArray.h"
#include "FacetMath/solids/ConvexHull3.h"
#include "FacetMath/solids/PolyhedronIntersection.h"
#include "FacetMath/solids/PolyhedronSection.h"

#include <CGAL/Polygon_mesh_processing/corefinement.h>

#include <benchmark/benchmark.h>

#include "CgalMeshBridge.h"

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <cmath>
#include <random>
#include <vector>

namespace {

enum CloudKind { InCube, OnSphere, ThinSlab, EllipsoidShell };

// Points uniform in the cube [-1, 1]^3, on the unit sphere, uniform in [-1, 1]^2 with
// a thickness of 1e-8 (where the hull's side decisions are exact rather than rounded),
// or in a shell a hundredth thick under an ellipsoid of half-axes 3, 2 and 1 (most
// points near the hull, few on it).
std::vector<vel::Vector3> cloud(unsigned n, CloudKind kind)
{
    std::mt19937 rng(3);
    std::normal_distribution<double> g;
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<vel::Vector3> p(n);
    for (auto& q : p) {
        if (kind == OnSphere) {
            q = vel::Vector3(g(rng), g(rng), g(rng));
            q /= q.length();
        } else if (kind == EllipsoidShell) {
            q = vel::Vector3(g(rng), g(rng), g(rng));
            q *= (1.0 - 0.01 * (u(rng) + 1) / 2) / q.length();
            q = vel::Vector3(3 * q.x, 2 * q.y, q.z);
        } else if (kind == ThinSlab) {
            const double x = u(rng), y = u(rng);
            q = vel::Vector3(x, y, 1e-8 * u(rng));
        } else {
            q = vel::Vector3(u(rng), u(rng), u(rng));
        }
    }
    return p;
}

std::vector<vel::Vector3> cloud(unsigned n, bool onSphere) { return cloud(n, onSphere ? OnSphere : InCube); }

void BM_Hull3_FacetMath(benchmark::State& state)
{
    const auto p = cloud(unsigned(state.range(0)), CloudKind(state.range(1)));
    vel::VelPolyhedron hull;
    for (auto _ : state) {
        vel::convexHull(p.data(), unsigned(p.size()), hull);
        benchmark::DoNotOptimize(hull.nFaces);
    }
}
// Arguments: the number of points and the kind of cloud (cube, sphere, thin slab,
// ellipsoid shell).
BENCHMARK(BM_Hull3_FacetMath)
    ->Args({1000000, InCube})
    ->Args({1000000, OnSphere})
    ->Args({1000000, ThinSlab})
    ->Args({1000000, EllipsoidShell})
    ->Unit(benchmark::kMillisecond);

void BM_Hull3_Qhull(benchmark::State& state)
{
    const auto p = cloud(unsigned(state.range(0)), CloudKind(state.range(1)));
    std::vector<double> coords;
    for (auto& q : p)
        coords.insert(coords.end(), {q.x, q.y, q.z});
    for (auto _ : state) {
        qhT qh_qh;
        qhT* qh = &qh_qh;
        QHULL_LIB_CHECK
        qh_zero(qh, nullptr);
        const int err =
            qh_new_qhull(qh, 3, int(p.size()), coords.data(), False, const_cast<char*>("qhull Qt"), nullptr, nullptr);
        benchmark::DoNotOptimize(err);
        qh_freeqhull(qh, !qh_ALL);
        int curlong, totlong;
        qh_memfreeshort(qh, &curlong, &totlong);
    }
}
BENCHMARK(BM_Hull3_Qhull)
    ->Args({1000000, InCube})
    ->Args({1000000, OnSphere})
    ->Args({1000000, ThinSlab})
    ->Args({1000000, EllipsoidShell})
    ->Unit(benchmark::kMillisecond);

void BM_SectionsOf60kFaces(benchmark::State& state)
{
    const auto p = cloud(30002, true);
    vel::VelPolyhedron solid;
    vel::convexHull(p.data(), unsigned(p.size()), solid);
    vel::VelPolygon3Array contours;
    double z = -0.9;
    for (auto _ : state) {
        vel::intersectPolyhedronPlane(solid, vel::Plane3(vel::Vector3(0.1, 0.2, 1), z), contours);
        z = z > 0.9 ? -0.9 : z + 0.01;
    }
    state.counters["faces"] = solid.nFaces;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SectionsOf60kFaces)->Unit(benchmark::kMillisecond);

// Two round solids of 10k and 60k triangles, the second shifted so that they overlap.
struct Pair {
    vel::VelPolyhedron a, b;
    Pair()
    {
        auto pa = cloud(5002, true), pb = cloud(30002, true);
        for (auto& q : pb)
            q += vel::Vector3(0.5, 0.3, 0.1);
        vel::convexHull(pa.data(), unsigned(pa.size()), a);
        vel::convexHull(pb.data(), unsigned(pb.size()), b);
    }
};

void BM_Intersection_FacetMath(benchmark::State& state)
{
    const Pair pair;
    vel::VelPolyhedron out;
    for (auto _ : state) {
        vel::intersectPolyhedrons(pair.a, pair.b, out);
        benchmark::DoNotOptimize(out.nFaces);
    }
    state.counters["facesA"] = pair.a.nFaces;
    state.counters["facesB"] = pair.b.nFaces;
}
BENCHMARK(BM_Intersection_FacetMath)->Unit(benchmark::kMillisecond)->Iterations(1);

using cgalbridge::Mesh;
using cgalbridge::toMesh;

void BM_Intersection_CgalCorefinement(benchmark::State& state)
{
    const Pair pair;
    for (auto _ : state) {
        state.PauseTiming();
        Mesh a = toMesh(pair.a), b = toMesh(pair.b), out;
        state.ResumeTiming();
        CGAL::Polygon_mesh_processing::corefine_and_compute_intersection(a, b, out);
        benchmark::DoNotOptimize(out.number_of_faces());
    }
}
BENCHMARK(BM_Intersection_CgalCorefinement)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
