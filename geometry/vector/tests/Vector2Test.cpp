// The 2D half of the vector library against Boost.Geometry's area, convexity and overlay.
#include "Polygon2.h"

#include <boost/geometry.hpp>
#include <boost/geometry/algorithms/is_convex.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

namespace bg = boost::geometry;
using Point = bg::model::d2::point_xy<double>;
using Polygon = bg::model::polygon<Point, false>;  // counter-clockwise
using MultiPolygon = bg::model::multi_polygon<Polygon>;

// The points come without a repeated first point. bg::correct closes the ring and reverses a
// clockwise one, so the areas taken from the result are not negative.
Polygon toBoost(const std::vector<VECTOR2>& points)
{
    Polygon polygon;
    for (const VECTOR2& p : points)
        bg::append(polygon.outer(), Point(p.x, p.y));
    bg::correct(polygon);
    return polygon;
}

// A triangle's corners are where its consecutive edge lines meet.
Polygon toBoost(const TRIANGLE2& t)
{
    // The order gives the start of edge 0, its end, then the end of edge 1. For the lines y = 0, x
    // + y = 1 and x = 0 that is (0, 0), (1, 0), (0, 1).
    return toBoost({lines_intersect(t.edge[2], t.edge[0]), lines_intersect(t.edge[0], t.edge[1]),
                    lines_intersect(t.edge[1], t.edge[2])});
}

// Line i runs from point i to its successor; the modulo joins the last point back to the first.
// POLYGON2 only points at such a list, so callers keep the returned vector alive while they use
// it.
std::vector<LINE2> edgeLines(const std::vector<VECTOR2>& points)
{
    std::vector<LINE2> lines;
    for (size_t i = 0; i < points.size(); ++i)
        lines.emplace_back(points[i], points[(i + 1) % points.size()]);
    return lines;
}

// Random simple counter-clockwise polygons: star-shaped around (10, -4), with deep
// notches, so that most of them are concave.
std::vector<VECTOR2> randomStar(std::mt19937_64& engine, int count)
{
    // The lower bound keeps every corner away from the centre, and the wide spread against the
    // upper bound makes the notches.
    std::uniform_real_distribution<double> radius(0.2, 3.0);
    // Neighbouring corners are between 0.2 / count and 1.8 / count of a turn apart. At count 4 the
    // widest gap is 0.45 of a turn; at count 3 it could reach 0.6 and leave the centre outside, so
    // count must be at least 4.
    std::uniform_real_distribution<double> jitter(0, 0.8);
    std::vector<VECTOR2> points;
    for (int i = 0; i < count; ++i) {
        // Gaps below half a turn keep the centre inside, so the points run counter-clockwise.
        const double a = 2 * 3.141592653589793 * (i + jitter(engine)) / count;
        const double r = radius(engine);
        points.emplace_back(r * std::cos(a) + 10, r * std::sin(a) - 4);
    }
    return points;
}

// Checks a triangulation by area and overlay, without expecting particular triangles. No triangle
// may leave the polygon, and both the sum of the areas and the area of the union must equal the
// polygon's. An overlap would make the sum exceed the union, and a gap would leave the union
// short. The ASSERT macros return from this function only, so a caller goes on to its next shape.
void expectTriangulationCovers(const std::vector<VECTOR2>& points, bool inGeneralPosition)
{
    // Two more than the count - 2 triangles that threeangulation may write.
    std::vector<TRIANGLE2> triangles(points.size());
    const int n = threeangulation(triangles.data(), points.data(), static_cast<int>(points.size()));
    // Corners that became straight are dropped, so a polygon with collinear corners
    // needs fewer triangles.
    ASSERT_GE(static_cast<int>(points.size()) - 2, n);
    ASSERT_GT(n, 0);
    // Without corners that line up, none is dropped and the count must be exact.
    if (inGeneralPosition) {
        ASSERT_EQ(static_cast<int>(points.size()) - 2, n);
    }
    const Polygon polygon = toBoost(points);
    const double area = bg::area(polygon);
    MultiPolygon covered;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const Polygon t = toBoost(triangles[i]);
        sum += bg::area(t);
        EXPECT_GT(bg::area(t), 0.0) << "triangle " << i;
        MultiPolygon outside;
        bg::difference(t, polygon, outside);
        // Corners are recomputed from intersecting lines, so rounding can leave a sliver outside;
        // the limit scales with the polygon's area.
        EXPECT_LT(bg::area(outside), 1e-9 * area) << "triangle " << i << " leaves the polygon";
        MultiPolygon merged;
        // covered is an input of the union, so the result goes to a separate object first and is
        // copied back.
        bg::union_(covered, t, merged);
        covered = merged;
    }
    EXPECT_NEAR(area, sum, 1e-9 * area);
    EXPECT_NEAR(area, bg::area(covered), 1e-9 * area) << "triangles overlap or leave gaps";
}

