/*
 * Measures boxes, widths and diameters of point sets, convex polygons and a polyhedron, and checks
 * loop count, convexity, self-intersection and signed distance on small shapes. Most expected
 * values can be worked by hand; for random hulls they come from brute force over pairs of points.
 * Besides the returned measure, the calls fill in directions and vertex or edge indexes, and the
 * tests pin these down too, including which candidate wins a tie.
 */
#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolyhedron.h"
#include "FacetMath/planar/Extents.h"
#include "FacetMath/planar/Hull2.h"
#include "FacetMath/planar/Triangulation.h"
#include "PlanarTestData.h"

#include <gtest/gtest.h>

using namespace vel;
using planar_test::Points;
using planar_test::view;

namespace {

// Box [0,a] x [0,b] x [0,c] with outward faces.
void makeBox(VelPolyhedron& poly, double a, double b, double c)
{
    // The bits of a vertex number choose its coordinates: bit 0 for x, bit 1 for y, bit 2 for z.
    // Vertex 5 is (a, 0, c).
    poly.resizeVertexes(8, false);
    for (unsigned i = 0; i < 8; ++i)
        poly.vertexes[i] = Vector3(i & 1 ? a : 0, i & 2 ? b : 0, i & 4 ? c : 0);
    // Each loop runs counter-clockwise seen from outside, which makes the normals point outward.
    // The first, 0 2 3 1, is the bottom face with its normal along -z. Reordering a loop's
    // vertexes can flip its plane.
    const unsigned loops[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    poly.resizeFaces(6, false);
    for (unsigned f = 0; f < 6; ++f)
        poly.faces[f].copyFrom(loops[f], 4);
    // Planes and edges are derived data, so they are set up only after the vertexes and face loops
    // are in place.
    poly.calcPlanes();
    poly.initEdges();
}

// Brute-force width of a point set over all directions normal to a pair of points' line.
double bruteMinWidth(const Points& p)
{
    // The least width of a convex outline occurs in a direction normal to one of its edges. Those
    // edge lines are among the lines through all pairs, and the other pairs can't give a width
    // below the minimum, so trying every pair is enough.
    double best = 1e300;
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = 0; j < p.size(); ++j) {
            // A point paired with itself gives a zero vector, which has no direction to normalize.
            if (i == j)
                continue;
            Vector2 n(p[i].y - p[j].y, p[j].x - p[i].x);
            n.normalize();
            unsigned a, b;
            best = std::min(best, diameterInDirection(p.data(), unsigned(p.size()), n, a, b));
        }
    return best;
}

}  // namespace

TEST(Extents, BoxesAndStandardPosition)
{
    const Points p = {{1, 5}, {3, 2}, {2, 7}};
    // The box corners combine coordinates of different points: (1, 2) takes x from the first and y
    // from the second.
    const Def<Segment2> box = dimensions(p.data(), 3);
    ASSERT_EQ(box.status, 0);
    EXPECT_EQ(box.value.a, Vector2(1, 2));
    EXPECT_EQ(box.value.b, Vector2(3, 7));
    const Def<Segment2> none = dimensions(p.data(), 0);
    EXPECT_NE(none.status, 0);
    EXPECT_EQ(none.value.a.x, cUnset);
    const std::vector<Vector3> q = {{1, 5, 0}, {3, 2, -1}, {2, 7, 4}};
    const Def<Segment3> box3 = dimensions(q.data(), 3);
    EXPECT_EQ(box3.value.a, Vector3(1, 2, -1));
    EXPECT_EQ(box3.value.b, Vector3(3, 7, 4));

    // The longer side, 4, is scaled to 1, so the scale is 0.25. The centre (2, 1) then lands on
    // (0.5, 0.25) and the shift moves it to the origin.
    const Def<Conform2> sp = standardPosition(Def<Segment2>(Segment2({0, 0}, {4, 2})));
    ASSERT_EQ(sp.status, 0);
    EXPECT_EQ(sp.value.scale, 0.25);
    EXPECT_EQ(sp.value.shift, Vector2(-0.5, -0.25));
    // A box of zero size has no finite scale.
    EXPECT_NE(standardPosition(Def<Segment2>(Segment2({1, 1}, {1, 1}))).status, 0);

    VelPolygon poly(Points{{0, 0}, {4, 0}, {4, 2}}.data(), 3);
    ASSERT_EQ(toStandardPosition(poly).status, 0);
    EXPECT_EQ(poly[0], Vector2(-0.5, -0.25));
    EXPECT_EQ(poly[2], Vector2(0.5, 0.25));
}

