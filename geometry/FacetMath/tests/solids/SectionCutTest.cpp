// Sections and cuts of solids by planes.
#include "FacetMath/VelPolygonArray.h"
#include "FacetMath/solids/PolyhedronBuilders.h"
#include "FacetMath/solids/PolyhedronCut.h"
#include "FacetMath/solids/PolyhedronIntersection.h"
#include "FacetMath/solids/PolyhedronSection.h"
#include "SolidFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace vel;
using solidtest::canonicalLoop;
using solidtest::unitCube;

namespace {

std::vector<Vector3> points(const VelPolygon3& c) { return std::vector<Vector3>(c.begin(), c.end()); }

// Every edge has a face on either side.
bool closed(const VelPolyhedron& p)
{
    for (unsigned e = 0; e < p.nEdges; ++e)
        if (p.edges[e].face0 >= p.nFaces || p.edges[e].face1 >= p.nFaces)
            return false;
    return true;
}

// The fewest loop entries of any face (0 without faces).
unsigned shortestLoop(const VelPolyhedron& p)
{
    unsigned least = p.nFaces ? ~0u : 0u;
    for (unsigned f = 0; f < p.nFaces; ++f)
        least = std::min(least, p.faces[f].count);
    return least;
}

TEST(SectionTest, UnitCubeByAxisPlanes)
{
    const VelPolyhedron cube = unitCube();
    struct Case {
        Plane3 plane;
        std::vector<std::vector<Vector3>> contours;
    };
    const std::vector<Case> cases = {
        {Plane3(Vector3(0, 0, 1), -0.5), {{{0, 0, 0.5}, {1, 0, 0.5}, {1, 1, 0.5}, {0, 1, 0.5}}}},
        {Plane3(Vector3(0, 0, -1), 0.5), {{{0, 1, 0.5}, {1, 1, 0.5}, {1, 0, 0.5}, {0, 0, 0.5}}}},
        {Plane3(Vector3(0, 0, 1), -1), {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}}},
        {Plane3(Vector3(0, 0, 1), 0), {}},
        {Plane3(Vector3(0, 0, 1), -2), {}},
        {Plane3(Vector3(1, 1, 1), -1), {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}},
    };
    for (const Case& c : cases) {
        VelPolygon3Array out(3);
        ASSERT_TRUE(intersectPolyhedronPlane(cube, c.plane, out));
        ASSERT_EQ(out.count, c.contours.size()) << c.plane.dist;
        for (unsigned i = 0; i < out.count; ++i)
            EXPECT_EQ(points(out[i]), c.contours[i]);
    }
}

TEST(SectionTest, RefusedInputKeepsTheOutput)
{
    VelPolygon3Array out(1);
    out[0].resize(2, false);
    EXPECT_FALSE(intersectPolyhedronPlane(unitCube(), Plane3(Vector3(0, 0, 0), 1), out));
    EXPECT_EQ(out.count, 1u);
    EXPECT_EQ(out[0].count, 2u);
    EXPECT_FALSE(intersectPolyhedronPlane(VelPolyhedron(), Plane3(Vector3(0, 0, 1), 0), out));
}

