// The polyhedron of a model (reading, welding, triangulation, refinement,
// conversion back) and the known answers of whole comparisons of models
// written to STL files and read back by OpenSceneGraph.
#include "AabbMetricCalculator.h"
#include "BasicPolyhedron.h"
#include "CompareProcessor.h"
#include "ComparisonJob.h"
#include "ComparisonModels.h"
#include "MetricsCalculator.h"
#include "ModelGraphs.h"
#include "TestModels.h"

#include "ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <osg/ValueObject>
#include <osgDB/ReadFile>
#include <qvl/utils/BackgroundWorker.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

using meshdiff::CBasicPolyhedron;
using meshdiff::testing::Cube;
using meshdiff::testing::GeodeOf;
using meshdiff::testing::Sphere;

namespace {

// STL stores every triangle with corners of its own, so a shared vertex comes back once per
// triangle and the polyhedron has to weld the copies. A failed write or read is recorded without
// stopping the test, and the caller then gets whatever the reader returned, possibly null.
osg::ref_ptr<osg::Node> ThroughStl(osg::Node* node, const qvltest::ScratchFolder& folder, const std::string& name)
{
    const std::string path = (folder / name).string();
    EXPECT_TRUE(shelltest::WriteModel(node, path));
    osg::ref_ptr<osg::Node> read = osgDB::readRefNodeFile(path);
    EXPECT_TRUE(read.valid()) << path;
    return read;
}

qvl::Ref<CBasicPolyhedron> Polyhedron(osg::Node* node)
{
    return qvl::Ref<CBasicPolyhedron>(new CBasicPolyhedron(node));
}

// Copies the index loops in face order, each from its own first corner. Comparisons with the
// result are therefore strict: (0, 1, 2) and (1, 2, 0) are the same triangle but not the same
// loop.
std::vector<std::vector<unsigned>> Faces(CBasicPolyhedron& p)
{
    std::vector<std::vector<unsigned>> faces;
    for (unsigned f = 0; f < p.GetSidesCount(); ++f)
        faces.emplace_back(p.GetSideInds(f), p.GetSideInds(f) + p.GetSideVerticesCount(f));
    return faces;
}

// Every edge of a closed surface has a face on either side: a T-junction or
// a hole leaves an edge with one.
bool IsClosed(CBasicPolyhedron& p)
{
    for (unsigned e = 0; e < p.GetBonesCount(); ++e)
        if (p.GetBone(e)->face0 == vel::cNoIndex || p.GetBone(e)->face1 == vel::cNoIndex)
            return false;
    // A polyhedron without edges does not count as closed, or an empty one would pass.
    return p.GetBonesCount() > 0;
}

// What one run of the comparison job leaves: its output and its return value, where 0 means
// success.
struct Comparison {
    meshdiff::JobResult result;
    int status = 0;
};

// Runs the whole job with the test calculator and no progress bar. An exception from the job
// passes through to the test; other failures show in the status, so tests check that before they
// read the result.
Comparison Compare(osg::Node* compared, osg::Node* referenced)
{
    qvl::Ref<vk::ITriModel> a = modeltest::MakeModel(compared, "compared");
    qvl::Ref<vk::ITriModel> b = modeltest::MakeModel(referenced, "referenced");
    qvl::Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);
    auto calculator = meshdiff::testing::MakeAabbMetricCalculator();
    Comparison c;
    c.status = meshdiff::RunComparisonJob(a.Get(), b.Get(), calculator.Get(), factory.Get(), {}, c.result);
    return c;
}

// Reads the first geometry only, whose vertices must be a single-precision Vec3Array. Their order
// is the order of the distances in a job's result.
std::vector<osg::Vec3> ModelVertices(vk::ITriModel& model)
{
    osg::Node* node = nullptr;
    model.GetNode(&node);
    meshdiff::OSGAllNodesExtractor extractor;
    node->accept(extractor);
    auto* vertices = dynamic_cast<osg::Vec3Array*>(extractor.geometries.at(0)->getVertexArray());
    return std::vector<osg::Vec3>(vertices->begin(), vertices->end());
}

// The geode of the painted model that ConvertOptimized builds, held past the
// model itself.
osg::ref_ptr<osg::Geode> OptimizedGeode(CBasicPolyhedron& p, bool stripify)
{
    qvl::Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);
    ::testing::internal::CaptureStdout();
    // ConvertOptimized hands over a reference through this pointer, which Adopt takes without
    // adding another. It also prints its counts, hence the captured output around the call.
    vk::ITriModel* raw = nullptr;
    p.ConvertOptimized(factory.Get(), stripify, &raw);
    ::testing::internal::GetCapturedStdout();
    // Callers assert on the null, so that a failed conversion ends the test before the geode is
    // read.
    if (raw == nullptr)
        return nullptr;
    auto model = qvl::Ref<vk::ITriModel>::Adopt(raw);
    osg::Node* node = nullptr;
    model->GetNode(&node);
    meshdiff::OSGAllNodesExtractor extractor;
    node->accept(extractor);
    return extractor.geodes.at(0);
}

}  // namespace

