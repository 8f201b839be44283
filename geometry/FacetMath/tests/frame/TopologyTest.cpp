// Topology queries and projections between space and a plane.
#include "FacetMath/PolyhedronTopology.h"
#include "FacetMath/Projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace vel;

namespace {

// Checks how a polyhedron's faces and edges refer to one another, and that mapping between space
// and plane coordinates can be undone without flipping orientation. X marks an absent index, both
// in edge arguments and in expected results. Tests on a whole solid start from loopTetrahedron,
// which fills vertexes, then loops, then edges and planes; the queries afterwards only make sense
// in that order. The projection tests add seeded random planes and compare round trips and turn
// signs.
constexpr unsigned X = cNoIndex;

// The list goes through a vector to get the pointer and count copyFrom takes. That vector is gone
// on return, so the tests rely on the face holding its own indices.
Face loopOf(std::initializer_list<unsigned> l)
{
    std::vector<unsigned> v(l);
    Face f;
    f.copyFrom(v.data(), unsigned(v.size()));
    return f;
}

// Neighbouring loops run their shared edge in opposite directions: face 0 has 0 to 1, face 1
// closes with 1 to 0. By the right-hand rule the normals point inward: face 0 gives (1,0,0) x
// (0,1,0) = (0,0,1), towards vertex 3.
VelPolyhedron loopTetrahedron()
{
    VelPolyhedron p;
    p.resizeVertexes(4, false);
    p.vertexes[0] = Vector3(0, 0, 0);
    p.vertexes[1] = Vector3(1, 0, 0);
    p.vertexes[2] = Vector3(0, 1, 0);
    p.vertexes[3] = Vector3(0, 0, 1);
    p.resizeFaces(4, false);
    p.faces[0] = loopOf({0, 1, 2});
    p.faces[1] = loopOf({0, 3, 1});
    p.faces[2] = loopOf({0, 2, 3});
    p.faces[3] = loopOf({1, 3, 2});
    p.initEdges().calcPlanes();
    return p;
}

}  // namespace

TEST(Topology, FaceQueries)
{
    Face f = loopOf({4, 7, 9});
    EXPECT_TRUE(faceHasVertex(f, 7));
    EXPECT_FALSE(faceHasVertex(f, 8));
    EXPECT_TRUE(faceHasEdge(f, Edge(4, 9, X, X)));
    EXPECT_FALSE(faceHasEdge(f, Edge(4, 8, X, X)));
    EXPECT_TRUE(isCoincided(Edge(1, 2, 0, 1), Edge(2, 1, 5, 6)));
    // Position k names the edge from index[k] to the next index, wrapping at the end, so 9 to 4 is
    // position 2. edgeIndex accepts either direction; edgeIndexExact accepts only the loop's own,
    // hence X for (4, 9).
    EXPECT_EQ(edgeIndex(f, 4, 9), 2u);
    EXPECT_EQ(edgeIndex(f, 7, 4), 0u);
    EXPECT_EQ(edgeIndexExact(f, 4, 9), X);
    EXPECT_EQ(edgeIndexExact(f, 9, 4), 2u);
    EXPECT_EQ(edgeIndex(Face(), 1, 2), X);
}

TEST(Topology, FindEdgeFromBothFaces)
{
    VelPolyhedron p = loopTetrahedron();
    for (unsigned f = 0; f < p.nFaces; ++f) {
        for (unsigned k = 0; k < 3; ++k) {
            unsigned e = findEdge(p, f, k);
            ASSERT_NE(e, X);
            unsigned a = p.faces[f].index[k], b = p.faces[f].index[(k + 1) % 3];
            EXPECT_TRUE(isCoincided(p.edges[e], Edge(a, b, X, X)));
            unsigned g = neighborFace(p, f, k);
            ASSERT_NE(g, X);
            // The neighbour finds the same edge from its own loop position.
            unsigned kg = edgeIndexExact(p.faces[g], b, a);
            ASSERT_NE(kg, X);
            EXPECT_EQ(findEdge(p, g, kg), e);
            EXPECT_EQ(neighborFace(p, g, kg), f);
        }
    }
    // Faces run 0 to 3 and positions 0 to 2, so both calls are one past the end and must yield X.
    EXPECT_EQ(findEdge(p, 4, 0), X);
    EXPECT_EQ(findEdge(p, 0, 3), X);
}

TEST(Topology, FindEdgeFallsBackToAScanOnAnUnsortedTable)
{
    VelPolyhedron p = loopTetrahedron();
    // A tetrahedron has six edges, so this exchanges the first and last records and breaks the
    // order a binary search depends on.
    std::swap(p.edges[0], p.edges[5]);
    for (unsigned f = 0; f < p.nFaces; ++f)
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_NE(findEdge(p, f, k), X);
}

