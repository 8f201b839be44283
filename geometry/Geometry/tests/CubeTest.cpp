// Boxes fitted to stones: the oriented box, the IG cube fitted to a block, the plane
// clipper that cuts the simplified cube, and the exported cube simplifier.
#include "BasicModelingContext.h"
#include "ClipSolid.h"
#include "IGCube.h"
#include "IGCubeRefractingFacet.h"
#include "KelpList.h"
#include "PolyhedrEx.h"
#include "TestSolids.h"
#include "impl/CubeSimplifier.h"
#include "impl/Projections.h"
#include "impl/SimplifiedIGCube.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using geometrytest::Cube;
using geometrytest::MakeSolid;
using geometrytest::Placed;

// A block of the given size along x, y and z, centred at the origin, turned about z.
POLYHEDRON Block(double sx, double sy, double sz, double turn = 0)
{
    POLYHEDRON unit = Placed(Cube(), 1, VECTOR(-0.5, -0.5, -0.5));
    std::vector<VECTOR> vertices;
    const double c = std::cos(turn), s = std::sin(turn);
    for (int i = 0; i < unit.vertexCount; ++i) {
        const VECTOR& p = unit.vertices[i];
        const double x = p.x * sx, y = p.y * sy;
        vertices.emplace_back(c * x - s * y, s * x + c * y, p.z * sz);
    }
    std::vector<geometrytest::Loop> loops(unit.faceCount);
    for (int f = 0; f < unit.faceCount; ++f)
        loops[f].assign(unit.faces[f].loop, unit.faces[f].loop + 4);
    return MakeSolid(vertices, loops);
}

