/*
 * Checks three ways of building a 2D convex hull: from a point array by sorting, by gift wrapping
 * a polygon in place, and from the vertex loop of a simple polygon. Small cases pin the exact
 * corners and mostly their order, while random input is compared with qhull. Since qhull gives its
 * vertices in no useful order, those comparisons go through sets of coordinates, and separate
 * checks cover what a set hides: orientation and repeated corners.
 */
#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Hull2.h"
#include "PlanarTestData.h"
#include "frame/ExactOrientation.h"

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

using namespace vel;
using planar_test::indices;
using planar_test::Points;
using planar_test::points;

namespace {

using PointSet = std::set<std::pair<double, double>>;

// Drops order and repetition, so hulls that start at different corners compare equal. Coordinates
// are compared exactly, which works because hull corners are input points and not computed ones.
PointSet asSet(const Points& p)
{
    PointSet s;
    for (const Vector2& v : p)
        s.emplace(v.x, v.y);
    return s;
}

// Hull corners by qhull (strict corners only; collinear boundary points are not vertices).
PointSet qhullCorners(const Points& p)
{
    // qhull reads one flat array: x0, y0, x1, y1 and so on.
    std::vector<coordT> coords;
    for (const Vector2& v : p) {
        coords.push_back(v.x);
        coords.push_back(v.y);
    }
    qhT qh_qh;
    qhT* qh = &qh_qh;
    QHULL_LIB_CHECK
    qh_zero(qh, stderr);
    PointSet s;
    char options[] = "qhull";
    // False tells qhull that it does not own the coordinates, so it leaves the vector's memory
    // alone. If the run fails the set stays empty and the caller's comparison with a real hull
    // fails. The point id leads back to p, so the set holds the input's own values.
    if (qh_new_qhull(qh, 2, int(p.size()), coords.data(), False, options, nullptr, stderr) == 0) {
        vertexT* vertex;
        FORALLvertices
        {
            const int id = qh_pointid(qh, vertex->point);
            s.emplace(p[id].x, p[id].y);
        }
    }
    // Two steps free qhull's memory: first the long blocks, then the short ones with the allocator
    // itself.
    qh_freeqhull(qh, !qh_ALL);
    int curlong, totlong;
    qh_memfreeshort(qh, &curlong, &totlong);
    return s;
}

// Each edge and the one after it must make a strict left turn, so a collinear or repeated corner
// fails. The negated test also rejects NaN. A single point fails because its edges are zero, while
// an empty loop passes.
bool counterClockwiseStrict(const Points& h)
{
    for (size_t i = 0; i < h.size(); ++i)
        if (!((h[(i + 1) % h.size()] - h[i]) % (h[(i + 2) % h.size()] - h[(i + 1) % h.size()]) > 0))
            return false;
    return true;
}

}  // namespace