// Twelve triangles bring 36 corners, which weld to 8. The edges are the cube's 12 and one diagonal
// on each of 6 sides, 18 in all, and 8 - 18 + 12 = 2 as for any closed surface without holes
// through it.
TEST(BasicPolyhedron, ReadsAStlCubeAsEightWeldedVerticesAndTwelveFaces)
{
    qvltest::ScratchFolder folder;
    auto p = Polyhedron(ThroughStl(Cube(10), folder, "cube.stl"));
    EXPECT_EQ(8u, p->GetVerticesCount());
    EXPECT_EQ(12u, p->GetSidesCount());
    EXPECT_EQ(18u, p->GetBonesCount());
    EXPECT_TRUE(IsClosed(*p));
}

TEST(BasicPolyhedron, WeldsWithinTheToleranceOnlyAndRemapsFaces)
{
    osg::ref_ptr<osg::Vec3dArray> v = new osg::Vec3dArray;
    // Point 3 lies 0.5e-6 from point 1, inside the tolerance of 1e-6, and joins it. Point 4 then
    // moves up to index 3, so the second face (3, 4, 2) has to become (1, 3, 2).
    for (osg::Vec3d p : {osg::Vec3d(0, 0, 0), osg::Vec3d(1, 0, 0), osg::Vec3d(0, 1, 0), osg::Vec3d(1.0000005, 0, 0),
                         osg::Vec3d(0, 1.5, 0)})
        v->push_back(p);
    osg::ref_ptr<osg::DrawElementsUInt> faces = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (unsigned i : {0u, 1u, 2u, 3u, 4u, 2u})
        faces->push_back(i);
    auto p = Polyhedron(GeodeOf(v, faces));
    ASSERT_EQ(4u, p->GetVerticesCount());
    // Exactly 1.0: the earlier point is kept as it was, not averaged with the one that joined it.
    EXPECT_EQ(1.0, p->GetVertex(1)->x);
    EXPECT_EQ(1.5, p->GetVertex(3)->y);
    EXPECT_EQ((std::vector<std::vector<unsigned>>{{0, 1, 2}, {1, 3, 2}}), Faces(*p));
}

// Chains of near points are where a fuzzy comparator stops being an
// ordering (a ~ b, b ~ c, a !~ c); the weld must still leave no two vertices
// within the tolerance and keep every face on existing vertices.
TEST(BasicPolyhedron, WeldOfChainedNearPointsLeavesNoTwoVerticesWithinTheTolerance)
{
    // A fixed seed gives the same points on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Two steps are 0.9e-6, within the tolerance, and three are 1.35e-6, beyond it. Points at
    // steps 0, 2 and 4 on one axis thus form a chain whose ends are not near each other.
    std::uniform_int_distribution<int> step(0, 6);
    osg::ref_ptr<osg::Vec3dArray> v = new osg::Vec3dArray;
    for (int i = 0; i < 3000; ++i)
        v->push_back(osg::Vec3d(step(random) * 0.45e-6, step(random) * 0.45e-6, step(random) * 0.45e-6));
    osg::ref_ptr<osg::DrawElementsUInt> faces = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (unsigned i = 0; i + 2 < v->size(); i += 3)
        for (unsigned k : {i, i + 1, i + 2})
            faces->push_back(k);
    auto p = Polyhedron(GeodeOf(v, faces));
    const unsigned n = p->GetVerticesCount();
    // With a single vertex left the loop over pairs would check nothing.
    ASSERT_GT(n, 1u);
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = i + 1; j < n; ++j) {
            const vel::Vector3 d = *p->GetVertex(i) - *p->GetVertex(j);
            // Nearness is judged axis by axis: two points are near only if all three differences
            // are below the tolerance, whatever the straight distance between them.
            ASSERT_FALSE(std::fabs(d.x) < 1e-6 && std::fabs(d.y) < 1e-6 && std::fabs(d.z) < 1e-6) << i << " " << j;
        }
    for (const auto& face : Faces(*p))
        for (unsigned index : face)
            ASSERT_LT(index, n);
}