TEST(OrientedBoundingBox, CornersAndFacesFollowTheAxes)
{
    OrientedBoundingBox box;
    EXPECT_FALSE(box.IsValid());
    ASSERT_TRUE(box.Set(VECTOR(0, 0, 0), VECTOR(1, 0, 0), VECTOR(0, 1, 0), VECTOR(0, 0, 1), VECTOR(2, 4, 6)));
    POLYHEDRON p;
    box.ToPolyhedron(p);
    ASSERT_EQ(p.GetVertexCount(), 8);
    EXPECT_EQ(p.vertices[0].x, -1);
    EXPECT_EQ(p.vertices[0].y, 2);
    EXPECT_EQ(p.vertices[5].z, -3);
    const PLANE top = p.GetFacePlane(4);
    EXPECT_NEAR(top.normal.z, 1, 1e-12);
    EXPECT_NEAR(top.d, -3, 1e-12);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(box.Set(VECTOR(1, 2, 3), VECTOR(1, 0, 0), VECTOR(0, 1, 0), VECTOR(0, 0, 1), VECTOR(0, 0, 0)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: FILE - OrientedBoundingBox.cpp, LINE - 40\n");
    EXPECT_EQ(box.centre.z, 3);
}

TEST(IGCube, ABlockGivesItsOwnAxesAndExtents)
{
    for (double turn : {0.0, 10 * 3.14159265358979 / 180}) {
        OrientedBoundingBox box;
        ASSERT_TRUE(IGCube().Build(Block(2, 4, 6, turn), box));
        EXPECT_NEAR(box.centre.abs(), 0, 1e-12);
        EXPECT_NEAR(box.size.x, 2, 1e-12);
        EXPECT_NEAR(box.size.y, 4, 1e-12);
        EXPECT_NEAR(box.size.z, 6, 1e-12);
        EXPECT_NEAR(std::fabs(box.axis1.x), std::cos(turn), 1e-12);
        EXPECT_NEAR(std::fabs(box.axis3.z), 1, 1e-12);
    }
    // A tetrahedron has no facet across from its largest one.
    const POLYHEDRON tetrahedron =
        MakeSolid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    OrientedBoundingBox box;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(IGCube().Build(tetrahedron, box));
    EXPECT_FALSE(IGCube().Build(POLYHEDRON(), box));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - IGCube.cpp, LINE - 203\nERROR: FILE - IGCube.cpp, LINE - 26\n"
              "ERROR: FILE - IGCube.cpp, LINE - 67\nERROR: FILE - IGCube.cpp, LINE - 23\n");
}

// Every edge of a closed solid is walked once each way, and each face's neighbour
// entries name the face and loop position that walk it back.
void ExpectClosed(const ClipSolid& solid)
{
    std::multiset<std::pair<int, int>> edges;
    for (const ClipSolidFace& face : solid.faces) {
        const unsigned n = face.cornerCount;
        ASSERT_EQ(face.links.size(), 3 * n + 1);
        if (n > 0) {
            EXPECT_EQ(face.links[n], face.links[0]);
        }
        for (unsigned k = 0; k < n; ++k) {
            edges.emplace(face.links[k], face.links[k + 1]);
            const int j = face.links[n + 1 + k], m = face.links[2 * n + 1 + k];
            ASSERT_GE(j, 0);
            ASSERT_LT(j, static_cast<int>(solid.faces.size()));
            const ClipSolidFace& other = solid.faces[j];
            ASSERT_GE(m, 0);
            ASSERT_LT(m, static_cast<int>(other.cornerCount));
            EXPECT_EQ(other.links[m], face.links[k + 1]);
            EXPECT_EQ(other.links[m + 1], face.links[k]);
        }
    }
    for (const auto& [a, b] : edges) {
        EXPECT_EQ(edges.count({a, b}), 1u);
        EXPECT_EQ(edges.count({b, a}), 1u);
    }
}

ClipSolid FromPolyhedron(const POLYHEDRON& p)
{
    ClipSolid solid;
    solid.vertices.assign(p.vertices, p.vertices + p.vertexCount);
    for (int f = 0; f < p.faceCount; ++f) {
        ClipSolidFace face;
        const PLANE plane = p.GetFacePlane(f);
        face.plane[0] = plane.normal.x;
        face.plane[1] = plane.normal.y;
        face.plane[2] = plane.normal.z;
        face.plane[3] = plane.d;
        face.SetCorners(std::vector<int>(p.faces[f].loop, p.faces[f].loop + p.LoopLength(f) - 1));
        solid.faces.push_back(face);
    }
    solid.RebuildAdjacency();
    return solid;
}

// A prism of height 1 over a U: a base from x 0 to 3, arms x 0..1 and 2..3 up to y 3.
POLYHEDRON UPrism()
{
    const double outline[8][2] = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    std::vector<VECTOR> vertices;
    for (double z : {0.0, 1.0})
        for (const auto& c : outline)
            vertices.emplace_back(c[0], c[1], z);
    std::vector<geometrytest::Loop> faces{{7, 6, 5, 4, 3, 2, 1, 0}, {8, 9, 10, 11, 12, 13, 14, 15}};
    for (int k = 0; k < 8; ++k)
        faces.push_back({k, (k + 1) % 8, (k + 1) % 8 + 8, k + 8});
    return MakeSolid(vertices, faces);
}

// The refracting facet of a box side is the area-weighted plane of the body's facets
// within 18 degrees of that side: the side itself for a body that is the box, the
// side's normal through the mean centre of two facets tilted 10 degrees either way,
// and no plane at all when the facets are tilted 20 degrees.
TEST(IGCubeRefractingFacet, TheSidePlaneComesFromTheFacetsNearIt)
{
    OrientedBoundingBox box;
    ASSERT_TRUE(box.Set(VECTOR(0, 0, 0), VECTOR(1, 0, 0), VECTOR(0, 1, 0), VECTOR(0, 0, 1), VECTOR(2, 2, 2)));
    POLYHEDRON cube;
    box.ToPolyhedron(cube);
    const POLYHEDRON block = Block(2, 2, 2);
    IGCubeRefractingFacet facet;
    facet.SetPolyhedra(&cube, &block);
    for (int k = 0; k < 4; ++k) {
        facet.SetCubeFace(k);
        PLANE plane;
        ASSERT_TRUE(facet.GetPlane(plane)) << k;
        const PLANE side = cube.GetFacePlane(k);
        EXPECT_LT((plane.normal - side.normal).abs(), 1e-12) << k;
        EXPECT_NEAR(plane.d, side.d, 1e-12) << k;
    }

    // Two facets of equal area beyond the +x side, turned about z by +/- the angle.
    auto roof = [](double degrees) {
        const double a = degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
        const VECTOR p(1, 0, 0), up(0, 0, 0.5), t1(-s, c, 0), t2(s, c, 0);
        return MakeSolid({p - up, p + t1 - up, p + t1 + up, p + up, p - t2 - up, p - up, p + up, p - t2 + up},
                         {{0, 1, 2, 3}, {4, 5, 6, 7}});
    };
    const POLYHEDRON near = roof(10);
    facet.SetPolyhedra(&cube, &near);
    facet.SetCubeFace(0);
    PLANE plane;
    ASSERT_TRUE(facet.GetPlane(plane));
    EXPECT_LT((plane.normal - VECTOR(1, 0, 0)).abs(), 1e-12);
    EXPECT_NEAR(plane.d, -(1 - std::sin(10 * 3.14159265358979 / 180) / 2), 1e-12);

    const POLYHEDRON far = roof(20);
    facet.SetPolyhedra(&cube, &far);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(facet.GetPlane(plane));
    facet.SetPolyhedra(&cube, nullptr);
    EXPECT_FALSE(facet.GetPlane(plane));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - IGCubeRefractingFacet.cpp, LINE - 217\n"
              "ERROR: FILE - IGCubeRefractingFacet.cpp, LINE - 97\n"
              "ERROR: FILE - IGCubeRefractingFacet.cpp, LINE - 63\n"
              "ERROR: FILE - IGCubeRefractingFacet.cpp, LINE - 95\n"
              "ERROR: FILE - IGCubeRefractingFacet.cpp, LINE - 63\n");
}

