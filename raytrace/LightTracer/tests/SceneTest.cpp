// The scene: entries, revisions, material records and reading meshes back.
#include "GeometrySet.h"
#include "InterfaceFactory.h"
#include "Polyhedron.h"
#include "SampleStone.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Drives a CScene through its setters and getters, mostly with one box mesh, and checks the status
// codes, entry counts, revisions and material values that result. The fixture gives each test a
// new scene, so expected counts and geometry revisions start from zero. Tests fill entries through
// the two helpers, then read them back through the getters or directly through Layers() and
// Inclusions(). One test also hands the scene's own mesh to a GeometrySet, whose build changes
// what the scene reads back.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scene is reference counted: the reference taken here is given back by the Release in
        // TearDown, so a test must neither release nor delete it.
        m_scene = new CScene;
        m_scene->AddRef();
    }
    void TearDown() override { m_scene->Release(); }

    void SetLayer(int layer)
    {
        // A failed ASSERT returns from this helper only; the calling test runs on without the
        // entry it expected.
        ASSERT_EQ(m_scene->SetLayerMesh(layer, m_box.vertices.data(), m_box.VertexCount(), m_box.triangles.data(),
                                        m_box.TriangleCount()),
                  kLtOk);
    }
    void SetInclusion(int index)
    {
        ASSERT_EQ(m_scene->SetInclusionMesh(index, m_box.vertices.data(), m_box.VertexCount(), m_box.triangles.data(),
                                            m_box.TriangleCount()),
                  kLtOk);
    }

    // These must stay declared before m_box: members are initialised in declaration order, and the
    // box is built from both corners.
    const double m_lo[3] = {0, 0, 0}, m_hi[3] = {1, 2, 3};
    gem::samples::TriangleMesh m_box = gem::samples::Box(m_lo, m_hi);
    CScene* m_scene = nullptr;
};

TEST_F(SceneTest, RejectsBadMeshesAndIndices)
{
    // The box has 8 vertices, so valid indices run from 0 to 7.
    const int badIndex[3] = {0, 1, 99};
    EXPECT_EQ(m_scene->SetLayerMesh(-1, m_box.vertices.data(), 8, m_box.triangles.data(), 12), kLtFail);
    EXPECT_EQ(m_scene->SetLayerMesh(0, nullptr, 8, m_box.triangles.data(), 12), kLtFail);
    EXPECT_EQ(m_scene->SetLayerMesh(0, m_box.vertices.data(), 0, m_box.triangles.data(), 12), kLtFail);
    EXPECT_EQ(m_scene->SetLayerMesh(0, m_box.vertices.data(), 8, badIndex, 1), kLtFail)
        << "a triangle naming a missing vertex would be read past the array";
    EXPECT_EQ(m_scene->SetLayerPolyhedron(0, nullptr), kLtFail);
    // A refused call leaves no trace: no entry is created, not even an empty one, and the geometry
    // revision does not move.
    EXPECT_EQ(m_scene->GetLayerCount(), 0);
    EXPECT_EQ(m_scene->GeometryRevision(), 0u);
    EXPECT_EQ(m_scene->SetLightIntensity(-1.0), kLtFail);
    // NaN needs its own case because every ordered comparison with it is false, so a plain "less
    // than zero" test would let it through.
    EXPECT_EQ(m_scene->SetLightIntensity(std::nan("")), kLtFail);
    EXPECT_EQ(m_scene->SetLightIntensity(0.0), kLtOk);
}

TEST_F(SceneTest, GapsAreEmptyEntriesThatRefuseChanges)
{
    // Setting index 2 in an empty scene grows the list to three entries; 0 and 1 hold no mesh.
    SetLayer(2);
    EXPECT_EQ(m_scene->GetLayerCount(), 3);
    EXPECT_EQ(m_scene->SetLayerOptics(0, 2.4, 0.0), kLtFail);
    EXPECT_EQ(m_scene->SetLayerColor(1, 1, 0, 0, 1), kLtFail);
    double index = 0, absorption = 0;
    EXPECT_EQ(m_scene->GetLayerOptics(1, &index, &absorption), kLtFail);
    int vertices = 0, triangles = 0;
    EXPECT_EQ(m_scene->GetLayerMesh(0, nullptr, &vertices, nullptr, &triangles), kLtFail);
    EXPECT_EQ(m_scene->RemoveLayer(0), kLtOk) << "removing an empty entry is allowed";
    // The gap counted as an entry, so the mesh set at index 2 is now at index 1.
    EXPECT_EQ(m_scene->GetLayerCount(), 2);
}

TEST_F(SceneTest, ReplacingAMeshKeepsItsMaterial)
{
    SetLayer(0);
    ASSERT_EQ(m_scene->SetLayerOptics(0, 2.419, 0.25), kLtOk);
    ASSERT_EQ(m_scene->SetLayerColor(0, 0.5f, 0.25f, 0.125f, 1.0f), kLtOk);
    SetLayer(0);
    // One step for each SetLayer call; the optics and colour changes in between do not count as
    // geometry.
    EXPECT_EQ(m_scene->GeometryRevision(), 2u);
    double index = 0, absorption = 0;
    ASSERT_EQ(m_scene->GetLayerOptics(0, &index, &absorption), kLtOk);
    EXPECT_FLOAT_EQ(index, 2.419f);
    EXPECT_FLOAT_EQ(absorption, 0.25f);
    EXPECT_FLOAT_EQ(m_scene->Layers()[0]->material[5], 0.25f);
}

