/*
 * Checks point-in-polygon tests and the intersection and cutting of lines, segments, circles and
 * ellipses. Most results come as a Def, whose status is 0 when the value holds, so a test asserts
 * the status before it reads the value. Small cases have answers that can be worked out by hand,
 * and they fix the conventions: which side of a line is kept, which way a chord runs, and what
 * touching or degenerate input gives. Point-in-polygon is also compared with OpenCV on random
 * integer polygons.
 */
#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Intersect2.h"
#include "PlanarTestData.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

using namespace vel;
using planar_test::Points;

namespace {

void expectPoint(const Vector2& p, double x, double y, double tol = 1e-12)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// The order of the ends matters: a segment with the right ends but the opposite direction fails.
void expectSegment(const Segment2& s, double ax, double ay, double bx, double by, double tol = 1e-12)
{
    expectPoint(s.a, ax, ay, tol);
    expectPoint(s.b, bx, by, tol);
}

}  // namespace

TEST(Intersect2, PointInSquare)
{
    const Points sq = planar_test::square();
    const PolygonRef r(sq.data(), 4);
    EXPECT_TRUE(isInsidePolygon(r, Vector2(0.5, 0.5)));
    EXPECT_TRUE(isInsidePolygon(r, Vector2(1, 0.5)));
    EXPECT_TRUE(isInsidePolygon(r, Vector2(0, 0)));
    EXPECT_TRUE(isInsidePolygon(r, Vector2(0.5, 1)));
    EXPECT_FALSE(isInsidePolygon(r, Vector2(2, 0.5)));
    // This point lies on the line of the bottom side but beyond its end, so being level with an
    // edge is not enough.
    EXPECT_FALSE(isInsidePolygon(r, Vector2(-0.5, 0)));
    EXPECT_FALSE(isInsidePolygon(PolygonRef(), Vector2(0, 0)));
    // A polygon of one vertex holds exactly that point. An offset of 1e-300 is already outside, so
    // the test has no tolerance.
    EXPECT_TRUE(isInsidePolygon(PolygonRef(sq.data(), 1), Vector2(0, 0)));
    EXPECT_FALSE(isInsidePolygon(PolygonRef(sq.data(), 1), Vector2(0, 1e-300)));
}

// Integer polygons and query points, so OpenCV's test is exact: strictly inside,
// outside or on the boundary (the boundary counts as inside here).
TEST(Intersect2, PointInPolygonAgreesWithOpenCv)
{
    std::mt19937 rng(21);
    std::uniform_int_distribution<int> coord(-9, 9);
    int checked = 0;
    for (int round = 0; round < 200; ++round) {
        // Between 3 and 14 vertices, as round % 12 runs from 0 to 11.
        const Points p = planar_test::gridStarPolygon(rng, 3 + round % 12);
        std::vector<cv::Point2f> contour;
        for (const Vector2& v : p)
            contour.emplace_back(float(v.x), float(v.y));
        for (int k = 0; k < 40; ++k) {
            const Vector2 q(coord(rng), coord(rng));
            // With false OpenCV returns only the side: 1 inside, 0 on the boundary, -1 outside.
            // Small integers convert to float without rounding.
            const double ref = cv::pointPolygonTest(contour, cv::Point2f(float(q.x), float(q.y)), false);
            EXPECT_EQ(isInsidePolygon(PolygonRef(p.data(), unsigned(p.size())), q), ref >= 0)
                << round << " (" << q.x << ", " << q.y << ")";
            ++checked;
        }
    }
    EXPECT_EQ(checked, 8000);
}

TEST(Intersect2, LinesAndSegments)
{
    // A line is a normal n and an offset d with n * p + d = 0. These two are x = 1 and y = 2,
    // which meet at (1, 2).
    const Def<Vector2> x = intersectLines(Line2(Vector2(1, 0), -1), Line2(Vector2(0, 1), -2));
    ASSERT_EQ(x.status, 0);
    expectPoint(x.value, 1, 2);
    // The normals differ in length but not in direction, so the lines x = 1 and x = -1.5 count as
    // parallel.
    const Def<Vector2> parallel = intersectLines(Line2(Vector2(1, 0), -1), Line2(Vector2(2, 0), 3));
    EXPECT_EQ(parallel.status, DefUndefined);
    EXPECT_EQ(parallel.value.x, cUnset);

    const Def<Vector2> c = intersectSegments(Segment2({0, 0}, {2, 2}), Segment2({0, 2}, {2, 0}));
    ASSERT_EQ(c.status, 0);
    expectPoint(c.value, 1, 1);
    // A shared end counts as an intersection. Overlapping collinear segments do not, as they have
    // no single common point.
    EXPECT_EQ(intersectSegments(Segment2({0, 0}, {1, 0}), Segment2({1, 0}, {1, 1})).status, 0);
    EXPECT_NE(intersectSegments(Segment2({0, 0}, {2, 0}), Segment2({1, 0}, {3, 0})).status, 0);
    EXPECT_FALSE(isIntersected(Segment2({0, 0}, {2, 0}), Segment2({1, 0}, {3, 0})));
    EXPECT_TRUE(isIntersected(Segment2({0, 0}, {2, 2}), Segment2({0, 2}, {2, 0})));
    // The lines would meet at (1.5, 1.5), past the end (1, 1) of the first segment.
    EXPECT_FALSE(isIntersected(Segment2({0, 0}, {1, 1}), Segment2({0, 3}, {3, 0})));

    const Line2 vertical(Vector2(1, 0), 0);
    const Def<Vector2> ls = intersectLineSegment(vertical, Segment2({-1, 2}, {1, 4}));
    ASSERT_EQ(ls.status, 0);
    expectPoint(ls.value, 0, 3);
    // A segment parallel to the line gives no point, whether it lies beside the line or, as in the
    // next check, within it.
    EXPECT_NE(intersectLineSegment(vertical, Segment2({1, 2}, {1, 4})).status, 0);
    EXPECT_NE(intersectLineSegment(vertical, Segment2({0, 2}, {0, 4})).status, 0);
}

