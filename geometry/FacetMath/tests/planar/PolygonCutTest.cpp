/*
 * Checks cutting a polygon by a line, segment or convex polygon, first on small shapes whose
 * answers can be worked out by hand, then on seeded random polygons against GEOS. A line holds the
 * points where norm * p + dist is zero, and a cut keeps the side where that value is negative. The
 * random test turns that side into a large square, so that GEOS can produce the same region by
 * plain intersection. Areas, and chord lengths where the line runs along no edge, must then agree.
 */
#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolygonArray.h"
#include "FacetMath/planar/PolygonCut.h"
#include "GeosReference.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vel;
using planar_test::Points;
using planar_test::points;
using planar_test::totalArea;
using planar_test::view;

namespace {

// A far square on the negative side of the line, as a GEOS half-plane.
Points halfPlane(const Line2& l)
{
    // The normal may have any length, so it is scaled to one here and dist is divided by the same
    // length below.
    const Vector2 n = l.norm / l.norm.length();
    const Vector2 t(-n.y, n.x);
    const Vector2 o = n * (-l.dist / l.norm.length());
    const double r = 100;
    // Counter-clockwise: for the line y = 0 with normal (0, 1) the corners are (-100, 0), (-100,
    // -100), (100, -100), (100, 0). The reach of 100 far exceeds the test polygons, whose
    // coordinates stay within 4.
    return {o + t * r, o + t * r - n * r, o - t * r - n * r, o - t * r};
}

}  // namespace

TEST(PolygonCut, LineThroughSquare)
{
    const Points sq = planar_test::square(2);
    VelArray<Segment2> segs;
    // The line y = 1. Its chord runs along the normal turned left, here (-1, 0), hence from x = 2
    // to x = 0.
    ASSERT_TRUE(intersectPolygonLine(view(sq), Line2(Vector2(0, 1), -1), segs));
    ASSERT_EQ(segs.count, 1u);
    EXPECT_EQ(segs[0].a, Vector2(2, 1));
    EXPECT_EQ(segs[0].b, Vector2(0, 1));
    // The array still holds the previous chord, so a count of one also shows that a call replaces
    // the old contents. This chord follows the segment's direction and stops at its end inside the
    // square.
    ASSERT_TRUE(intersectPolygonSegment(view(sq), Segment2({-1, 1}, {1, 1}), segs));
    ASSERT_EQ(segs.count, 1u);
    EXPECT_EQ(segs[0].a, Vector2(0, 1));
    EXPECT_EQ(segs[0].b, Vector2(1, 1));
    // Through two opposite corners: each corner counts once.
    ASSERT_TRUE(intersectPolygonLine(view(sq), Line2(Vector2(0, 0), Vector2(2, 2)), segs));
    ASSERT_EQ(segs.count, 1u);
    EXPECT_FALSE(intersectPolygonLine(PolygonRef(sq.data(), 1), Line2(Vector2(0, 1), -1), segs));
    EXPECT_EQ(segs.count, 0u);
    // A zero normal defines no line and is refused.
    EXPECT_FALSE(intersectPolygonLine(view(sq), Line2(Vector2(0, 0), 1), segs));
    const Points u = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    ASSERT_TRUE(intersectPolygonLine(view(u), Line2(Vector2(0, 1), -2), segs));
    EXPECT_EQ(segs.count, 2u);
}

TEST(PolygonCut, CutSquare)
{
    const Points sq = planar_test::square(2);
    VelPolygonArray pieces;
    cutPolygon(view(sq), Line2(Vector2(1, 0), -1), pieces);
    ASSERT_EQ(pieces.count, 1u);
    // The piece starts at the crossing where the outline enters the kept side: the top edge,
    // running from (2, 2) to (0, 2), meets x = 1 at (1, 2).
    EXPECT_EQ(points(pieces[0]), (Points{{1, 2}, {0, 2}, {0, 0}, {1, 0}}));
    cutPolygon(view(sq), Line2(Vector2(1, 0), -3), pieces);
    ASSERT_EQ(pieces.count, 1u);
    EXPECT_EQ(points(pieces[0]), sq);
    cutPolygon(view(sq), Line2(Vector2(1, 0), 1), pieces);
    EXPECT_EQ(pieces.count, 0u);
    // A U cut below its top: two legs.
    const Points u = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    // The value is 2 - y, so the part above y = 2 is kept: two legs of 1 by 1.
    cutPolygon(view(u), Line2(Vector2(0, -1), 2), pieces);
    ASSERT_EQ(pieces.count, 2u);
    EXPECT_DOUBLE_EQ(totalArea(pieces), 2);
}

