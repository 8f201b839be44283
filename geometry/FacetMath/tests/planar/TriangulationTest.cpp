/*
 * Checks triangulation of planar and spatial polygons, the quality measures behind it, the
 * positivity test, the split into convex parts and the strip between two contours. Small shapes
 * are compared with exact index lists, which also fixes vertex order and the choice between equal
 * candidates. Random star polygons are checked by properties instead: orientation, convexity and
 * total area. Results are indexes into the input points, so the tests need the original polygon to
 * measure them. Output arrays are often reused, and each successful call is expected to replace
 * what they held.
 */
#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolygon3.h"
#include "FacetMath/planar/TriangleQuality.h"
#include "FacetMath/planar/Triangulation.h"
#include "PlanarTestData.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace vel;
using planar_test::Points;
using planar_test::view;

namespace {

using Tri = std::tuple<unsigned, unsigned, unsigned>;
using MinTan = TQ_MinTan<double, Vector2>;
using AdivR2 = TQ_AdivR2<double, Vector2>;
using MinAngle = TQ_MinAngle<double, Vector2>;
using Area = TQ_Area<double, Vector2>;

std::vector<Tri> tris(const VelArray<TriangleIndices>& t)
{
    // Tuples bring comparison with ==, which is strict: the order of the triangles and the
    // starting vertex of each one both count.
    std::vector<Tri> r;
    for (const TriangleIndices& x : t)
        r.emplace_back(x.a, x.b, x.c);
    return r;
}

// Cross product of two edges from t.a: positive for a counter-clockwise triangle, negative for a
// clockwise one, zero for a flat one.
double twiceArea(const Points& p, const TriangleIndices& t) { return (p[t.b] - p[t.a]) % (p[t.c] - p[t.a]); }

// Frees the inner arrays, which the outer array does not destroy.
struct Parts {
    // One index list per convex part, referring to the polygon last passed to the split.
    VelArray<VelArray<unsigned>> a;
    ~Parts()
    {
        for (unsigned i = 0; i < a.count; ++i)
            a.items[i].release();
    }
    std::vector<std::vector<unsigned>> get() const
    {
        // Copies the indexes out, so the result stays valid after the arrays are released or
        // refilled.
        std::vector<std::vector<unsigned>> r;
        for (unsigned i = 0; i < a.count; ++i)
            r.emplace_back(a.items[i].begin(), a.items[i].end());
        return r;
    }
};

}  // namespace

TEST(Triangulation, KnownShapes)
{
    VelArray<TriangleIndices> out;
    const Points sq = planar_test::square();
    EXPECT_TRUE(triangulate(view(sq), out, MaxMinTangent));
    // Both diagonals of a square score the same, so these two checks pin the tie: the default
    // engine cuts 0-2, the optimal one 1-3.
    EXPECT_EQ(tris(out), (std::vector<Tri>{{0, 1, 2}, {0, 2, 3}}));
    EXPECT_TRUE(triangulate(view(sq), out, MaxMinTangent, true));
    EXPECT_EQ(tris(out), (std::vector<Tri>{{0, 1, 3}, {1, 2, 3}}));

    const Points l = planar_test::lShape();
    EXPECT_TRUE(triangulate(view(l), out, MaxMinTangent));
    // Six vertices give 6 - 2 = 4 triangles, separated by the diagonals 1-3, 0-3 and 3-5.
    EXPECT_EQ(tris(out), (std::vector<Tri>{{0, 1, 3}, {1, 2, 3}, {0, 3, 5}, {3, 4, 5}}));

    // Three vertices in either orientation: (0, 1, 2) from every mode and engine.
    for (const Points& tri : {Points{{0, 0}, {1, 0}, {0, 1}}, Points{{0, 0}, {0, 1}, {1, 0}}})
        for (int mode = 0; mode < 4; ++mode)
            for (bool optimal : {false, true}) {
                EXPECT_TRUE(triangulate(view(tri), out, TriangulationMode(mode), optimal));
                EXPECT_EQ(tris(out), (std::vector<Tri>{{0, 1, 2}})) << mode << optimal;
            }

    // A vertex that repeats its neighbour: the corner at it is cut as a flat
    // triangle the first time the careful phase looks at it, and no flip
    // raises a pair with that triangle.
    const Points repeated = {{0, 0}, {2, 0}, {2, 1}, {2, 1}, {0, 1}};
    for (int mode = 0; mode < 4; ++mode) {
        EXPECT_TRUE(triangulate(view(repeated), out, TriangulationMode(mode)));
        // Vertices 2 and 3 coincide, so (0, 2, 3) has no area; the other two each have area 1 and
        // cover the 2 x 1 rectangle.
        EXPECT_EQ(tris(out), (std::vector<Tri>{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}})) << mode;
    }

    // A clockwise square has no ear and no convex corner: the fan from vertex 0.
    const Points cw = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_TRUE(triangulate(view(cw), out, MaxMinTangent));
    // These triangles are clockwise like the input, so a true result says nothing about
    // orientation.
    EXPECT_EQ(tris(out), (std::vector<Tri>{{0, 1, 2}, {0, 2, 3}}));
}