// Compares polygonArea and is_convex with Boost on 200 random polygons of 4 to 20 corners. The
// fixed seed gives the engine the same sequence on each run.
TEST(Vector2Algebra, AreaAndConvexityMatchBoostGeometry)
{
    std::mt19937_64 engine(7);
    int concave = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const std::vector<VECTOR2> points = randomStar(engine, 4 + trial % 17);
        const Polygon polygon = toBoost(points);
        // Guards the generator: the comparisons mean something only for a simple polygon.
        ASSERT_TRUE(bg::is_valid(polygon));
        EXPECT_NEAR(bg::area(polygon), polygonArea(points.data(), static_cast<int>(points.size())), 1e-12);
        // The same corners in the opposite order must give the same area with the sign flipped.
        std::vector<VECTOR2> reversed(points.rbegin(), points.rend());
        EXPECT_NEAR(-bg::area(polygon), polygonArea(reversed.data(), static_cast<int>(reversed.size())), 1e-12);

        std::vector<LINE2> lines = edgeLines(points);
        // edges borrows the storage of lines, which must not be resized while edges is in use.
        const POLYGON2 edges{lines.data(), static_cast<int>(lines.size())};
        const bool convex = bg::is_convex(polygon.outer());
        EXPECT_EQ(convex ? 1 : 0, is_convex(edges)) << "trial " << trial;
        concave += convex ? 0 : 1;
    }
    EXPECT_GT(concave, 50);  // the cases are not all convex
}

// Random stars have 4 to 28 corners and must give exactly count - 2 triangles. The fixed shapes
// are passed with false because their corners line up, such as the tooth tops of the comb at y =
// 3, so fewer triangles are allowed.
TEST(Vector2Algebra, EarClippingCoversConcavePolygons)
{
    std::mt19937_64 engine(11);
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        expectTriangulationCovers(randomStar(engine, 4 + trial % 25), true);
    }
    // Shapes where a naive ear test cuts across a notch: an L, a comb and a spiral-like hook.
    const std::vector<std::vector<VECTOR2>> shapes = {{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}},
                                                      {{0, 0},
                                                       {7, 0},
                                                       {7, 3},
                                                       {6, 3},
                                                       {6, 1},
                                                       {5, 1},
                                                       {5, 3},
                                                       {4, 3},
                                                       {4, 1},
                                                       {3, 1},
                                                       {3, 3},
                                                       {2, 3},
                                                       {2, 1},
                                                       {1, 1},
                                                       {1, 3},
                                                       {0, 3}},
                                                      {{0, 0},
                                                       {6, 0},
                                                       {6, 6},
                                                       {1, 6},
                                                       {1, 2},
                                                       {4, 2},
                                                       {4, 4},
                                                       {3, 4},
                                                       {3, 3},
                                                       {2, 3},
                                                       {2, 5},
                                                       {5, 5},
                                                       {5, 1},
                                                       {0, 1}}};
    for (const auto& shape : shapes) {
        // The shapes have 6, 16 and 14 corners, so the size is enough to tell which one failed.
        SCOPED_TRACE(shape.size());
        expectTriangulationCovers(shape, false);
    }
}