TEST(ClipSolid, TheCubeKnowsItsNeighbours)
{
    ClipSolid cube;
    cube.MakeCube(100);
    ASSERT_EQ(cube.vertices.size(), 8u);
    ASSERT_EQ(cube.faces.size(), 6u);
    EXPECT_EQ(cube.faces[2].Corners(), (std::vector<int>{4, 0, 2, 6}));
    EXPECT_EQ(cube.faces[2].plane[2], -1);
    EXPECT_EQ(cube.faces[2].plane[3], -100);
    EXPECT_EQ(cube.faces[2].tag, -123456789);
    // Face 0's first edge, 0 to 1, is walked back by face 1 at its first position.
    EXPECT_EQ(cube.faces[0].links[5], 1);
    EXPECT_EQ(cube.faces[0].links[9], 0);
    ExpectClosed(cube);
}

TEST(ClipSolid, CutsKeepTheNegativeSideAndTagTheSection)
{
    struct Case {
        double plane[4];
        size_t vertices, faces;
        bool capped;
    } cases[] = {
        {{1, 0, 0, -50}, 8, 6, true},
        {{2, 0, 0, -100}, 8, 6, true},
        {{1, 0, 0, -200}, 8, 6, false},
        {{1, 0, 0, 200}, 0, 0, false},
        {{0, 0, 0, 5}, 8, 6, false},
        {{1, 1, 1, -300}, 8, 6, false},
        {{1, 1, 1, -250}, 10, 7, true},
        {{0, -1, 0, 100}, 0, 0, false},
        // A plane on a face of the cube: the face goes, and the section takes its place.
        {{-1, 0, 0, -100}, 8, 6, true},
    };
    for (const Case& c : cases) {
        ClipSolid solid;
        solid.MakeCube(100);
        const std::vector<VECTOR> before = solid.vertices;
        ASSERT_TRUE(solid.ClipByPlanes(1, &c.plane, 7, solid));
        EXPECT_EQ(solid.vertices.size(), c.vertices) << c.plane[0] << " " << c.plane[3];
        EXPECT_EQ(solid.faces.size(), c.faces) << c.plane[0] << " " << c.plane[3];
        const bool capped = !solid.faces.empty() && solid.faces.back().tag == 7;
        EXPECT_EQ(capped, c.capped);
        if (capped) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(solid.faces.back().plane[i], c.plane[i]);
        }
        for (const VECTOR& v : solid.vertices)
            EXPECT_LE(c.plane[0] * v.x + c.plane[1] * v.y + c.plane[2] * v.z + (c.plane[0] == 0 ? 0 : c.plane[3]),
                      1e-9);
        if (!capped && c.vertices == 8) {
            // Nothing removed: not even a vertex made at a corner the plane touches.
            for (size_t i = 0; i < before.size(); ++i)
                EXPECT_EQ((solid.vertices[i] - before[i]).abs(), 0) << i;
        }
        ExpectClosed(solid);
    }
}

