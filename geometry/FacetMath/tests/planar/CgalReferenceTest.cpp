// Hulls and triangulations against CGAL with exact predicates.
#include "CgalReference.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Hull2.h"
#include "FacetMath/planar/Triangulation.h"
#include "PlanarTestData.h"

#include <gtest/gtest.h>

#include <set>

using namespace vel;
using planar_test::Points;

namespace {

using CPoint = cgalref::Point2;

std::vector<CPoint> toCgal(const Points& p)
{
    std::vector<CPoint> r;
    for (const Vector2& v : p)
        r.emplace_back(v.x, v.y);
    return r;
}

std::set<std::pair<double, double>> asSet(const Points& p)
{
    std::set<std::pair<double, double>> s;
    for (const Vector2& v : p)
        s.emplace(v.x, v.y);
    return s;
}

std::set<std::pair<double, double>> asSet(const std::vector<CPoint>& p)
{
    std::set<std::pair<double, double>> s;
    for (const CPoint& v : p)
        s.emplace(v.x(), v.y());
    return s;
}

// Number of triangles of CGAL's constrained Delaunay triangulation inside the polygon.
int cgalInsideFaces(const Points& p) { return cgalref::constrained_triangles_inside(toCgal(p)); }

}  // namespace

TEST(CgalReference, PointHulls)
{
    std::mt19937 rng(51);
    for (int round = 0; round < 40; ++round) {
        const Points p = planar_test::randomPoints(rng, 3 + 25 * round, round % 2 == 0);
        const std::vector<CPoint> c = toCgal(p);
        const std::vector<CPoint> hull = cgalref::convex_hull_2(c);
        VelPolygon sorted(p.data(), unsigned(p.size())), wrapped(p.data(), unsigned(p.size()));
        convexHull_NlogN(p.data(), unsigned(p.size()), sorted);
        convexHull_MN(wrapped);
        EXPECT_EQ(asSet(Points(sorted.begin(), sorted.end())), asSet(hull)) << round;
        EXPECT_EQ(asSet(Points(wrapped.begin(), wrapped.end())), asSet(hull)) << round;
        EXPECT_EQ(sorted.count, hull.size());
    }
}

// Random loops, simple and not (grid-snapped ones have repeated points, collinear
// runs and vertices on other edges): the triangulation gives every loop its n - 2
// triangles and true; for the simple counter-clockwise loops (CGAL's judgement) the
// triangles are counter-clockwise under CGAL's exact orientation and as many as CGAL's
// constrained triangulation has inside.
TEST(CgalReference, TriangulationCoversTheSimpleFaces)
{
    std::mt19937 rng(53);
    int simple = 0, rejected = 0;
    for (int round = 0; round < 330; ++round) {
        // The last rounds are large faces, which take the grid-accelerated paths.
        const unsigned n = round < 300 ? 3 + round % 50 : 300 + 20 * (round - 300);
        Points p = round % 3 == 0
                       ? planar_test::starPolygon(rng, n)
                       : planar_test::gridStarPolygon(rng, n + 1, round < 300 ? 3 + round % 5 : 40 + round % 7);
        if (round % 5 == 4)
            std::swap(p[0], p[p.size() / 2]);
        if (round % 11 == 7)
            p = planar_test::reversed(p);
        const std::vector<CPoint> c = toCgal(p);
        // CGAL's simplicity test takes repeated points as a degeneracy too.
        const bool valid = cgalref::is_simple(c) && cgalref::polygon_orientation(c) == cgalref::COUNTERCLOCKWISE;
        for (bool optimal : {false, true}) {
            if (optimal && n > 100)
                continue;
            VelArray<TriangleIndices> tris;
            const bool ok = triangulate(PolygonRef(p.data(), unsigned(p.size())), tris, MaxMinTangent, optimal);
            EXPECT_TRUE(ok) << round << " optimal " << optimal;
            EXPECT_EQ(tris.count, p.size() - 2);
            if (!valid)
                continue;
            for (const TriangleIndices& t : tris)
                EXPECT_EQ(cgalref::orientation(c[t.a], c[t.b], c[t.c]), cgalref::LEFT_TURN);
        }
        if (valid) {
            EXPECT_EQ(cgalInsideFaces(p), int(p.size()) - 2) << round;
            ++simple;
        } else {
            ++rejected;
        }
    }
    EXPECT_GT(simple, 50);
    EXPECT_GT(rejected, 50);
}