TEST(Topology, BinarySearchOfALargeTable)
{
    std::vector<Edge> edges;
    // Ten records in a row share a first vertex, so the second vertex must decide: i = 499 gives
    // (49, 1499).
    for (unsigned i = 0; i < 1000; ++i)
        edges.push_back(Edge(i / 10, 1000 + i, i, X));
    for (unsigned i : {0u, 1u, 499u, 998u, 999u}) {
        EXPECT_EQ(binarySearchEdge(edges.data(), 1000, Edge(i / 10, 1000 + i, i, X), true), i);
        // The vertex pair exists but its record carries face i, not i + 1, so the face takes part
        // in the match here.
        EXPECT_EQ(binarySearchEdge(edges.data(), 1000, Edge(i / 10, 1000 + i, i + 1, X), true), X);
    }
    EXPECT_EQ(binarySearchEdge(edges.data(), 0, edges[0], true), X);
    std::vector<Edge> descending(edges.rbegin(), edges.rend());
    // The key really is at index 10; X shows that the search itself needs ascending order and does
    // not scan.
    EXPECT_EQ(binarySearchEdge(descending.data(), 1000, descending[10], true), X);

    // Several records of one pair: the one carrying the face is found.
    std::vector<Edge> repeated = {Edge(0, 1, 3, X), Edge(0, 1, 4, X), Edge(0, 1, 5, X), Edge(2, 3, 0, X)};
    EXPECT_EQ(binarySearchEdge(repeated.data(), 4, Edge(0, 1, 3, X), true), 0u);
    EXPECT_EQ(binarySearchEdge(repeated.data(), 4, Edge(0, 1, 4, X), true), 1u);
}

TEST(Topology, AdjacentEdgesAppend)
{
    VelPolyhedron p = loopTetrahedron();
    VelArray<unsigned> out;
    adjacentEdges(p, 0, out);
    EXPECT_EQ(out.count, 3u);
    // Results are appended, not replaced, so a caller reusing the array must empty it first.
    adjacentEdges(p, 0, out);
    EXPECT_EQ(out.count, 6u);
    EXPECT_EQ(out[0], out[3]);
}

TEST(Projection, AxisAlignedFrames)
{
    // Seen along a normal of -z the plane is mirrored, so x and y are exchanged to keep the
    // turning sense.
    Vector2 q = project3to2(Vector3(1, 2, 3), Vector3(0, 0, -1), true);
    EXPECT_EQ(q, Vector2(2, 1));
    Vector3 back = project2to3(Vector2(2, 1), Plane3(Vector3(0, 0, -1), 3), true);
    EXPECT_EQ(back, Vector3(1, 2, 3));

    // Every dominant axis and sign: exact inverse on the plane, orientation kept.
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 300; ++i) {
        Vector3 n(u(rng), u(rng), u(rng));
        Plane3 plane(n, u(rng));
        Vector3 a = plane.project(Vector3(u(rng), u(rng), u(rng)));
        Vector3 b = plane.project(Vector3(u(rng), u(rng), u(rng)));
        Vector3 c = plane.project(Vector3(u(rng), u(rng), u(rng)));
        Vector2 a2 = project3to2(a, n, true), b2 = project3to2(b, n, true), c2 = project3to2(c, n, true);
        Vector3 back3 = project2to3(a2, plane, true);
        EXPECT_NEAR((back3 - a).length(), 0, 1e-12);
        // Here % is the cross product and * the dot product, so turn3 is positive when a, b, c
        // turn counter-clockwise about n. Nearly collinear triples are skipped below because
        // rounding could decide their sign.
        double turn3 = ((b - a) % (c - a)) * n, turn2 = (b2 - a2) % (c2 - a2);
        if (std::fabs(turn3) > 1e-9) {
            EXPECT_EQ(turn3 > 0, turn2 > 0);
        }
    }
}

TEST(Projection, OrthogonalFrameAndPlaneFrame)
{
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 100; ++i) {
        Vector3 n(u(rng), u(rng), u(rng));
        n.normalize(1);
        Plane3 plane(n, u(rng));
        PlaneFrame frame(plane);
        EXPECT_NEAR((frame.axisX % frame.axisY - n).length(), 0, 1e-15);
        Vector3 p = plane.project(Vector3(u(rng), u(rng), u(rng)));
        Vector3 back = project2to3(project3to2(p, n, false), plane, false);
        EXPECT_NEAR((back - p).length(), 0, 1e-14);
    }
}

TEST(Projection, ProjectFaceKeepsOrientationAndReusesTheBuffer)
{
    VelPolyhedron p = loopTetrahedron();
    VelPolygon out;
    EXPECT_FALSE(projectFace(p, 4, out));
    EXPECT_FALSE(projectFace(p.faces[0], nullptr, p.faces[0].plane, out));
    for (unsigned f = 0; f < p.nFaces; ++f) {
        ASSERT_TRUE(projectFace(p, f, out));
        ASSERT_EQ(out.count, 3u);
        // Faces 0 to 2 are right triangles with legs of 1; face 3 has three sides of sqrt(2),
        // giving sqrt(3) / 4 * 2.
        EXPECT_NEAR(out.area(), f == 3 ? std::sqrt(3.0) / 2 : 0.5, 1e-15);  // counter-clockwise stays positive
    }
    const Vector2* buf = out.points;
    projectFace(p, 1, out);
    EXPECT_EQ(out.points, buf);
    Face empty;
    EXPECT_TRUE(projectFace(empty, p.vertexes, p.faces[0].plane, out));
    EXPECT_EQ(out.count, 0u);
}
