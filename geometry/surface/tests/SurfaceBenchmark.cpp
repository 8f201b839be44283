// Distance queries per second on a 20480-face sphere, the surface grid beside CGAL's
// AABB tree in the same run, and the time to build the grid.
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

constexpr int kQueries = 4096;

TestMesh& mesh()
{
    static TestMesh sphere = makeIcosphere(1.0, 5);  // 20480 faces
    return sphere;
}

// Query points spread over the cube a caller would set (the mesh's box grown by a
// tenth), or lying near the surface like the vertices of a second model of the same
// stone (0 and 1 as the benchmark's argument).
const std::vector<double>& queryPoints(bool nearSurface)
{
    static const std::vector<double> points[2] = {
        [] {
            std::mt19937_64 engine(5);
            std::uniform_real_distribution<double> coordinate(-1.1, 1.1);
            std::vector<double> p(3 * kQueries);
            for (double& c : p)
                c = coordinate(engine);
            return p;
        }(),
        [] {
            std::mt19937_64 engine(6);
            std::normal_distribution<double> direction;
            std::uniform_real_distribution<double> radius(0.95, 1.05);
            std::vector<double> p(3 * kQueries);
            for (int i = 0; i < kQueries; ++i) {
                const double x = direction(engine), y = direction(engine), z = direction(engine);
                const double k = radius(engine) / std::sqrt(x * x + y * y + z * z);
                p[3 * i] = k * x;
                p[3 * i + 1] = k * y;
                p[3 * i + 2] = k * z;
            }
            return p;
        }()};
    return points[nearSurface ? 1 : 0];
}

ISurfaceDistance64* makeDistance()
{
    ISSEStation* station = MakeStation();
    void* object = nullptr;
    station->Query(&kSurfaceDistanceId, &object);
    station->Release();
    return static_cast<ISurfaceDistance64*>(object);
}

const double kLower[3] = {-1.1, -1.1, -1.1}, kUpper[3] = {1.1, 1.1, 1.1};

void BM_SurfaceGridBuild(benchmark::State& state)
{
    ISurfaceDistance64* distance = makeDistance();
    for (auto _ : state) {
        distance->SetBox(kLower, kUpper);
        benchmark::DoNotOptimize(distance->BuildFromWrapInBox(&mesh()));
    }
    distance->Release();
}
BENCHMARK(BM_SurfaceGridBuild)->Unit(benchmark::kMillisecond);

void BM_SurfaceGridQueries(benchmark::State& state)
{
    ISurfaceDistance64* distance = makeDistance();
    distance->SetBox(kLower, kUpper);
    distance->BuildFromWrapInBox(&mesh());
    std::vector<double> out(kQueries);
    for (auto _ : state) {
        distance->Distances(out.data(), queryPoints(state.range(0) != 0).data(), kQueries);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    distance->Release();
}
BENCHMARK(BM_SurfaceGridQueries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CgalAabbTreeQueries(benchmark::State& state)
{
    std::vector<Point> points;
    for (const auto& v : mesh().vertices)
        points.emplace_back(v[0], v[1], v[2]);
    std::vector<std::vector<std::size_t>> polygons;
    for (const auto& t : mesh().triangles)
        polygons.push_back({std::size_t(t[0]), std::size_t(t[1]), std::size_t(t[2])});
    Mesh cgalMesh;
    CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, polygons, cgalMesh);
    Tree tree(faces(cgalMesh).first, faces(cgalMesh).second, cgalMesh);
    tree.accelerate_distance_queries();
    const std::vector<double>& p = queryPoints(state.range(0) != 0);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kQueries; ++i)
            sum += tree.squared_distance(Point(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_CgalAabbTreeQueries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
