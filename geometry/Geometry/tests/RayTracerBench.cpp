// Ray queries on the KD tree of faceted round stones of about 2k and 10k faces,
// beside CGAL's AABB tree over the same triangles: the nearest crossing of lines
// through the stone, as the refraction and the cracks detector ask for it; and the
// build of the tree.
#include "CgalMesh.h"
#include "KDTreeRayTracer.h"
#include "TestSolids.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Polygon_mesh_processing/triangulate_faces.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using geometrytest::CgalKernel;
using geometrytest::CgalMesh;

POLYHEDRON Stone(int faces)
{
    return faces < 5000 ? geometrytest::RoundStone(41, 50) : geometrytest::RoundStone(101, 100);
}

std::vector<Ray> Lines(int count)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i)
        rays.push_back(MakeRay(VECTOR(unit(random), unit(random), unit(random)) * 3,
                               VECTOR(unit(random), unit(random), unit(random)) * -1));
    return rays;
}

void KdTreeNearest(benchmark::State& state)
{
    CKDTreeRayTracer tracer;
    tracer.Build(Stone(static_cast<int>(state.range(0))));
    const std::vector<Ray> rays = Lines(1000);
    for (auto _ : state)
        for (const Ray& ray : rays) {
            VECTOR point;
            int facet;
            tracer.FindNearestHit(ray, &point, &facet);
            benchmark::DoNotOptimize(facet);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(rays.size()));
}
BENCHMARK(KdTreeNearest)->Arg(2000)->Arg(10000);

// The tree's build, whose cost is the sorting of triangles into boxes.
void KdTreeBuild(benchmark::State& state)
{
    const POLYHEDRON stone = Stone(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CKDTreeRayTracer tracer;
        benchmark::DoNotOptimize(tracer.Build(stone));
    }
}
BENCHMARK(KdTreeBuild)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void CgalAabbFirstHit(benchmark::State& state)
{
    CgalMesh mesh = geometrytest::ToCgalMesh(Stone(static_cast<int>(state.range(0))));
    CGAL::Polygon_mesh_processing::triangulate_faces(mesh);
    using Primitive = CGAL::AABB_face_graph_triangle_primitive<CgalMesh>;
    CGAL::AABB_tree<CGAL::AABB_traits<CgalKernel, Primitive>> tree(faces(mesh).first, faces(mesh).second, mesh);
    tree.accelerate_distance_queries();
    const std::vector<Ray> rays = Lines(1000);
    for (auto _ : state)
        for (const Ray& ray : rays) {
            const CgalKernel::Ray_3 query(CgalKernel::Point_3(ray.origin.x, ray.origin.y, ray.origin.z),
                                          CgalKernel::Vector_3(ray.direction.x, ray.direction.y, ray.direction.z));
            benchmark::DoNotOptimize(tree.first_intersected_primitive(query));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(rays.size()));
}
BENCHMARK(CgalAabbFirstHit)->Arg(2000)->Arg(10000);

}  // namespace