TEST(Hull2, SortedHullKnownCases)
{
    // The same array is passed to each call, so a call must replace the earlier result. In the
    // first case (1, 0) lies on the side from (0, 0) to (2, 0) and is left out, giving 0, 1, 3.
    VelArray<unsigned> out;
    const Points a = {{0, 0}, {2, 0}, {1, 0}, {1, 1}};
    EXPECT_EQ(indices(convexHull_NlogN(a.data(), 4, out)), (std::vector<unsigned>{0, 1, 3}));
    const Points same = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    EXPECT_EQ(indices(convexHull_NlogN(same.data(), 4, out)), (std::vector<unsigned>{0}));
    const Points two = {{1, 0}, {0, 0}};
    // The hull starts at the point of least x, here index 1, and not at the first input point.
    EXPECT_EQ(indices(convexHull_NlogN(two.data(), 2, out)), (std::vector<unsigned>{1, 0}));
    const Points line = {{0, 0}, {3, 3}, {1, 1}, {2, 2}};
    EXPECT_EQ(indices(convexHull_NlogN(line.data(), 4, out)), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(convexHull_NlogN(a.data(), 0, out).count, 0u);
    VelPolygon poly;
    convexHull_NlogN(a.data(), 4, poly);
    EXPECT_EQ(points(poly), (Points{{0, 0}, {2, 0}, {1, 1}}));
}

TEST(Hull2, GiftWrappingKnownCases)
{
    // Gift wrapping starts elsewhere than the sorted hull: at (1, 0) for this square. The last
    // case compares sets and so leaves the start open.
    VelPolygon sq(Points{{0, 0}, {1, 1}, {1, 0}, {0, 1}}.data(), 4);
    convexHull_MN(sq);
    EXPECT_EQ(points(sq), (Points{{1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    VelPolygon same(Points{{2, 2}, {2, 2}, {2, 2}, {2, 2}}.data(), 4);
    convexHull_MN(same);
    EXPECT_EQ(points(same), (Points{{2, 2}}));
    VelPolygon withInner(Points{{0, 0}, {0.5, 0.5}, {2, 0}, {1, 0}, {0, 2}}.data(), 5);
    convexHull_MN(withInner);
    EXPECT_EQ(asSet(points(withInner)), asSet(Points{{0, 0}, {2, 0}, {0, 2}}));
}

// Points within 1e-8 of the sides of a triangle: a wrap that picks the next corner by the
// squared cosine to the last direction cannot tell such turns apart (a squared cosine
// near 1 keeps the square of the angle) and leaves points outside its hull in nearly
// every such cloud. The wrap must hold every point on or inside each hull edge.
TEST(Hull2, GiftWrappingHoldsPointsNearlyOnItsEdges)
{
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    const Vector2 corner[3] = {{-1, -0.9}, {1.1, -1}, {0.1, 1}};
    for (int round = 0; round < 50; ++round) {
        // Odd rounds spread the points by up to 1e-8 about the sides, even rounds by 1e-11.
        const double eps = round % 2 ? 1e-8 : 1e-11;
        Points p(corner, corner + 3);
        for (int i = 0; i < 60; ++i) {
            const Vector2 a = corner[i % 3], b = corner[(i + 1) % 3];
            p.push_back(a + (b - a) * ((u(rng) + 1) / 2) + Vector2(u(rng), u(rng)) * eps);
        }
        VelPolygon wrapped(p.data(), unsigned(p.size()));
        convexHull_MN(wrapped);
        const Points h = points(wrapped);
        // Counts points strictly to the right of a hull edge. A point on the edge gives 0 and does
        // not count, so no tolerance is needed.
        unsigned outside = 0;
        for (size_t i = 0; i < h.size(); ++i)
            for (const Vector2& q : p)
                outside += exact::orient2(h[i], h[(i + 1) % h.size()], q) < 0;
        EXPECT_EQ(outside, 0u) << round;
        EXPECT_TRUE(counterClockwiseStrict(h)) << round;
    }
}

TEST(Hull2, PolygonHullKnownCases)
{
    VelArray<unsigned> out;
    VelPolygon poly;
    const Points sq = planar_test::square();
    // The two overloads start at different corners: the indices begin at 2, the polygon at vertex
    // 0.
    EXPECT_EQ(indices(convexHull(PolygonRef(sq.data(), 4), out)), (std::vector<unsigned>{2, 3, 0, 1}));
    convexHull(PolygonRef(sq.data(), 4), poly);
    EXPECT_EQ(points(poly), sq);
    const Points l = planar_test::lShape();
    // Vertex 3 is the inward corner of the L, the one vertex that the hull drops.
    EXPECT_EQ(indices(convexHull(PolygonRef(l.data(), 6), out)), (std::vector<unsigned>{0, 1, 2, 4, 5}));
    convexHull(PolygonRef(l.data(), 6), poly);
    EXPECT_EQ(points(poly), (Points{{0, 0}, {2, 0}, {2, 1}, {1, 2}, {0, 2}}));
}

// Random clouds with repeated and collinear points against qhull.
TEST(Hull2, PointHullsAgreeWithQhull)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        // Sizes run from 5 to 512 points, and the last argument alternates between rounds.
        const Points p = planar_test::randomPoints(rng, 5 + 13 * round, round % 2 == 1);
        const PointSet ref = qhullCorners(p);
        VelPolygon sorted;
        convexHull_NlogN(p.data(), unsigned(p.size()), sorted);
        EXPECT_EQ(asSet(points(sorted)), ref) << round;
        EXPECT_TRUE(counterClockwiseStrict(points(sorted))) << round;
        EXPECT_EQ(asSet(points(sorted)).size(), sorted.count) << "no repeated corner";

        VelPolygon wrapped(p.data(), unsigned(p.size()));
        convexHull_MN(wrapped);
        EXPECT_EQ(asSet(points(wrapped)), ref) << round;
        EXPECT_TRUE(counterClockwiseStrict(points(wrapped))) << round;
    }
}

TEST(Hull2, SimplePolygonHullsAgreeWithQhull)
{
    std::mt19937 rng(9);
    for (int round = 0; round < 60; ++round) {
        // Stars of 4 to 181 vertices; every third round passes 0.95 instead of 0.1.
        const Points p = planar_test::starPolygon(rng, 4 + round * 3, round % 3 == 0 ? 0.95 : 0.1);
        VelPolygon hull;
        convexHull(PolygonRef(p.data(), unsigned(p.size())), hull);
        EXPECT_EQ(asSet(points(hull)), qhullCorners(p)) << round;
        VelArray<unsigned> idx;
        convexHull(PolygonRef(p.data(), unsigned(p.size())), idx);
        ASSERT_EQ(idx.count, hull.count);
    }
}
