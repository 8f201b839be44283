// The polyhedron record: resizing, the edge table, face planes and measures.
#include "FacetMath/VelPolyhedron.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

using namespace vel;

namespace {

// The edge table is built from the face loops, and the planes need the vertexes as well, so both
// steps come after the vertexes and loops are filled in. Loops that are open or degenerate are
// accepted, and several tests depend on that.
VelPolyhedron makePolyhedron(const std::vector<Vector3>& v, const std::vector<std::vector<unsigned>>& loops)
{
    VelPolyhedron p;
    p.resizeVertexes(unsigned(v.size()), true);
    for (unsigned i = 0; i < v.size(); ++i)
        p.vertexes[i] = v[i];
    p.resizeFaces(unsigned(loops.size()), true);
    for (unsigned f = 0; f < loops.size(); ++f)
        p.faces[f].copyFrom(loops[f].data(), unsigned(loops[f].size()));
    p.initEdges();
    p.calcPlanes();
    return p;
}

VelPolyhedron tetrahedron()
{
    return makePolyhedron({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

// Unit cube around the origin, faces counter-clockwise from outside.
VelPolyhedron cube(double h = 0.5)
{
    return makePolyhedron(
        {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},
        {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
}

using EdgeRow = std::array<unsigned, 4>;

// Flattens each edge to {vertex0, vertex1, face0, face1} so that whole tables can be compared at
// once, row order included.
std::vector<EdgeRow> edgeRows(const VelPolyhedron& p)
{
    std::vector<EdgeRow> r;
    for (unsigned i = 0; i < p.nEdges; ++i)
        r.push_back({p.edges[i].vertex0, p.edges[i].vertex1, p.edges[i].face0, p.edges[i].face1});
    return r;
}

constexpr unsigned kNone = cNoIndex;

}  // namespace

TEST(VelPolyhedron, EdgeTableOfTheTetrahedron)
{
    VelPolyhedron p =
        makePolyhedron({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}});
    // Rows are sorted by vertex pair with the lower vertex first. The first face is the one that
    // runs from the lower to the higher vertex, the second runs back. For edge 0-2, face 2 goes 0
    // -> 2 and face 0 closes with 2 -> 0, which gives {0, 2, 2, 0}.
    EXPECT_EQ(edgeRows(p), (std::vector<EdgeRow>{
                               {0, 1, 0, 1}, {0, 2, 2, 0}, {0, 3, 1, 2}, {1, 2, 0, 3}, {1, 3, 3, 1}, {2, 3, 2, 3}}));
}

TEST(VelPolyhedron, EdgeTableOfOpenAndInconsistentSurfaces)
{
    VelPolyhedron tri = makePolyhedron({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // The side 2 -> 0 runs downwards, so its face goes into the second place and the first stays
    // empty. A border edge may thus lack either face, not just the second.
    EXPECT_EQ(edgeRows(tri), (std::vector<EdgeRow>{{0, 1, 0, kNone}, {0, 2, kNone, 0}, {1, 2, 0, kNone}}));

    // Both faces run 0 -> 1: two records for the pair.
    VelPolyhedron twice = makePolyhedron({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {{0, 1, 2}, {0, 1, 3}});
    // Two faces running the same way cannot share a record, as both would need its first place.
    unsigned n01 = 0;
    for (const EdgeRow& e : edgeRows(twice))
        n01 += e[0] == 0 && e[1] == 1;
    EXPECT_EQ(n01, 2u);

    // A repeated loop entry makes no edge.
    VelPolyhedron degenerate = makePolyhedron({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 1, 2}});
    // The sides are 0-1, 1-1, 1-2 and 2-0; without 1-1 three remain.
    EXPECT_EQ(degenerate.nEdges, 3u);
}

TEST(VelPolyhedron, ClosedSurfacesPairEveryEdge)
{
    VelPolyhedron c = cube();
    EXPECT_EQ(c.nEdges, 12u);
    for (const EdgeRow& e : edgeRows(c)) {
        EXPECT_NE(e[2], kNone);
        EXPECT_NE(e[3], kNone);
        // The lower vertex comes first in each record, whatever the direction of the faces.
        EXPECT_LT(e[0], e[1]);
    }
}

// The edge table of closed surfaces against one gathered pair by pair: a double cone whose
// apexes meet a hundred faces each, its vertexes numbered out of order, and a tetrahedron
// among many unused vertexes.
TEST(VelPolyhedron, EdgeTablesOfFansAndScatteredNumbers)
{
    struct Case {
        const char* name;
        unsigned vertexCount;
        std::vector<std::vector<unsigned>> loops;
    };
    std::vector<Case> cases;
    {
        // 37 and 100 have no common factor, so the formula reaches each number from 1 to 100 once.
        // k = 0 gives 6 and k = 1 gives 43.
        const unsigned n = 100;
        // Ring vertex k gets the number (37 k + 5) mod n + 1; the apexes are 0 and n + 1.
        auto ring = [n](unsigned k) { return (37 * (k % n) + 5) % n + 1; };
        Case cone{"double cone", n + 2, {}};
        for (unsigned k = 0; k < n; ++k) {
            // The two cones run along the ring in opposite directions, so each ring edge gets one
            // face from either side.
            cone.loops.push_back({0, ring(k + 1), ring(k)});
            cone.loops.push_back({n + 1, ring(k), ring(k + 1)});
        }
        cases.push_back(cone);
    }
    // Vertex 10000 is the highest one possible with 10001 vertexes, so the table has to cope with
    // a long gap of numbers that no face uses.
    cases.push_back(
        {"tetrahedron among unused vertexes", 10001, {{0, 2, 1}, {0, 1, 10000}, {0, 10000, 2}, {1, 2, 10000}}});
    for (const Case& c : cases) {
        std::vector<Vector3> v(c.vertexCount);
        // The positions are arbitrary. The edge table depends on the indexes alone.
        for (unsigned i = 0; i < c.vertexCount; ++i)
            v[i] = {std::cos(0.1 * i), std::sin(0.1 * i), 0.01 * i};
        // The map orders its keys by lower and then higher vertex, which is the row order the
        // table must have.
        std::map<std::pair<unsigned, unsigned>, std::pair<unsigned, unsigned>> pairs;
        for (unsigned f = 0; f < c.loops.size(); ++f) {
            for (unsigned j = 0; j < c.loops[f].size(); ++j) {
                const unsigned a = c.loops[f][j], b = c.loops[f][(j + 1) % c.loops[f].size()];
                // try_emplace adds a pair with both faces missing the first time and returns the
                // existing entry afterwards, so the second face does not wipe out the first.
                auto& faces = pairs.try_emplace({std::min(a, b), std::max(a, b)}, kNone, kNone).first->second;
                (a < b ? faces.first : faces.second) = f;
            }
        }
        std::vector<EdgeRow> expected;
        for (const auto& [vertexes, faces] : pairs)
            expected.push_back({vertexes.first, vertexes.second, faces.first, faces.second});
        EXPECT_EQ(edgeRows(makePolyhedron(v, c.loops)), expected) << c.name;
    }
}

TEST(VelPolyhedron, ResizingKeepsOrDiscards)
{
    VelPolyhedron p = tetrahedron();
    Vector3 first = p.vertexes[0], last = p.vertexes[3];
    // Growing from 4 to 5 keeps the old corners and leaves the new one unset. Edges and faces
    // follow the same rule below, with no index as the empty value of an edge.
    p.resizeVertexes(5, true);
    EXPECT_EQ(p.vertexes[0], first);
    EXPECT_EQ(p.vertexes[3], last);
    EXPECT_EQ(p.vertexes[4].x, 1e300);
    Edge e2 = p.edges[2];
    p.resizeEdges(8, true);
    EXPECT_EQ(p.edges[2].face1, e2.face1);
    EXPECT_EQ(p.edges[7].vertex0, kNone);
    // Added faces have an empty loop and an unset plane until they are filled.
    p.resizeFaces(6, true);
    EXPECT_EQ(p.faces[3].count, 3u);
    EXPECT_EQ(p.faces[5].count, 0u);
    EXPECT_EQ(p.faces[5].plane.dist, 1e300);

    // The face is a copy with its own index array, so resizing it leaves the polyhedron untouched.
    // The plane survives the resize although the loop now has unset entries.
    Face f = p.faces[0];
    f.resize(5, true);
    EXPECT_EQ(f.index[2], p.faces[0].index[2]);
    EXPECT_EQ(f.index[3], kNone);
    EXPECT_EQ(f.index[4], kNone);
    EXPECT_EQ(f.plane.dist, p.faces[0].plane.dist);
}

TEST(VelPolyhedron, CopySelfAssignmentAndSwap)
{
    VelPolyhedron a = cube();
    VelPolyhedron b(a);
    EXPECT_EQ(b.nFaces, 6u);
    // The copy is deep down to the index arrays; sharing them would release the same memory twice.
    EXPECT_NE(b.faces[0].index, a.faces[0].index);
    EXPECT_EQ(b.faces[3].index[2], a.faces[3].index[2]);
    const Vector3* v = a.vertexes;
    // Self-assignment must leave the vertex buffer where it was.
    a = a;
    EXPECT_EQ(a.vertexes, v);
    VelPolyhedron t = tetrahedron();
    const Face* tf = t.faces;
    // The swap exchanges the buffers themselves, so pointers taken earlier now belong to the other
    // object.
    swap(a, t);
    EXPECT_EQ(a.faces, tf);
    EXPECT_EQ(t.vertexes, v);
    EXPECT_EQ(a.nVertexes, 4u);
    t.clear();
    EXPECT_EQ(t.nFaces, 0u);
    EXPECT_EQ(t.faces, nullptr);
}

TEST(VelPolyhedron, FacePlanes)
{
    const Vector3 sq[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const unsigned loop[] = {0, 1, 2, 3};
    Face f;
    f.copyFrom(loop, 4).calcPlane(sq);
    EXPECT_EQ(f.plane.norm, Vector3(0, 0, 1));
    EXPECT_EQ(f.plane.dist, 0);
    const Vector3 line[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    // The face still holds the square's plane. Points on one line must overwrite it with unset
    // values, or a stale plane would look valid.
    f.calcPlane(line);
    EXPECT_EQ(f.plane.dist, 1e300);
    EXPECT_EQ(f.plane.norm.x, 1e300);
    Face two;
    // Two entries span no plane, even with good vertexes.
    two.copyFrom(loop, 2).calcPlane(sq);
    EXPECT_EQ(two.plane.dist, 1e300);
}

TEST(VelPolyhedron, MeasuresOfTheUnitCube)
{
    VelPolyhedron c = cube();
    EXPECT_DOUBLE_EQ(c.volume(), 1);
    EXPECT_DOUBLE_EQ(c.surfaceArea(), 6);
    Def<Vector3> m = c.centerOfMass();
    EXPECT_EQ(m.status, 0);
    EXPECT_NEAR(m.value.x, 0, 1e-15);
    EXPECT_NEAR(m.value.y, 0, 1e-15);
    EXPECT_NEAR(m.value.z, 0, 1e-15);
    // Face 1 is the top of the cube at z = h = 0.5.
    Def<Vector3> fm = c.faceCenterOfMass(1);
    EXPECT_EQ(fm.status, 0);
    EXPECT_NEAR(fm.value.z, 0.5, 1e-15);
    EXPECT_NEAR(fm.value.x, 0, 1e-15);
    // An index one past the last face gives an undefined result, so callers have to look at status
    // before using the value.
    EXPECT_NE(c.faceArea(c.nFaces).status, 0);
    Def<Vector3> none = c.faceCenterOfMass(c.nFaces);
    EXPECT_NE(none.status, 0);
    EXPECT_EQ(none.value.x, 1e300);
    // An empty polyhedron has no volume to divide by, so its centre is undefined.
    EXPECT_NE(VelPolyhedron().centerOfMass().status, 0);
}

TEST(VelPolyhedron, MeasuresOfAMovedTetrahedron)
{
    // Tetrahedron with corners a, b, c, d moved away from the origin: volume 1/6,
    // centre of mass the mean of the corners.
    Vector3 o(10, -20, 30);
    VelPolyhedron t =
        makePolyhedron({o + Vector3(0, 0, 0), o + Vector3(1, 0, 0), o + Vector3(0, 1, 0), o + Vector3(0, 0, 1)},
                       {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    EXPECT_NEAR(t.volume(), 1.0 / 6, 1e-12);
    Def<Vector3> m = t.centerOfMass();
    ASSERT_EQ(m.status, 0);
    EXPECT_NEAR(m.value.x, o.x + 0.25, 1e-9);
    EXPECT_NEAR(m.value.y, o.y + 0.25, 1e-9);
    EXPECT_NEAR(m.value.z, o.z + 0.25, 1e-9);
    // Three right triangles of 1/2 each give 1.5. The slanted face is equilateral with side
    // sqrt(2), and its area is sqrt(3)/2.
    EXPECT_NEAR(t.surfaceArea(), 1.5 + std::sqrt(3.0) / 2, 1e-12);
}

TEST(VelPolyhedron, FaceCentreOfDegenerateLoops)
{
    VelPolyhedron p = makePolyhedron({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}, {{0, 1, 2}, {0}, {0, 2}});
    // A flat loop: the centre of its edges weighted by length.
    p.faces[0].plane = Plane3(Vector3(0, 0, 1), 0);
    Def<Vector3> c = p.faceCenterOfMass(0);
    EXPECT_EQ(c.status, 0);
    // The edges have midpoints 1, 3 and 2 and lengths 2, 2 and 4: (2 + 6 + 8) / 8 = 2.
    EXPECT_NEAR(c.value.x, 2, 1e-15);
    // With one vertex the centre is that vertex; with two it is their midpoint, (0 + 4) / 2 = 2.
    EXPECT_EQ(p.faceCenterOfMass(1).value, Vector3(0, 0, 0));
    EXPECT_EQ(p.faceCenterOfMass(2).value, Vector3(2, 0, 0));
}

TEST(VelPolyhedronArray, GrowsByDoublingAndClearsDroppedElements)
{
    VelPolyhedronArray a;
    // The first element reserves 8 places. Eight more make nine elements, so the capacity doubles
    // to 16.
    a.inc() = cube();
    EXPECT_EQ(a.capacity, 8u);
    const Vector3* v = a[0].vertexes;
    for (int i = 0; i < 8; ++i)
        a.inc();
    EXPECT_EQ(a.capacity, 16u);
    // Growing moves the elements over, so the vertex pointer taken before must still be the same.
    EXPECT_EQ(a[0].vertexes, v);
    // The storage stays after shrinking to 0, which is why items[0] can still be read; its
    // contents must have been released.
    a.resize(0, true);
    EXPECT_EQ(a.items[0].nVertexes, 0u);
}