TEST(SectionTest, UShapedPrismGivesOneContourPerLeg)
{
    const VelPolyhedron u = solidtest::prism({{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1.0);
    VelPolygon3Array out;
    ASSERT_TRUE(intersectPolyhedronPlane(u, Plane3(Vector3(0, 1, 0), -1.5), out));
    ASSERT_EQ(out.count, 2u);
    for (unsigned i = 0; i < 2; ++i) {
        // Counter-clockwise about +y: the area vector points along +y.
        Vector3 a(0, 0, 0);
        for (unsigned k = 0; k < out[i].count; ++k)
            a += out[i][k] % out[i][(k + 1) % out[i].count];
        EXPECT_GT(a.y, 0);
        EXPECT_NEAR(a.y, 2.0, 1e-12);  // twice the area of a 1 x 1 leg section
    }
}

TEST(SectionTest, OctahedronEdgeTouchingFromBelowGivesNoContour)
{
    VelPolyhedron oct;
    makeOctahedron(oct, 1);
    // The plane x + y = 1 touches the edge from (1,0,0) to (0,1,0); the solid is below.
    VelPolygon3Array out;
    EXPECT_TRUE(intersectPolyhedronPlane(oct, Plane3(Vector3(1, 1, 0), -1), out));
    EXPECT_EQ(out.count, 0u);
}

// Crossings inside edges are shared through the edge table: without one, no face
// finds the crossings of its neighbours, no chain closes and the section has no
// contour.
TEST(SectionTest, WithoutAnEdgeTableNoContourCloses)
{
    VelPolyhedron cube = unitCube();
    cube.resizeEdges(0, false);
    VelPolygon3Array out;
    ASSERT_TRUE(intersectPolyhedronPlane(cube, Plane3(Vector3(0, 0, 1), -0.5), out));
    EXPECT_EQ(out.count, 0u);
}

// The same section whatever the order of the faces (vertex crossings included).
TEST(SectionTest, IndependentOfFaceOrder)
{
    VelPolyhedron oct;
    makeOctahedron(oct, 1);
    const VelPolyhedron u = solidtest::prism({{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1.0);
    const std::vector<std::pair<const VelPolyhedron*, Plane3>> cases = {
        {&oct, Plane3(Vector3(0, 0, 1), 0)},  // through four vertexes
        {&oct, Plane3(Vector3(1, 0, 0), -0.25)},
        {&u, Plane3(Vector3(0, 1, 0), -1)},  // along the inner edge of the U
        {&u, Plane3(Vector3(0, 1, 0), -1.5)},
        {&u, Plane3(Vector3(1, 1, 1), -2)}};
    std::mt19937 rng(7);
    for (const auto& c : cases) {
        VelPolygon3Array ref;
        ASSERT_TRUE(intersectPolyhedronPlane(*c.first, c.second, ref));
        std::vector<std::vector<Vector3>> refLoops;
        for (unsigned i = 0; i < ref.count; ++i)
            refLoops.push_back(canonicalLoop(ref[i]));
        std::sort(refLoops.begin(), refLoops.end(), [](auto& a, auto& b) { return a[0].x < b[0].x; });
        std::vector<unsigned> order(c.first->nFaces);
        for (unsigned i = 0; i < order.size(); ++i)
            order[i] = i;
        for (int round = 0; round < 20; ++round) {
            std::shuffle(order.begin(), order.end(), rng);
            const VelPolyhedron q = solidtest::permuteFaces(*c.first, order);
            VelPolygon3Array out;
            ASSERT_TRUE(intersectPolyhedronPlane(q, c.second, out));
            std::vector<std::vector<Vector3>> loops;
            for (unsigned i = 0; i < out.count; ++i)
                loops.push_back(canonicalLoop(out[i]));
            std::sort(loops.begin(), loops.end(), [](auto& a, auto& b) { return a[0].x < b[0].x; });
            EXPECT_EQ(loops, refLoops);
        }
    }
}

// Chains that do not close are dropped: the box without its face x = 0 cut at half
// height keeps the contours that close (none) and answers true; beside a closed box,
// only the closed box's contour comes back.
TEST(SectionTest, OpenChainsAreDropped)
{
    VelPolyhedron open = unitCube();
    open.resizeFaces(5, true);  // without the face x = 0
    open.initEdges();
    VelPolygon3Array out(1);
    out[0].resize(2, false);
    ASSERT_TRUE(intersectPolyhedronPlane(open, Plane3(Vector3(0, 0, 1), -0.5), out));
    EXPECT_EQ(out.count, 0u);

    // The closed unit cube and, at x = 3, a copy without its face x = 3.
    VelPolyhedron two = unitCube();
    const unsigned nv = two.nVertexes, nf = two.nFaces;
    two.resizeVertexes(2 * nv, true);
    for (unsigned v = 0; v < nv; ++v)
        two.vertexes[nv + v] = two.vertexes[v] + Vector3(3, 0, 0);
    two.resizeFaces(2 * nf - 1, true);
    for (unsigned f = 0; f + 1 < nf; ++f) {
        Face& face = two.faces[nf + f];
        face = two.faces[f];
        for (unsigned k = 0; k < face.count; ++k)
            face.index[k] += nv;
    }
    two.initEdges();
    ASSERT_TRUE(intersectPolyhedronPlane(two, Plane3(Vector3(0, 0, 1), -0.5), out));
    ASSERT_EQ(out.count, 1u);
    EXPECT_EQ(points(out[0]), (std::vector<Vector3>{{0, 0, 0.5}, {1, 0, 0.5}, {1, 1, 0.5}, {0, 1, 0.5}}));
}

TEST(CutTest, UnitCubeHalf)
{
    VelPolyhedron out;
    unsigned index = 0;
    ASSERT_TRUE(cutPolyhedron(unitCube(), Plane3(Vector3(0, 0, 1), -0.5), out, index, false));
    EXPECT_EQ(out.nVertexes, 8u);
    EXPECT_EQ(out.nFaces, 6u);
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(out.faces[5].plane, Plane3(Vector3(0, 0, 1), -0.5));
    std::vector<Vector3> cap;
    for (unsigned k = 0; k < out.faces[5].count; ++k)
        cap.push_back(out.vertexes[out.faces[5][k]]);
    EXPECT_EQ(cap, (std::vector<Vector3>{{0, 0, 0.5}, {1, 0, 0.5}, {1, 1, 0.5}, {0, 1, 0.5}}));
    EXPECT_NEAR(out.volume(), 0.5, 1e-12);
    EXPECT_EQ(out.nEdges, 12u);
}

TEST(CutTest, WholeOrNothingAndTouching)
{
    const VelPolyhedron cube = unitCube();
    VelPolyhedron out;
    unsigned index = 0;
    ASSERT_TRUE(cutPolyhedron(cube, Plane3(Vector3(0, 0, 1), -2), out, index, false));
    EXPECT_EQ(out.nFaces, 6u);
    EXPECT_EQ(index, cNoIndex);
    ASSERT_TRUE(cutPolyhedron(cube, Plane3(Vector3(0, 0, 1), 1), out, index, false));
    EXPECT_EQ(out.nFaces, 0u);
    EXPECT_EQ(out.nVertexes, 0u);
    // The bottom face in the plane, the cube on the non-negative side: no face is
    // kept, and the four vertexes on the plane are the result's vertexes.
    ASSERT_TRUE(cutPolyhedron(cube, Plane3(Vector3(0, 0, 1), 0), out, index, false));
    EXPECT_EQ(out.nFaces, 0u);
    EXPECT_EQ(out.nEdges, 0u);
    ASSERT_EQ(out.nVertexes, 4u);
    EXPECT_EQ(std::vector<Vector3>(out.vertexes, out.vertexes + 4),
              (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(index, cNoIndex);
    // Touching vertex 6 (1,1,1) from the negative side: the result equals the input.
    ASSERT_TRUE(cutPolyhedron(cube, Plane3(Vector3(1, 1, 1), -3), out, index, false));
    EXPECT_EQ(out.nFaces, 6u);
    EXPECT_EQ(out.nVertexes, 8u);
    EXPECT_NEAR(out.volume(), 1.0, 1e-12);
}

// Crossings inside edges are shared through the edge table, as in the section: without
// one every face records its own crossings, no chain of segments closes and the cut has
// no cap; an edge whose record names a face that does not hold it fails the cut.
TEST(CutTest, CrossingsAreSharedThroughTheEdgeTable)
{
    VelPolyhedron cube = unitCube();
    cube.resizeEdges(0, false);
    VelPolyhedron out;
    unsigned index = 0;
    ASSERT_TRUE(cutPolyhedron(cube, Plane3(Vector3(0, 0, 1), -0.5), out, index, false));
    EXPECT_EQ(out.nVertexes, 4u + 8u);  // the bottom corners, each side edge's point twice
    EXPECT_EQ(out.nFaces, 5u);          // the bottom and the four sides, no cap
    EXPECT_EQ(index, cNoIndex);

    VelPolyhedron stale = unitCube();
    for (unsigned e = 0; e < stale.nEdges; ++e)
        if (stale.edges[e].vertex0 == 1 && stale.edges[e].vertex1 == 5)
            stale.edges[e].face0 = 0;  // the bottom face, which does not hold the edge
    EXPECT_FALSE(cutPolyhedron(stale, Plane3(Vector3(0, 0, 1), -0.5), out, index, false));
    EXPECT_EQ(index, cNoIndex);
}

// Vertexes on the plane between two kept neighbours. A U-shaped prism whose inner edge
// has a notch reaching the plane y = 1.5: its top and bottom faces are cut twice and the
// notch's apex lies in the kept run of each; the apex edge lies in the plane with both
// its faces kept. Roof ridges that touch the plane from below: their faces are cut at
// the ridge and nothing is cut away. Every face keeps its whole kept run, a ridge gives
// no cap of its own, and each result is closed.
TEST(CutTest, VertexesOnThePlaneBetweenKeptNeighbours)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> outline;
        Plane3 plane;
        double volume;
        unsigned caps;
    };
    const std::vector<Case> cases = {
        {"notched U",
         {{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1.5, 1.5}, {1, 1}, {1, 2}, {0, 2}},
         Plane3(Vector3(0, 1, 0), -1.5),
         4.25,
         2},
        {"two ridges", {{0, 0}, {4, 0}, {4, 1}, {3, 2}, {2, 1}, {1, 2}, {0, 1}}, Plane3(Vector3(0, 1, 0), -2), 6, 0},
    };
    for (const Case& c : cases) {
        const VelPolyhedron solid = solidtest::prism(c.outline, 1.0);
        VelPolyhedron out;
        unsigned index = 0;
        ASSERT_TRUE(cutPolyhedron(solid, c.plane, out, index, false)) << c.name;
        EXPECT_NEAR(out.volume(), c.volume, 1e-12) << c.name;
        EXPECT_TRUE(closed(out)) << c.name;
        EXPECT_GE(shortestLoop(out), 3u) << c.name;
        EXPECT_EQ(index == cNoIndex ? 0u : out.nFaces - index, c.caps) << c.name;
    }
}

// Cuts into one result reuse its vertex array while the vertex count holds, so a
// sequence of cuts allocates little after the first.
TEST(CutTest, TheResultKeepsItsVertexArrayWhileItsSizeHolds)
{
    const VelPolyhedron cube = unitCube();
    VelPolyhedron out;
    unsigned index = 0;
    CutBuffer buffer;
    ASSERT_TRUE(cutPolyhedron(cube, Plane3(Vector3(0, 0, 1), -0.5), out, index, false, &buffer));
    ASSERT_EQ(out.nVertexes, 8u);
    const Vector3* array = out.vertexes;
    ASSERT_TRUE(cutPolyhedron(cube, Plane3(Vector3(0, 0, 1), -0.25), out, index, false, &buffer));
    EXPECT_EQ(out.nVertexes, 8u);
    EXPECT_EQ(out.vertexes, array);
    EXPECT_NEAR(out.volume(), 0.25, 1e-12);
    EXPECT_EQ(index, 5u);
    // Another count takes another array.
    ASSERT_TRUE(cutPolyhedron(cube, Plane3(Vector3(1, 1, 1), -1), out, index, false, &buffer));
    EXPECT_EQ(out.nVertexes, 4u);
    EXPECT_EQ(out.nFaces, 4u);
}

TEST(CutTest, FailuresLeaveTheResultUntouched)
{
    const VelPolyhedron cube = unitCube();
    VelPolyhedron out;
    makeTetrahedron(out, 1);
    unsigned index = 0;
    EXPECT_FALSE(cutPolyhedron(cube, Plane3(Vector3(0, 0, 0), 1), out, index, false));
    EXPECT_EQ(index, cNoIndex);
    EXPECT_EQ(out.nFaces, 4u);
    VelPolyhedron same = cube;
    EXPECT_FALSE(cutPolyhedron(same, Plane3(Vector3(0, 0, 1), -0.5), same, index, false));
    EXPECT_EQ(same.nFaces, 6u);
    // A buffer whose flags hold garbage fails once and works from then on.
    CutBuffer buffer;
    buffer.flags = 0x1234;
    index = 7;
    EXPECT_FALSE(cutPolyhedron(cube, Plane3(Vector3(0, 0, 1), -0.5), out, index, false, &buffer));
    EXPECT_EQ(buffer.flags, 100u);
    EXPECT_EQ(out.nFaces, 4u);
    EXPECT_EQ(index, 7u);  // nothing but the flags
    EXPECT_TRUE(cutPolyhedron(cube, Plane3(Vector3(0, 0, 1), -0.5), out, index, false, &buffer));
    EXPECT_EQ(buffer.flags, 0x80000064u);
    EXPECT_NEAR(out.volume(), 0.5, 1e-12);
}

TEST(CutTest, ThroughHoleGivesBridgedCap)
{
    // A square ring: outer [0,3]^2, hole [1,2]^2, height 1, cut at z = 0.5.
    using V = Vector3;
    std::vector<V> v = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}};
    for (unsigned i = 0; i < 8; ++i)
        v.push_back(V(v[i].x, v[i].y, 1));
    std::vector<std::vector<unsigned>> loops;
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned j = (i + 1) % 4;
        loops.push_back({i, j, 8 + j, 8 + i});            // outer walls
        loops.push_back({4 + j, 4 + i, 12 + i, 12 + j});  // hole walls, facing the hole
        loops.push_back({i, 4 + i, 4 + j, j});            // bottom ring pieces
        loops.push_back({8 + i, 8 + j, 12 + j, 12 + i});  // top ring pieces
    }
    const VelPolyhedron ring = solidtest::makeSolid(v, loops);
    ASSERT_NEAR(ring.volume(), 8.0, 1e-12);
    VelPolyhedron out;
    unsigned index = 0;
    ASSERT_TRUE(cutPolyhedron(ring, Plane3(Vector3(0, 0, 1), -0.5), out, index, false));
    ASSERT_NE(index, cNoIndex);
    EXPECT_EQ(out.nFaces - index, 2u);  // the bridged outer face and one bridge triangle
    EXPECT_NEAR(out.volume(), 4.0, 1e-12);
    // Closed: every edge has two faces.
    for (unsigned e = 0; e < out.nEdges; ++e) {
        EXPECT_LT(out.edges[e].face0, out.nFaces);
        EXPECT_LT(out.edges[e].face1, out.nFaces);
    }
}

// A slab of unit cells, 5 x 3, with two cells taken out: a solid with two through-holes.
// Cut at half height, both holes are bridged into the outer contour of the cap, one
// bridge triangle each, and the result is closed.
TEST(CutTest, TwoHolesAreBridgedIntoOneCap)
{
    const int W = 5, H = 3;
    auto solid = [](int x, int y) { return x >= 0 && x < W && y >= 0 && y < H && !(y == 1 && (x == 1 || x == 3)); };
    auto vertex = [](int x, int y, int z) { return unsigned((z * (H + 1) + y) * (W + 1) + x); };
    std::vector<Vector3> v;
    for (int z = 0; z <= 1; ++z)
        for (int y = 0; y <= H; ++y)
            for (int x = 0; x <= W; ++x)
                v.push_back(Vector3(x, y, z));
    std::vector<std::vector<unsigned>> loops;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (!solid(x, y))
                continue;
            loops.push_back({vertex(x, y, 0), vertex(x, y + 1, 0), vertex(x + 1, y + 1, 0), vertex(x + 1, y, 0)});
            loops.push_back({vertex(x, y, 1), vertex(x + 1, y, 1), vertex(x + 1, y + 1, 1), vertex(x, y + 1, 1)});
            if (!solid(x, y - 1))
                loops.push_back({vertex(x, y, 0), vertex(x + 1, y, 0), vertex(x + 1, y, 1), vertex(x, y, 1)});
            if (!solid(x, y + 1))
                loops.push_back(
                    {vertex(x + 1, y + 1, 0), vertex(x, y + 1, 0), vertex(x, y + 1, 1), vertex(x + 1, y + 1, 1)});
            if (!solid(x - 1, y))
                loops.push_back({vertex(x, y + 1, 0), vertex(x, y, 0), vertex(x, y, 1), vertex(x, y + 1, 1)});
            if (!solid(x + 1, y))
                loops.push_back(
                    {vertex(x + 1, y, 0), vertex(x + 1, y + 1, 0), vertex(x + 1, y + 1, 1), vertex(x + 1, y, 1)});
        }
    const VelPolyhedron slab = solidtest::makeSolid(v, loops);
    ASSERT_NEAR(slab.volume(), 13.0, 1e-12);
    VelPolyhedron out;
    unsigned index = cNoIndex;
    ASSERT_TRUE(cutPolyhedron(slab, Plane3(Vector3(0, 0, 1), -0.5), out, index, false));
    ASSERT_NE(index, cNoIndex);
    EXPECT_EQ(out.nFaces - index, 3u);  // the bridged outer face and two bridge triangles
    EXPECT_NEAR(out.volume(), 6.5, 1e-12);
    double capArea = 0;
    for (unsigned f = index; f < out.nFaces; ++f)
        capArea += out.faceArea(f).value;
    EXPECT_NEAR(capArea, 13.0, 1e-12);
    for (unsigned e = 0; e < out.nEdges; ++e) {
        EXPECT_LT(out.edges[e].face0, out.nFaces) << e;
        EXPECT_LT(out.edges[e].face1, out.nFaces) << e;
    }
}