TEST(Triangulation, FewerThanThreeVerticesAndBadMode)
{
    VelArray<TriangleIndices> out;
    const Points p = {{0, 0}, {1, 0}};
    for (unsigned n = 0; n < 3; ++n) {
        for (int mode = 0; mode < 4; ++mode)
            for (bool optimal : {false, true}) {
                // A leftover triangle goes in first, so the zero count proves that the output is
                // cleared and not just left empty.
                out.append(TriangleIndices{7, 7, 7});
                EXPECT_TRUE(triangulate(PolygonRef(p.data(), n), out, TriangulationMode(mode), optimal)) << n;
                EXPECT_EQ(out.count, 0u);
            }
    }
    out.append(TriangleIndices{7, 8, 9});
    // An unknown mode is the failing case, and it must leave the output as it was: the single
    // triangle 7, 8, 9 survives.
    EXPECT_FALSE(triangulate(view(planar_test::square()), out, TriangulationMode(4)));
    ASSERT_EQ(out.count, 1u);
    EXPECT_EQ(out.items[0].c, 9u);
}

// Faces that cannot be covered by non-overlapping counter-clockwise triangles are not
// rejected: every mode and both engines give n - 2 triangles and true; telling such a
// face apart is the positivity test's job.
TEST(Triangulation, InvalidFacesStillGetTheirTriangles)
{
    const std::vector<std::pair<const char*, Points>> cases = {
        {"bow tie", planar_test::bowTie()},
        {"clockwise square", planar_test::reversed(planar_test::square())},
        {"clockwise triangle", {{0, 0}, {0, 1}, {1, 0}}},
        {"flat triangle", {{0, 0}, {1, 0}, {2, 0}}},
        {"repeated vertex", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"spike", {{0, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 3}, {1, 2}, {0, 2}}},
        {"pentagram", {{0, 1}, {-0.588, -0.809}, {0.951, 0.309}, {-0.951, 0.309}, {0.588, -0.809}}},
        {"touching lobes", {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}, {0.5, 1}, {1, 1}, {0.2, 0.5}}},
        {"curled strip", planar_test::curledStrip()},
        {"crossing edges", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, -1}, {2, -1}, {2, 2}, {0, 2}}},
    };
    for (const auto& [name, p] : cases)
        for (int mode = 0; mode < 4; ++mode)
            for (bool optimal : {false, true}) {
                VelArray<TriangleIndices> out;
                EXPECT_TRUE(triangulate(view(p), out, TriangulationMode(mode), optimal)) << name << " mode " << mode;
                // Every case has at least three points, so the unsigned subtraction cannot wrap.
                // The spike, with 7 points, must give 5 triangles.
                EXPECT_EQ(out.count, p.size() - 2) << name;
                // Only the index range is checked here; areas may be zero or negative for these
                // shapes.
                for (const TriangleIndices& t : out)
                    EXPECT_TRUE(t.a < p.size() && t.b < p.size() && t.c < p.size()) << name;
            }
}