// Many distinct points (more than a soup's table is first sized for), exact
// repeats and points near others: each joins the first earlier
// representative within the tolerance, as welding one point after another
// against every kept point gives, and the faces follow.
TEST(BasicPolyhedron, WeldGivesWhatAPointByPointWeldGives)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-5, 5);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_real_distribution<double> nudge(-0.9e-6, 0.9e-6);
    osg::ref_ptr<osg::Vec3dArray> v = new osg::Vec3dArray;
    // About half of the points are new, a quarter repeat an earlier one and a quarter lie near
    // one. The nudge may start from a point that itself joined another: 0.8e-6 off a point that is
    // 0.8e-6 off its representative makes 1.6e-6, and the new point then needs a vertex of its
    // own.
    for (int i = 0; i < 6000; ++i) {
        // The first point has no earlier one to repeat, so it is made a new one.
        const int k = v->empty() ? 0 : kind(random);
        const osg::Vec3d earlier = v->empty() ? osg::Vec3d() : (*v)[random() % v->size()];
        if (k <= 1)
            v->push_back(osg::Vec3d(coordinate(random), coordinate(random), coordinate(random)));
        else if (k == 2)
            v->push_back(earlier);
        else
            v->push_back(earlier + osg::Vec3d(nudge(random), nudge(random), nudge(random)));
    }
    // The slow weld that serves as the reference: each point is held against all kept points in
    // order, and the first near one wins. found equal to kept.size() means none so far, which is
    // also the index the point gets when it is kept.
    std::vector<osg::Vec3d> kept;
    std::vector<unsigned> remap;
    for (const osg::Vec3d& point : *v) {
        unsigned found = static_cast<unsigned>(kept.size());
        for (unsigned r = 0; r < kept.size() && found == kept.size(); ++r)
            if (std::fabs(kept[r].x() - point.x()) < 1e-6 && std::fabs(kept[r].y() - point.y()) < 1e-6 &&
                std::fabs(kept[r].z() - point.z()) < 1e-6)
                found = r;
        if (found == kept.size())
            kept.push_back(point);
        remap.push_back(found);
    }
    osg::ref_ptr<osg::DrawElementsUInt> faces = new osg::DrawElementsUInt(GL_TRIANGLES);
    std::vector<std::vector<unsigned>> expectedFaces;
    for (unsigned i = 0; i + 2 < v->size(); i += 3) {
        for (unsigned k : {i, i + 1, i + 2})
            faces->push_back(k);
        // Faces are expected in their input order, with their corners renumbered, and without
        // those in which two corners became the same vertex.
        const std::vector<unsigned> loop{remap[i], remap[i + 1], remap[i + 2]};
        if (loop[0] != loop[1] && loop[1] != loop[2] && loop[0] != loop[2])
            expectedFaces.push_back(loop);
    }
    auto p = Polyhedron(GeodeOf(v, faces));
    ASSERT_EQ(kept.size(), p->GetVerticesCount());
    for (unsigned i = 0; i < kept.size(); ++i) {
        // Compared exactly, since a representative keeps the coordinates of its first point.
        ASSERT_EQ(kept[i].x(), p->GetVertex(i)->x) << i;
        ASSERT_EQ(kept[i].y(), p->GetVertex(i)->y) << i;
        ASSERT_EQ(kept[i].z(), p->GetVertex(i)->z) << i;
    }
    EXPECT_EQ(expectedFaces, Faces(*p));
}

// A face whose corners weld together has no area: it is dropped, not kept
// with a repeated corner.
TEST(BasicPolyhedron, WeldDropsFacesThatLoseACorner)
{
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    for (osg::Vec3 p : {osg::Vec3(0, 0, 0), osg::Vec3(1, 0, 0), osg::Vec3(0, 1, 0), osg::Vec3(1, 0, 0)})
        v->push_back(p);
    osg::ref_ptr<osg::DrawElementsUInt> faces = new osg::DrawElementsUInt(GL_TRIANGLES);
    // Points 1 and 3 coincide, so the second face (1, 3, 2) becomes (1, 1, 2) and goes, while the
    // first stays as it is.
    for (unsigned i : {0u, 1u, 2u, 1u, 3u, 2u})
        faces->push_back(i);
    auto p = Polyhedron(GeodeOf(v, faces));
    EXPECT_EQ(3u, p->GetVerticesCount());
    EXPECT_EQ((std::vector<std::vector<unsigned>>{{0, 1, 2}}), Faces(*p));
    // A face kept with a repeated corner would show up here as an edge from a vertex to itself.
    for (unsigned e = 0; e < p->GetBonesCount(); ++e)
        EXPECT_NE(p->GetBone(e)->vertex0, p->GetBone(e)->vertex1);
}

TEST(BasicPolyhedron, ReadsStripsAndRefusesQuads)
{
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    for (int i = 0; i < 5; ++i)
        v->push_back(osg::Vec3(i, (i % 2) * 1.0f, 0));
    auto strip = Polyhedron(GeodeOf(v, new osg::DrawArrays(GL_TRIANGLE_STRIP, 0, 5)));
    // Every second triangle of a strip runs the other way round. The second one, over vertices 1,
    // 2 and 3, is therefore read as (2, 1, 3), so that all three faces are wound alike.
    EXPECT_EQ((std::vector<std::vector<unsigned>>{{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}), Faces(*strip));
    // Two vertices make no triangle. Such a strip is accepted and adds no face, unlike the
    // unsupported quads below.
    auto shortStrip = Polyhedron(GeodeOf(v, new osg::DrawArrays(GL_TRIANGLE_STRIP, 0, 2)));
    EXPECT_EQ(0u, shortStrip->GetSidesCount());

    ::testing::internal::CaptureStdout();
    EXPECT_THAT([&] { CBasicPolyhedron quads(GeodeOf(v, new osg::DrawArrays(GL_QUADS, 0, 4))); },
                ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr(
                    "MESSAGE: CBasicPolyhedron(ITriModel&) - not supported primitive set in TriModel")));
    // The output starts with 7, the value of GL_QUADS, ahead of the error text.
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), ::testing::StartsWith("7\nEXCEPTION: FILE - "));
}