// Cuts through corners that the cuts before made: the faces left as one edge walked
// there and back, or as one edge, are removed, and the rest stays closed.
TEST(ClipSolid, FacesCutDownToOneEdgeAreRemoved)
{
    const double planes[7][4] = {{0.37319855831682186, 1.2951831708333785, 0.3277513589363088, -8.3081552491090154},
                                 {1, 1, -1, 100},
                                 {-138.71386746922826, 90.09701657257628, 546.5012398829017, -31769.035584109726},
                                 {13.05881692598367, -59.21305980371168, 0, -4615.4242877728011},
                                 {-1.5252663276038818, -0.57102387307316105, 0.53890587536621193, -151.62365095281427},
                                 {183.64591820012345, -209.20708475251072, 222.42977442439906, 17992.842362594347},
                                 {8.5097229918831943, 161.46237317338199, -166.61047033095085, 995.7085345951109}};
    const size_t faces[7] = {6, 5, 5, 4, 4, 4, 0};
    ClipSolid solid;
    solid.MakeCube(100);
    for (int k = 0; k < 7; ++k) {
        ASSERT_TRUE(solid.ClipByPlanes(1, &planes[k], k, solid));
        EXPECT_EQ(solid.faces.size(), faces[k]) << k;
        for (const ClipSolidFace& face : solid.faces)
            EXPECT_GE(face.cornerCount, 3u) << k;
        ExpectClosed(solid);
    }
}

// An L-shaped prism cut across its height: the section is the L itself, a face that
// is not convex, closed with the rest.
TEST(ClipSolid, ASectionThatIsNotConvexClosesTheSolid)
{
    const POLYHEDRON prism = geometrytest::LPrism();
    ClipSolid solid = FromPolyhedron(prism);
    const double half[1][4] = {{0, 0, 1, -0.5}};
    ASSERT_TRUE(solid.ClipByPlanes(1, half, 3, solid));
    ExpectClosed(solid);
    ASSERT_EQ(solid.faces.size(), static_cast<size_t>(prism.faceCount));
    EXPECT_EQ(solid.faces.back().tag, 3);
    EXPECT_EQ(solid.faces.back().cornerCount, 6u);
    for (const VECTOR& v : solid.vertices)
        EXPECT_LE(v.z, 0.5);
}

// A U-shaped prism cut through both arms: the section has two pieces, one cap each.
// Keeping the arms' tips also splits the U's top and bottom faces in two.
TEST(ClipSolid, ASectionInTwoPiecesGivesTwoCapsAndSplitsTheFaces)
{
    struct Case {
        double plane[4];
        size_t faces;
        double volume;
    } cases[] = {
        {{0, 1, 0, -2}, 2 + 6 + 2, 3 * 1 + 2 * 1},  // the base and the arms up to y 2
        {{0, -1, 0, 2}, 2 * 2 + 2 * 3 + 2, 2 * 1},  // the two tips, y from 2 to 3
    };
    for (const Case& c : cases) {
        ClipSolid solid = FromPolyhedron(UPrism());
        ASSERT_TRUE(solid.ClipByPlanes(1, &c.plane, 5, solid));
        ExpectClosed(solid);
        EXPECT_EQ(solid.faces.size(), c.faces) << c.plane[1];
        int caps = 0;
        double volume = 0;
        for (const ClipSolidFace& face : solid.faces) {
            caps += face.tag == 5;
            if (face.tag == 5) {
                EXPECT_EQ(face.cornerCount, 4u);
            }
            // Every face still turns counter-clockwise about its outward plane.
            VECTOR normal(0, 0, 0);
            for (unsigned k = 0; k < face.cornerCount; ++k)
                normal = normal + (solid.vertices[face.links[k]] & solid.vertices[face.links[k + 1]]);
            EXPECT_GT(normal | VECTOR(face.plane[0], face.plane[1], face.plane[2]), 0);
            volume += (normal | solid.vertices[face.links[0]]) / 6;
        }
        EXPECT_EQ(caps, 2) << c.plane[1];
        EXPECT_NEAR(volume, c.volume, 1e-12) << c.plane[1];
    }
}