// A corner that is not a number crosses nothing: the crossing it would pair with is not
// there, and a chord or piece is made only of crossings that pair up.
TEST(PolygonCut, ACornerThatIsNotANumberPairsWithNothing)
{
    Points sq = planar_test::square(2);
    // Both edges at this corner lose their crossing, which leaves only the one at (2, 1) on the
    // right side.
    sq[0].y = std::nan("");
    VelArray<Segment2> segs;
    ASSERT_TRUE(intersectPolygonLine(view(sq), Line2(Vector2(0, 1), -1), segs));
    EXPECT_EQ(segs.count, 0u);
    VelPolygonArray pieces;
    cutPolygon(view(sq), Line2(Vector2(0, 1), -1), pieces);
    EXPECT_EQ(pieces.count, 0u);
}

TEST(PolygonCut, ConvexClipping)
{
    const Points sq = planar_test::square(4);
    const Points tri = {{1, 1}, {3, 1}, {2, 3}};
    VelPolygonArray result;
    intersectPolygonConvexPolygon(view(sq), view(tri), result);
    ASSERT_EQ(result.count, 1u);
    EXPECT_DOUBLE_EQ(result[0].area(), 2);
    intersectPolygonConvexPolygon(view(sq), PolygonRef(tri.data(), 2), result);
    EXPECT_EQ(result.count, 0u);
    const Points dots = {{1, 1}, {1, 1}, {1, 1}};
    intersectPolygonConvexPolygon(view(sq), view(dots), result);
    EXPECT_EQ(result.count, 0u);
}

// Random simple polygons, some with grid-snapped vertices that fall on the cutting
// lines, against GEOS.
TEST(PolygonCut, AgreesWithGeos)
{
    planar_test::Geos geos;
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> u(-1, 1);
    int cases = 0;
    for (int round = 0; round < 150; ++round) {
        Points p = round % 2 ? planar_test::starPolygon(rng, 4 + round % 30, 0.05)
                             : planar_test::gridStarPolygon(rng, 4 + round % 30, 4);
        const auto gp = geos.polygon(p);
        if (p.size() < 3 || !geos.isValid(gp))
            continue;
        ++cases;
        // Grid polygons reach out to 4 and the others to 1, so the cutting shapes grow to match.
        const double scale = round % 2 ? 1 : 4;
        // Every third round takes a horizontal line at a whole y from -3 to 3, which can run
        // exactly through grid vertices.
        const Line2 line = round % 3 ? Line2(Vector2(u(rng), u(rng)) * scale, Vector2(u(rng), u(rng)) * scale)
                                     : Line2(Vector2(0, 1), -std::round(u(rng) * 3));
        VelPolygonArray pieces;
        cutPolygon(view(p), line, pieces);
        const auto ref = geos.intersection(gp, geos.polygon(halfPlane(line)));
        EXPECT_NEAR(totalArea(pieces), geos.area(ref), 1e-9) << round;
        for (unsigned i = 0; i < pieces.count; ++i)
            EXPECT_GT(pieces[i].area(), 0) << round;

        VelArray<Segment2> segs;
        ASSERT_TRUE(intersectPolygonLine(view(p), line, segs));
        const Vector2 t = Vector2(-line.norm.y, line.norm.x);
        // The point of the line nearest the origin; norm is not scaled to one here, so dist is
        // divided by its squared length.
        const Vector2 o = line.norm * (-line.dist / line.norm.qmod());
        double len = 0;
        for (const Segment2& s : segs)
            len += (s.b - s.a).length();
        // GEOS counts boundary edges lying on the line as part of the closed polygon;
        // the chords here hold only interior crossings, so such lines are compared by area only.
        bool edgeOnLine = false;
        for (size_t i = 0; i < p.size(); ++i)
            edgeOnLine |= line.value(p[i]) == 0 && line.value(p[(i + 1) % p.size()]) == 0;
        if (!edgeOnLine) {
            EXPECT_NEAR(len, geos.length(geos.intersection(gp, geos.line(o - t * 100, o + t * 100))), 1e-9) << round;
        }

        // One corner on each side of the square of half-width 1.5, in counter-clockwise order, so
        // the shape is convex whatever is drawn.
        const Points convex = {{u(rng), -1.5}, {1.5, u(rng)}, {u(rng), 1.5}, {-1.5, u(rng)}};
        Points cv = convex;
        for (Vector2& v : cv)
            v = v * scale;
        VelPolygonArray clipped;
        intersectPolygonConvexPolygon(view(p), view(cv), clipped);
        EXPECT_NEAR(totalArea(clipped), geos.area(geos.intersection(gp, geos.polygon(cv))), 1e-9) << round;
    }
    // Snapping can make a polygon invalid and skip its round. Only 75 rounds are unsnapped, so at
    // least 26 grid rounds must count as well.
    EXPECT_GT(cases, 100);
}
