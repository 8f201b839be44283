#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolygonArray.h"
#include "FacetMath/planar/PolygonIntersection.h"
#include "GeosReference.h"

#include <gtest/gtest.h>

using namespace vel;
using planar_test::moved;
using planar_test::Points;
using planar_test::totalArea;
using planar_test::view;

namespace {

// Whether two edges of the loops overlap along a common line (a shared stretch of
// boundary, whose treatment is left open).
bool shareBoundary(const Points& a, const Points& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) {
            const Vector2 &p = a[i], &q = a[(i + 1) % a.size()], &r = b[j], &s = b[(j + 1) % b.size()];
            if ((q - p) % (r - p) != 0 || (q - p) % (s - p) != 0)
                continue;
            const Vector2 d = q - p;
            const double lo = std::min(0.0, d * d), hi = std::max(0.0, d * d);
            const double x = d * (r - p), y = d * (s - p);
            if (std::max(x, y) > lo && std::min(x, y) < hi)
                return true;
        }
    return false;
}

std::string dump(const Points& p)
{
    std::string s = "\n{";
    for (const Vector2& v : p)
        s += "{" + std::to_string(v.x) + ", " + std::to_string(v.y) + "}, ";
    return s + "}";
}

}  // namespace

TEST(PolygonIntersection, KnownCases)
{
    VelPolygonArray result;
    const Points a = planar_test::square(2), b = moved(planar_test::square(2), 1, 1);
    ASSERT_TRUE(intersectPolygons(view(a), view(b), result));
    ASSERT_EQ(result.count, 1u);
    EXPECT_DOUBLE_EQ(result[0].area(), 1);

    ASSERT_TRUE(intersectPolygons(view(a), PolygonRef(b.data(), 2), result));
    EXPECT_EQ(result.count, 0u);
    const Points flat = {{0, 0}, {1, 1}, {2, 2}};
    ASSERT_TRUE(intersectPolygons(view(a), view(flat), result));
    EXPECT_EQ(result.count, 0u);

    const Points bigL = moved(planar_test::lShape(), 0, 0, 10);
    const Points small = moved(planar_test::square(1), 2, 2);
    ASSERT_TRUE(intersectPolygons(view(bigL), view(small), result));
    ASSERT_EQ(result.count, 1u);
    EXPECT_DOUBLE_EQ(result[0].area(), 1);
    ASSERT_TRUE(intersectPolygons(view(small), view(bigL), result));
    ASSERT_EQ(result.count, 1u);
    // Nested outlines, neither convex: the inner one comes back as it was given, a
    // repeated corner and all.
    const Points smallL = moved(planar_test::lShape(), 2, 2);
    const Points repeated = {smallL[0], smallL[1], smallL[1], smallL[2], smallL[3], smallL[4], smallL[5]};
    ASSERT_TRUE(intersectPolygons(view(bigL), view(repeated), result));
    ASSERT_EQ(result.count, 1u);
    EXPECT_EQ(planar_test::points(result[0]), repeated);

    const Points farL = moved(planar_test::lShape(), 30, 0);
    ASSERT_TRUE(intersectPolygons(view(bigL), view(farL), result));
    EXPECT_EQ(result.count, 0u);

    // Two non-convex polygons crossing twice.
    const Points l2 = moved(planar_test::lShape(), 1.5, 0.5);
    ASSERT_TRUE(intersectPolygons(view(planar_test::lShape()), view(l2), result));
    ASSERT_EQ(result.count, 1u);
    EXPECT_DOUBLE_EQ(result[0].area(), 0.25);
}