TEST(Triangulation, SimplePolygonsWithDegenerateCornersSucceed)
{
    // These outlines are simple but have awkward corners: straight angles in the first, and in the
    // last a vertex (1,1) lying exactly on the line from (0,0) to (2,2).
    const std::vector<std::pair<const char*, Points>> cases = {
        {"straight corners", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}},
        {"comb", {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
        {"vertex on diagonal", {{0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}}},
    };
    for (const auto& [name, p] : cases)
        for (int mode = 0; mode < 4; ++mode) {
            VelArray<TriangleIndices> out;
            EXPECT_TRUE(triangulate(view(p), out, TriangulationMode(mode))) << name << " mode " << mode;
            // The areas are signed, so a clockwise triangle would subtract. For the last shape the
            // sum must be 6, twice its area of 3.
            double sum = 0;
            for (const TriangleIndices& t : out)
                sum += twiceArea(p, t);
            EXPECT_NEAR(sum, doubleSignedArea(p.data(), unsigned(p.size())), 1e-12) << name;
        }
}

TEST(Triangulation, RandomStarPolygonsInEveryMode)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 60; ++round) {
        // Sizes run from 3 to 42 vertices in the first 40 rounds and from 3 to 22 in the remaining
        // 20.
        const Points p = planar_test::starPolygon(rng, 3 + round % 40);
        for (int mode = 0; mode < 4; ++mode)
            for (bool optimal : {false, true}) {
                VelArray<TriangleIndices> out;
                ASSERT_TRUE(triangulate(view(p), out, TriangulationMode(mode), optimal)) << round << " " << mode;
                for (const TriangleIndices& t : out)
                    EXPECT_GT(twiceArea(p, t), 0);
            }
    }
}

TEST(Triangulation, FlipsRaiseTheSmallestAngle)
{
    // A thin convex fan from vertex 0 is the ear clipping's first answer; the flips must
    // leave no pair whose other diagonal scores better.
    std::mt19937 rng(3);
    for (int round = 0; round < 20; ++round) {
        const Points p = planar_test::starPolygon(rng, 12, 0.9);
        VelArray<TriangleIndices> greedy, optimal;
        ASSERT_TRUE(triangulate(view(p), greedy, MaxMinTangent));
        ASSERT_TRUE(triangulate(view(p), optimal, MaxMinTangent, true));
        // The same measure the mode maximises, built over the polygon's points and called with
        // three vertex indexes.
        TQ_MinTan<double, Vector2> q(p.data(), unsigned(p.size()));
        // Starting values above any score expected here, so the first triangle replaces them.
        double g = 1e300, o = 1e300;
        for (const TriangleIndices& t : greedy)
            g = std::min(g, q(t.a, t.b, t.c));
        for (const TriangleIndices& t : optimal)
            o = std::min(o, q(t.a, t.b, t.c));
        // The optimal engine bounds the greedy one from above; the tolerance absorbs rounding when
        // both reach the same score.
        EXPECT_LE(g, o + 1e-12);
        // A clockwise triangle scores below zero and a flat one scores zero, so this also proves
        // that every greedy triangle is counter-clockwise.
        EXPECT_GT(g, 0);
    }
}