TEST(BasicPolyhedron, RefusesModelsWithoutGeometryAndIndicesOutOfRange)
{
    ::testing::internal::CaptureStdout();
    // The cast selects the constructor that takes a node; the polyhedron can also be built from a
    // mesh or a model.
    EXPECT_THROW(CBasicPolyhedron(static_cast<osg::Node*>(nullptr)), std::runtime_error);
    osg::ref_ptr<osg::Group> empty = new osg::Group;
    EXPECT_THROW(CBasicPolyhedron{empty.get()}, std::runtime_error);
    auto cube = Polyhedron(Cube(1));
    // A cube has vertices 0 to 7 and edges 0 to 17, so 8 and 18 are the first indices past the
    // end.
    EXPECT_THROW(cube->GetVertex(8), std::runtime_error);
    EXPECT_THROW(cube->GetBone(18), std::runtime_error);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, ::testing::HasSubstr("MESSAGE: CBasicPolyhedron(ITriModel&) - no node"));
    EXPECT_THAT(out, ::testing::HasSubstr("MESSAGE: CBasicPolyhedron(ITriModel&) - no diamonds in file"));
    EXPECT_THAT(out, ::testing::HasSubstr("MESSAGE: CBasicPolyhedron::GetVertex - index out of range"));

    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array(3);
    osg::ref_ptr<osg::DrawElementsUInt> faces = new osg::DrawElementsUInt(GL_TRIANGLES);
    // Index 9 has no vertex among the three. Its face is left out and the other one is kept,
    // without an exception.
    for (unsigned i : {0u, 1u, 2u, 0u, 1u, 9u})
        faces->push_back(i);
    (*v)[1].set(1, 0, 0);
    (*v)[2].set(0, 1, 0);
    EXPECT_EQ(1u, Polyhedron(GeodeOf(v, faces))->GetSidesCount());
}

TEST(BasicPolyhedron, TriangulatesQuadrilateralFacesOnly)
{
    std::vector<vel::Vector3> corners;
    // The bits of i are the coordinates: corner 5 is 101 in binary and lies at (1, 0, 1).
    for (int i = 0; i < 8; ++i)
        corners.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    const unsigned quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    vel::VelPolyhedron cube;
    cube.resizeVertexes(8, false);
    std::copy(corners.begin(), corners.end(), cube.vertexes);
    cube.resizeFaces(6, false);
    for (int f = 0; f < 6; ++f)
        cube.faces[f].copyFrom(quads[f], 4);
    // Edges and planes are derived from the corners and the loops, so both calls come after these
    // are filled in.
    cube.initEdges();
    cube.calcPlanes();
    qvl::Ref<CBasicPolyhedron> p(new CBasicPolyhedron(cube));
    p->Triangulate();
    // Each of the 6 quadrilaterals splits into two triangles and adds its diagonal to the 12
    // edges.
    EXPECT_EQ(12u, p->GetSidesCount());
    EXPECT_EQ(18u, p->GetBonesCount());
    const auto before = Faces(*p);
    // A mesh that holds only triangles must come through unchanged, down to the order of its
    // faces.
    p->Triangulate();
    EXPECT_EQ(before, Faces(*p));
}

TEST(BasicPolyhedron, RefineSplitsTheLongestEdgeOfOneTriangle)
{
    osg::ref_ptr<osg::Vec3dArray> v = new osg::Vec3dArray;
    for (osg::Vec3d p : {osg::Vec3d(0, 0, 0), osg::Vec3d(2, 0, 0), osg::Vec3d(1, 1, 0)})
        v->push_back(p);
    auto p = Polyhedron(GeodeOf(v, new osg::DrawArrays(GL_TRIANGLES, 0, 3)));
    // Only the edge (0, 1), 2 long, exceeds 1.5; the other two measure about 1.41. Its midpoint
    // (1, 0, 0) is appended as vertex 3, one half takes the place of the old face and the other
    // goes to the end.
    EXPECT_TRUE(p->Refine(1.5));
    ASSERT_EQ(4u, p->GetVerticesCount());
    EXPECT_EQ(1.0, p->GetVertex(3)->x);
    EXPECT_EQ(0.0, p->GetVertex(3)->y);
    EXPECT_EQ((std::vector<std::vector<unsigned>>{{0, 3, 2}, {3, 1, 2}}), Faces(*p));

    // Nothing to split: neither the faces nor the precision change.
    osg::ref_ptr<osg::Vec3dArray> fine = new osg::Vec3dArray;
    // 0.1 has no exact form in single precision, so the equality below fails if a coordinate has
    // passed through a float.
    for (osg::Vec3d q : {osg::Vec3d(0.1, 0, 0), osg::Vec3d(1, 0, 0), osg::Vec3d(0, 1, 0)})
        fine->push_back(q);
    auto unchanged = Polyhedron(GeodeOf(fine, new osg::DrawArrays(GL_TRIANGLES, 0, 3)));
    EXPECT_TRUE(unchanged->Refine(5));
    EXPECT_EQ(0.1, unchanged->GetVertex(0)->x);
    // No edge can be brought down to a length of zero, so the request is refused instead of
    // splitting on and on.
    EXPECT_FALSE(unchanged->Refine(0));
}

