/*
 * Checks operations on sets of directed segments: chaining loose segments into closed contours,
 * distances, chords and clipping, set operations, and joining holes to an outer contour. The tests
 * mostly turn point lists into segments with fill, run one operation and read the result back
 * through area or segments. Direction matters throughout, because a counter-clockwise boundary
 * encloses positive area and a clockwise one subtracts. Several output lists are reused between
 * calls, so an exact count also shows that the earlier content was dropped.
 */
#include "FacetMath/planar/SegmentContours.h"
#include "GeosReference.h"

#include <gtest/gtest.h>

using namespace vel;
using planar_test::moved;
using planar_test::Points;

namespace {

void fill(OList& l, const Points& p, bool closed = true)
{
    // The 1 is added on the left because p.size() - 1 would wrap around for an empty list. The
    // modulo only acts on the closing segment of a closed contour.
    for (size_t i = 0; i + (closed ? 0 : 1) < p.size(); ++i)
        l.append(new Otrezok(p[i], p[(i + 1) % p.size()]));
}

// Area enclosed by a set of directed boundary segments, in any order.
double area(const OList& l)
{
    double a = 0;
    for (SL::KelpItem* it = l.first; it; it = it->next) {
        const Otrezok* s = static_cast<Otrezok*>(it);
        // Shoelace term of one segment; a sum has no order, so the segments need not be chained.
        // The unit square gives 0 + 1 + 1 + 0 = 2, halved to 1. The set must be closed, or the
        // result depends on where the origin lies.
        a += s->a % s->b;
    }
    return a / 2;
}

std::vector<Segment2> segments(const OList& l)
{
    std::vector<Segment2> r;
    for (SL::KelpItem* it = l.first; it; it = it->next)
        r.push_back(*static_cast<Otrezok*>(it));
    return r;
}

}  // namespace

TEST(SegmentContours, ExtractingContours)
{
    const Vector2 A(0, 0), B(1, 0), C(1, 1);
    OList s, z;
    s.append(new Otrezok(A, B));
    s.append(new Otrezok(B, A));
    extractContour(s, z);
    EXPECT_EQ(z.count, 2);
    EXPECT_EQ(s.count, 0);

    OList chain;
    chain.append(new Otrezok(B, C));
    chain.append(new Otrezok(A, B));
    extractContour(chain, z);
    // z held two segments before this call, so 3 means it was refilled: A to B, B to C and an
    // added closing segment C to A. The chain was given in reverse order and comes out sorted.
    ASSERT_EQ(z.count, 3);
    const std::vector<Segment2> got = segments(z);
    EXPECT_EQ(got[0].a, A);
    EXPECT_EQ(got[2].a, C);
    EXPECT_EQ(got[2].b, A);

    OList lone;
    lone.append(new Otrezok(A, B));
    extractContour(lone, z);
    // One segment cannot enclose anything: the output is emptied, yet the input is still consumed.
    EXPECT_EQ(z.count, 0);
    EXPECT_EQ(lone.count, 0);

    // Nearly meeting ends are snapped together.
    OList loose, tri;
    fill(loose, {{0, 0}, {1, 0}, {0, 1}});
    static_cast<Otrezok*>(loose.first->next)->a = Vector2(1 + 1e-12, 0);
    extractContour(loose, tri);
    ASSERT_EQ(tri.count, 3);
    EXPECT_EQ(static_cast<Otrezok*>(tri.first)->b, static_cast<Otrezok*>(tri.first->next)->a);
}

TEST(SegmentContours, DistancesAndChords)
{
    OList sq;
    fill(sq, planar_test::square());
    // Negative inside, positive outside: the centre is 0.5 from the nearest side, hence -0.25.
    EXPECT_DOUBLE_EQ(signedDistanceSquared(sq, Vector2(0.5, 0.5)), -0.25);
    EXPECT_DOUBLE_EQ(signedDistanceSquared(sq, Vector2(2, 0.5)), 1);
    EXPECT_EQ(signedDistanceSquared(OList(), Vector2(2, 0.5)), 0);

    OList chords;
    lineChords(sq, 1, 1, 0, chords);  // the diagonal y = x
    ASSERT_EQ(chords.count, 1);
    EXPECT_EQ(segments(chords)[0].a, Vector2(0, 0));
    EXPECT_EQ(segments(chords)[0].b, Vector2(1, 1));
    chords.clear();
    lineChords(sq, 1, 0, 0, chords);  // y = 0 running along +x: the square is on its left
    // The line runs along an edge, so direction alone decides whether there is a chord.
    ASSERT_EQ(chords.count, 1);
    chords.clear();
    lineChords(sq, -1, 0, 0, chords);  // the same line running along -x: the square is on its right
    EXPECT_EQ(chords.count, 0);

    OList clipped;
    clipSegment(sq, Segment2({-1, 0.5}, {0.5, 0.5}), clipped);
    ASSERT_EQ(clipped.count, 1);
    // The start moves from x = -1 to the boundary at x = 0; the end lies inside and stays.
    EXPECT_EQ(segments(clipped)[0].a, Vector2(0, 0.5));
    EXPECT_EQ(segments(clipped)[0].b, Vector2(0.5, 0.5));
}

