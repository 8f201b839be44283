// The linked solid: box, cuts, clean-up passes, the conversion back into a polyhedron,
// the outline; and the polyhedron doctor built on it.
#include "FacetMath/Spin3.h"
#include "FacetMath/solids/ConvexHull3.h"
#include "FacetMath/solids/PolyhedronBuilders.h"
#include "FacetMath/solids/PolyhedronCheck.h"
#include "FacetMath/solids/PolyhedronDoctor.h"
#include "FacetMath/solids/VertList.h"
#include "SolidFixtures.h"
#include "solids/SolidLoops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace vel;

namespace {

struct Counts {
    int verts, bones, sides;
    bool operator==(const Counts& o) const { return verts == o.verts && bones == o.bones && sides == o.sides; }
};
std::ostream& operator<<(std::ostream& s, const Counts& c) { return s << c.verts << "/" << c.bones << "/" << c.sides; }
Counts counts(const VertList& s) { return Counts{s.verts.count, s.bones.count, s.sides.count}; }

// Every edge has two faces, every loop closes, every vertex of a face lies in its plane.
// A face with a hole is bridged by an edge with the face on both sides (allowBridges).
void expectSound(VertList& solid, const char* what, bool allowBridges = false)
{
    VelPolyhedron p;
    solid.toPolyhedron(p);
    for (unsigned e = 0; e < p.nEdges; ++e) {
        EXPECT_LT(p.edges[e].face0, p.nFaces) << what;
        EXPECT_LT(p.edges[e].face1, p.nFaces) << what;
        if (!allowBridges) {
            EXPECT_NE(p.edges[e].face0, p.edges[e].face1) << what;
        }
    }
    for (const SL::KelpItem* i = solid.sides.first; i; i = i->next) {
        const Side* s = static_cast<const Side*>(i);
        for (const SL::KelpItem* j = s->first; j; j = j->next) {
            const BonePtr* b = static_cast<const BonePtr*>(j);
            const BonePtr* n = static_cast<const BonePtr*>(j->next ? j->next : s->first);
            EXPECT_EQ(b->end(), n->start()) << what;
            EXPECT_EQ(b->owner(), s) << what;
            EXPECT_NEAR(s->plane.value(b->start()->position), 0, 1e-9) << what;
        }
    }
}

double volumeOf(VertList& solid)
{
    VelPolyhedron p;
    solid.toPolyhedron(p);
    return p.volume();
}

TEST(VertListTest, BoxAndItsPolyhedron)
{
    VertList box;
    box.box(1, 2, 3);
    EXPECT_EQ(counts(box), (Counts{8, 12, 6}));
    expectSound(box, "box");
    VelPolyhedron p;
    box.toPolyhedron(p);
    EXPECT_EQ(p.nVertexes, 8u);
    EXPECT_EQ(p.nEdges, 12u);
    ASSERT_EQ(p.nFaces, 6u);
    for (unsigned f = 0; f < 6; ++f)
        EXPECT_EQ(p.faces[f].count, 4u);
    EXPECT_NEAR(p.volume(), 48, 1e-12);
    EXPECT_EQ(p.vertexes[0], Vector3(-1, -2, -3));
    EXPECT_EQ(p.vertexes[7], Vector3(1, 2, 3));
    EXPECT_EQ(p.faces[2].plane, Plane3(Vector3(0, 0, -1), -3));
    DbgPolyhedronErrorHandler h;
    EXPECT_TRUE(checkPolyhedron(p, h));
    // Through the compact record and back: the same solid.
    std::unique_ptr<POLYHEDRON> record(makePOLYHEDRON(box));
    ASSERT_EQ(record->nFaces, 6u);
    EXPECT_EQ(record->faces[0].loop[4], record->faces[0].loop[0]);
    VertList again;
    buildSolid(*record, again);
    EXPECT_EQ(counts(again), (Counts{8, 12, 6}));
    expectSound(again, "record");
    box.box(0, 1, 1);
    EXPECT_EQ(counts(box), (Counts{0, 0, 0}));
}

TEST(VertListTest, CutsOfTheUnitBox)
{
    struct Case {
        const char* name;
        Plane3 plane;
        Counts after;
        double volume;
    };
    const double s3 = std::sqrt(3.0);
    const std::vector<Case> cases = {
        {"x = 0.5", Plane3(Vector3(1, 0, 0), -0.5), {8, 12, 6}, 6},
        {"x = 2", Plane3(Vector3(1, 0, 0), -2), {8, 12, 6}, 8},
        {"x = -2", Plane3(Vector3(1, 0, 0), 2), {0, 0, 0}, 0},
        {"face plane x = 1", Plane3(Vector3(1, 0, 0), -1), {8, 12, 6}, 8},
        // Through three corners: the corner goes, no vertex is made.
        {"corner", Plane3(Vector3(1, 1, 1) / s3, -1 / s3), {7, 12, 7}, 8 - 4.0 / 3},
        // Touching a corner from outside: nothing changes.
        {"touch", Plane3(Vector3(1, 1, 1) / s3, -3 / s3), {8, 12, 6}, 8},
        {"slanted", Plane3(Vector3(1, 2, 0) / std::sqrt(5.0), 0), {8, 12, 6}, 4},
        {"diagonal", Plane3(Vector3(1, 1, 0) / std::sqrt(2.0), 0), {6, 9, 5}, 4},
    };
    for (const Case& c : cases) {
        VertList box, pool;
        box.box(1, 1, 1);
        box.cut(c.plane, &pool);
        EXPECT_EQ(counts(box), c.after) << c.name;
        EXPECT_NEAR(volumeOf(box), c.volume, 1e-12) << c.name;
        expectSound(box, c.name);
        // Nothing lost: items leave for the pool, none is freed.
        EXPECT_GE(box.verts.count + pool.verts.count, 8) << c.name;
        // Cut a second time with the pool in use: the items come back out of it.
        box.cut(Plane3(Vector3(0, 0, 1), -0.25), &pool);
        expectSound(box, c.name);
    }
}

TEST(VertListTest, CutOfANonConvexSolidKeepsBothLegs)
{
    // A U prism cut across its legs: two cap faces; across its base: one cap with a
    // hole when cut through a ring instead.
    const VelPolyhedron u = solidtest::prism({{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1.0);
    VertList solid;
    buildSolid(u, solid);
    EXPECT_NEAR(volumeOf(solid), 5, 1e-12);
    solid.cut(Plane3(Vector3(0, -1, 0), 1.5), nullptr);  // keeps y >= 1.5
    expectSound(solid, "legs");
    EXPECT_NEAR(volumeOf(solid), 1, 1e-12);
    EXPECT_EQ(solid.sides.count, 12);

    // A square ring (a frame) cut in its own plane's normal direction half-way: the
    // cap is one face with a hole, bridged.
    VelPolyhedron ring;
    {
        std::vector<Vector3> v;
        for (double z : {0.0, 1.0})
            for (auto q : {std::pair<double, double>{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 1}, {2, 1}, {2, 2}, {1, 2}})
                v.emplace_back(q.first, q.second, z);
        std::vector<std::vector<unsigned>> loops;
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned o = k, on = (k + 1) % 4, i = 4 + k, in = 4 + (k + 1) % 4;
            loops.push_back({o, i, in, on});                  // bottom, seen from below
            loops.push_back({8 + o, 8 + on, 8 + in, 8 + i});  // top
            loops.push_back({o, on, 8 + on, 8 + o});          // outer wall
            loops.push_back({i, 8 + i, 8 + in, in});          // inner wall
        }
        ring = solidtest::makeSolid(v, loops);
    }
    ASSERT_NEAR(ring.volume(), 8, 1e-12);
    buildSolid(ring, solid);
    solid.cut(Plane3(Vector3(0, 0, 1), -0.5), nullptr);
    expectSound(solid, "ring", true);
    EXPECT_NEAR(volumeOf(solid), 4, 1e-12);
    VelPolyhedron p;
    solid.toPolyhedron(p);
    int capFaces = 0;
    for (unsigned f = 0; f < p.nFaces; ++f)
        capFaces += p.faces[f].plane.norm == Vector3(0, 0, 1);
    EXPECT_EQ(capFaces, 1);
}

// A cut through a closed void leaves a cap with a hole, joined to the outer loop by a
// bridge from the hole's vertex nearest to an outer edge to that edge's nearer end: here
// from (0.5, 1.9) near the side y = 2 to the corner (2, 2), where the closest pair of
// vertexes would be (1.6, -1.6) and the corner (2, -2).
TEST(VertListTest, HoleOfACapIsBridgedFromTheVertexNearestAnOuterEdge)
{
    VelPolyhedron hollow;
    {
        const VelPolyhedron outer = solidtest::prism({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, 2.0);
        // Clockwise, so that the void's faces look into it.
        const VelPolyhedron inner = solidtest::prism({{0.5, 1.9}, {1.6, -1.6}, {-1.5, -1.0}}, 1.5);
        std::vector<Vector3> v(outer.vertexes, outer.vertexes + outer.nVertexes);
        std::vector<std::vector<unsigned>> loops;
        for (const VelPolyhedron* p : {&outer, &inner}) {
            const unsigned base = p == &outer ? 0 : outer.nVertexes;
            if (p == &inner)
                for (unsigned k = 0; k < inner.nVertexes; ++k)
                    v.push_back(inner.vertexes[k] + Vector3(0, 0, 0.25));
            for (unsigned f = 0; f < p->nFaces; ++f) {
                loops.emplace_back();
                for (unsigned k = 0; k < p->faces[f].count; ++k)
                    loops.back().push_back(base + p->faces[f][k]);
            }
        }
        hollow = solidtest::makeSolid(v, loops);
    }
    ASSERT_NEAR(hollow.volume(), 32 - 1.5 * 5.095, 1e-12);
    VertList solid;
    buildSolid(hollow, solid);
    solid.cut(Plane3(Vector3(0, 0, 1), -1), nullptr);
    expectSound(solid, "hollow", true);
    const Side* cap = nullptr;
    for (const SL::KelpItem* i = solid.sides.first; i; i = i->next)
        if (static_cast<const Side*>(i)->plane.norm == Vector3(0, 0, 1) &&
            static_cast<const Side*>(i)->plane.dist == -1) {
            ASSERT_EQ(cap, nullptr) << "one cap";
            cap = static_cast<const Side*>(i);
        }
    ASSERT_NE(cap, nullptr);
    // The two edges of the bridge are the ones whose reverse the loop runs too.
    std::vector<std::pair<Vector3, Vector3>> steps, bridge;
    for (const SL::KelpItem* j = cap->first; j; j = j->next) {
        const BonePtr* b = static_cast<const BonePtr*>(j);
        steps.emplace_back(b->start()->position, b->end()->position);
    }
    ASSERT_EQ(steps.size(), 9u);
    for (const auto& s : steps)
        for (const auto& t : steps)
            if (s.first == t.second && s.second == t.first)
                bridge.push_back(s);
    ASSERT_EQ(bridge.size(), 2u);
    // The hole's corners come from the cut of the void's walls, to within rounding.
    const Vector3 corner(2, 2, 1), holeVertex(0.5, 1.9, 1);
    auto at = [](const Vector3& p, const Vector3& q) { return (p - q).length() < 1e-12; };
    EXPECT_TRUE((at(bridge[0].first, corner) && at(bridge[0].second, holeVertex)) ||
                (at(bridge[0].first, holeVertex) && at(bridge[0].second, corner)))
        << bridge[0].first.x << " " << bridge[0].first.y << " to " << bridge[0].second.x << " " << bridge[0].second.y;
    EXPECT_NEAR(volumeOf(solid), 16 - 0.75 * 5.095, 1e-12);
}

TEST(VertListTest, RandomCutsOfABoxStaySound)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> g;
    VertList box, pool;
    box.box(1, 1, 1);
    for (int k = 0; k < 60; ++k) {
        Vector3 n(g(rng), g(rng), g(rng));
        n.normalize();
        box.cut(Plane3(n, -0.9), &pool);
        expectSound(box, "random");
        // Every vertex stays inside the planes cut so far; the solid stays convex.
        VelPolyhedron p;
        box.toPolyhedron(p);
        EXPECT_TRUE(isConvex(p));
    }
    // The sphere of radius 0.9 lies inside every cut.
    EXPECT_GT(volumeOf(box), 4.0 / 3 * cPi * 0.729);
}

TEST(VertListTest, CleanupPasses)
{
    // A vertex in the middle of an edge, used by both faces: removed again.
    VelPolyhedron cube = solidtest::unitCube();
    VelPolyhedron split = cube;
    split.resizeVertexes(9, true);
    split.vertexes[8] = Vector3(0.5, 0, 1);
    const unsigned top[5] = {4, 8, 5, 6, 7};
    const unsigned front[5] = {0, 1, 5, 8, 4};
    split.faces[1].copyFrom(top, 5);
    split.faces[2].copyFrom(front, 5);
    split.initEdges();
    VertList solid;
    buildSolid(split, solid);
    EXPECT_EQ(counts(solid), (Counts{9, 13, 6}));
    solid.removeDegreeTwoVertices();
    EXPECT_EQ(counts(solid), (Counts{8, 12, 6}));
    expectSound(solid, "degree two");

    // A corner cut off by a tiny triangle collapses back into the corner.
    VertList box;
    box.box(1, 1, 1);
    const double s3 = std::sqrt(3.0);
    box.cut(Plane3(Vector3(1, 1, 1) / s3, -(3 - 1e-4) / s3), nullptr);
    ASSERT_EQ(counts(box), (Counts{10, 15, 7}));
    box.collapseSmallTriangles(1e-6);  // too far from the corner: kept
    EXPECT_EQ(counts(box), (Counts{10, 15, 7}));
    box.collapseSmallTriangles(1e-3);
    EXPECT_EQ(counts(box), (Counts{8, 12, 6}));
    expectSound(box, "collapse");
    EXPECT_NEAR(volumeOf(box), 8, 1e-12);

    // A face split into two coplanar triangles: the sliver test of a triangle merges
    // it into its coplanar neighbour.
    VelPolyhedron tri = cube;
    tri.resizeFaces(7, true);
    const unsigned a[3] = {4, 5, 6}, b[3] = {4, 6, 7};
    tri.faces[1].copyFrom(a, 3);
    tri.faces[6].copyFrom(b, 3);
    tri.faces[6].plane = tri.faces[1].plane;
    tri.initEdges();
    buildSolid(tri, solid);
    EXPECT_EQ(counts(solid), (Counts{8, 13, 7}));
    solid.removeDegenerateSides();
    EXPECT_EQ(counts(solid), (Counts{8, 12, 6}));
    expectSound(solid, "sliver");
}

// A triangle lying back to back on the top face, sharing one of its edges: it is cut
// out of the face, which keeps the notch; one covering the whole face stays.
TEST(VertListTest, BackToBackTriangleIsCutOut)
{
    for (bool notch : {true, false}) {
        VelPolyhedron p = solidtest::unitCube();
        p.resizeVertexes(9, true);
        p.vertexes[8] = Vector3(0.5, 0.5, 1);
        p.resizeFaces(7, true);
        const unsigned flap[3] = {5, 4, 8};
        const unsigned whole[4] = {5, 4, 7, 6};
        // Right after the top face, so that the builder pairs their common edge.
        p.faces[6] = p.faces[2];
        p.faces[2].copyFrom(notch ? flap : whole, notch ? 3 : 4);
        p.faces[2].plane = Plane3(Vector3(0, 0, -1), 1);
        p.faces[1].plane = Plane3(Vector3(0, 0, 1), -1);
        VertList solid;
        buildSolid(p, solid);
        if (!notch) {
            // Back to back over all its edges: the builder removes both faces.
            EXPECT_EQ(solid.sides.count, 5);
            continue;
        }
        ASSERT_EQ(solid.sides.count, 7);
        solid.dissolveBackToBack(1e-9);
        ASSERT_EQ(solid.sides.count, 6);
        VelPolyhedron out;
        solid.toPolyhedron(out);
        unsigned top = out.nFaces;
        for (unsigned f = 0; f < out.nFaces; ++f)
            if (out.faces[f].plane.norm == Vector3(0, 0, 1))
                top = f;
        ASSERT_LT(top, out.nFaces);
        EXPECT_EQ(out.faces[top].count, 5u);
        EXPECT_NEAR(std::fabs(out.faceArea(top).value), 0.75, 1e-12);
    }
}

TEST(VertListTest, OutlineAndLoops)
{
    VelPolyhedron cube;
    makeParallelepiped(cube, 1, 1, 1);
    VelPolygon out;
    projectPolyhedronYZ(cube, Conform3(Spin3::identity(), Vector3(0, 0, 0), 1), out);
    ASSERT_EQ(out.count, 4u);
    EXPECT_NEAR(out.area(), 4, 1e-12);
    // Scaled and shifted: the square moves with the transform.
    projectPolyhedronYZ(cube, Conform3(Spin3::identity(), Vector3(5, 1, 2), 2), out);
    ASSERT_EQ(out.count, 4u);
    EXPECT_NEAR(std::fabs(out.area()), 16, 1e-12);
    for (const Vector2& q : out) {
        EXPECT_NEAR(std::fabs(q.x - 1), 2, 1e-12);
        EXPECT_NEAR(std::fabs(q.y - 2), 2, 1e-12);
    }
    // A solid without outline edges (nothing known across its edges) gives nothing.
    VertList empty;
    silhouette(empty, ConformMatrix3(Conform3(Spin3::identity(), Vector3(0, 0, 0), 1)), nullptr, out);
    EXPECT_EQ(out.count, 0u);

    // A figure eight: one loop is cut out at the crossing.
    const Vector2 eight[] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {-1, 1}};
    VelPolygon p(eight, 5);
    EXPECT_EQ(removeLoops(p), 1u);
    EXPECT_EQ(p.count, 4u);
    EXPECT_EQ(p[1], Vector2(1, 1));
    EXPECT_EQ(p[2], Vector2(0, 2));
    const Vector2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    VelPolygon q(square, 4);
    EXPECT_EQ(removeLoops(q), 0u);
    EXPECT_EQ(q.count, 4u);
}

// The outline's edges, chained into loops: a chain that the next pair continues and
// that another chain continues in turn is joined to that one at once. Handing the other
// chain's pairs back to the end of the queue instead makes the three chains of this
// hexagon, given in this order, take each other apart in turn for ever.
TEST(VertListTest, OutlineChainsOfAHexagonClose)
{
    using Pair = solidloops::Pair<int>;
    const std::vector<Pair> pairs = {{0, 1}, {1, 2}, {4, 5}, {5, 0}, {2, 3}, {3, 4}};
    std::vector<std::vector<Pair>> loops;
    solidloops::splitIntoLoopsFree(pairs, loops);
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_EQ(loops[0].size(), 6u);
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(loops[0][k].second, loops[0][(k + 1) % 6].first) << k;
}

bool isClosed(const VelPolyhedron& p)
{
    for (unsigned e = 0; e < p.nEdges; ++e)
        if (p.edges[e].face0 >= p.nFaces || p.edges[e].face1 >= p.nFaces || p.edges[e].face0 == p.edges[e].face1)
            return false;
    return p.nEdges > 0;
}

TEST(PolyhedronDoctorTest, SlitAndDanglingPieces)
{
    const VelPolyhedron cube = solidtest::unitCube();
    // The top face cut along a slit from its edge to its centre: the slit's two sides
    // cancel in the hole pool, and the face loop is welded back.
    VelPolyhedron slit = cube;
    slit.resizeVertexes(9, true);
    slit.vertexes[8] = Vector3(0.5, 0.5, 1);
    const unsigned top[6] = {4, 5, 6, 8, 6, 7};
    slit.faces[1].copyFrom(top, 6);
    slit.initEdges();
    VelPolyhedron out;
    doctorPolyhedron(slit, out);
    EXPECT_TRUE(isClosed(out));
    EXPECT_NEAR(out.volume(), 1, 1e-12);
    EXPECT_EQ(out.nFaces, 6u);

    // Two faces missing along a common edge: the hole is closed with triangles.
    VelPolyhedron open = cube;
    swap(open.faces[1], open.faces[5]);
    open.resizeFaces(4, true);  // drops the faces 4 and 5 (formerly 4 and 1)
    open.initEdges();
    doctorPolyhedron(open, out);
    EXPECT_TRUE(isClosed(out));
    DbgPolyhedronErrorHandler h;
    h.setTolerance(IPolyhedronErrorHandler::DistanceTolerance, 1e-9);
    EXPECT_TRUE(checkPolyhedron(out, h));
}

// A triangle soup (every triangle with its own three vertexes, as read from STL)
// comes back as the closed solid.
TEST(PolyhedronDoctorTest, TriangleSoupIsWelded)
{
    VelPolyhedron e, soup, out;
    makeEllipsoid(e, 500, 3, 2, 1);
    soup.resizeVertexes(3 * e.nFaces, false);
    soup.resizeFaces(e.nFaces, false);
    for (unsigned f = 0; f < e.nFaces; ++f) {
        unsigned loop[3];
        for (unsigned k = 0; k < 3; ++k) {
            soup.vertexes[3 * f + k] = e.vertexes[e.faces[f].index[k]];
            loop[k] = 3 * f + k;
        }
        soup.faces[f].copyFrom(loop, 3);
        soup.faces[f].plane = e.faces[f].plane;
    }
    soup.initEdges();
    doctorPolyhedron(soup, out);
    EXPECT_EQ(out.nVertexes, e.nVertexes);
    EXPECT_EQ(out.nFaces, e.nFaces);
    EXPECT_TRUE(isClosed(out));
    EXPECT_NEAR(out.volume(), e.volume(), 1e-12 * e.volume());
}

// Only equal points are taken for one vertex: two cubes whose corners come within
// 5e-10 of each other keep all sixteen vertexes, and cubes that share a corner
// point under two numbers share that corner.
TEST(PolyhedronDoctorTest, OnlyEqualPointsAreWelded)
{
    for (const double gap : {5e-10, 0.0}) {
        std::vector<Vector3> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        std::vector<std::vector<unsigned>> loops = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                    {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        for (unsigned i = 0; i < 8; ++i)
            v.push_back(v[i] + Vector3(1 + gap, 1 + gap, 1 + gap));
        for (unsigned f = 0; f < 6; ++f) {
            loops.push_back(loops[f]);
            for (unsigned& k : loops.back())
                k += 8;
        }
        VelPolyhedron out;
        doctorPolyhedron(solidtest::makeSolid(v, loops), out);
        EXPECT_EQ(out.nVertexes, gap > 0 ? 16u : 15u) << gap;
        EXPECT_EQ(out.nFaces, 12u) << gap;
        EXPECT_NEAR(out.volume(), 2.0, 1e-12) << gap;
    }
}

}  // namespace

namespace {

// Damaged surfaces (faces missing or turned, stray vertexes put into loops, twin
// vertexes) through the doctor and every pass of the linked solid: the results index
// only what exists. Triangles with a repeated vertex and sides meeting themselves
// once freed items that were read again.
TEST(PolyhedronDoctorTest, DamagedSurfacesStayConsistent)
{
    VelPolyhedron e;
    makeEllipsoid(e, 30, 1, 1, 1);
    for (unsigned seed = 0; seed < 200; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(-1, 1);
        VelPolyhedron p;
        p.resizeVertexes(e.nVertexes + 5, false);
        std::copy(e.vertexes, e.vertexes + e.nVertexes, p.vertexes);
        for (unsigned i = 0; i < 5; ++i)
            p.vertexes[e.nVertexes + i] = e.vertexes[rng() % e.nVertexes];
        std::vector<std::vector<unsigned>> loops;
        for (unsigned f = 0; f < e.nFaces; ++f) {
            if (rng() % 6 == 0)
                continue;
            std::vector<unsigned> loop(e.faces[f].index, e.faces[f].index + 3);
            if (rng() % 10 == 0)
                std::swap(loop[0], loop[1]);
            if (rng() % 8 == 0)
                loop.insert(loop.begin() + 1, unsigned(rng() % p.nVertexes));
            loops.push_back(loop);
        }
        p.resizeFaces(unsigned(loops.size()), false);
        for (unsigned f = 0; f < loops.size(); ++f) {
            p.faces[f].copyFrom(loops[f].data(), unsigned(loops[f].size()));
            p.faces[f].calcPlane(p.vertexes);
        }
        VelPolyhedron out;
        doctorPolyhedron(p, out);
        auto consistent = [](const VelPolyhedron& q) {
            for (unsigned k = 0; k < q.nEdges; ++k)
                if (q.edges[k].vertex0 >= q.nVertexes || q.edges[k].vertex1 >= q.nVertexes ||
                    q.edges[k].face0 >= q.nFaces)
                    return false;
            for (unsigned f = 0; f < q.nFaces; ++f)
                for (unsigned k = 0; k < q.faces[f].count; ++k)
                    if (q.faces[f][k] >= q.nVertexes)
                        return false;
            return true;
        };
        ASSERT_TRUE(consistent(out)) << seed;
        VertList solid, pool;
        buildSolid(out, solid);
        solid.cut(Plane3(Vector3(u(rng), u(rng), u(rng)).normalize(), 0.2 * u(rng)), &pool);
        solid.collapseSmallTriangles(0.1);
        solid.dissolveBackToBack(1e-9);
        solid.removeDegenerateSides();
        solid.removeDegreeTwoVertices();
        VelPolyhedron q;
        solid.toPolyhedron(q);
        ASSERT_TRUE(consistent(q)) << seed;
    }
}

}  // namespace
