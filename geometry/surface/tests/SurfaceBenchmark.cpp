// Distance queries per second on a 20480-face sphere, on the same sphere flattened and on
// a noisy one, the surface library beside CGAL's AABB tree in the same run, and the time
// each takes to build.
#include "ISurfaceStation.h"
#include "TestMesh.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CGAL::AABB_face_graph_triangle_primitive<Mesh>>>;

// The mesh argument of every benchmark: kSphere the 20480-face sphere of radius 1, kFlat
// the same sphere flattened to 5 : 1 : 0.05, whose neighbouring faces meet at almost no
// angle, kNoisy the sphere with every vertex moved in or out by up to 3 % of the radius.
// The flat mesh gets 100,000 queries a round, the others 4096.
enum Kind { kSphere, kFlat, kNoisy };
const double kFlatScale[3] = {5, 1, 0.05};

int queryCount(Kind kind) { return kind == kFlat ? 100000 : 4096; }

TestMesh noisy(TestMesh m)
{
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> factor(0.97, 1.03);
    for (auto& v : m.vertices) {
        const double k = factor(engine);
        for (double& c : v)
            c *= k;
    }
    m.finish();
    return m;
}

TestMesh& mesh(Kind kind)
{
    static TestMesh sphere = makeIcosphere(1.0, 5);  // 20480 faces
    static TestMesh flattened = scaled(makeIcosphere(1.0, 5), {kFlatScale[0], kFlatScale[1], kFlatScale[2]});
    static TestMesh rough = noisy(makeIcosphere(1.0, 5));
    return kind == kFlat ? flattened : kind == kNoisy ? rough : sphere;
}

// The cube a caller would set: the mesh's box grown by a tenth.
void box(Kind kind, double lower[3], double upper[3])
{
    for (int k = 0; k < 3; ++k) {
        upper[k] = 1.1 * (kind == kFlat ? kFlatScale[k] : 1.0);
        lower[k] = -upper[k];
    }
}

// Query points spread over that cube, or lying near the surface like the vertices of a
// second model of the same stone (0 and 1 as the benchmark's first argument).
const std::vector<double>& queryPoints(bool nearSurface, Kind kind)
{
    static std::vector<double> made[2][3];
    std::vector<double>& p = made[nearSurface][kind];
    if (!p.empty())
        return p;
    const int n = queryCount(kind);
    p.resize(3 * n);
    if (!nearSurface) {
        std::mt19937_64 engine(5);
        std::uniform_real_distribution<double> coordinate(-1.1, 1.1);
        for (double& c : p)
            c = coordinate(engine);
    } else {
        std::mt19937_64 engine(6);
        std::normal_distribution<double> direction;
        std::uniform_real_distribution<double> radius(0.95, 1.05);
        for (int i = 0; i < n; ++i) {
            const double x = direction(engine), y = direction(engine), z = direction(engine);
            const double k = radius(engine) / std::sqrt(x * x + y * y + z * z);
            p[3 * i] = k * x;
            p[3 * i + 1] = k * y;
            p[3 * i + 2] = k * z;
        }
    }
    if (kind == kFlat)
        for (int i = 0; i < 3 * n; ++i)
            p[i] *= kFlatScale[i % 3];
    return p;
}

ISurfaceDistance64* makeDistance()
{
    ISSEStation* station = MakeStation();
    void* object = nullptr;
    station->Query(&kSurfaceDistanceId, &object);
    station->Release();
    return static_cast<ISurfaceDistance64*>(object);
}

void BM_SurfaceGridBuild(benchmark::State& state)
{
    const Kind kind = static_cast<Kind>(state.range(0));
    double lower[3], upper[3];
    box(kind, lower, upper);
    ISurfaceDistance64* distance = makeDistance();
    for (auto _ : state) {
        distance->SetBox(lower, upper);
        benchmark::DoNotOptimize(distance->BuildFromWrapInBox(&mesh(kind)));
    }
    distance->Release();
}
BENCHMARK(BM_SurfaceGridBuild)->Arg(kSphere)->Arg(kFlat)->Arg(kNoisy)->Unit(benchmark::kMillisecond);

// Every query benchmark: points over the cube (0) or near the surface (1), on each mesh.
void queryCases(benchmark::internal::Benchmark* b)
{
    for (Kind kind : {kSphere, kFlat, kNoisy})
        for (int nearSurface : {0, 1})
            b->Args({nearSurface, kind});
}

void BM_SurfaceGridQueries(benchmark::State& state)
{
    const bool nearSurface = state.range(0) != 0;
    const Kind kind = static_cast<Kind>(state.range(1));
    double lower[3], upper[3];
    box(kind, lower, upper);
    ISurfaceDistance64* distance = makeDistance();
    distance->SetBox(lower, upper);
    distance->BuildFromWrapInBox(&mesh(kind));
    const int n = queryCount(kind);
    std::vector<double> out(n);
    for (auto _ : state) {
        distance->Distances(out.data(), queryPoints(nearSurface, kind).data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    distance->Release();
}
BENCHMARK(BM_SurfaceGridQueries)->Apply(queryCases)->Unit(benchmark::kMillisecond);

Mesh cgalMesh(Kind kind)
{
    std::vector<Point> points;
    for (const auto& v : mesh(kind).vertices)
        points.emplace_back(v[0], v[1], v[2]);
    std::vector<std::vector<std::size_t>> polygons;
    for (const auto& t : mesh(kind).triangles)
        polygons.push_back({std::size_t(t[0]), std::size_t(t[1]), std::size_t(t[2])});
    Mesh m;
    CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, polygons, m);
    return m;
}

void BM_CgalAabbTreeBuild(benchmark::State& state)
{
    const Mesh m = cgalMesh(static_cast<Kind>(state.range(0)));
    for (auto _ : state) {
        Tree tree(faces(m).first, faces(m).second, m);
        tree.accelerate_distance_queries();
        benchmark::DoNotOptimize(&tree);
    }
}
BENCHMARK(BM_CgalAabbTreeBuild)->Arg(kSphere)->Arg(kFlat)->Arg(kNoisy)->Unit(benchmark::kMillisecond);

void BM_CgalAabbTreeQueries(benchmark::State& state)
{
    const bool nearSurface = state.range(0) != 0;
    const Kind kind = static_cast<Kind>(state.range(1));
    const Mesh m = cgalMesh(kind);
    Tree tree(faces(m).first, faces(m).second, m);
    tree.accelerate_distance_queries();
    const std::vector<double>& p = queryPoints(nearSurface, kind);
    const int n = queryCount(kind);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += tree.squared_distance(Point(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CgalAabbTreeQueries)->Apply(queryCases)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