TEST(Extents, WidthsInDirections)
{
    const Points p = {{0, 0}, {2, 0}, {1, 3}};
    // 9 is no valid index here, so a call that leaves the indexes alone can be told from one that
    // sets them.
    unsigned lo = 9, hi = 9;
    // Points 0 and 1 are equally low in this direction, and the first of them is reported.
    EXPECT_EQ(diameterInDirection(p.data(), 3, Vector2(0, 1), lo, hi), 3);
    EXPECT_EQ(lo, 0u);
    EXPECT_EQ(hi, 2u);
    EXPECT_EQ(diameterInDirection(p.data(), 3, Vector2(1, 0), lo, hi), 2);
    EXPECT_EQ(hi, 1u);
    lo = hi = 9;
    EXPECT_EQ(diameterInDirection(p.data(), 0, Vector2(1, 0), lo, hi), 0);
    EXPECT_EQ(lo, 9u);

    // A 4 x 1 rectangle turned by 30 degrees: the narrowest direction is found within
    // the search range around the base direction.
    Points r = {{0, 0}, {4, 0}, {4, 1}, {0, 1}};
    const double c = std::cos(0.5235987755982988), s = std::sin(0.5235987755982988);
    for (Vector2& v : r)
        v = Vector2(c * v.x - s * v.y, s * v.x + c * v.y);
    Vector2 dir;
    unsigned i1, i2;
    // The short side points along (-s, c), 30 degrees from the base direction and so within the
    // range of 45.
    EXPECT_NEAR(minDiameter(r.data(), 4, Vector2(0, 1), 45, 1e-9, dir, i1, i2), 1, 1e-9);
    EXPECT_NEAR(dir.x, -s, 1e-6);
    // The longest extent is a diagonal, sqrt(4^2 + 1^2). The diagonals lie about 16 and 44 degrees
    // from the x axis, both within 60.
    EXPECT_NEAR(maxDiameter(r.data(), 4, Vector2(1, 0), 60, 1e-9, dir, i1, i2), std::sqrt(17.0), 1e-9);
}

TEST(Extents, ConvexPolygonDiameters)
{
    unsigned i1, i2;
    Vector2 dir;
    const Points sq = planar_test::square();
    EXPECT_DOUBLE_EQ(maxConvexPolygonDiameter(view(sq), i1, i2), std::sqrt(2.0));
    const Points rect = {{0, 0}, {4, 0}, {4, 1}, {0, 1}};
    EXPECT_DOUBLE_EQ(minConvexPolygonDiameter(view(rect), dir, i1, i2), 1);
    EXPECT_EQ(dir, Vector2(0, 1));
    // A single point has no extent, so the diameter is 0.
    EXPECT_EQ(maxConvexPolygonDiameter(PolygonRef(rect.data(), 1), i1, i2), 0);

    std::mt19937 rng(17);
    for (int round = 0; round < 40; ++round) {
        const Points cloud = planar_test::randomPoints(rng, 6 + round, false);
        VelPolygon hull;
        convexHull_NlogN(cloud.data(), unsigned(cloud.size()), hull);
        double far = 0;
        for (const Vector2& a : hull)
            for (const Vector2& b : hull)
                far = std::max(far, (a - b).length());
        EXPECT_NEAR(maxConvexPolygonDiameter(hull, i1, i2), far, 1e-12) << round;
        // The reported indexes refer to the hull, not the original cloud, and must themselves span
        // the diameter.
        EXPECT_NEAR((hull[i1] - hull[i2]).length(), far, 1e-12);
        const Points h(hull.begin(), hull.end());
        EXPECT_NEAR(minConvexPolygonDiameter(hull, dir, i1, i2), bruteMinWidth(h), 1e-12) << round;
    }
}

TEST(Extents, ConvexPolyhedronWidth)
{
    VelPolyhedron box;
    makeBox(box, 3, 1, 2);
    Vector3 dir;
    double lo, hi;
    ASSERT_TRUE(minConvexPolyhedronDiameter(box, dir, lo, hi));
    EXPECT_NEAR(hi - lo, 1, 1e-12);
    // The narrowest direction is along y, but either sign of it is a correct answer.
    EXPECT_NEAR(std::fabs(dir.y), 1, 1e-12);
    VelPolyhedron empty;
    EXPECT_FALSE(minConvexPolyhedronDiameter(empty, dir, lo, hi));
    // An edge record with both vertexes unset ends the search with false when its turn as
    // the first edge of a pair comes; as the second edge of the pairs before, it has no
    // vertex to measure from and is passed over.
    VelPolyhedron broken = box;
    broken.resizeEdges(box.nEdges + 1, true);
    // Moves the edges up by one, starting from the end so that none is overwritten before it is
    // copied. Edge 0 stays valid in front of the broken record, so the search meets that record as
    // a second edge first.
    for (unsigned e = box.nEdges; e > 1; --e)
        broken.edges[e] = broken.edges[e - 1];
    broken.edges[1] = Edge(cNoIndex, cNoIndex, 0, 2);
    EXPECT_FALSE(minConvexPolyhedronDiameter(broken, dir, lo, hi));
}