// A box 10 x 5 x 1 with two square through-holes, A near the bottom side and B farther
// along it. A is bridged first, onto the bottom edge, which the bridge replaces; B's
// connection to that edge is then dropped and B is bridged only against A's segments,
// so B's bridge triangle has no corner on the outer rectangle.
TEST(CutTest, ALaterHoleIsBridgedToTheHoleThatTookItsEdge)
{
    const std::vector<std::pair<double, double>> outer = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    const std::vector<std::pair<double, double>> holeA = {{4, 1}, {5, 1}, {5, 2}, {4, 2}};
    const std::vector<std::pair<double, double>> holeB = {{7, 1.5}, {8, 1.5}, {8, 2.5}, {7, 2.5}};
    std::vector<Vector3> v;
    for (const auto* ring : {&outer, &holeA, &holeB})
        for (double z : {0.0, 1.0})
            for (const auto& xy : *ring)
                v.push_back(Vector3(xy.first, xy.second, z));
    // Ring r, corner i, bottom (0) or top (1).
    auto at = [](unsigned r, unsigned i, unsigned z) { return 8 * r + 4 * z + i % 4; };
    std::vector<std::vector<unsigned>> loops;
    for (unsigned i = 0; i < 4; ++i) {
        loops.push_back({at(0, i, 0), at(0, i + 1, 0), at(0, i + 1, 1), at(0, i, 1)});
        for (unsigned r : {1u, 2u})
            loops.push_back({at(r, i + 1, 0), at(r, i, 0), at(r, i, 1), at(r, i + 1, 1)});
    }
    // Top and bottom: the outline with both holes entered by keyhole cuts.
    std::vector<unsigned> top = {at(0, 0, 1), at(1, 0, 1), at(1, 3, 1), at(1, 2, 1), at(1, 1, 1), at(1, 0, 1),
                                 at(0, 0, 1), at(0, 1, 1), at(2, 1, 1), at(2, 0, 1), at(2, 3, 1), at(2, 2, 1),
                                 at(2, 1, 1), at(0, 1, 1), at(0, 2, 1), at(0, 3, 1)};
    std::vector<unsigned> bottom;
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        bottom.push_back(*it - 4);
    loops.push_back(top);
    loops.push_back(bottom);
    const VelPolyhedron box = solidtest::makeSolid(v, loops);
    ASSERT_NEAR(box.volume(), 48.0, 1e-12);

    VelPolyhedron out;
    unsigned index = cNoIndex;
    ASSERT_TRUE(cutPolyhedron(box, Plane3(Vector3(0, 0, 1), -0.5), out, index, false));
    ASSERT_EQ(out.nFaces - index, 3u);  // the bridged outline and two bridge triangles
    EXPECT_NEAR(out.volume(), 24.0, 1e-12);
    auto onOutline = [](const Vector3& p) { return p.x == 0 || p.x == 10 || p.y == 0 || p.y == 5; };
    const Face& first = out.faces[index + 1];
    const Face& second = out.faces[index + 2];
    ASSERT_EQ(first.count, 3u);
    ASSERT_EQ(second.count, 3u);
    unsigned outlineCorners = 0;
    for (unsigned k = 0; k < 3; ++k)
        outlineCorners += onOutline(out.vertexes[first.index[k]]);
    EXPECT_EQ(outlineCorners, 2u);  // A's triangle stands on the bottom edge
    for (unsigned k = 0; k < 3; ++k)
        EXPECT_FALSE(onOutline(out.vertexes[second.index[k]])) << k;
}

