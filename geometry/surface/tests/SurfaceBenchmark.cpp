// Distance queries per second on a 20480-face sphere and on the same sphere flattened,
// the surface grid beside CGAL's AABB tree in the same run, and the time to build the
// grid.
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

// The second argument of every benchmark picks the mesh: 0 the 20480-face sphere of
// radius 1, 1 the same sphere flattened to 5 : 1 : 0.05, whose neighbouring faces meet
// at almost no angle. The sphere gets 4096 queries a round, the flat mesh 100,000.
const double kFlatScale[3] = {5, 1, 0.05};

int queryCount(bool flat) { return flat ? 100000 : 4096; }

TestMesh& mesh(bool flat)
{
    static TestMesh sphere = makeIcosphere(1.0, 5);  // 20480 faces
    static TestMesh flattened = scaled(makeIcosphere(1.0, 5), {kFlatScale[0], kFlatScale[1], kFlatScale[2]});
    return flat ? flattened : sphere;
}

// The cube a caller would set: the mesh's box grown by a tenth.
void box(bool flat, double lower[3], double upper[3])
{
    for (int k = 0; k < 3; ++k) {
        upper[k] = 1.1 * (flat ? kFlatScale[k] : 1.0);
        lower[k] = -upper[k];
    }
}

// Query points spread over that cube, or lying near the surface like the vertices of a
// second model of the same stone (0 and 1 as the benchmark's first argument).
const std::vector<double>& queryPoints(bool nearSurface, bool flat)
{
    static std::vector<double> made[2][2];
    std::vector<double>& p = made[nearSurface][flat];
    if (!p.empty())
        return p;
    const int n = queryCount(flat);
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
    if (flat)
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
    const bool flat = state.range(0) != 0;
    double lower[3], upper[3];
    box(flat, lower, upper);
    ISurfaceDistance64* distance = makeDistance();
    for (auto _ : state) {
        distance->SetBox(lower, upper);
        benchmark::DoNotOptimize(distance->BuildFromWrapInBox(&mesh(flat)));
    }
    distance->Release();
}
BENCHMARK(BM_SurfaceGridBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SurfaceGridQueries(benchmark::State& state)
{
    const bool nearSurface = state.range(0) != 0, flat = state.range(1) != 0;
    double lower[3], upper[3];
    box(flat, lower, upper);
    ISurfaceDistance64* distance = makeDistance();
    distance->SetBox(lower, upper);
    distance->BuildFromWrapInBox(&mesh(flat));
    const int n = queryCount(flat);
    std::vector<double> out(n);
    for (auto _ : state) {
        distance->Distances(out.data(), queryPoints(nearSurface, flat).data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    distance->Release();
}
BENCHMARK(BM_SurfaceGridQueries)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond);

void BM_CgalAabbTreeQueries(benchmark::State& state)
{
    const bool nearSurface = state.range(0) != 0, flat = state.range(1) != 0;
    std::vector<Point> points;
    for (const auto& v : mesh(flat).vertices)
        points.emplace_back(v[0], v[1], v[2]);
    std::vector<std::vector<std::size_t>> polygons;
    for (const auto& t : mesh(flat).triangles)
        polygons.push_back({std::size_t(t[0]), std::size_t(t[1]), std::size_t(t[2])});
    Mesh cgalMesh;
    CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, polygons, cgalMesh);
    Tree tree(faces(cgalMesh).first, faces(cgalMesh).second, cgalMesh);
    tree.accelerate_distance_queries();
    const std::vector<double>& p = queryPoints(nearSurface, flat);
    const int n = queryCount(flat);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += tree.squared_distance(Point(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CgalAabbTreeQueries)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