// Pins down exact output on the smallest case with two triangles, then the results for clockwise,
// too short and noisy input.
TEST(Vector2Algebra, UnitSquareInBothOrders)
{
    const VECTOR2 ccw[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const VECTOR2 cw[] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    TRIANGLE2 t[2];
    ASSERT_EQ(2, threeangulation(t, ccw, 4));
    const double r = 1 / std::sqrt(2.0);
    struct Edge {
        double nx, ny, c;
    };
    // The first ear is cut at corner (0, 0), with edges to (1, 0), on to (0, 1) and back. Normals
    // are unit length and point outward, and c is minus the normal times a point on the line: for
    // (r, r) and (1, 0) that is -r.
    const Edge expected[] = {{0, -1, 0}, {r, r, -r}, {-1, 0, 0}};
    for (int e = 0; e < 3; ++e) {
        EXPECT_NEAR(expected[e].nx, t[0].edge[e].normal.x, 1e-15) << e;
        EXPECT_NEAR(expected[e].ny, t[0].edge[e].normal.y, 1e-15) << e;
        EXPECT_NEAR(expected[e].c, t[0].edge[e].c, 1e-15) << e;
    }
    EXPECT_EQ(0, threeangulation(t, cw, 4));
    EXPECT_EQ(1.0, polygonArea(ccw, 4));
    EXPECT_EQ(-1.0, polygonArea(cw, 4));
    // Two points enclose nothing and leave no room for a triangle, so both routines return 0.
    EXPECT_EQ(0.0, polygonArea(ccw, 2));
    EXPECT_EQ(0, threeangulation(t, ccw, 2));
    // Repeated and collinear points are dropped instead of making slivers.
    const VECTOR2 noisy[] = {{0, 0}, {0.5, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Room for 6 - 2 triangles. Only the total area is checked, since dropped points lower the
    // number.
    TRIANGLE2 four[4];
    const int n = threeangulation(four, noisy, 6);
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += bg::area(toBoost(four[i]));
    EXPECT_NEAR(1.0, sum, 1e-12);
}

TEST(Vector2Algebra, LinesAndVectors)
{
    // The lines x = 2 and y = 3, each written as normal . p + c = 0.
    const VECTOR2 p = lines_intersect(LINE2(VECTOR2(1, 0), -2), LINE2(VECTOR2(0, 1), -3));
    EXPECT_EQ(1, p == VECTOR2(2, 3));
    // Parallel lines, here x = 2 and x = 3.5, yield the zero vector.
    EXPECT_EQ(1, lines_intersect(LINE2(VECTOR2(1, 0), -2), LINE2(VECTOR2(-2, 0), 7)) == getZeroVector2());
    const LINE2 x((VECTOR2(0, 0)), VECTOR2(1, 0));
    // The normal lies to the right of the direction of travel, which is outward on a
    // counter-clockwise polygon.
    EXPECT_EQ(1, x.normal == VECTOR2(0, -1));
    EXPECT_EQ(0.0, x.c);
    // Two random lines meet where both equations hold.
    const LINE2 a(VECTOR2(0.3, -1.7), VECTOR2(2.5, 4.1)), b(VECTOR2(-3, 2), VECTOR2(5, -1));
    const VECTOR2 m = lines_intersect(a, b);
    EXPECT_NEAR(0.0, (a.normal | m) + a.c, 1e-12);
    EXPECT_NEAR(0.0, (b.normal | m) + b.c, 1e-12);

    EXPECT_EQ(1.0, VECTOR2(1, 0) & VECTOR2(0, 1));
    EXPECT_EQ(5.0, VECTOR2(3, 4).abs());
    EXPECT_EQ(5.0, abs(VECTOR2(-3, 4)));
    EXPECT_EQ(1, VECTOR2(3, 4).fix(10) == VECTOR2(6, 8));
    EXPECT_EQ(1, VECTOR2(2, 0).project(VECTOR2(3, 7)) == VECTOR2(3, 0));
    // The steps run (1, 2), (2, 3), (8, 12), (6, 10), (3, 5); each value is exact in binary, so ==
    // can be used.
    VECTOR2 v(1, 2);
    v += VECTOR2(1, 1);
    v *= 4;
    v -= VECTOR2(2, 2);
    v /= 2;
    EXPECT_EQ(1, v == VECTOR2(3, 5));
    EXPECT_EQ(1, -v + +v == getZeroVector2());
    EXPECT_EQ(1, 2.0 * v - v * 2.0 == VECTOR2(0, 0));
    EXPECT_EQ(1, v / 0.5 != v);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(0, VECTOR2(nan, 0) == VECTOR2(nan, 0));
    EXPECT_EQ(1, VECTOR2(nan, 0) != VECTOR2(nan, 0));

    // A polygon with no edges is convex; one reflex corner is not.
    EXPECT_EQ(1, is_convex(POLYGON2{}));
    // The corner (2, 1) is reflex: the edges (2, 1) and (2, -1) meeting there have cross product
    // -4, while the whole polygon runs counter-clockwise.
    std::vector<LINE2> arrow = edgeLines({{0, 0}, {2, 1}, {4, 0}, {2, 3}});
    EXPECT_EQ(0, is_convex(POLYGON2{arrow.data(), 4}));
}

}  // namespace