// Each pass splits every face at most once, at its own longest edge: the
// neighbour whose longest edge is another keeps the common edge whole for
// that pass and splits it in a later one, at the same midpoint.
TEST(BasicPolyhedron, RefineSplitsEachFaceOnceAPassAtItsOwnLongestEdge)
{
    osg::ref_ptr<osg::Vec3dArray> v = new osg::Vec3dArray;
    for (osg::Vec3d q : {osg::Vec3d(0, 0, 0), osg::Vec3d(2, 0, 0), osg::Vec3d(1, 0.2, 0), osg::Vec3d(-1, -1.5, 0)})
        v->push_back(q);
    osg::ref_ptr<osg::DrawElementsUInt> faces = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (unsigned i : {0u, 1u, 2u, 1u, 0u, 3u})
        faces->push_back(i);
    auto p = Polyhedron(GeodeOf(v, faces));
    // In the first pass face 0 splits its edge (0, 1), 2 long, at vertex 4, and face 1 its longer
    // edge (1, 3), about 3.35 long, at vertex 5. That leaves the half (1, 0, 5) with the edge (0,
    // 1) still whole and above 1.9. The second pass splits it at the same midpoint and finds
    // vertex 4 again, so there are 6 vertices and not 7.
    ASSERT_TRUE(p->Refine(1.9));
    ASSERT_EQ(6u, p->GetVerticesCount());
    EXPECT_EQ(1.0, p->GetVertex(4)->x);
    EXPECT_EQ(0.0, p->GetVertex(4)->y);
    EXPECT_EQ(0.5, p->GetVertex(5)->x);
    EXPECT_EQ(-0.75, p->GetVertex(5)->y);
    EXPECT_EQ((std::vector<std::vector<unsigned>>{{0, 4, 2}, {3, 5, 0}, {4, 1, 2}, {1, 4, 5}, {4, 0, 5}}), Faces(*p));
    // The last face was made in the second pass; it needs a plane of its own just like the faces
    // read from the model.
    EXPECT_TRUE(p->GetSidePlane(4)->norm.z != 0);
}

// The midpoints that neighbours make for their common edge are one vertex:
// the refined cube stays closed.
TEST(BasicPolyhedron, RefinedSurfaceStaysClosedWithoutTJunctions)
{
    qvltest::ScratchFolder folder;
    auto p = Polyhedron(ThroughStl(Cube(10.2), folder, "cube.stl"));
    // The longest edge is a side's diagonal, about 14.4. Halving a right triangle with equal legs
    // at that edge shortens the longest one by sqrt(2), so it takes nine splits to get from 14.4
    // to about 0.64, the first length below 0.7.
    ASSERT_TRUE(p->Refine(0.7));
    EXPECT_GT(p->GetSidesCount(), 12u * 64);
    EXPECT_TRUE(IsClosed(*p));
    // Checks every edge, since one triangle passed over would leave an edge above the limit.
    for (unsigned e = 0; e < p->GetBonesCount(); ++e) {
        const vel::Edge& edge = *p->GetBone(e);
        ASSERT_LE((*p->GetVertex(edge.vertex0) - *p->GetVertex(edge.vertex1)).length(), 0.7);
    }
}

TEST(BasicPolyhedron, ConvertsBackInVertexOrderMarkedAsRough)
{
    qvl::Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);
    auto p = Polyhedron(Cube(2));
    ::testing::internal::CaptureStdout();
    vk::ITriModel* raw = nullptr;
    p->ConvertOptimized(factory.Get(), false, &raw);
    // The counts are printed without separators, and the whole text is compared.
    EXPECT_EQ("Vert:8Face:12Edge:18\n", ::testing::internal::GetCapturedStdout());
    ASSERT_NE(nullptr, raw);
    auto model = qvl::Ref<vk::ITriModel>::Adopt(raw);
    const auto vertices = ModelVertices(*model);
    ASSERT_EQ(8u, vertices.size());
    // A double is compared with a float for equality, which works because the corners of this cube
    // lie at whole coordinates.
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(p->GetVertex(i)->x, vertices[i].x());
    osg::Node* node = nullptr;
    model->GetNode(&node);
    meshdiff::OSGAllNodesExtractor extractor;
    node->accept(extractor);
    std::string type;
    EXPECT_TRUE(extractor.geodes.at(0)->getUserValue("ModelType", type));
    EXPECT_EQ("Rough", type);

    void* face = nullptr;
    // An identifier that the polyhedron does not implement and a missing output pointer give the
    // same code, -3.
    EXPECT_EQ(-3, p->QueryInterface("com.velquor.vk.ITriModel/1.1", &face));
    EXPECT_EQ(-3, p->QueryInterface(InclusionScan::IPolyhedron::IID(), nullptr));
}

