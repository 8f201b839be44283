// Polyhedron check and repair, and the "POL1" record stream.
#include "FacetMath/PolyhedronTopology.h"
#include "FacetMath/solids/LegacyPolyhedron.h"
#include "FacetMath/solids/PolyhedronBuilders.h"
#include "FacetMath/solids/PolyhedronCheck.h"
#include "SolidFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vel;
using H = IPolyhedronErrorHandler;

namespace {

std::vector<unsigned> counts(const StdPolyhedronErrorHandler& h)
{
    return std::vector<unsigned>(std::begin(h.counts), std::end(h.counts));
}
std::vector<unsigned> counts(const DbgPolyhedronErrorHandler& h)
{
    return std::vector<unsigned>(std::begin(h.errorCounts), std::end(h.errorCounts));
}
std::vector<unsigned> only(unsigned code, unsigned n = 1)
{
    std::vector<unsigned> v(20, 0);
    v[code] = n;
    return v;
}

TEST(PolyhedronCheckTest, CleanSolidsPass)
{
    VelPolyhedron p;
    DbgPolyhedronErrorHandler h;
    EXPECT_TRUE(checkPolyhedron(p, h));  // empty
    makeTetrahedron(p, 1);
    EXPECT_TRUE(checkPolyhedron(p, h));
    EXPECT_EQ(h.report(), L"VelPolyhedron::check: OK\n");
    makeParallelepiped(p, 1, 2, 3);
    EXPECT_TRUE(checkPolyhedron(p, h));
}

TEST(PolyhedronCheckTest, DefectsAreReportedWithTheirCodes)
{
    VelPolyhedron cube = solidtest::unitCube();
    struct Case {
        const char* name;
        void (*spoil)(VelPolyhedron&);
        std::vector<unsigned> expected;
    };
    const std::vector<Case> cases = {
        {"empty edge table", [](VelPolyhedron& p) { p.resizeEdges(0, false); }, only(0)},
        {"edge vertex out of range", [](VelPolyhedron& p) { p.edges[3].vertex1 = 99; },
         [] {
             auto v = only(2);
             v[11] = 1;  // its face no longer holds the edge
             v[10] = 1;
             return v;
         }()},
        {"missing face", [](VelPolyhedron& p) { p.edges[0].face0 = cNoIndex; }, only(5)},
        {"double vertex",
         [](VelPolyhedron& p) {
             unsigned loop[5] = {0, 3, 2, 1, 1};
             p.faces[0].copyFrom(loop, 5);
         },
         [] {
             auto v = only(14);
             v[16] = 1;  // the repeated point also fails the simple-polygon test
             return v;
         }()},
        {"clockwise face",
         [](VelPolyhedron& p) {
             p.faces[1].plane.norm = -p.faces[1].plane.norm;
             p.faces[1].plane.dist = -p.faces[1].plane.dist;
         },
         [] {
             auto v = only(15);
             v[13] = 0;
             return v;
         }()},
        {"unused vertex",
         [](VelPolyhedron& p) {
             p.resizeVertexes(9, true);
             p.vertexes[8] = Vector3(5, 5, 5);
         },
         [] {
             auto v = only(19);
             v[0] = 1;  // V - E + F - 2 is 1 now
             return v;
         }()},
    };
    for (const Case& c : cases) {
        VelPolyhedron p = cube;
        c.spoil(p);
        DbgPolyhedronErrorHandler h;
        EXPECT_FALSE(checkPolyhedron(p, h)) << c.name;
        EXPECT_EQ(counts(h), c.expected) << c.name;
    }
}

TEST(PolyhedronCheckTest, MessagesAndSwitches)
{
    VelPolyhedron p = solidtest::unitCube();
    p.edges[2].vertex1 = 77;
    StdPolyhedronErrorHandler h;
    for (unsigned c = 3; c < 20; ++c)
        h.checkCode(H::PolyhedronErrorCode(c), false);
    EXPECT_FALSE(checkPolyhedron(p, h));
    EXPECT_EQ(counts(h), only(2));
    EXPECT_EQ(std::wstring(h.messages[2].c_str()), L"Edge 2 has vertex 1 with exceeded index 77\n");
    // Face 0 missing with code 5 off and code 3 on: neither is reported.
    VelPolyhedron q = solidtest::unitCube();
    q.edges[0].face0 = cNoIndex;
    StdPolyhedronErrorHandler g;
    g.checkCode(H::EdgeFace0OutOfRange, true);
    g.checkCode(H::EdgeFace0Undefined, false);
    EXPECT_TRUE(checkPolyhedron(q, g));
    EXPECT_FALSE(checkPolyhedron(q, 1e-9, PolyhedronCheckMode(2)));
}

// The check hands codes 13 and 14 the face first and the vertex second; the messages and
// the largest-distance summary must name each where it belongs.
TEST(PolyhedronCheckTest, OffPlaneAndDoubleVertexNameTheirVertexAndFace)
{
    VelPolyhedron box;
    makeParallelepiped(box, 0.5, 0.5, 0.5);
    ASSERT_EQ(box.faces[3].plane.norm, Vector3(1, 0, 0));
    ASSERT_TRUE(faceHasVertex(box.faces[3], 5));
    // Along face 3's normal: vertex 5 stays in the planes of its two other faces.
    box.vertexes[5].x += 0.25;
    StdPolyhedronErrorHandler h;
    h.checkCode(H::VertexOffPlane, true);
    EXPECT_FALSE(checkPolyhedron(box, h));
    EXPECT_EQ(counts(h), only(13));
    EXPECT_EQ(h.maxDistanceVertex, 5u);
    EXPECT_EQ(h.maxDistanceFace, 3u);
    EXPECT_EQ(h.report(),
              L"VelPolyhedron::check: FAILED\n"
              L"1 errors: Vertex is not in plane (2.500000e-01 - max distance for vertex 5 face 3)\n"
              L"Error info:\n"
              L"Vertex 5 is not on face 3 plane: distance 2.500000e-01\n");

    VelPolyhedron twice;
    makeParallelepiped(twice, 0.5, 0.5, 0.5);
    const unsigned loop[5] = {twice.faces[2][0], twice.faces[2][1], twice.faces[2][2], twice.faces[2][3],
                              twice.faces[2][3]};
    twice.faces[2].copyFrom(loop, 5);
    StdPolyhedronErrorHandler g;
    g.checkCode(H::DoubleVertex, true);
    EXPECT_FALSE(checkPolyhedron(twice, g));
    EXPECT_EQ(std::wstring(g.messages[H::DoubleVertex].c_str()),
              L"Double vertex " + std::to_wstring(loop[4]) + L" in face 2\n");
}

TEST(PolyhedronCheckTest, RepairRemovesUnusedVertexes)
{
    VelPolyhedron p;
    p.resizeVertexes(5, false);
    VelPolyhedron tet;
    makeTetrahedron(tet, 1);
    p.vertexes[0] = Vector3(9, 9, 9);
    std::copy(tet.vertexes, tet.vertexes + 4, p.vertexes + 1);
    p.resizeFaces(4, false);
    for (unsigned f = 0; f < 4; ++f) {
        p.faces[f] = tet.faces[f];
        for (unsigned k = 0; k < 3; ++k)
            p.faces[f][k] += 1;
    }
    p.initEdges();
    EXPECT_FALSE(repairPolyhedron(p, 1e-9, ConsoleOutput));
    EXPECT_EQ(p.nVertexes, 5u);
    EXPECT_TRUE(repairPolyhedron(p, 1e-9, DebugOutput));
    EXPECT_EQ(p.nVertexes, 4u);
    DbgPolyhedronErrorHandler h;
    EXPECT_TRUE(checkPolyhedron(p, h));
    EXPECT_FALSE(repairPolyhedron(p, 1e-9, DebugOutput));
}

TEST(PolyStreamTest, SizesAndRoundTrip)
{
    POLYHEDRON empty;
    MemoryPolyStream s;
    ASSERT_TRUE(empty.save(s));
    EXPECT_EQ(s.bytes.size(), 10u);
    EXPECT_EQ(empty.byteSize(), 10u);
    POLYHEDRON back;
    ASSERT_TRUE(back.load(s));
    EXPECT_EQ(back.nVertexes + back.nEdges + back.nFaces, 0u);

    VelPolyhedron tet;
    makeTetrahedron(tet, 1);
    POLYHEDRON rec;
    rec.assign(tet);
    MemoryPolyStream t;
    ASSERT_TRUE(rec.save(t));
    EXPECT_EQ(t.bytes.size(), 190u);
    EXPECT_EQ(rec.byteSize(), 190u);
    EXPECT_EQ(std::string(t.bytes.end() - 4, t.bytes.end()), "POL1");
    POLYHEDRON loaded;
    ASSERT_TRUE(loaded.load(t));
    VelPolyhedron out;
    loaded.toVelPolyhedron(out);
    ASSERT_EQ(out.nFaces, 4u);
    for (unsigned f = 0; f < 4; ++f) {
        EXPECT_EQ(std::vector<unsigned>(out.faces[f].index, out.faces[f].index + 3),
                  std::vector<unsigned>(tet.faces[f].index, tet.faces[f].index + 3));
        EXPECT_NEAR(out.faces[f].plane.norm * tet.faces[f].plane.norm, 1.0, 1e-12);
        EXPECT_NEAR(out.faces[f].plane.dist, tet.faces[f].plane.dist, 1e-12);
    }
    EXPECT_EQ(out.edges[3].face1, tet.edges[3].face1);
}

// A stream whose first face word is not 0 holds the face records as they lay in memory
// (a pointer slot, then the plane), then each loop with a 32-bit count and its closing
// entry: its planes are taken as stored, and no tag follows.
TEST(PolyStreamTest, LegacyLayoutKeepsItsPlanes)
{
    std::vector<std::uint8_t> b;
    auto u16 = [&](unsigned v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto f64 = [&](double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            b.push_back(std::uint8_t(u >> (8 * i)));
    };
    u16(3), u16(1), u16(1);
    for (double c : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0})
        f64(c);
    u16(0), u16(1), u16(0), u16(0xFFFF);
    u32(0x12345678), u32(0x9ABCDEF0);       // the pointer slot
    for (double c : {0.0, 0.0, -1.0, 7.0})  // a plane no loop would give
        f64(c);
    u32(4), u16(0), u16(1), u16(2), u16(0);
    MemoryPolyStream s(b.data(), b.size());
    POLYHEDRON rec;
    ASSERT_TRUE(rec.load(s));
    EXPECT_EQ(s.position, b.size());
    ASSERT_EQ(rec.nFaces, 1u);
    EXPECT_EQ(rec.loopLength(0), 3u);
    EXPECT_EQ(rec.faces[0].plane, Plane3(Vector3(0, 0, -1), 7));
    EXPECT_EQ(rec.edges[0].face1, 0xFFFFu);
    // Written again it takes the present layout, whose planes come from the loops.
    MemoryPolyStream again;
    ASSERT_TRUE(rec.save(again));
    EXPECT_EQ(again.bytes.size(), rec.byteSize());
    POLYHEDRON back;
    ASSERT_TRUE(back.load(again));
    EXPECT_EQ(back.faces[0].plane.norm, Vector3(0, 0, 1));
}

TEST(PolyStreamTest, DamagedStreamsAreRefused)
{
    VelPolyhedron cube;
    makeParallelepiped(cube, 1, 1, 1);
    POLYHEDRON rec;
    rec.assign(cube);
    MemoryPolyStream good;
    ASSERT_TRUE(rec.save(good));
    POLYHEDRON target;
    target.assign(cube);
    // Every truncation fails and leaves the target as it was.
    for (size_t cut = 0; cut + 1 < good.bytes.size(); cut += 7) {
        MemoryPolyStream s(good.bytes.data(), cut);
        EXPECT_FALSE(target.load(s)) << cut;
        EXPECT_EQ(target.nFaces, 6u);
    }
    // A loop entry beyond the vertexes, a loop length of 1.
    const size_t facesAt = 6 + 24 * 8 + 8 * 12 + 4;
    for (auto spoil : {std::pair<size_t, std::uint8_t>{facesAt + 2, 40}, {facesAt, 1}}) {
        MemoryPolyStream s = good;
        s.bytes[spoil.first] = spoil.second;
        s.bytes[spoil.first + 1] = 0;
        EXPECT_FALSE(target.load(s)) << spoil.first;
    }
    // The edge records are the stream's, as they stand.
    MemoryPolyStream s = good;
    s.bytes[6 + 24 * 8 + 4] = 9;
    s.bytes[6 + 24 * 8 + 5] = 0;
    ASSERT_TRUE(target.load(s));
    EXPECT_EQ(target.edges[0].face0, 9u);
}

}  // namespace