// A U and a notched bar across its base cross four times, in one contour. The pieces
// along the bar are chained after those along the U; the contour closes on the bar's
// piece that was joined to the front of its chain, so it starts at that piece's end.
TEST(PolygonIntersection, ContourStartsWhereItsChainClosed)
{
    const Points u = {{0, 0}, {6, 0}, {6, 4}, {4, 4}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
    const Points bar = {{2.5, -1}, {3.5, -1}, {3.5, 3}, {3, 2.5}, {2.5, 3}};
    VelPolygonArray result;
    ASSERT_TRUE(intersectPolygons(view(u), view(bar), result));
    ASSERT_EQ(result.count, 1u);
    const Points expected = {{2.5, 0}, {3.5, 0}, {3.5, 2}, {2.5, 2}};
    EXPECT_EQ(Points(result[0].points, result[0].points + result[0].count), expected)
        << dump(Points(result[0].points, result[0].points + result[0].count));
}

// A vertex of one polygon lying on an edge of the other, touching without crossing:
// containment decides.
TEST(PolygonIntersection, TouchingAtAVertex)
{
    VelPolygonArray result;
    const Points l = moved(planar_test::lShape(), 0, 0, 2);
    const Points outside = {{4, 1}, {6, 0}, {5, 1}, {6, 2}};
    ASSERT_TRUE(intersectPolygons(view(l), view(outside), result));
    EXPECT_EQ(result.count, 0u);
    const Points inside = {{4, 1}, {3, 1.5}, {3.5, 1}, {3, 0.5}};
    ASSERT_TRUE(intersectPolygons(view(l), view(inside), result));
    ASSERT_EQ(result.count, 1u);
    EXPECT_DOUBLE_EQ(result[0].area(), doubleSignedArea(inside.data(), 4) / 2);
}

// Without crossings the centre of the largest circle inside the smaller outline
// decides, taken in the larger one's orientation: of a clockwise pair, the larger
// complement; of a pair of opposite orientations no such circle exists and the
// intersection is refused, even where its answer would be a whole outline.
TEST(PolygonIntersection, ComplementsWithoutCrossings)
{
    VelPolygonArray result;
    const Points outer = planar_test::reversed(moved(planar_test::lShape(), -5, -5, 10));
    const Points inner = planar_test::reversed(moved(planar_test::lShape(), 0, 0, 1));
    // Both clockwise, the smaller outline inside the larger: the larger complement.
    ASSERT_TRUE(intersectPolygons(view(outer), view(inner), result));
    ASSERT_EQ(result.count, 1u);
    EXPECT_DOUBLE_EQ(result[0].area(), doubleSignedArea(outer.data(), unsigned(outer.size())) / 2);
    // A counter-clockwise region and the complement of an outline apart from it, or
    // inside it; a counter-clockwise region inside the hole of a complement.
    const Points region = moved(planar_test::lShape(), 20, 0, 3);
    EXPECT_FALSE(intersectPolygons(view(region), view(inner), result));
    const Points square = planar_test::reversed({{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}});
    EXPECT_FALSE(intersectPolygons(view(moved(planar_test::lShape(), 0, 0, 3)), view(square), result));
    const Points hole = planar_test::reversed(moved(planar_test::lShape(), -1, -1, 10));
    EXPECT_FALSE(intersectPolygons(view(hole), view(moved(planar_test::lShape(), 0, 0, 1)), result));
}

// The boundary of Q passes exactly through vertices of P: each such crossing is one
// crossing, not a pair that cancels.
TEST(PolygonIntersection, CrossingAtAVertex)
{
    planar_test::Geos geos;
    const Points p = {{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}};  // a dart, reflex vertex (2, 2)
    const std::vector<Points> qs = {
        {{1, 1}, {3, 3}, {3, 5}, {1, 5}},            // an edge through the reflex vertex
        {{-1, 2}, {3, 2}, {3, 6}, {2, 3}, {-1, 6}},  // an edge through the reflex vertex, non-convex
        {{2, -1}, {5, 2}, {2, 5}, {3, 2}},           // edges through (4, 0)... and (4, 4)
        {{-2, 2}, {2, -2}, {6, 2}, {2, 1}},          // through the corners (0, 0) and (4, 0)
        {{-1, 0}, {1, 1}, {5, 0}, {1, -2}},          // touching the corner (0, 0)... from outside
    };
    for (size_t k = 0; k < qs.size(); ++k) {
        const Points q =
            doubleSignedArea(qs[k].data(), unsigned(qs[k].size())) > 0 ? qs[k] : planar_test::reversed(qs[k]);
        VelPolygonArray result;
        ASSERT_TRUE(intersectPolygons(view(p), view(q), result)) << k;
        const double ref = geos.area(geos.intersection(geos.polygon(p), geos.polygon(q)));
        EXPECT_NEAR(totalArea(result), ref, 1e-12) << k;
        ASSERT_TRUE(intersectPolygons(view(q), view(p), result)) << k;
        EXPECT_NEAR(totalArea(result), ref, 1e-12) << k;
    }
}

// Random non-convex simple polygons, in general position and on a coarse grid where
// vertices fall on the other polygon's edges and vertices, against GEOS.
TEST(PolygonIntersection, AgreesWithGeos)
{
    planar_test::Geos geos;
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> shift(-0.8, 0.8);
    int compared = 0;
    for (int round = 0; round < 1000; ++round) {
        const bool grid = round % 2 == 0;
        const unsigned n = 5 + round % 20;
        Points a = grid ? planar_test::gridStarPolygon(rng, n, 6) : planar_test::starPolygon(rng, n, 0.2);
        Points b = grid ? planar_test::gridStarPolygon(rng, n + 3, 6) : planar_test::starPolygon(rng, n + 3, 0.2);
        b = moved(b, grid ? std::round(shift(rng) * 6) : shift(rng), grid ? std::round(shift(rng) * 6) : shift(rng));
        if (round % 7 == 3)
            b = planar_test::reversed(b);
        const auto ga = geos.polygon(a), gb = geos.polygon(b);
        if (!geos.isValid(ga) || !geos.isValid(gb) || shareBoundary(a, b))
            continue;
        const double areaA = doubleSignedArea(a.data(), unsigned(a.size()));
        const double areaB = doubleSignedArea(b.data(), unsigned(b.size()));
        if (areaA <= 0)
            continue;
        VelPolygonArray result;
        if (!intersectPolygons(view(a), view(b), result)) {
            // Refused only for outlines of opposite orientations that never cross.
            ASSERT_LT(areaB, 0) << round << dump(a) << dump(b);
            const double common = geos.area(geos.intersection(ga, gb));
            EXPECT_TRUE(common == 0 || std::fabs(common - std::fabs(areaB) / 2) < 1e-9) << round;
            continue;
        }
        double ref;
        if (areaB > 0) {
            ref = geos.area(geos.intersection(ga, gb));
        } else {
            // The complement of b's outline within a; a hole has no single-loop answer.
            const auto diff = geos.difference(ga, gb);
            if (std::fabs(geos.area(diff) - std::fabs(areaA) / 2) > 1e-9 && geos.area(geos.intersection(ga, gb)) == 0)
                continue;
            if (geos.area(geos.intersection(ga, gb)) > 0 &&
                geos.area(geos.intersection(ga, gb)) < std::fabs(areaB) / 2 - 1e-9)
                ref = geos.area(diff);
            else
                continue;
        }
        EXPECT_NEAR(totalArea(result), ref, 1e-9) << round << (grid ? " grid" : "") << dump(a) << dump(b);
        for (unsigned i = 0; i < result.count; ++i)
            EXPECT_GT(result[i].area(), 0) << round;
        ++compared;
    }
    EXPECT_GT(compared, 380);
}