TEST(BasicPolyhedron, ConvertsEachFaceToASetOfItsOwnWithANormalPerVertex)
{
    // A unit square (0, 1, 2, 3) with two triangles standing on two of its
    // edges.
    vel::VelPolyhedron mesh;
    mesh.resizeVertexes(6, false);
    const vel::Vector3 corners[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, -1, 1}, {2, 0.5, 1}};
    std::copy(corners, corners + 6, mesh.vertexes);
    // The square runs 0, 3, 2, 1, clockwise when seen from above, so its normal is (0, 0, -1).
    const std::vector<std::vector<unsigned>> loops = {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 5}};
    mesh.resizeFaces(3, false);
    for (unsigned f = 0; f < 3; ++f)
        mesh.faces[f].copyFrom(loops[f].data(), static_cast<unsigned>(loops[f].size()));
    mesh.initEdges();
    mesh.calcPlanes();
    qvl::Ref<CBasicPolyhedron> p(new CBasicPolyhedron(mesh));
    osg::ref_ptr<osg::Geode> geode = OptimizedGeode(*p, false);
    ASSERT_TRUE(geode);
    osg::Geometry& geometry = *geode->getDrawable(0)->asGeometry();
    ASSERT_EQ(3u, geometry.getNumPrimitiveSets());
    // A face of four corners becomes a polygon and one of three a triangle; the sets follow the
    // order of the faces.
    const GLenum modes[3] = {GL_POLYGON, GL_TRIANGLES, GL_TRIANGLES};
    for (unsigned f = 0; f < 3; ++f) {
        const osg::PrimitiveSet& set = *geometry.getPrimitiveSet(f);
        EXPECT_EQ(modes[f], set.getMode()) << f;
        ASSERT_EQ(loops[f].size(), set.getNumIndices()) << f;
        // The corners keep their order within the loop too, as a reversed one would turn the face
        // over.
        for (unsigned k = 0; k < set.getNumIndices(); ++k)
            EXPECT_EQ(loops[f][k], set.index(k)) << f;
    }
    ASSERT_NE(nullptr, geometry.getNormalArray());
    EXPECT_EQ(6u, geometry.getNormalArray()->getNumElements());
    EXPECT_EQ(osg::Array::BIND_PER_VERTEX, geometry.getNormalArray()->getBinding());
    // Corner 3 belongs to the square alone, which faces down.
    const auto* normals = dynamic_cast<const osg::Vec3Array*>(geometry.getNormalArray());
    ASSERT_NE(nullptr, normals);
    EXPECT_NEAR(-1.0f, (*normals)[3].z(), 1e-6f);
    std::string type;
    EXPECT_TRUE(geode->getUserValue("ModelType", type));
    EXPECT_EQ("Rough", type);

    // A cube of triangles: twelve sets of one triangle each.
    osg::ref_ptr<osg::Geode> cube = OptimizedGeode(*Polyhedron(Cube(2)), false);
    ASSERT_TRUE(cube);
    const osg::Geometry& cubeGeometry = *cube->getDrawable(0)->asGeometry();
    ASSERT_EQ(12u, cubeGeometry.getNumPrimitiveSets());
    for (unsigned f = 0; f < 12; ++f)
        EXPECT_EQ(3u, cubeGeometry.getPrimitiveSet(f)->getNumIndices());
}

// The painted model as the flag asks: without stripping, a set per face over
// the polyhedron's own vertices; stripped, the triangles go into strips.
// A face whose corners lie on one line has no plane and adds nothing to its
// corners' normals: its unset plane would turn them into zero vectors.
TEST(BasicPolyhedron, ConvertsOptimizedWithOrWithoutStripsAndSkipsFacesWithoutAPlane)
{
    // Two triangles folded along the edge (0, 1), and a face (0, 4, 1) on
    // that edge's line.
    vel::VelPolyhedron mesh;
    mesh.resizeVertexes(5, false);
    // The first triangle's normal is +z and the second's is -y. Point 4 is the middle of the edge
    // (0, 1), which leaves the third face without area.
    const vel::Vector3 corners[5] = {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, -1}, {1, 0, 0}};
    std::copy(corners, corners + 5, mesh.vertexes);
    const std::vector<std::vector<unsigned>> loops = {{0, 1, 2}, {1, 0, 3}, {0, 4, 1}};
    mesh.resizeFaces(3, false);
    for (unsigned f = 0; f < 3; ++f)
        mesh.faces[f].copyFrom(loops[f].data(), 3);
    mesh.initEdges();
    mesh.calcPlanes();
    // Confirms the setup: if the third face had a plane, the test would not reach the case it is
    // meant for.
    ASSERT_EQ(vel::cUnset, mesh.faces[2].plane.dist);
    qvl::Ref<CBasicPolyhedron> p(new CBasicPolyhedron(mesh));
    for (bool stripify : {false, true}) {
        osg::ref_ptr<osg::Geode> geode = OptimizedGeode(*p, stripify);
        ASSERT_TRUE(geode);
        osg::Geometry& geometry = *geode->getDrawable(0)->asGeometry();
        unsigned strips = 0;
        // The comparison adds 1 for a strip and 0 for any other set.
        for (unsigned k = 0; k < geometry.getNumPrimitiveSets(); ++k)
            strips += geometry.getPrimitiveSet(k)->getMode() == GL_TRIANGLE_STRIP;
        if (stripify) {
            EXPECT_GT(strips, 0u);
        } else {
            EXPECT_EQ(0u, strips);
            // The face without a plane still gets its set; it is left out of the normals only.
            ASSERT_EQ(3u, geometry.getNumPrimitiveSets());
            // The middle corners 1, 0 and 4 differ, so this one index is enough to tell the faces
            // apart and check their order.
            for (unsigned f = 0; f < 3; ++f)
                EXPECT_EQ(loops[f][1], geometry.getPrimitiveSet(f)->index(1)) << f;
            const auto* vertices = dynamic_cast<const osg::Vec3Array*>(geometry.getVertexArray());
            ASSERT_NE(nullptr, vertices);
            for (unsigned i = 0; i < 5; ++i)
                EXPECT_EQ(osg::Vec3(corners[i].x, corners[i].y, corners[i].z), (*vertices)[i]) << i;
            // Corner 0 lies on the two folded triangles, facing +z and -y.
            const auto* normals = dynamic_cast<const osg::Vec3Array*>(geometry.getNormalArray());
            ASSERT_NE(nullptr, normals);
            // The sum of +z and -y, brought to unit length, is (0, -0.707, 0.707). The two
            // triangles have equal areas and equal angles at corner 0, so weighting by either
            // would give the same normal.
            const osg::Vec3 n = (*normals)[0];
            EXPECT_NEAR(0.0f, n.x(), 1e-6f);
            EXPECT_NEAR(-0.5f * std::sqrt(2.0f), n.y(), 1e-6f);
            EXPECT_NEAR(0.5f * std::sqrt(2.0f), n.z(), 1e-6f);
        }
    }
}