TEST_F(SceneTest, MaterialRevisionCountsOnlyEffectiveColourChanges)
{
    SetLayer(0);
    SetInclusion(0);
    // Later checks are relative to this value, so they do not depend on how far setting the meshes
    // moved the counter.
    const auto start = m_scene->MaterialRevision();
    m_scene->SetLayerOptics(0, 1.0, 0.0);
    m_scene->SetLayerOptics(0, 1.0, 0.0);
    EXPECT_EQ(m_scene->MaterialRevision(), start + 2) << "optics count even when unchanged";
    m_scene->SetLayerColor(0, 1.0f, 1.0f, 1.0f, 1.0f);  // a new layer is white already
    m_scene->SetInclusionColor(0, 0.3f, 0.3f, 0.3f, 0.5f);
    // Neighbouring floats near 0.3 lie about 3e-8 apart, so adding 1e-8 rounds back to 0.3f and
    // the colour is unchanged. Of the three colour calls only the first on the inclusion counts: 2
    // + 0 + 1 + 0 = 3.
    m_scene->SetInclusionColor(0, 0.3f + 1e-8f, 0.3f, 0.3f, 0.5f);
    EXPECT_EQ(m_scene->MaterialRevision(), start + 3);
    m_scene->SetInclusionMarked(0, true);
    m_scene->SetInclusionMarked(0, true);
    EXPECT_EQ(m_scene->MaterialRevision(), start + 4);
}

TEST_F(SceneTest, RemovingMovesLaterEntriesDown)
{
    for (int k = 0; k < 3; ++k) {
        SetInclusion(k);
        // The red values 0.1, 0.2 and 0.3 identify the entries once their indices have shifted.
        m_scene->SetInclusionColor(k, 0.1f * (k + 1), 0, 0, 1);
    }
    ASSERT_EQ(m_scene->RemoveInclusion(0), kLtOk);
    ASSERT_EQ(m_scene->GetInclusionCount(), 2);
    EXPECT_FLOAT_EQ(m_scene->Inclusions()[0]->material[0], 0.2f);
    EXPECT_FLOAT_EQ(m_scene->Inclusions()[1]->material[0], 0.3f);
    EXPECT_EQ(m_scene->RemoveInclusion(2), kLtFail);
}

TEST_F(SceneTest, MeshReadsBackInTwoSteps)
{
    SetLayer(0);
    int vertexCount = 0, triangleCount = 0;
    // Without arrays the call reports failure yet still fills in both counts, so here kLtFail does
    // not mean that the layer has no mesh.
    EXPECT_EQ(m_scene->GetLayerMesh(0, nullptr, &vertexCount, nullptr, &triangleCount), kLtFail);
    ASSERT_EQ(vertexCount, 8);
    ASSERT_EQ(triangleCount, 12);
    std::vector<double> vertices(3 * vertexCount);
    std::vector<int> triangles(3 * triangleCount);
    EXPECT_EQ(m_scene->GetLayerMesh(0, vertices.data(), &vertexCount, triangles.data(), &triangleCount), kLtOk);
    // Exact equality holds because the box corners are small whole numbers, which single precision
    // represents exactly. The triangles match in order because no tree has been built from this
    // mesh.
    EXPECT_EQ(vertices, m_box.vertices);
    EXPECT_EQ(triangles, m_box.triangles);
}

TEST_F(SceneTest, RelativeIndicesRunFromAirInwards)
{
    SetLayer(0);
    SetLayer(1);
    m_scene->SetLayerOptics(0, 2.419, 0.1);
    m_scene->SetLayerOptics(1, 1.5, 0.2);
    // Each layer's index is divided by that of the medium around it: 2.419 / 1 for layer 0, and
    // 1.5 / 2.419, about 0.62, for layer 1. Slot 3 takes the surrounding medium's absorption, so
    // layer 1 shows layer 0's 0.1 and not its own 0.2.
    m_scene->UpdateRelativeIndices();
    const auto& outer = m_scene->Layers()[0]->material;
    const auto& inner = m_scene->Layers()[1]->material;
    EXPECT_FLOAT_EQ(outer[1], 2.419f);
    EXPECT_FLOAT_EQ(outer[3], 0.0f);
    EXPECT_FLOAT_EQ(inner[1], 1.5f / 2.419f);
    EXPECT_FLOAT_EQ(inner[3], 0.1f);
}