TEST(Triangulation, QualityFunctorsAndReducers)
{
    const Points eq = {{0, 0}, {1, 0}, {0.5, std::sqrt(3.0) / 2}};
    const unsigned n = 3;
    EXPECT_NEAR(AdivR2(eq.data(), n)(0, 1, 2), std::sqrt(3.0) / 6, 1e-15);
    // Each angle of an equilateral triangle is 60 degrees, whose tangent is sqrt(3); MinAngle
    // below returns the angle itself in radians, pi / 3.
    EXPECT_NEAR(MinTan(eq.data(), n)(0, 1, 2), std::sqrt(3.0), 1e-14);
    EXPECT_NEAR(MinAngle(eq.data(), n)(0, 1, 2), 3.141592653589793 / 3, 1e-14);
    // Swapping two vertices turns the triangle clockwise, and the score changes sign with it.
    EXPECT_LT(MinTan(eq.data(), n)(0, 2, 1), 0);
    // With side 1 the true area is sqrt(3) / 4, so this functor returns twice the area.
    EXPECT_DOUBLE_EQ(Area(eq.data(), n)(0, 1, 2), std::sqrt(3.0) / 2);
    const Points flat = {{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(MinTan(flat.data(), n)(0, 1, 2), 0);
    EXPECT_EQ(Func2::PositiveSum<double>()(1, 2), 3);
    // A negative operand is returned instead of being added: a plain sum would give 1 and let a
    // good triangle hide an inverted one.
    EXPECT_EQ(Func2::PositiveSum<double>()(-1, 2), -1);
    EXPECT_EQ(Func2::Min<double>()(4, 2), 2);
}

TEST(Triangulation, PositivityCheck)
{
    const Points sq = planar_test::square();
    for (int mode = 0; mode < 3; ++mode) {
        const Def<bool> ccw = checkPositiveTriangulation(view(sq), TriangulationMode(mode));
        // A status of 0 means that value holds an answer; being clockwise is an answer of false,
        // not an error.
        EXPECT_EQ(ccw.status, 0);
        EXPECT_TRUE(ccw.value);
        const Points cw = planar_test::reversed(sq);
        const Def<bool> r = checkPositiveTriangulation(view(cw), TriangulationMode(mode));
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(r.value);
    }
    // For MaxAngleSum the check gives no verdict but a nonzero status, so callers must look at
    // status before value.
    EXPECT_NE(checkPositiveTriangulation(view(sq), MaxAngleSum).status, 0);
    // Two vertices form no triangle, which counts as not positive.
    EXPECT_FALSE(isPositiveTriangulation(TQ_Area<double, Vector2>(sq.data(), 2), PolygonRef(sq.data(), 2)));
}

TEST(Triangulation, ConvexParts)
{
    Parts parts;
    const Points l = planar_test::lShape();
    splitPolygonToConvexParts(view(l), parts.a);
    // The quadrilateral 3, 5, 0, 1 is triangles (0, 1, 3) and (0, 3, 5) from KnownShapes joined
    // across diagonal 0-3. Vertex 3, the inner corner of the L, belongs to all three parts.
    EXPECT_EQ(parts.get(), (std::vector<std::vector<unsigned>>{{1, 2, 3}, {3, 5, 0, 1}, {3, 4, 5}}));
    const Points sq = planar_test::square();
    splitPolygonToConvexParts(view(sq), parts.a);
    // A convex polygon stays whole, but its index list may start at any vertex; only the cyclic
    // order follows the input.
    EXPECT_EQ(parts.get(), (std::vector<std::vector<unsigned>>{{2, 3, 0, 1}}));
    const Points tri = {{0, 0}, {1, 0}, {0, 1}};
    splitPolygonToConvexParts(view(tri), parts.a);
    EXPECT_EQ(parts.get(), (std::vector<std::vector<unsigned>>{{0, 1, 2}}));
    splitPolygonToConvexParts(PolygonRef(), parts.a);
    // An empty polygon must also remove the part left by the triangle before it.
    EXPECT_EQ(parts.a.count, 0u);
}

TEST(Triangulation, ConvexPartsAreConvexAndCoverThePolygon)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 30; ++round) {
        const Points p = planar_test::starPolygon(rng, 5 + round);
        Parts parts;
        splitPolygonToConvexParts(view(p), parts.a);
        double area = 0;
        for (const auto& part : parts.get()) {
            Points q;
            for (unsigned i : part)
                q.push_back(p[i]);
            // Cross product of each pair of consecutive edges, wrapping at the end: no part may
            // turn right. The small negative bound admits straight corners after rounding.
            for (size_t i = 0; i < q.size(); ++i)
                EXPECT_GE((q[(i + 1) % q.size()] - q[i]) % (q[(i + 2) % q.size()] - q[(i + 1) % q.size()]), -1e-12)
                    << round << " part of " << part.size() << " at " << i;
            area += doubleSignedArea(q.data(), unsigned(q.size()));
        }
        // Together with the convexity check above, equal totals show that the parts neither lose
        // area nor count it twice.
        EXPECT_NEAR(area, doubleSignedArea(p.data(), unsigned(p.size())), 1e-12);
    }
}