// Known answers of whole comparisons. The compared cube is 0.1 mm larger on
// every side: 0.1 on the faces, 0.1 * sqrt(2) on the edges and 0.1 * sqrt(3)
// at the corners, every vertex of the refined surface one of the three.
TEST(ComparisonKnownAnswers, CubeOf10Point2AgainstCubeOf10)
{
    qvltest::ScratchFolder folder;
    Comparison c = Compare(ThroughStl(Cube(10.2), folder, "compared.stl"), ThroughStl(Cube(10), folder, "ref.stl"));
    ASSERT_EQ(0, c.status);
    const auto vertices = ModelVertices(*c.result.model);
    ASSERT_EQ(vertices.size(), c.result.distances.size());
    // Guards the counts below, which mean little unless the surface was refined.
    ASSERT_GT(vertices.size(), 10000u);
    std::map<int, int> seen;
    for (size_t i = 0; i < vertices.size(); ++i) {
        // The exact distance from the 10 mm box; vertices within 0.1 mm of an
        // edge of the larger cube are nearest to that edge of the smaller one.
        double squared = 0;
        int beyond = 0;
        for (int k = 0; k < 3; ++k) {
            // How far the vertex lies beyond the smaller cube along one axis, or 0 within its
            // extent. A corner at (5.1, 5.1, 5.1) gives 0.1 three times: squared is 0.03 and the
            // distance about 0.1732.
            const double out = std::max(0.0, std::fabs(vertices[i][k]) - 5.0);
            squared += out * out;
            // Set just under 0.1, because 5.1 stored as a float comes out slightly short.
            beyond += out > 0.0999;
        }
        ASSERT_NEAR(std::sqrt(squared), c.result.distances[i], 1e-5) << i;
        // Counts a vertex only if its distance is one of the three known values. A point at (5.1,
        // 5.05, 0) would have squared = 0.0125 and beyond = 1, which does not match 0.01, so it
        // would be left out.
        if (std::fabs(squared - 0.01 * beyond) < 1e-6)
            ++seen[beyond];
    }
    EXPECT_NEAR(0.1, *std::min_element(c.result.distances.begin(), c.result.distances.end()), 1e-6);
    EXPECT_NEAR(0.1 * std::sqrt(3.0), *std::max_element(c.result.distances.begin(), c.result.distances.end()), 1e-6);
    // Exactly one vertex per corner, which also shows that the result holds no repeated ones. Each
    // of the 12 edges must carry more than 100, and the faces more than all edges together.
    EXPECT_EQ(8, seen[3]);
    EXPECT_GT(seen[2], 12 * 100);
    EXPECT_GT(seen[1], seen[2]);
}

TEST(ComparisonKnownAnswers, SphereOf5Point05AgainstSphereOf5)
{
    qvltest::ScratchFolder folder;
    // Both spheres get the same subdivision, so their facets correspond. The larger one lies
    // outside, hence distances near +0.05.
    Comparison c = Compare(ThroughStl(Sphere(5.05, 48, 96), folder, "compared.stl"),
                           ThroughStl(Sphere(5, 48, 96), folder, "ref.stl"));
    ASSERT_EQ(0, c.status);
    ASSERT_FALSE(c.result.distances.empty());
    // The facets lie inside the true spheres by at most their sag, about 3 µm.
    for (double d : c.result.distances)
        ASSERT_NEAR(0.05, d, 0.008);
}

TEST(ComparisonKnownAnswers, AModelAgainstItselfIsZeroEverywhere)
{
    qvltest::ScratchFolder folder;
    osg::ref_ptr<osg::Node> stone = ThroughStl(Sphere(3, 24, 48), folder, "stone.stl");
    // The same node serves as both sides. Midpoints made by refinement lie on the facets they
    // split, so they too are at distance zero, apart from rounding, which may give either sign.
    Comparison c = Compare(stone, stone);
    ASSERT_EQ(0, c.status);
    ASSERT_FALSE(c.result.distances.empty());
    for (double d : c.result.distances)
        ASSERT_NEAR(0.0, d, 1e-6);
}

