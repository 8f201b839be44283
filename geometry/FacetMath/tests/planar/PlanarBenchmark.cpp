// 2D hulls of 10^6 points beside qhull and CGAL; triangulation of single faces of
// 10 to 10,000 vertices beside CGAL's constrained Delaunay triangulation.
#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Hull2.h"
#include "FacetMath/planar/Triangulation.h"
#include "PlanarTestData.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/convex_hull_2.h>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <benchmark/benchmark.h>

using namespace vel;
using planar_test::Points;

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;

const Points& cloud()
{
    static const Points p = [] {
        std::mt19937 rng(1);
        return planar_test::randomPoints(rng, 1000000, false);
    }();
    return p;
}

const Points& face(unsigned n)
{
    static std::map<unsigned, Points> faces;
    auto it = faces.find(n);
    if (it == faces.end()) {
        std::mt19937 rng(n);
        it = faces.emplace(n, planar_test::starPolygon(rng, n, 0.3)).first;
    }
    return it->second;
}

void BM_Hull_FacetMath_NlogN(benchmark::State& state)
{
    const Points& p = cloud();
    VelArray<unsigned> out;
    for (auto _ : state) {
        convexHull_NlogN(p.data(), unsigned(p.size()), out);
        benchmark::DoNotOptimize(out.count);
    }
}
BENCHMARK(BM_Hull_FacetMath_NlogN)->Unit(benchmark::kMillisecond);

void BM_Hull_FacetMath_GiftWrap(benchmark::State& state)
{
    const Points& p = cloud();
    for (auto _ : state) {
        VelPolygon poly(p.data(), unsigned(p.size()));
        convexHull_MN(poly);
        benchmark::DoNotOptimize(poly.count);
    }
}
BENCHMARK(BM_Hull_FacetMath_GiftWrap)->Unit(benchmark::kMillisecond);

void BM_Hull_Qhull(benchmark::State& state)
{
    const Points& p = cloud();
    std::vector<coordT> coords;
    for (const Vector2& v : p) {
        coords.push_back(v.x);
        coords.push_back(v.y);
    }
    for (auto _ : state) {
        qhT qh_qh;
        qhT* qh = &qh_qh;
        qh_zero(qh, stderr);
        char options[] = "qhull";
        const int err = qh_new_qhull(qh, 2, int(p.size()), coords.data(), False, options, nullptr, stderr);
        benchmark::DoNotOptimize(err);
        benchmark::DoNotOptimize(qh->num_vertices);
        qh_freeqhull(qh, !qh_ALL);
        int curlong, totlong;
        qh_memfreeshort(qh, &curlong, &totlong);
    }
}
BENCHMARK(BM_Hull_Qhull)->Unit(benchmark::kMillisecond);

void BM_Hull_Cgal(benchmark::State& state)
{
    const Points& p = cloud();
    std::vector<K::Point_2> c;
    for (const Vector2& v : p)
        c.emplace_back(v.x, v.y);
    std::vector<K::Point_2> hull;
    for (auto _ : state) {
        hull.clear();
        CGAL::convex_hull_2(c.begin(), c.end(), std::back_inserter(hull));
        benchmark::DoNotOptimize(hull.size());
    }
}
BENCHMARK(BM_Hull_Cgal)->Unit(benchmark::kMillisecond);

void BM_Triangulate_FacetMath(benchmark::State& state)
{
    const Points& p = face(unsigned(state.range(0)));
    VelArray<TriangleIndices> out;
    for (auto _ : state) {
        const bool ok = triangulate(PolygonRef(p.data(), unsigned(p.size())), out, MaxMinTangent);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_Triangulate_FacetMath)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond);

// CGAL's constrained Delaunay triangulation of the face, with the inside marked.
void BM_Triangulate_CgalCdt(benchmark::State& state)
{
    const Points& p = face(unsigned(state.range(0)));
    using Fb = CGAL::Constrained_triangulation_face_base_2<K, CGAL::Triangulation_face_base_with_info_2<int, K>>;
    using Tds = CGAL::Triangulation_data_structure_2<CGAL::Triangulation_vertex_base_2<K>, Fb>;
    using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;
    std::vector<K::Point_2> c;
    for (const Vector2& v : p)
        c.emplace_back(v.x, v.y);
    for (auto _ : state) {
        Cdt cdt;
        cdt.insert_constraint(c.begin(), c.end(), true);
        // Flood the faces from the infinite one, flipping the side at each constraint.
        for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
            f->info() = -1;
        std::vector<Cdt::Face_handle> stack{cdt.infinite_face()};
        cdt.infinite_face()->info() = 0;
        int inside = 0;
        while (!stack.empty()) {
            Cdt::Face_handle f = stack.back();
            stack.pop_back();
            for (int i = 0; i < 3; ++i) {
                Cdt::Face_handle g = f->neighbor(i);
                if (g->info() != -1)
                    continue;
                g->info() = cdt.is_constrained(Cdt::Edge(f, i)) ? 1 - f->info() : f->info();
                inside += g->info();
                stack.push_back(g);
            }
        }
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_Triangulate_CgalCdt)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond);

}  // namespace