TEST(Triangulation, MinimalAreaOf3dPolygons)
{
    // A planar hexagon in space: every triangulation has the same area, the first
    // candidate (smallest apex) wins each tie.
    const std::vector<Vector3> hex = {{1, 0, 1},  {0.5, 0.8, 1},   {-0.5, 0.8, 1},
                                      {-1, 0, 1}, {-0.5, -0.8, 1}, {0.5, -0.8, 1}};
    VelArray<TriangleIndices> out;
    triangulate(Polygon3Ref(hex.data(), 6), out);
    // Only the count, 6 - 2, is checked.
    ASSERT_EQ(out.count, 4u);
    // A folded quadrilateral: the fold along the shorter diagonal has the smaller area.
    const std::vector<Vector3> fold = {{0, 0, 0}, {1, -1, 1}, {2, 0, 0}, {1, 1, 1}};
    triangulate(Polygon3Ref(fold.data(), 4), out);
    // Each of the four possible triangles has area sqrt(2), so both folds total 2 * sqrt(2) and
    // the tie rule decides: over edge 0-3, apex 1 comes before apex 2.
    EXPECT_EQ(tris(out), (std::vector<Tri>{{0, 1, 3}, {1, 2, 3}}));
    triangulate(Polygon3Ref(fold.data(), 2), out);
    EXPECT_EQ(out.count, 0u);
}

TEST(Triangulation, StripBetweenContours)
{
    const std::vector<Vector3> p = {{0, 0, 0}, {1, 0, 0}}, q = {{0, 0, 1}, {1, 0, 1}};
    VelArray<TriangleIndices> out;
    // Every step costs the same here: ties advance on P. Q's vertices are 2 and 3.
    triangulate(Polygon3Ref(p.data(), 2), Polygon3Ref(q.data(), 2), false, out);
    // The first triangle joins Q's edge 2-3 to vertex 0, the second joins P's edge 0-1 to vertex
    // 3. An open strip has one triangle per edge, here 1 + 1.
    EXPECT_EQ(tris(out), (std::vector<Tri>{{2, 0, 3}, {0, 1, 3}}));
    // Closed, the walk goes round both contours back to their first vertices.
    triangulate(Polygon3Ref(p.data(), 2), Polygon3Ref(q.data(), 2), true, out);
    // Closing adds one edge to each contour, 3-2 on Q and 1-0 on P, and so two more triangles.
    EXPECT_EQ(tris(out), (std::vector<Tri>{{2, 0, 3}, {3, 0, 2}, {0, 1, 2}, {1, 0, 2}}));
    // Every index in range and each triangle uses both contours.
    const std::vector<Vector3> ring1 = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    const std::vector<Vector3> ring2 = {{2, 0, 1}, {1.4, 1.4, 1}, {0, 2, 1}, {-2, 0, 1}, {0, -2, 1}};
    triangulate(VelArray<Vector3>(), VelArray<Vector3>(), true, out);
    EXPECT_EQ(out.count, 0u);
    triangulate(Polygon3Ref(ring1.data(), 4), Polygon3Ref(ring2.data(), 5), true, out);
    // One triangle for each edge of the closed rings: 4 + 5.
    ASSERT_EQ(out.count, 9u);
    for (const TriangleIndices& t : out) {
        EXPECT_LT(std::max({t.a, t.b, t.c}), 9u);
        // Indexes 0 to 3 belong to ring1 and 4 to 8 to ring2. A count of 0 or 3 would mean a
        // triangle lying within one ring instead of bridging the two.
        const int fromP = (t.a < 4) + (t.b < 4) + (t.c < 4);
        EXPECT_TRUE(fromP == 1 || fromP == 2);
    }
}
