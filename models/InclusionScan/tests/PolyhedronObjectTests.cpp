// The analysis's polyhedron object: its faces, reading and editing, weight
// scaling, windows, copies, the legacy record, vertex merging, transforms,
// triangulation and conversion into 3D models by the real model factory.
#include "InclusionPolyhedron.h"
#include "ScanTestSupport.h"

#include <BasicPolyhedron.h>
#include <FacetMath/solids/LegacyPolyhedron.h>
#include <TriModelFactory.h>

#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/ValueObject>

#include <cmath>
#include <functional>
#include <string>

namespace {

using inclusionscan::CBasicPolyhedron;
using inclusionscan::kCaratsPerCubicMillimetre;
using scantest::EndsWith;
using scantest::ThrownText;

// The object is handed straight to a Ref, which owns it and drops it at the end of the test.
// Callers pass temporaries such as QuadCube(1) and read the object afterwards, so the constructor
// has to keep its own data rather than refer to the argument.
qvl::Ref<CBasicPolyhedron> Make(const vel::VelPolyhedron& p)
{
    return qvl::Ref<CBasicPolyhedron>(new CBasicPolyhedron(p));
}

TEST(PolyhedronObject, EveryFaceAnswersEveryIdentifierAndNothingElse)
{
    auto p = Make(scantest::QuadCube(1));
    // With several interface bases, one object has a different address for each base, so the
    // expected pointers are taken after the cast to the exact interface and before the type is
    // lost in void*.
    void* faces[3] = {static_cast<InclusionScan::IPolyhedron2*>(p.Get()),
                      static_cast<InclusionScan::IWindows*>(p.Get()),
                      static_cast<InclusionScan::IPolyhedronConverter*>(p.Get())};
    // The three IPolyhedron versions and both base object identifiers answer with the first face.
    // A caller can therefore compare the IObject pointers got from two faces to learn whether they
    // belong to the same object.
    const struct {
        const char* id;
        void* expected;
    } cases[] = {{"com.velquor.InclusionScan.IPolyhedron/1.2", faces[0]},
                 {"com.velquor.InclusionScan.IPolyhedron/1.1", faces[0]},
                 {"com.velquor.InclusionScan.IPolyhedron/1.0", faces[0]},
                 {"com.velquor.general.qvl.IObject/1.0", faces[0]},
                 {"com.velquor.general.qvl.IObjectBase/1.0", faces[0]},
                 {"com.velquor.InclusionScan.IWindows/1.0", faces[1]},
                 {"com.velquor.InclusionScan.IPolyhedronConverter/1.0", faces[2]}};
    // The same three addresses, this time typed, so that the query can be made from each face. The
    // answer must depend on the identifier alone and not on the face that was asked.
    qvl::IObject* through[3] = {static_cast<InclusionScan::IPolyhedron2*>(p.Get()),
                                static_cast<InclusionScan::IWindows*>(p.Get()),
                                static_cast<InclusionScan::IPolyhedronConverter*>(p.Get())};
    for (qvl::IObject* face : through) {
        for (const auto& c : cases) {
            void* out = nullptr;
            ASSERT_EQ(0, face->QueryInterface(c.id, &out)) << c.id;
            EXPECT_EQ(c.expected, out) << c.id;
            // A successful query hands out a reference, which is given back here: 3 faces times 7
            // identifiers make 21 releases. The release goes through one fixed face whichever face
            // was queried, which relies on the faces sharing one count.
            static_cast<qvl::IObject*>(static_cast<InclusionScan::IPolyhedron2*>(p.Get()))->Release();
        }
        // A refused identifier gives -3 and no reference, so there is no Release to pair with it.
        void* out = nullptr;
        EXPECT_EQ(-3, face->QueryInterface("com.velquor.InclusionScan.IVoxelCube/1.0", &out));
    }
}

TEST(PolyhedronObject, ReadingBeyondTheCountsThrowsTheNamedMessage)
{
    auto p = Make(scantest::QuadCube(1));
    // A cube has sides 0 to 5 and bones 0 to 11, so 6 and 12 are the first indices past the end.
    // The index 0xFFFFFFFF catches a check written as index + 1 > count, where the sum wraps to 0
    // and passes.
    const struct {
        std::function<void()> read;
        const char* message;
    } cases[] = {
        {[&] { p->GetVertex(p->GetVerticesCount()); }, "CBasicPolyhedron::GetVertex - index out of range"},
        {[&] { p->GetSideVerticesCount(6); }, "CBasicPolyhedron::GetSideVerticesCount - index out of range"},
        {[&] { p->GetSideInds(6); }, "CBasicPolyhedron::GetSideInds - index out of range"},
        {[&] { p->GetSidePlane(6); }, "CBasicPolyhedron::GetSidePlane - index out of range"},
        {[&] { p->GetBone(12); }, "CBasicPolyhedron::GetBone - index out of range"},
        {[&] { p->GetVertex(0xFFFFFFFFu); }, "CBasicPolyhedron::GetVertex - index out of range"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        // The reads run one at a time with standard output captured, because the text that is
        // thrown is also printed. ThrownText turns the exception into a string, which is empty
        // when nothing was thrown.
        const std::string thrown = ThrownText(c.read);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        // The beginning and the end of the text are compared separately, since the line number
        // between them moves with edits of the source.
        EXPECT_TRUE(EndsWith(thrown, std::string("MESSAGE: ") + c.message)) << thrown;
        // The text names the polyhedron's own source unit, as its readers know it.
        EXPECT_EQ(0u, thrown.find("EXCEPTION: FILE - BasicPolyhedron.cpp, LINE - ")) << thrown;
        EXPECT_EQ(thrown + "\n", printed);
    }
    EXPECT_EQ(8u, p->GetVerticesCount());
    EXPECT_EQ(12u, p->GetBonesCount());
    EXPECT_EQ(4u, p->GetSideVerticesCount(5));
}

TEST(PolyhedronObject, EditedThroughItsInterfaceIntoAClosedTetrahedron)
{
    qvl::Ref<CBasicPolyhedron> p(new CBasicPolyhedron);
    // The setters report a bad index by returning false, unlike the reading methods, which throw.
    InclusionScan::IPolyhedron1& edit = *p;
    EXPECT_TRUE(edit.SetVerticesCount(4));
    // Vertices added by a resize hold cUnset until they are set, so a forgotten corner can be told
    // from one at the origin.
    EXPECT_EQ(vel::cUnset, p->GetVertex(3)->x);
    const vel::Vector3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_TRUE(edit.SetVertex(i, corners[i]));
    EXPECT_FALSE(edit.SetVertex(4, corners[0]));
    EXPECT_TRUE(edit.SetSidesCount(4));
    EXPECT_EQ(0u, edit.GetSideVerticesCount(3));
    // The loops run counter-clockwise seen from outside. Side 0 goes (0,0,0), (0,1,0), (1,0,0),
    // whose cross product points along -z, away from the solid. Reversed loops would turn the
    // normal and the sign of the volume.
    const unsigned loops[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (unsigned f = 0; f < 4; ++f)
        EXPECT_TRUE(edit.SetSide(f, loops[f], 3));
    EXPECT_FALSE(edit.SetSide(4, loops[0], 3));
    // Bones and planes are derived from the loops, so this call comes after the last SetSide and
    // before they are read. Four triangles have 12 sides, and as two faces share each bone, 6
    // bones remain.
    EXPECT_TRUE(edit.UpdateTopology());
    EXPECT_EQ(6u, edit.GetBonesCount());
    EXPECT_TRUE(scantest::Closed(p->Polyhedron()));
    EXPECT_NEAR(1.0 / 6, p->Polyhedron().volume(), 1e-12);
    EXPECT_NEAR(-1.0, edit.GetSidePlane(0)->norm.z, 1e-12);
    // Shrinking keeps the first entries.
    EXPECT_TRUE(edit.SetVerticesCount(2));
    EXPECT_EQ(1.0, p->GetVertex(1)->x);
}

TEST(PolyhedronObject, ScalesToAWeightFromItsVolume)
{
    // Weight is volume times the carats per cubic millimetre, so a cube with this side weighs
    // exactly one carat.
    const double unitSide = std::cbrt(1.0 / kCaratsPerCubicMillimetre);
    // The factor is the cube root of wanted weight over present weight. A cube of twice the unit
    // side weighs 8 carats, so reaching 1 carat takes cbrt(1/8) = 0.5, and going from 1 to 8
    // carats takes 2.
    const struct {
        double side;
        double weight;
        int result;
        double factor;
    } cases[] = {{unitSide, 1.0, 0, 1.0}, {2 * unitSide, 1.0, 0, 0.5}, {unitSide, 8.0, 0, 2.0}};
    for (const auto& c : cases) {
        // QuadCube takes half the side: QuadCube(1) spans -1 to 1 and has volume 8. Vertex 7 is
        // the corner with all coordinates positive, so its x shows the factor directly.
        auto p = Make(scantest::QuadCube(c.side / 2));
        EXPECT_EQ(c.result, p->ScaleToWeight(c.weight));
        EXPECT_NEAR(c.side / 2 * c.factor, p->GetVertex(7)->x, 1e-9);
        EXPECT_NEAR(c.weight / kCaratsPerCubicMillimetre, p->Polyhedron().volume(), 1e-6);
    }
    // An inside-out solid and an empty one have no size to scale from.
    vel::VelPolyhedron inverted = scantest::QuadCube(1);
    // Swapping the second and fourth index turns the loop a, b, c, d into a, d, c, b, the same
    // square walked the other way. Edges and planes still describe the old direction, so both are
    // rebuilt afterwards.
    for (unsigned f = 0; f < inverted.nFaces; ++f)
        std::swap(inverted.faces[f].index[1], inverted.faces[f].index[3]);
    inverted.initEdges();
    inverted.calcPlanes();
    auto p = Make(inverted);
    EXPECT_EQ(-1, p->ScaleToWeight(1.0));
    EXPECT_EQ(1.0, p->GetVertex(7)->x);
    qvl::Ref<CBasicPolyhedron> empty(new CBasicPolyhedron);
    EXPECT_EQ(-1, empty->ScaleToWeight(1.0));
    // A corner left unset (1e300) gives no finite volume: scaled by the factor
    // that such a volume gives (0 or NaN), every vertex would be lost.
    vel::VelPolyhedron unset = scantest::QuadCube(1);
    unset.vertexes[7] = vel::Vector3(vel::cUnset, vel::cUnset, vel::cUnset);
    unset.calcPlanes();
    // This checks the premise of the case: products of 1e300 exceed the range of a double, so the
    // volume is infinite or NaN. A test for volume <= 0 alone would let +infinity and NaN through.
    ASSERT_FALSE(std::isfinite(unset.volume()));
    auto broken = Make(unset);
    EXPECT_EQ(-1, broken->ScaleToWeight(1.0));
    // A refused scaling must leave the set corners as they were as well as the unset one.
    EXPECT_EQ(1.0, broken->GetVertex(6)->y);
    EXPECT_EQ(vel::cUnset, broken->GetVertex(7)->x);
}

TEST(PolyhedronObject, KeepsCopiesOfItsWindows)
{
    auto p = Make(scantest::QuadCube(1));
    InclusionScan::IWindows& windows = *p;
    EXPECT_EQ(0u, windows.GetWindowsCount());
    EXPECT_EQ(nullptr, windows.GetWindow(0));
    EXPECT_EQ(0u, windows.GetWindowSize(0));
    unsigned sides[3] = {1, 4, 5};
    EXPECT_TRUE(windows.AddWindow(sides, 3));
    // The caller's array is changed after the call; window 0 must still begin with 1, which proves
    // that the indices were copied.
    sides[0] = 9;
    // A window without sides is still counted. GetWindow gives null for it just as for an index
    // out of range, so the count is what tells the two apart.
    EXPECT_TRUE(windows.AddWindow(sides, 0));
    ASSERT_EQ(2u, windows.GetWindowsCount());
    ASSERT_EQ(3u, windows.GetWindowSize(0));
    EXPECT_EQ(1u, windows.GetWindow(0)[0]);
    EXPECT_EQ(5u, windows.GetWindow(0)[2]);
    EXPECT_EQ(nullptr, windows.GetWindow(1));
    EXPECT_EQ(0u, windows.GetWindowSize(1));
    // Edits of the solid leave the windows alone; copies start without them.
    p->Scale(2);
    EXPECT_EQ(2u, windows.GetWindowsCount());
    // The copy is made after Scale(2), so its corner is at 2 while its window list is empty.
    qvl::Ref<CBasicPolyhedron> copy(new CBasicPolyhedron(*p));
    EXPECT_EQ(0u, copy->GetWindowsCount());
    EXPECT_EQ(8u, copy->GetVerticesCount());
    EXPECT_EQ(2.0, copy->GetVertex(7)->x);
    EXPECT_TRUE(windows.ClearWindows());
    EXPECT_EQ(0u, windows.GetWindowsCount());
}

TEST(PolyhedronObject, CopiesAnotherImplementationWithItsPlanesAsGiven)
{
    vel::VelPolyhedron source = scantest::QuadCube(1);
    // The plane is wrong for this cube on purpose. A copy that recomputed its planes would lose
    // the 42, so finding it again shows that planes are carried over.
    source.faces[2].plane = vel::Plane3(vel::Vector3(0, 0, 1), 42);
    qvl::Ref<meshdiff::CBasicPolyhedron> other(new meshdiff::CBasicPolyhedron(source));
    // The cast picks the constructor that takes the interface, so the source is read through
    // IPolyhedron calls and may be any implementation.
    qvl::Ref<CBasicPolyhedron> copy(new CBasicPolyhedron(static_cast<InclusionScan::IPolyhedron*>(other.Get())));
    EXPECT_EQ(8u, copy->GetVerticesCount());
    EXPECT_EQ(12u, copy->GetBonesCount());
    EXPECT_EQ(6u, copy->GetSidesCount());
    EXPECT_EQ(42.0, copy->GetSidePlane(2)->dist);
    for (unsigned b = 0; b < 12; ++b)
        EXPECT_EQ(source.edges[b].face1, copy->GetBone(b)->face1);
    EXPECT_EQ(source.faces[5].index[3], copy->GetSideInds(5)[3]);

    // The analyses take their inputs the same way: bones and planes as given,
    // stale or unset ones included, nothing rebuilt.
    vel::VelPolyhedron given = source;
    given.faces[4].plane = vel::Plane3();
    given.edges[0].face1 = 5;
    // Passing true keeps the entries that remain, so the altered edge 0 survives. With 11 edges
    // the list no longer matches the loops, and a rebuild would show at once as 12.
    given.resizeEdges(11, true);
    qvl::Ref<meshdiff::CBasicPolyhedron> stale(new meshdiff::CBasicPolyhedron(given));
    vel::VelPolyhedron taken;
    inclusionscan::CopyPolyhedron(*stale, taken);
    EXPECT_EQ(11u, taken.nEdges);
    EXPECT_EQ(5u, taken.edges[0].face1);
    EXPECT_EQ(vel::cUnset, taken.faces[4].plane.dist);
    EXPECT_EQ(42.0, taken.faces[2].plane.dist);
}

TEST(PolyhedronObject, FillsTheLegacyRecordOnlyWithinItsLimits)
{
    auto cube = Make(scantest::QuadCube(1));
    vel::POLYHEDRON record;
    cube->Convert(record);
    ASSERT_EQ(6u, record.nFaces);
    for (unsigned f = 0; f < 6; ++f) {
        EXPECT_EQ(4u, record.loopLength(f));
        // The record's loops are closed: the first vertex is stored again after the last. A square
        // fills five entries, while loopLength still reports 4.
        EXPECT_EQ(record.faces[f].loop[0], record.faces[f].loop[4]);
    }
    EXPECT_EQ(12u, record.nEdges);
    // 65534 vertices is the largest count accepted, and 65535 is already refused. The solids have
    // no faces, since the number of vertices alone decides here.
    const struct {
        unsigned vertices;
        bool fits;
    } cases[] = {{65534, true}, {65535, false}, {70000, false}};
    for (const auto& c : cases) {
        vel::VelPolyhedron many;
        many.resizeVertexes(c.vertices, false);
        for (unsigned i = 0; i < c.vertices; ++i)
            many.vertexes[i] = vel::Vector3(i, 0, 0);
        auto p = Make(many);
        vel::POLYHEDRON target;
        // The target is filled with the cube first so that a refusal can be seen to leave it
        // alone. Convert must therefore check the limit before it writes anything to the record.
        cube->Convert(target);
        ::testing::internal::CaptureStdout();
        const std::string thrown = ThrownText([&] { p->Convert(target); });
        ::testing::internal::GetCapturedStdout();
        if (c.fits) {
            EXPECT_EQ("", thrown);
            EXPECT_EQ(c.vertices, target.nVertexes);
        } else {
            EXPECT_TRUE(EndsWith(thrown, "Polyhedron support models with vertices less than 65535")) << thrown;
            EXPECT_EQ(8u, target.nVertexes);
            EXPECT_EQ(6u, target.nFaces);
        }
    }
}

TEST(PolyhedronObject, MergesVerticesWithinTheToleranceOnly)
{
    // The offset separates vertex 3 from vertex 1, while vertex 5 always equals vertex 2. Within
    // the tolerance both pairs merge, leaving 4 vertices and 3 + 3 - 1 = 5 bones. At 2e-6 vertex 3
    // stays apart, leaving 5 vertices and 6 bones, as the triangles then share just one corner.
    const struct {
        double offset;
        unsigned vertices;
        unsigned bones;
    } cases[] = {{0, 4, 5}, {1e-7, 4, 5}, {2e-6, 5, 6}};
    for (const auto& c : cases) {
        // Two triangles over one edge, each with its own copy of that edge's ends.
        vel::VelPolyhedron p;
        p.resizeVertexes(6, false);
        const vel::Vector3 points[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, c.offset, 0}, {1, 1, 0}, {0, 1, 0}};
        for (unsigned i = 0; i < 6; ++i)
            p.vertexes[i] = points[i];
        const unsigned loops[2][3] = {{0, 1, 2}, {3, 4, 5}};
        p.resizeFaces(2, false);
        for (unsigned f = 0; f < 2; ++f)
            p.faces[f].copyFrom(loops[f], 3);
        p.initEdges();
        auto merged = Make(p);
        merged->MergeVertices();
        EXPECT_EQ(c.vertices, merged->GetVerticesCount()) << c.offset;
        EXPECT_EQ(c.bones, merged->GetBonesCount()) << c.offset;
        EXPECT_EQ(2u, merged->GetSidesCount());
        EXPECT_EQ(3u, merged->GetSideVerticesCount(1));
    }
    // The surviving vertex is the earliest; loops point at it.
    vel::VelPolyhedron twice = scantest::QuadCube(1);
    auto p = Make(twice);
    // The cube has no duplicate corners, so merging must change neither the vertex count nor the
    // closed surface.
    p->MergeVertices();
    EXPECT_EQ(8u, p->GetVerticesCount());
    EXPECT_TRUE(scantest::Closed(p->Polyhedron()));
}

TEST(PolyhedronObject, TransformsByARowMajorMatrix)
{
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The translation stands in the fourth column. The sevens in the last row must have no effect:
    // a division by w, here 7 + 7 + 7 + 7 = 28, would shrink the corner (11, 1, 1).
    double shift[16] = {1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0, 7, 7, 7, 7};
    // A quarter turn about z, with x' = -y and y' = x. Read by columns it would turn the other way
    // and send the corner to (1, -1, 1).
    const double turn[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const struct {
        const double* m;
        vel::Vector3 corner;  // where (1, 1, 1) goes
    } cases[] = {{identity, {1, 1, 1}}, {shift, {11, 1, 1}}, {turn, {-1, 1, 1}}};
    for (const auto& c : cases) {
        auto p = Make(scantest::QuadCube(1));
        p->Transform(c.m);
        EXPECT_NEAR(c.corner.x, p->GetVertex(7)->x, 1e-12);
        EXPECT_NEAR(c.corner.y, p->GetVertex(7)->y, 1e-12);
        EXPECT_NEAR(c.corner.z, p->GetVertex(7)->z, 1e-12);
        EXPECT_NEAR(8.0, p->Polyhedron().volume(), 1e-9);
        // The planes follow the vertices.
        const vel::Plane3& top = *p->GetSidePlane(1);
        // The operator * between two vectors is the dot product, and a point lies on a plane when
        // norm * point + dist is zero.
        EXPECT_NEAR(0, top.norm * *p->GetVertex(4) + top.dist, 1e-9);
    }
}

TEST(PolyhedronObject, TriangulatesACubeIntoTwelveTriangles)
{
    vel::VelPolyhedron target;
    ASSERT_TRUE(inclusionscan::TriangulatePolyhedron(scantest::QuadCube(1), target));
    EXPECT_EQ(8u, target.nVertexes);
    EXPECT_EQ(12u, target.nFaces);
    // Each square splits into two triangles along a diagonal without new vertices: 12 old edges
    // plus 6 diagonals make 18, and 8 - 18 + 12 = 2 as for any closed solid of this kind.
    EXPECT_EQ(18u, target.nEdges);
    EXPECT_TRUE(scantest::Closed(target));
    EXPECT_NEAR(8.0, target.volume(), 1e-9);
}

// Walks from the model's root group to its first child and that child's first drawable, without
// null checks. Callers assert that the model exists first, and keep its Ref while they use the
// returned pointer.
osg::Geometry* OnlyGeometry(vk::ITriModel& model)
{
    osg::Node* node = nullptr;
    model.GetNode(&node);
    auto* geode = node->asGroup()->getChild(0)->asGeode();
    return geode->getDrawable(0)->asGeometry();
}

TEST(PolyhedronObject, ConvertsIntoModelsOfTheModelFactory)
{
    auto p = Make(scantest::QuadCube(1));
    qvl::Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);

    qvl::Ref<vk::ITriModel> plain;
    ::testing::internal::CaptureStdout();
    p->Convert(factory.Get(), plain.OutParam());
    EXPECT_EQ("Vert:8Face:6Edge:12\n", ::testing::internal::GetCapturedStdout());
    ASSERT_TRUE(plain);
    osg::Geometry* geometry = OnlyGeometry(*plain);
    // The plain conversion keeps the faces whole: one polygon and one normal for each of the six
    // squares.
    ASSERT_EQ(6u, geometry->getNumPrimitiveSets());
    EXPECT_EQ(GLenum(GL_POLYGON), geometry->getPrimitiveSet(0)->getMode());
    EXPECT_EQ(6u, geometry->getNormalArray()->getNumElements());

    // The rough model is stripped whatever the flag says: the six squares
    // come out as strips and triangles that cover twelve triangles.
    for (bool stripify : {true, false}) {
        qvl::Ref<vk::ITriModel> rough;
        ::testing::internal::CaptureStdout();
        p->ConvertOptimized(factory.Get(), stripify, rough.OutParam());
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(rough);
        osg::Node* node = nullptr;
        rough->GetNode(&node);
        std::string type;
        // The type is stored as a user value on the geode below the root, not on the root itself.
        EXPECT_TRUE(node->asGroup()->getChild(0)->getUserValue("ModelType", type));
        EXPECT_EQ("Rough", type);
        osg::Geometry* stripped = OnlyGeometry(*rough);
        unsigned triangles = 0, strips = 0;
        for (unsigned k = 0; k < stripped->getNumPrimitiveSets(); ++k) {
            const osg::PrimitiveSet& set = *stripped->getPrimitiveSet(k);
            ASSERT_TRUE(set.getMode() == GL_TRIANGLE_STRIP || set.getMode() == GL_TRIANGLES) << set.getMode();
            strips += set.getMode() == GL_TRIANGLE_STRIP;
            // A strip of n indices covers n - 2 triangles, so 4 indices give 2, while separate
            // triangles take three indices each. Counting triangles keeps the test independent of
            // how the squares are divided into strips.
            triangles += set.getMode() == GL_TRIANGLE_STRIP ? set.getNumIndices() - 2 : set.getNumIndices() / 3;
        }
        EXPECT_GT(strips, 0u) << stripify;
        EXPECT_EQ(12u, triangles) << stripify;
        auto* normals = dynamic_cast<osg::Vec3Array*>(stripped->getNormalArray());
        ASSERT_NE(nullptr, normals);
        // Normals here belong to vertices, 8 in all, instead of to faces.
        ASSERT_EQ(8u, normals->size());
        const osg::Vec3 corner = (*normals)[7];
        EXPECT_NEAR(1.0, corner.length(), 1e-6);
        // Vertex 7 touches the squares facing +x, +y and +z. Their normals add up to (1, 1, 1),
        // which at unit length is about 0.577 on each axis. The tolerance allows for the floats in
        // osg::Vec3.
        EXPECT_NEAR(1 / std::sqrt(3.0), corner.x(), 1e-6);
    }

    // Failures are thrown with their messages and change nothing.
    ::testing::internal::CaptureStdout();
    // Two separate failures follow: no factory to build with, and a valid factory but nowhere to
    // put the result. Each has its own message, and output is captured because throwing also
    // prints.
    EXPECT_TRUE(EndsWith(ThrownText([&] { p->Convert(nullptr, plain.OutParam()); }),
                         "CBasicPolyhedron::Convert(ITriModel*) - cannot create trimodel factory"));
    EXPECT_TRUE(EndsWith(ThrownText([&] { p->ConvertOptimized(factory.Get(), true, nullptr); }),
                         "CBasicPolyhedron::Convert(ITriModelFactory*, ITriModel*) - cannot copy trimodel"));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(8u, p->GetVerticesCount());
}

}  // namespace