// Only a closed solid is clipped: a missing neighbour or one out of range, or a corner
// that names no vertex, fails and leaves both solids as they were.
TEST(ClipSolid, AnOpenOrInconsistentSolidIsRefused)
{
    ClipSolid open;
    open.MakeCube(100);
    open.faces.pop_back();
    open.RebuildAdjacency();
    ClipSolid beyond;
    beyond.MakeCube(100);
    beyond.faces[0].links[5] = 6;
    ClipSolid lost;
    lost.MakeCube(100);
    lost.faces[3].links[2] = 8;
    const double plane[1][4] = {{1, 0, 0, -50}};
    for (ClipSolid* solid : {&open, &beyond, &lost}) {
        ClipSolid out;
        out.MakeCube(5);
        const ClipSolid before = *solid;
        EXPECT_FALSE(solid->ClipByPlanes(1, plane, 1, out));
        EXPECT_EQ(out.vertices[0].x, -5);
        EXPECT_EQ(solid->vertices.size(), before.vertices.size());
        EXPECT_EQ(solid->faces.size(), before.faces.size());
        EXPECT_FALSE(solid->ClipByPlanes(1, plane, 1, *solid));
        EXPECT_EQ(solid->faces.size(), before.faces.size());
    }
}

TEST(KelpList, CursorAndStableSort)
{
    Kelp::List<Kelp::Item<int>> list;
    auto add = [&](int key, int value) {
        auto* item = new Kelp::Item<int>;
        item->key = key;
        item->value = value;
        list.PushBack(item);
    };
    auto values = [&] {
        std::vector<int> out;
        for (auto* item = list.First(); item != nullptr; item = list.Next(item))
            out.push_back(item->value);
        return out;
    };
    for (int i = 0; i < 7; ++i)
        add(i % 3, i);
    EXPECT_EQ(list.Current()->value, 0);
    list.Sort();
    EXPECT_EQ(values(), (std::vector<int>{0, 3, 6, 1, 4, 2, 5}));
    EXPECT_EQ(list.Last()->value, 5);
    EXPECT_EQ(list.count, 7);
    // Taking the last item moves the cursor back; taking another moves it on.
    list.cursor = list.last;
    delete list.TakeCurrent();
    EXPECT_EQ(list.Current()->value, 2);
    list.cursor = list.first;
    delete list.TakeCurrent();
    EXPECT_EQ(list.Current()->value, 3);
    auto* inserted = new Kelp::Item<int>;
    inserted->value = 9;
    list.InsertBefore(inserted);
    EXPECT_EQ(values(), (std::vector<int>{9, 3, 6, 1, 4, 2}));
    Kelp::List<Kelp::Item<int>> other;
    list.MoveCurrentTo(other);
    EXPECT_EQ(other.First()->value, 9);
    list.SpliceTo(other);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(other.count, 6);
    EXPECT_EQ(other.Last()->value, 2);
}