TEST(SegmentContours, SetOperationsOnSquares)
{
    OList a, b, out;
    fill(a, planar_test::square());
    fill(b, planar_test::square());
    intersectContours(a, b, out);
    // The boundaries coincide, and each shared edge must appear once: 4 segments, not 8.
    EXPECT_EQ(out.count, 4);
    EXPECT_DOUBLE_EQ(area(out), 1);

    OList right;
    fill(right, moved(planar_test::square(), 1, 0));
    intersectContours(a, right, out);
    // The squares share only the edge x = 1, which has no area, so nothing remains.
    EXPECT_EQ(out.count, 0);

    OList far;
    fill(far, moved(planar_test::square(), 5, 0));
    uniteContours(a, far, out);
    // For contours that do not meet, the union comes back empty while the difference returns a
    // whole.
    EXPECT_EQ(out.count, 0);
    subtractContours(a, far, out);
    EXPECT_EQ(out.count, 4);

    OList half;
    fill(half, moved(planar_test::square(), 0.5, 0.5));
    uniteContours(a, half, out);
    // The overlap is 0.5 x 0.5 = 0.25, so the union is 1 + 1 - 0.25 and the difference 1 - 0.25.
    EXPECT_DOUBLE_EQ(area(out), 1.75);
    subtractContours(a, half, out);
    EXPECT_DOUBLE_EQ(area(out), 0.75);
}

// Random simple polygons in general position against GEOS: the areas enclosed by the
// boundary sets of intersection, difference and union.
TEST(SegmentContours, SetOperationsAgreeWithGeos)
{
    planar_test::Geos geos;
    std::mt19937 rng(83);
    std::uniform_real_distribution<double> shift(-0.7, 0.7);
    int compared = 0;
    for (int round = 0; round < 120; ++round) {
        const Points p = planar_test::starPolygon(rng, 5 + round % 15, 0.3);
        const Points q = moved(planar_test::starPolygon(rng, 5 + round % 11, 0.3), shift(rng), shift(rng));
        OList a, b, out;
        fill(a, p);
        fill(b, q);
        const auto gp = geos.polygon(p), gq = geos.polygon(q);
        const double common = geos.area(geos.intersection(gp, gq));
        intersectContours(a, b, out);
        EXPECT_NEAR(area(out), common, 1e-9) << round;
        subtractContours(a, b, out);
        EXPECT_NEAR(area(out), geos.area(geos.difference(gp, gq)), 1e-9) << round;
        // Disjoint pairs are skipped, since uniteContours yields an empty set for them.
        if (common > 0) {
            uniteContours(a, b, out);
            EXPECT_NEAR(area(out), geos.area(gp) + geos.area(gq) - common, 1e-9) << round;
            ++compared;
        }
    }
    // Keeps the union check from passing merely because too few of the 120 pairs overlapped.
    EXPECT_GT(compared, 60);
}

TEST(SegmentContours, HolesJoinTheirOuterContour)
{
    // A 4 x 4 square with a 1 x 1 hole: simple contours enclosing 15.
    OList s;
    fill(s, planar_test::square(4));
    // Reversal makes the hole clockwise, so it counts as -1 against the outer 16.
    fill(s, planar_test::reversed(moved(planar_test::square(1), 1.5, 1.5)));
    // fill closes the list by default, so this adds the segment in both directions and no net
    // area.
    fill(s, {{0, 0}, {1, 0}});  // a stray segment
    ZOListList faces;
    buildFaceContours(faces, s);
    EXPECT_EQ(s.count, 0);
    double total = 0;
    for (SL::KelpItem* it = faces.first; it; it = it->next) {
        const ZOList* z = static_cast<ZOList*>(it);
        EXPECT_GT(area(*z), 0);
        total += area(*z);
        // Closed chains.
        for (SL::KelpItem* k = z->first; k; k = k->next)
            EXPECT_EQ(static_cast<Otrezok*>(k)->b, static_cast<Otrezok*>(k->next ? k->next : z->first)->a);
    }
    EXPECT_DOUBLE_EQ(total, 15);
    // A ring cannot be bounded by a single simple contour, so at least two faces are needed.
    EXPECT_GE(faces.count, 2);

    // A hole touching the outer contour at a vertex: the cut-off piece is a triangle
    // made of existing points.
    OList outer, hole;
    fill(outer, planar_test::square(4));
    fill(hole, {{1, 1}, {0, 0}, {1, 0.5}});
    Otrezok* r = static_cast<Otrezok*>(outer.first);  // (0,0) -> (4,0)
    Otrezok* m = static_cast<Otrezok*>(hole.first);   // (1,1) -> (0,0)
    // m ends at (0,0), where r starts. The total grows from 4 + 3 segments to 6 + 3, which is what
    // one added cut used in both directions gives.
    joinHole(outer, hole, r, m);
    EXPECT_EQ(hole.count, 3);
    EXPECT_EQ(outer.count, 4 + 2);
}