TEST(Extents, PolygonTests)
{
    const Points sq = planar_test::square();
    const Points cw = planar_test::reversed(sq);
    const Points bow = planar_test::bowTie();
    const Points l = planar_test::lShape();
    const Points closedAgain = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    const Points repeated = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The count is signed: counter-clockwise is 1 and clockwise -1. The two halves of the bow tie
    // turn opposite ways and cancel to 0.
    EXPECT_EQ(loopCount(view(sq)), 1);
    EXPECT_EQ(loopCount(view(cw)), -1);
    EXPECT_EQ(loopCount(view(bow)), 0);
    EXPECT_EQ(loopCount(view(closedAgain)), 1);
    // Goes round twice, the second time raised by 0.1 so that no point repeats.
    const Points twice = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0.1}, {0, 1.1}, {-1, 0.1}, {0, -0.9}};
    EXPECT_EQ(loopCount(view(twice)), 2);

    EXPECT_TRUE(isConvex(view(sq)));
    EXPECT_FALSE(isConvex(view(l)));
    // A repeated point makes an edge of zero length, which must not count as a wrong turn. Two
    // points also pass as convex.
    EXPECT_TRUE(isConvex(view(repeated)));
    EXPECT_TRUE(isConvex(PolygonRef(sq.data(), 2)));

    EXPECT_FALSE(isSelfIntersected(view(sq)));
    // A clockwise square has no crossing edges but still yields true, so false also tells the
    // caller that the loop is counter-clockwise.
    EXPECT_TRUE(isSelfIntersected(view(cw)));
    EXPECT_TRUE(isSelfIntersected(view(bow)));
    EXPECT_FALSE(isSelfIntersected(view(l)));
    const Points curl = planar_test::curledStrip();
    // The curled strip has a loop count of 1 and a positive triangulation, yet it overlaps itself.
    // Neither of those checks can therefore replace isSelfIntersected.
    EXPECT_EQ(loopCount(view(curl)), 1);
    EXPECT_TRUE(checkPositiveTriangulation(view(curl), MaxMinTangent).value);
    EXPECT_TRUE(isSelfIntersected(view(curl)));
}

TEST(Extents, SignedDistanceToContour)
{
    const Points sq = planar_test::square();
    unsigned index;
    bool onEdge;
    Def<double> d = distance(view(sq), Vector2(0.5, 0.5), index, onEdge);
    EXPECT_DOUBLE_EQ(d.value, -0.5);
    // All four edges are equally near to the centre; index 3, the edge from the last vertex back
    // to the first, is the expected choice.
    EXPECT_EQ(index, 3u);
    EXPECT_TRUE(onEdge);
    d = distance(view(sq), Vector2(2, 0.5), index, onEdge);
    EXPECT_DOUBLE_EQ(d.value, 1);
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(onEdge);
    d = distance(view(sq), Vector2(2, 2), index, onEdge);
    EXPECT_DOUBLE_EQ(d.value, std::sqrt(2.0));
    // When a corner is nearest, onEdge is false and index names the vertex; otherwise index names
    // the edge that starts at that vertex.
    EXPECT_EQ(index, 2u);
    EXPECT_FALSE(onEdge);
    // Inside the L, nearest to its reflex corner.
    d = distance(view(planar_test::lShape()), Vector2(0.9, 0.9), index, onEdge);
    // The corner is 0.1 away in both x and y, so the distance is sqrt(0.01 + 0.01), negative
    // because the point is inside.
    EXPECT_NEAR(d.value, -std::sqrt(0.02), 1e-15);
    EXPECT_EQ(index, 3u);
    EXPECT_FALSE(onEdge);
    d = distance(view(planar_test::lShape()), Vector2(1.5, 1.5), index, onEdge);
    EXPECT_NEAR(d.value, 0.5, 1e-15);
    EXPECT_NE(distance(PolygonRef(), Vector2(0, 0), index, onEdge).status, 0);
    // Two points enclose no area, so the distance to the segment is positive.
    d = distance(PolygonRef(sq.data(), 2), Vector2(0.5, -1), index, onEdge);
    EXPECT_DOUBLE_EQ(d.value, 1);
    EXPECT_TRUE(onEdge);
    EXPECT_EQ(index, 0u);
}