#include "FacetMath/solids/PolyhedronDoctor.h"

namespace {

bool isClosed(const VelPolyhedron& p)
{
    for (unsigned e = 0; e < p.nEdges; ++e)
        if (p.edges[e].face0 >= p.nFaces || p.edges[e].face1 >= p.nFaces)
            return false;
    return p.nEdges > 0;
}

TEST(PolyhedronDoctorTest, RepairsOpenSplitAndDoubledSurfaces)
{
    const VelPolyhedron cube = solidtest::unitCube();
    struct Case {
        const char* name;
        VelPolyhedron in;
        unsigned faces;
    };
    std::vector<Case> cases;
    cases.push_back({"closed", cube, 6});
    VelPolyhedron open = cube;
    open.resizeFaces(5, true);
    open.initEdges();
    cases.push_back({"missing face", open, 6});
    // A vertex on the top front edge, used by the top face only (a T-junction).
    VelPolyhedron t = cube;
    t.resizeVertexes(9, true);
    t.vertexes[8] = Vector3(0.5, 0, 1);
    const unsigned top[5] = {4, 8, 5, 6, 7};
    t.faces[1].copyFrom(top, 5);
    t.initEdges();
    cases.push_back({"t-junction", t, 6});
    // The bottom face twice, once the other way round: both go, the hole is closed.
    VelPolyhedron doubled = cube;
    doubled.resizeFaces(7, true);
    const unsigned back[4] = {0, 1, 2, 3};
    doubled.faces[6].copyFrom(back, 4);
    doubled.faces[6].calcPlane(doubled.vertexes);
    doubled.initEdges();
    cases.push_back({"back to back", doubled, 6});
    // A duplicate vertex: welded.
    VelPolyhedron twin = cube;
    twin.resizeVertexes(9, true);
    twin.vertexes[8] = twin.vertexes[6];
    twin.faces[1][2] = 8;
    twin.initEdges();
    cases.push_back({"twin vertex", twin, 6});
    for (const Case& c : cases) {
        VelPolyhedron out;
        doctorPolyhedron(c.in, out);
        EXPECT_EQ(out.nFaces, c.faces) << c.name;
        EXPECT_TRUE(isClosed(out)) << c.name;
        EXPECT_NEAR(out.volume(), 1.0, 1e-12) << c.name;
        DbgPolyhedronErrorHandler h;
        h.setTolerance(H::DistanceTolerance, 1e-9);
        EXPECT_TRUE(checkPolyhedron(out, h)) << c.name;
    }
}

// The repair goes through 16-bit records: a result of more than 65,535 vertexes, edges or
// faces comes out empty, and so does an input of more vertexes than 16 bits can number.
TEST(PolyhedronDoctorTest, MoreThan65535FacesGiveAnEmptyOutput)
{
    VelPolyhedron big, out;
    makeEllipsoid(big, 40000, 3, 2, 1);
    ASSERT_GT(big.nFaces, 65535u);
    ASSERT_LT(big.nVertexes, 65536u);
    makeParallelepiped(out, 1, 1, 1);
    doctorPolyhedron(big, out);
    EXPECT_EQ(out.nVertexes + out.nEdges + out.nFaces, 0u);
    makeEllipsoid(big, 70000, 3, 2, 1);
    makeParallelepiped(out, 1, 1, 1);
    doctorPolyhedron(big, out);
    EXPECT_EQ(out.nVertexes + out.nEdges + out.nFaces, 0u);
    // A few faces over vertexes beyond 16-bit numbers would be joined to the vertexes
    // their cut numbers name: nothing comes out. Without faces the vertexes stay.
    VelPolyhedron far;
    far.resizeVertexes(70000, false);
    for (unsigned i = 0; i < far.nVertexes; ++i)
        far.vertexes[i] = Vector3(i, 0, 0);
    VelPolyhedron corner;
    makeParallelepiped(corner, 1, 1, 1);
    std::copy(corner.vertexes, corner.vertexes + 8, far.vertexes + 69000);
    // What the cut numbers name: another box.
    for (unsigned i = 0; i < 8; ++i)
        far.vertexes[69000 - 65536 + i] = corner.vertexes[i] * 2;
    far.resizeFaces(corner.nFaces, false);
    for (unsigned f = 0; f < corner.nFaces; ++f) {
        far.faces[f] = corner.faces[f];
        for (unsigned k = 0; k < far.faces[f].count; ++k)
            far.faces[f].index[k] += 69000;
    }
    far.initEdges();
    doctorPolyhedron(far, out);
    EXPECT_EQ(out.nVertexes + out.nEdges + out.nFaces, 0u);
    far.resizeFaces(0, false);
    far.resizeEdges(0, false);
    doctorPolyhedron(far, out);
    EXPECT_EQ(out.nVertexes, 70000u);
    EXPECT_EQ(out.nFaces, 0u);
    EXPECT_EQ(out.vertexes[69999], Vector3(69999, 0, 0));
    // Below the limit every face comes through.
    makeEllipsoid(big, 20000, 3, 2, 1);
    ASSERT_LT(big.nEdges, 65536u);
    doctorPolyhedron(big, out);
    EXPECT_EQ(out.nFaces, big.nFaces);
    EXPECT_TRUE(isClosed(out));
    EXPECT_NEAR(out.volume(), big.volume(), 1e-9 * big.volume());
}

}  // namespace