TEST(CutTest, ClipByConvexPolyhedron)
{
    VelPolyhedron box, tet, out;
    makeParallelepiped(box, 1, 1, 1);
    makeTetrahedron(tet, 1);
    ASSERT_TRUE(intersectPolyhedronConvexPolyhedron(box, tet, out, false));
    EXPECT_NEAR(out.volume(), 8.0 / 3.0, 1e-12);  // the tetrahedron lies inside the box
    makeParallelepiped(box, 0.5, 0.5, 0.5);
    ASSERT_TRUE(intersectPolyhedronConvexPolyhedron(tet, box, out, false));
    // The box without the four corners beyond the tetrahedron's planes, 1/48 each.
    EXPECT_NEAR(out.volume(), 11.0 / 12.0, 1e-12);
    VelPolyhedron three;
    three.resizeFaces(3, false);
    ASSERT_TRUE(intersectPolyhedronConvexPolyhedron(box, three, out, false));
    EXPECT_EQ(out.nFaces, 0u);
}

}  // namespace

namespace {

vel::VelPolyhedron box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    VelPolyhedron p;
    makeParallelepiped(p, (x1 - x0) / 2, (y1 - y0) / 2, (z1 - z0) / 2);
    translate(p, Vector3((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2));
    return p;
}

TEST(PolyhedronIntersectionTest, Boxes)
{
    struct Case {
        const char* name;
        VelPolyhedron a, b;
        double volume;
        unsigned faces;
    };
    const std::vector<Case> cases = {
        {"disjoint", box(0, 0, 0, 1, 1, 1), box(2, 0, 0, 3, 1, 1), 0.0, 0},
        {"inside", box(0, 0, 0, 3, 3, 3), box(1, 1, 1, 2, 2, 2), 1.0, 6},
        {"identical", box(0, 0, 0, 1, 1, 1), box(0, 0, 0, 1, 1, 1), 1.0, 6},
        {"half overlap", box(0, 0, 0, 1, 1, 1), box(0.5, 0, 0, 1.5, 1, 1), 0.5, 6},
        {"corner", box(0, 0, 0, 2, 2, 2), box(1, 1, 1, 3, 3, 3), 1.0, 6},
    };
    for (const Case& c : cases) {
        VelPolyhedron out;
        ASSERT_TRUE(intersectPolyhedrons(c.a, c.b, out)) << c.name;
        EXPECT_EQ(out.nFaces, c.faces) << c.name;
        EXPECT_NEAR(out.volume(), c.volume, 1e-12) << c.name;
        EXPECT_TRUE(closed(out)) << c.name;
    }
    // Solids of many faces wholly inside the other: every face follows its group.
    VelPolyhedron fine, big;
    makeEllipsoid(fine, 400, 0.6, 0.5, 0.4);
    makeEllipsoid(big, 400, 3, 3, 3);
    const VelPolyhedron unit = box(-1, -1, -1, 1, 1, 1);
    using Pair = std::pair<const VelPolyhedron*, const VelPolyhedron*>;
    for (const Pair& pair : {Pair(&fine, &unit), Pair(&unit, &big)}) {
        for (int order = 0; order < 2; ++order) {
            VelPolyhedron out;
            const VelPolyhedron& x = order ? *pair.second : *pair.first;
            const VelPolyhedron& y = order ? *pair.first : *pair.second;
            ASSERT_TRUE(intersectPolyhedrons(x, y, out));
            EXPECT_EQ(out.nFaces, pair.first->nFaces);
            EXPECT_NEAR(out.volume(), pair.first->volume(), 1e-12);
            EXPECT_TRUE(closed(out));
        }
    }
    // The output may be one of the inputs.
    VelPolyhedron a = box(0, 0, 0, 1, 1, 1);
    ASSERT_TRUE(intersectPolyhedrons(a, box(0.5, 0, 0, 1.5, 1, 1), a));
    EXPECT_NEAR(a.volume(), 0.5, 1e-12);
    VelPolyhedron empty, out;
    ASSERT_TRUE(intersectPolyhedrons(empty, a, out));
    EXPECT_EQ(out.nVertexes, 0u);
}

// The faces are written as the walk of the merged face list meets them: with no coplanar
// faces and nothing of the first solid's faces left, that walk runs from the last parked
// face back to the first, so the faces of a solid wholly inside the other come out in
// reverse order.
TEST(PolyhedronIntersectionTest, FacesOfASolidInsideComeOutInReverseOrder)
{
    const VelPolyhedron a = box(0, 0, 0, 3, 3, 3), b = box(1, 1, 1, 2, 2, 2);
    VelPolyhedron out;
    ASSERT_TRUE(intersectPolyhedrons(a, b, out));
    ASSERT_EQ(out.nFaces, b.nFaces);
    for (unsigned f = 0; f < b.nFaces; ++f)
        EXPECT_EQ(out.faces[f].plane, b.faces[b.nFaces - 1 - f].plane) << f;
}

// The work goes through 16-bit indices: an input of more vertexes or faces than they can
// number, or a result of more than 65,535 vertexes, edges or faces, comes out empty and
// the intersection fails, since an empty solid alone would read as solids apart. The
// ellipsoids lie inside the box, so that the result is the whole ellipsoid.
TEST(PolyhedronIntersectionTest, BeyondSixteenBitsTheIntersectionFails)
{
    struct Case {
        const char* name;
        unsigned vertexes;  // the faces are about twice as many, the edges three times
        bool fits;
    };
    const Case cases[] = {{"more than 65,536 vertexes", 70000, false},
                          {"more than 65,536 faces", 40000, false},
                          {"a result of more than 65,535 edges", 30000, false},
                          {"within 16 bits", 10000, true}};
    for (const Case& c : cases) {
        VelPolyhedron fine, out;
        makeEllipsoid(fine, c.vertexes, 0.6, 0.5, 0.4);
        const bool inputFits = fine.nVertexes <= 65536u && fine.nFaces <= 65536u;
        ASSERT_EQ(inputFits, c.vertexes <= 30000) << c.name;
        ASSERT_EQ(fine.nEdges <= 65535u, c.fits) << c.name;
        EXPECT_EQ(intersectPolyhedrons(fine, box(-1, -1, -1, 1, 1, 1), out), c.fits) << c.name;
        if (c.fits) {
            EXPECT_NEAR(out.volume(), fine.volume(), 1e-3 * fine.volume()) << c.name;
        } else {
            EXPECT_EQ(out.nVertexes + out.nEdges + out.nFaces, 0u) << c.name;
        }
    }
}

}  // namespace
