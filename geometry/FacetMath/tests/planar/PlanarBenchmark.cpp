// 2D hulls of 10^6 points beside qhull and CGAL; triangulation of single faces of
// 10 to 10,000 vertices beside CGAL's constrained Delaunay triangulation; intersection
// of two 10,000-vertex stars beside GEOS (the engine under shapely).
#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolygonArray.h"
#include "FacetMath/planar/Hull2.h"
#include "FacetMath/planar/PolygonIntersection.h"
#include "FacetMath/planar/Triangulation.h"
#include "GeosReference.h"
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

// Made once, on the first call, from a fixed seed, so the hull benchmarks share the same points.
// Callers fetch it before their timed loop, which keeps the generation out of the measurement.
const Points& cloud()
{
    static const Points p = [] {
        std::mt19937 rng(1);
        return planar_test::randomPoints(rng, 1000000, false);
    }();
    return p;
}

// The seed is the vertex count, so both triangulators get the same face for the same n. Faces are
// kept in a std::map, whose elements do not move when others are added, so the references returned
// earlier stay valid.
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
        // convexHull_MN turns the polygon into its hull, so each iteration needs a new one.
        // Building it from the million points is part of the measured time.
        VelPolygon poly(p.data(), unsigned(p.size()));
        convexHull_MN(poly);
        benchmark::DoNotOptimize(poly.count);
    }
}
BENCHMARK(BM_Hull_FacetMath_GiftWrap)->Unit(benchmark::kMillisecond);

void BM_Hull_Qhull(benchmark::State& state)
{
    const Points& p = cloud();
    // The conversion to qhull's flat array is done once, outside the measurement.
    std::vector<coordT> coords;
    for (const Vector2& v : p) {
        coords.push_back(v.x);
        coords.push_back(v.y);
    }
    for (auto _ : state) {
        // Each iteration sets up and frees a whole qhull state, so both are timed along with the
        // hull itself. The vertex count has to be read before the state is freed.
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
        // Without this the back inserter would add each hull to the one before. Clearing a vector
        // keeps its capacity, so later iterations need not grow it again.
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
// Runs with 10, 100, 1000 and 10000 vertices, the same sizes as the CGAL benchmark below.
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
        // A new triangulation for each iteration, so building, marking and destroying it are all
        // timed.
        Cdt cdt;
        // The last argument closes the chain by adding the edge from the last point back to the
        // first.
        cdt.insert_constraint(c.begin(), c.end(), true);
        // Flood the faces from the infinite one, flipping the side at each constraint.
        for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
            f->info() = -1;
        std::vector<Cdt::Face_handle> stack{cdt.infinite_face()};
        // A side of 0 means outside, 1 inside and -1 not reached yet. The infinite face is outside
        // by definition, so the flood starts there.
        cdt.infinite_face()->info() = 0;
        int inside = 0;
        while (!stack.empty()) {
            Cdt::Face_handle f = stack.back();
            stack.pop_back();
            for (int i = 0; i < 3; ++i) {
                Cdt::Face_handle g = f->neighbor(i);
                // Skipping marked faces puts each face on the stack at most once, so the flood
                // ends and no face is counted twice.
                if (g->info() != -1)
                    continue;
                // Edge (f, i) is the one shared with neighbor(i). Crossing a constraint turns 0
                // into 1 or 1 into 0, and any other edge passes the side on unchanged.
                g->info() = cdt.is_constrained(Cdt::Edge(f, i)) ? 1 - f->info() : f->info();
                // Adds 1 for an inside face and 0 for an outside one, so the sum is the number of
                // triangles in the face.
                inside += g->info();
                stack.push_back(g);
            }
        }
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_Triangulate_CgalCdt)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond);

// Two stars of n vertices, the second turned and moved a little: their boundaries
// cross at many points (argument 0), or spiky stars of alternating radii 1 and 0.05
// whose spikes cross each other (argument 1).
const std::pair<Points, Points>& stars(unsigned n, bool spiky)
{
    // Keyed by size and kind together, so the library and GEOS benchmarks work on the same pair of
    // stars.
    static std::map<std::pair<unsigned, bool>, std::pair<Points, Points>> made;
    auto it = made.find({n, spiky});
    if (it != made.end())
        return it->second;
    Points a, b;
    if (spiky) {
        for (unsigned k = 0; k < 2; ++k) {
            Points& p = k ? b : a;
            // The second star has two vertices more: 2002 beside 2000. Adding two keeps an even n
            // even, so long and short radii still alternate where the loop closes. With an odd
            // count two long ones would meet there.
            const unsigned m = n + 2 * k;
            for (unsigned i = 0; i < m; ++i) {
                // The second star is turned by 0.3 / n and, on the next line, moved by 0.01 in x,
                // so its spikes do not coincide with those of the first.
                const double angle = 0.3 * k / n + i * 6.283185307179586 / m, r = i % 2 ? 0.05 : 1.0;
                p.emplace_back(r * std::cos(angle) + 0.01 * k, r * std::sin(angle));
            }
        }
    } else {
        // Both stars draw from one generator in turn, so the second has a shape of its own and is
        // not a moved copy of the first.
        std::mt19937 rng(n);
        a = planar_test::starPolygon(rng, n, 0.3);
        b = planar_test::moved(planar_test::starPolygon(rng, n, 0.3), 0.05, 0.02);
    }
    return made.emplace(std::make_pair(n, spiky), std::make_pair(a, b)).first->second;
}

void BM_PolygonIntersection_FacetMath(benchmark::State& state)
{
    const auto& ab = stars(unsigned(state.range(0)), state.range(1) != 0);
    VelPolygonArray result;
    for (auto _ : state) {
        intersectPolygons(planar_test::view(ab.first), planar_test::view(ab.second), result);
        benchmark::DoNotOptimize(result.count);
    }
}
// The first number is the vertex count, the second picks the spiky stars: 10000 vertices for the
// plain pair, 2000 for the spiky one.
BENCHMARK(BM_PolygonIntersection_FacetMath)->Args({10000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond);

void BM_PolygonIntersection_Geos(benchmark::State& state)
{
    const auto& ab = stars(unsigned(state.range(0)), state.range(1) != 0);
    // Declared before the polygons, so it is destroyed after them; they need its context to free
    // themselves.
    planar_test::Geos geos;
    const auto a = geos.polygon(ab.first), b = geos.polygon(ab.second);
    for (auto _ : state) {
        // The result is freed at the end of each iteration, so its destruction is timed too. The
        // input polygons are built once, before the loop.
        const auto common = geos.intersection(a, b);
        benchmark::DoNotOptimize(common.get());
    }
}
// Iterations(1) fixes the run at a single pass instead of letting the library repeat it, so each
// time shown is one sample.
BENCHMARK(BM_PolygonIntersection_Geos)->Args({10000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