TEST(SimplifiedIGCube, SixPlanesMakeABoxWithTheFirstPlaneFirst)
{
    std::vector<PLANE> planes = {{VECTOR(0, 0, 1), -10}, {VECTOR(1, 0, 0), -10},  {VECTOR(-1, 0, 0), -10},
                                 {VECTOR(0, 1, 0), -10}, {VECTOR(0, -1, 0), -10}, {VECTOR(0, 0, -1), -10}};
    POLYHEDRON box;
    ASSERT_TRUE(PolyhedronFromPlanes(planes, box));
    EXPECT_EQ(box.GetVertexCount(), 8);
    ASSERT_EQ(box.GetFaceCount(), 6);
    EXPECT_NEAR(box.GetFacePlane(0).normal.z, 1, 1e-12);
    EXPECT_NEAR(box.GetFacePlane(0).d, -10, 1e-12);
}

class Simplifier : public ::testing::Test {
protected:
    Simplifier() { m_object->AddRef(); }
    ~Simplifier() override { m_object->Release(); }
    Geometry::ICubeSimplifier* m_object = new CCubeSimplifier();
};

// An upright block is its own simplified cube: the same six face planes.
TEST_F(Simplifier, ABlockIsItsOwnSimplifiedCube)
{
    const POLYHEDRON block = Placed(Block(2, 4, 6), 1, VECTOR(1, 2, 3));
    const POLYHEDRON* cube = m_object->Simplify(&block);
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(cube->GetFaceCount(), 6);
    EXPECT_EQ(cube->GetVertexCount(), 8);
    for (int f = 0; f < 6; ++f) {
        const PLANE plane = cube->GetFacePlane(f);
        bool matched = false;
        for (int g = 0; g < 6; ++g) {
            const PLANE own = block.GetFacePlane(g);
            matched |= (plane.normal - own.normal).abs() < 1e-9 && std::fabs(plane.d - own.d) < 1e-9;
        }
        EXPECT_TRUE(matched) << "face " << f;
    }
    // A failure keeps the earlier cube behind the same pointer.
    testing::internal::CaptureStdout();
    EXPECT_EQ(m_object->Simplify(nullptr), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("impl/CubeSimplifier.cpp, LINE - 117"), std::string::npos);
    EXPECT_EQ(cube->GetFaceCount(), 6);
    // A second success comes back at the same address, with the second cube.
    const POLYHEDRON moved = Placed(Block(2, 4, 6), 1, VECTOR(11, 2, 3));
    EXPECT_EQ(m_object->Simplify(&moved), cube);
    VECTOR min, max;
    ASSERT_TRUE(cube->GetBoundingBox(min, max));
    EXPECT_NEAR(min.x, 10, 1e-9);
}

// A record as large as the cube receives it, flag word and all, without a new
// allocation. The record's counts are all that says how large its arrays are, so a
// smaller record is refused (it would be written past its ends) and left as it was.
TEST_F(Simplifier, ACubeIntoARecordTooSmallIsRefused)
{
    const POLYHEDRON block = Block(2, 4, 6);
    const POLYHEDRON* cube = m_object->Simplify(&block);
    ASSERT_NE(cube, nullptr);
    POLYHEDRON room(*cube);  // arrays of exactly the cube's sizes
    room.flags = 77;
    room.vertices[0] = VECTOR(99, 99, 99);
    const VECTOR* vertices = room.vertices;
    ASSERT_TRUE(m_object->SimplifyInto(&room, &block));
    EXPECT_EQ(room.vertices, vertices);
    EXPECT_EQ(room.vertices[0].x, cube->vertices[0].x);
    EXPECT_EQ(room.flags, cube->flags);
    EXPECT_EQ(room.edgeCount, cube->edgeCount);

    // Each of the record's sizes one short of the cube's.
    POLYHEDRON fewVertices(*cube), fewEdges(*cube), fewFaces(*cube), shortLoop(*cube);
    fewVertices.vertexCount -= 1;  // the arrays themselves stay as they are
    fewEdges.edgeCount -= 1;
    fewFaces.faceCount -= 1;
    shortLoop.faces[2].loop[2] = shortLoop.faces[2].loop[0];
    for (POLYHEDRON* small : {&fewVertices, &fewEdges, &fewFaces, &shortLoop}) {
        small->vertices[0] = VECTOR(99, 99, 99);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(m_object->SimplifyInto(small, &block));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: FILE - impl/CubeSimplifier.cpp, LINE - 95\n");
        EXPECT_EQ(small->vertices[0].x, 99);
    }
    fewVertices.vertexCount += 1;
    fewEdges.edgeCount += 1;
    fewFaces.faceCount += 1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m_object->SimplifyInto(nullptr, &block));
    POLYHEDRON empty;
    EXPECT_FALSE(m_object->SimplifyInto(&empty, &block));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - impl/CubeSimplifier.cpp, LINE - 95\nERROR: FILE - impl/CubeSimplifier.cpp, LINE - 95\n");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(m_object->SimplifyInto(&room, nullptr));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("impl/CubeSimplifier.cpp, LINE - 88\n"), std::string::npos);
}