TEST(Intersect2, CuttingSegments)
{
    const Line2 x0(Vector2(1, 0), 0);
    const Segment2 s({-1, 0}, {1, 0});
    // The part on the negative side of the line is kept, here x <= 0.
    const Def<Segment2> k = cutSegment(s, x0);
    ASSERT_EQ(k.status, 0);
    expectSegment(k.value, -1, 0, 0, 0);
    Segment2 removed, kept;
    // This overload gives both parts, the removed one first, and each keeps the direction of the
    // input segment.
    ASSERT_TRUE(cutSegment(s, x0, removed, kept));
    expectSegment(removed, 0, 0, 1, 0);
    expectSegment(kept, -1, 0, 0, 0);
    ASSERT_TRUE(cutSegment(Segment2({1, 0}, {-1, 0}), x0, removed, kept));
    expectSegment(removed, 1, 0, 0, 0);
    expectSegment(kept, 0, 0, -1, 0);
    // The overloads differ at the limits: this one reports DefEmpty when nothing is left, while
    // the other returns false when there is nothing to remove.
    EXPECT_EQ(cutSegment(Segment2({1, 0}, {2, 0}), x0).status, DefEmpty);
    EXPECT_FALSE(cutSegment(Segment2({-2, 0}, {-1, 0}), x0, removed, kept));
}

TEST(Intersect2, CirclesAndEllipses)
{
    const Circle2 unit(Vector2(0, 0), 1);
    const Def<Segment2> chord = intersectCircleLine(unit, Line2(Vector2(0, 1), 0));
    ASSERT_EQ(chord.status, 0);
    // The chord runs along the normal turned left by 90 degrees: (0, 1) becomes (-1, 0), so it
    // goes from (1, 0) to (-1, 0).
    expectSegment(chord.value, 1, 0, -1, 0);
    EXPECT_NE(intersectCircleLine(unit, Line2(Vector2(0, 1), -2)).status, 0);
    EXPECT_NE(intersectCircleLine(unit, Line2(Vector2(0, 0), 0)).status, 0);

    // The segment is clipped to the disc and not just met with the circle, so an end inside is
    // kept. A segment of zero length therefore succeeds inside the disc and fails outside it.
    const Def<Segment2> part = intersectCircleSegment(unit, Segment2({0, 0}, {2, 0}));
    ASSERT_EQ(part.status, 0);
    expectSegment(part.value, 0, 0, 1, 0);
    EXPECT_NE(intersectCircleSegment(unit, Segment2({3, 3}, {3, 3})).status, 0);
    EXPECT_EQ(intersectCircleSegment(unit, Segment2({0.5, 0}, {0.5, 0})).status, 0);
    EXPECT_NE(intersectCircleSegment(unit, Segment2({2, 0}, {3, 0})).status, 0);

    Ellipse2 e;
    e.a = 2;
    e.b = 1;
    e.spin = Spin2::fromCosSin(1, 0);
    e.o = Vector2(0, 0);
    const Def<Segment2> ec = intersectEllipseLine(e, Line2(Vector2(0, 1), 0));
    ASSERT_EQ(ec.status, 0);
    expectSegment(ec.value, 2, 0, -2, 0);
    // Rotated by 90 degrees and moved: the long axis runs along y.
    e.spin = Spin2(90, true);
    e.o = Vector2(1, 1);
    // The half axis of 2 now points along y from the centre (1, 1), so the segment up to y = 5 is
    // cut at y = 3.
    const Def<Segment2> es = intersectEllipseSegment(e, Segment2({1, 1}, {1, 5}));
    ASSERT_EQ(es.status, 0);
    expectSegment(es.value, 1, 1, 1, 3, 1e-12);
    e.a = 0;
    EXPECT_NE(intersectEllipseLine(e, Line2(Vector2(0, 1), 0)).status, 0);
}
