#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Extents.h"
#include "FacetMath/planar/PolygonShapes.h"
#include "GeosReference.h"
#include "planar/RandomGrowth.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vel;
using planar_test::indices;
using planar_test::Points;
using planar_test::points;

namespace {

void expectNear(const Points& got, const Points& want, double tol = 1e-12)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, tol) << i;
        EXPECT_NEAR(got[i].y, want[i].y, tol) << i;
    }
}

// A point generator that repeats a short list of points.
struct Cycle {
    Points points;
    size_t next = 0;
    Vector2 operator()() { return points[next++ % points.size()]; }
};

}  // namespace

TEST(PolygonShapes, Simplification)
{
    const Points sq = planar_test::square();
    VelArray<unsigned> idx;
    EXPECT_EQ(indices(simplifyPolygon(PolygonRef(sq.data(), 4), 0.7, idx)), (std::vector<unsigned>{0, 1, 2, 3}));
    EXPECT_EQ(indices(simplifyPolygon(PolygonRef(sq.data(), 4), 0.8, idx)), (std::vector<unsigned>{2, 3, 1}));
    const Points mid = {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}};
    EXPECT_EQ(indices(simplifyPolygon(PolygonRef(mid.data(), 8), 0.1, idx)), (std::vector<unsigned>{6, 0, 2, 4}));
    const Points tri = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_EQ(indices(simplifyPolygon(PolygonRef(tri.data(), 3), 100, idx)), (std::vector<unsigned>{0, 1, 2}));
    // Both neighbours of a removed vertex take their new errors before either sinks
    // in the heap: sinking the previous one against the next one's old error would
    // remove other vertices (4, 5, 1 here).
    const Points hexagon = {{4, 7}, {8, 3}, {7, 6}, {6, 5}, {8, 7}, {5, 6}};
    EXPECT_EQ(indices(simplifyPolygon(PolygonRef(hexagon.data(), 6), 4, idx)), (std::vector<unsigned>{5, 1, 2}));
    VelPolygon out;
    simplifyPolygon(PolygonRef(mid.data(), 8), 0.1, out);
    EXPECT_EQ(points(out), (Points{{0, 1}, {0, 0}, {1, 0}, {1, 1}}));

    // A finely sampled circle keeps its shape within the tolerance: every removed input
    // vertex lies within tol of the thinned loop.
    VelPolygon circle;
    makeRegularPolygon(circle, 400, 1);
    simplifyPolygon(circle, 1e-3, idx);
    EXPECT_LT(idx.count, 150u);
    EXPECT_GT(idx.count, 10u);
    VelPolygon thin;
    simplifyPolygon(circle, 1e-3, thin);
    for (const Vector2& p : circle) {
        unsigned at;
        bool onEdge;
        EXPECT_LT(std::fabs(distance(thin, p, at, onEdge).value), 1e-3);
    }
}

TEST(PolygonShapes, RegularAndRectangle)
{
    VelPolygon p;
    expectNear(points(makeRegularPolygon(p, 4, 2)), {{0, 2}, {-2, 0}, {0, -2}, {2, 0}});
    EXPECT_EQ(points(makeRegularPolygon(p, 2, 5)), (Points{{0, 1}, {0, -1}}));
    EXPECT_EQ(points(makeRegularPolygon(p, 1, 5)), (Points{{0, 0}}));
    EXPECT_EQ(makeRegularPolygon(p, 0, 5).count, 0u);
    Rectangle2 r;
    r.a = 2;
    r.b = 1;
    r.spin = Spin2::fromCosSin(1, 0);
    r.o = Vector2(10, 0);
    EXPECT_EQ(points(makeRectanglePolygon(r, p)), (Points{{12, 1}, {8, 1}, {8, -1}, {12, -1}}));
}

// The builders give simple counter-clockwise (convex) polygons of random points
// of the square that GEOS accepts, drawn by rejection: the sizes here are those
// whose draws end within a second (a simple polygon of 12 points takes some 4 000
// loops, a convex one of 40 some two million points).
TEST(PolygonShapes, RandomPolygonsAreSimple)
{
    planar_test::Geos geos;
    for (unsigned n : {3u, 5u, 12u, 40u}) {
        VelPolygon c;
        makeRandomPolygon(c, n, true);
        ASSERT_EQ(c.count, n);
        EXPECT_TRUE(isConvex(c)) << n;
        EXPECT_GT(c.area(), 0) << n;
        EXPECT_TRUE(geos.isValid(geos.polygon(points(c)))) << n;
        for (const Vector2& v : c)
            EXPECT_TRUE(std::fabs(v.x) <= 1 && std::fabs(v.y) <= 1);
        if (n > 12)
            continue;
        VelPolygon p;
        makeRandomPolygon(p, n);
        ASSERT_EQ(p.count, n);
        EXPECT_GT(p.area(), 0) << n;
        EXPECT_FALSE(isSelfIntersected(p)) << n;
        EXPECT_TRUE(geos.isValid(geos.polygon(points(p)))) << n;
        for (const Vector2& v : p)
            EXPECT_TRUE(std::fabs(v.x) <= 1 && std::fabs(v.y) <= 1);
    }
    VelPolygon two;
    EXPECT_EQ(makeRandomPolygon(two, 2).count, 2u);
}

// Each generator keeps one sequence for all callers: a call on a second thread goes on
// where the first thread's call left it instead of starting afresh.
TEST(PolygonShapes, GeneratorsShareOneSequence)
{
    for (bool convex : {false, true}) {
        Points first, second;
        auto draw = [convex](Points& out) {
            VelPolygon p;
            makeRandomPolygon(p, 6, convex);
            out = points(p);
        };
        std::thread(draw, std::ref(first)).join();
        std::thread(draw, std::ref(second)).join();
        ASSERT_EQ(first.size(), 6u);
        ASSERT_EQ(second.size(), 6u);
        EXPECT_NE(first, second) << convex;
    }
}

// The drawing loops of the random polygons depend only on where the generator stands in
// its sequence. Once a whole period has gone by without success the same draws come
// again and the loop could never end: it gives up there. A generator of period 2 whose
// points lie inside the triangle never grows it; one of period 4 that always draws a bow
// tie never gives a simple loop; a generator that reaches outside does grow the polygon.
TEST(PolygonShapes, DrawingGivesUpAfterAWholePeriodInVain)
{
    VelPolygon triangle(Points{{-1, -1}, {1, -1}, {0, 1}}.data(), 3);
    Cycle inside{{{0, 0}, {0.1, 0}}};
    EXPECT_FALSE(detail::growConvexPolygon(triangle, 4, inside, 2));
    EXPECT_EQ(triangle.count, 3u);
    EXPECT_EQ(inside.next, 2u);
    Cycle outside{{{0, 0}, {0, -2}}};
    EXPECT_TRUE(detail::growConvexPolygon(triangle, 4, outside, 2));
    EXPECT_EQ(triangle.count, 4u);

    Points loop(4);
    Cycle bowTie{planar_test::bowTie()};
    EXPECT_FALSE(detail::drawSimpleLoop(loop.data(), 4, bowTie, 3));
    EXPECT_EQ(bowTie.next, 12u);
    Cycle square{planar_test::square()};
    EXPECT_TRUE(detail::drawSimpleLoop(loop.data(), 4, square, 3));
    EXPECT_EQ(loop, planar_test::square());
}