// The background worker's side of the progress bar: what the dialog would
// show, and a user who has pressed Cancel from the start.
class RecordingReporter : public IProgressReporter {
public:
    // Kept as a list instead of the last value, so that the test can check the order and find
    // repeated steps.
    void SetText(const QString& text) override { texts.push_back(text.toStdString()); }
    void SetMaximumProgress(int value) override { maximum = value; }
    void SetProgress(int value) override { values.push_back(value); }
    // Always answers yes and counts the questions, which lets the test tell a job that never asks
    // from one that ignores the answer.
    bool IsCancelled() override
    {
        ++asked;
        return true;
    }
    int GetProgress() override { return values.empty() ? 0 : values.back(); }

    std::vector<std::string> texts;
    std::vector<int> values;
    int maximum = 0;
    int asked = 0;
};

TEST(ComparisonJob, ReportsItsStepsAndRunsToItsEndThoughCancelWasPressed)
{
    qvl::Ref<vk::ITriModel> a = modeltest::MakeModel(Cube(2.04), "compared");
    qvl::Ref<vk::ITriModel> b = modeltest::MakeModel(Cube(2), "referenced");
    qvl::Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);
    auto calculator = meshdiff::testing::MakeAabbMetricCalculator();

    RecordingReporter reporter;
    // The bar works through a plain pointer to the reporter, which is declared first and so
    // outlives it.
    qvl::Ref<meshdiff::CProgressBarImpl> bar(new meshdiff::CProgressBarImpl(&reporter));
    // The bar can be reached as a progress bar, while a query for an interface it lacks gives an
    // empty reference.
    qvl::Ref<vk::IProgressBar> asBar = qvl::QueryRef<vk::IProgressBar>(bar.Get());
    EXPECT_TRUE(asBar);
    EXPECT_FALSE(qvl::QueryRef<vk::ITriModel>(bar.Get()));
    meshdiff::JobResult result;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0, meshdiff::RunComparisonJob(a.Get(), b.Get(), calculator.Get(), factory.Get(), bar.Get(), result));
    ::testing::internal::GetCapturedStdout();
    // The job never polls for cancellation, and so it finishes with 0.
    EXPECT_EQ(0, reporter.asked);
    EXPECT_EQ(100, reporter.maximum);
    EXPECT_EQ((std::vector<int>{0, 20, 40, 75, 100}), reporter.values);
    EXPECT_EQ((std::vector<std::string>{
                  "Models comparison: preprocess first model...", "Models comparison: preprocess second model...",
                  "Models comparison: calculation ...", "Models comparison: polyhedron convertion ..."}),
              reporter.texts);
    ASSERT_TRUE(result.model);
    EXPECT_EQ(ModelVertices(*result.model).size(), result.distances.size());
    for (double d : result.distances) {
        // Half of 2.04 - 2 is 0.02 on each side, which is the least distance; the greatest, at the
        // corners, is about 0.0346.
        ASSERT_GE(d, 0.02 - 1e-5);
        ASSERT_LE(d, 0.02 * std::sqrt(3.0) + 1e-5);
    }

    // A second run lets the previous model go before it converts.
    qvl::Ref<vk::ITriModel> previous = result.model;
    EXPECT_EQ(0, meshdiff::RunComparisonJob(a.Get(), b.Get(), calculator.Get(), factory.Get(), nullptr, result));
    EXPECT_NE(previous.Get(), result.model.Get());
    EXPECT_TRUE(previous->IsUnique());

    ::testing::internal::CaptureStdout();
    // A missing calculator is reported by a code, not by an exception.
    EXPECT_EQ(-4, meshdiff::RunComparisonJob(a.Get(), b.Get(), nullptr, factory.Get(), {}, result));
    ::testing::internal::GetCapturedStdout();

    // A compared polyhedron without vertices is the calculator's to refuse,
    // as the cavity analysis's calculator does.
    qvl::Ref<meshdiff::CBasicPolyhedron> none(new meshdiff::CBasicPolyhedron(vel::VelPolyhedron()));
    qvl::Ref<meshdiff::CBasicPolyhedron> cube(new meshdiff::CBasicPolyhedron(*b));
    qvl::Ref<inclusionscan::CPolyhedronMetricCalculator> shipped(
        new inclusionscan::CPolyhedronMetricCalculator(MESHDIFF_BIN_DIR));
    // Starts with one value, so that the check for an empty vector proves that the failed call
    // cleared it.
    std::vector<double> distances{1.0};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-7, meshdiff::CalculateDistances(shipped.Get(), *none, *cube, distances));
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(distances.empty());

    // A compared model without geometry: the error text names the processor's
    // source as its readers know it, on the standard error stream.
    qvl::Ref<vk::ITriModel> empty = modeltest::MakeModel(new osg::Group, "empty");
    ::testing::internal::CaptureStderr();
    // Caught by hand because the text is checked as well; reaching the line after the call counts
    // as a failure.
    try {
        meshdiff::RunComparisonJob(empty.Get(), b.Get(), calculator.Get(), factory.Get(), {}, result);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        // The pattern has to match the whole message. The line number is left open, so edits that
        // move the throwing line do not break the test.
        EXPECT_THAT(error.what(), ::testing::MatchesRegex("EXCEPTION: FILE - Src/ComparisonProcessor.cpp, LINE - "
                                                          "[0-9]+\nMESSAGE: Preprocess compared model error."));
    }
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::StartsWith("EXCEPTION: FILE - Src/ComparisonProcessor.cpp, LINE - "));
}