// A polyhedron's faces are triangles: every face gives the first three indices of its
// loop, and an empty polyhedron gives a mesh without triangles.
TEST_F(SceneTest, PolyhedronFacesGiveTheirFirstThreeIndices)
{
    // A square pyramid: one quadrilateral base and four triangles.
    POLYHEDRON pyramid;
    pyramid.SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}});
    // Only 0, 3, 2 of this loop reach the mesh; the fourth index is dropped.
    pyramid.AddFace({0, 3, 2, 1}, nullptr);
    for (int k = 0; k < 4; ++k)
        pyramid.AddFace({k, (k + 1) % 4, 4}, nullptr);
    ASSERT_EQ(m_scene->SetInclusionPolyhedron(0, &pyramid), kLtOk);
    const gem::Mesh& mesh = *m_scene->Inclusions()[0];
    EXPECT_EQ(mesh.id, -1);
    const std::vector<std::int32_t> triangles = {0, 3, 2, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    EXPECT_EQ(mesh.triangles, triangles);

    POLYHEDRON empty;
    // Unlike a null pointer, an empty polyhedron is accepted and takes up an entry.
    EXPECT_EQ(m_scene->SetInclusionPolyhedron(1, &empty), kLtOk);
    ASSERT_EQ(m_scene->GetInclusionCount(), 2);
    EXPECT_EQ(m_scene->Inclusions()[1]->TriangleCount(), 0);
    EXPECT_EQ(m_scene->Inclusions()[1]->VertexCount(), 0);

    // A face of two vertices still gives its first three indices, the closing repeat
    // the third; a face of one vertex has no third index and gives nothing.
    POLYHEDRON thin;
    thin.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    thin.AddFace({0, 1, 2}, nullptr);
    thin.AddFace({1, 2}, nullptr);
    // This loop adds nothing to the expected list, so naming the same vertex twice counts as a
    // face of one vertex.
    thin.AddFace({2, 2}, nullptr);
    ASSERT_EQ(m_scene->SetInclusionPolyhedron(2, &thin), kLtOk);
    EXPECT_EQ(m_scene->Inclusions()[2]->triangles, (std::vector<std::int32_t>{0, 1, 2, 1, 2, 1}));

    // An index past the vertices is refused: it would be read out of the vertex array.
    POLYHEDRON stray;
    stray.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    stray.AddFace({0, 1, 3}, nullptr);
    EXPECT_EQ(m_scene->SetInclusionPolyhedron(3, &stray), kLtFail);
    EXPECT_EQ(m_scene->GetInclusionCount(), 3);
}

// The first build of a mesh's tree puts its triangles in the order of the tree's
// leaves, and the mesh reads back in that order: the order the tracer holds them in.
TEST_F(SceneTest, TheTreeBuildReordersTheTriangles)
{
    const gem::samples::TriangleMesh stone = gem::samples::RoundStone(16, 5.0, 1.6, 4.3);
    ASSERT_EQ(m_scene->SetLayerMesh(0, stone.vertices.data(), stone.VertexCount(), stone.triangles.data(),
                                    stone.TriangleCount()),
              kLtOk);
    gem::GeometrySet set;
    // The build receives a pointer to the scene's own mesh and reorders it in place, which is why
    // GetLayerMesh sees the new order afterwards.
    ASSERT_TRUE(set.Build({m_scene->Layers()[0].get()}, {}));
    const auto& uploaded = set.Arrays().triangles;
    std::vector<int> expected;
    // The uploaded array uses four integers per triangle; the first three are the vertex indices
    // and the fourth is skipped.
    for (std::size_t t = 0; t < uploaded.size(); t += 4)
        expected.insert(expected.end(), {uploaded[t], uploaded[t + 1], uploaded[t + 2]});

    int vertexCount = 0, triangleCount = 0;
    std::vector<double> vertices(stone.vertices.size());
    std::vector<int> triangles(stone.triangles.size());
    // Both counts go in as 0 and the call still fills the arrays: they are outputs, not
    // capacities, so the caller must size the arrays beforehand.
    ASSERT_EQ(m_scene->GetLayerMesh(0, vertices.data(), &vertexCount, triangles.data(), &triangleCount), kLtOk);
    EXPECT_EQ(triangles, expected);
    EXPECT_NE(triangles, stone.triangles) << "the build moved triangles";
    // Coordinates come back as doubles that went through single precision, so the originals are
    // rounded the same way before the exact comparison.
    for (std::size_t k = 0; k < vertices.size(); ++k)
        ASSERT_EQ(vertices[k], static_cast<float>(stone.vertices[k])) << "the vertices keep their order";
    // Triangles may move but none may be lost or added: in the sorted lists each vertex index must
    // occur as often as before.
    std::vector<int> sortedBefore = stone.triangles, sortedAfter = triangles;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    EXPECT_EQ(sortedAfter, sortedBefore);
}

// The operations the library does not implement say so in the log, after their checks.
TEST_F(SceneTest, StubsSayTheyAreNotImplementedAfterTheirChecks)
{
    SetLayer(0);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(m_scene->SetLightIntensity(-1.0), kLtFail);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(m_scene->SetLightIntensity(0.0), kLtOk);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "SetLightIntensity is not implemented\n");
    ::testing::internal::CaptureStdout();
    // Only layer 0 exists. Unlike SetLightIntensity, which stops silently at a bad value, FixLayer
    // reports the missing layer and still goes on to its second message.
    m_scene->FixLayer(5);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error! Layer not found\nFixLayer is not implemented\n");
}

}  // namespace