TEST(BasicModelingContext, TheIGCubeIsFittedToTheCellLayerOnce)
{
    auto* context = new CBasicModelingContext();
    context->AddRef();
    EXPECT_EQ(context->GetIGCube(), nullptr);
    ASSERT_TRUE(context->InsertOuterLayer(geometrytest::RoundStone(5, 12), 2.42));
    EXPECT_EQ(context->GetIGCube(), nullptr);
    ASSERT_TRUE(context->InsertOuterLayer(Block(6, 8, 10), 1.5));
    const OrientedBoundingBox* box = context->GetIGCube();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->size.z, 10, 1e-12);
    POLYHEDRON simplified;
    ASSERT_TRUE(BuildSimplifiedIGCube(context, simplified));
    EXPECT_EQ(simplified.GetFaceCount(), 6);
    context->Release();
}

// The refracter's two views of a context: one hides the innermost layer, the other
// shows the simplified cube of the cell in place of layer 0.
TEST(ContextViews, OneHidesTheInnermostLayerTheOtherShowsTheSimplifiedCube)
{
    auto* context = new CBasicModelingContext();
    context->AddRef();
    const auto hiddenCount = [&] {
        auto* view = new COneRIProjecton(context);
        view->AddRef();
        const int count = view->GetLayersCount();
        if (count == 2) {  // the hidden layer is still there to be asked for
            EXPECT_EQ(view->GetPolyhedron(2), context->GetPolyhedron(2));
        }
        view->Release();
        return count;
    };
    EXPECT_EQ(hiddenCount(), 0);
    ASSERT_TRUE(context->InsertOuterLayer(geometrytest::RoundStone(5, 12), 2.42));
    EXPECT_EQ(hiddenCount(), 0);
    POLYHEDRON simplified;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(BuildSimplifiedIGCube(context, simplified));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: FILE - impl/SimplifiedIGCube.cpp, LINE - 154\n");

    ASSERT_TRUE(context->InsertOuterLayer(Block(6, 8, 10), 1.5));
    ASSERT_TRUE(BuildSimplifiedIGCube(context, simplified));
    std::vector<FacePatch> patches;
    CSinglePlaneIGProjection* projection = CreateSinglePlaneIGProjection(context, simplified, patches);
    ASSERT_NE(projection, nullptr);
    projection->AddRef();
    EXPECT_EQ(projection->GetLayersCount(), 2);
    EXPECT_EQ(projection->GetPolyhedron(0)->GetFaceCount(), 6);
    EXPECT_NE(projection->GetPolyhedron(0), context->GetPolyhedron(0));
    EXPECT_NE(projection->GetRayTracer(0), context->GetRayTracer(0));
    EXPECT_EQ(projection->GetPolyhedron(1), context->GetPolyhedron(1));
    EXPECT_EQ(projection->GetRayTracer(1), context->GetRayTracer(1));
    EXPECT_EQ(projection->GetRefractiveIndex(0), 1.5);
    EXPECT_EQ(patches.size(), 6u);
    projection->Release();

    ASSERT_TRUE(context->InsertOuterLayer(Block(7, 9, 11), 1.33));
    EXPECT_EQ(hiddenCount(), 2);
    context->Release();
}

}  // namespace
