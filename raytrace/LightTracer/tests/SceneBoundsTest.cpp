// The scene refuses an entry index beyond its bound on every road that
// stores a mesh, before the sequence grows, and takes the last index inside.
#include "Polyhedron.h"
#include "SampleStone.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace {

// Gives each test a fresh scene and two small closed solids, a box as a triangle mesh and a
// pyramid as a polyhedron. Both are stored successfully at the last index, so a refusal at a
// higher one comes from the index and not from the shape.
class SceneBounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scene = new CScene;
        // This reference keeps the scene alive for the test; TearDown gives it back.
        m_scene->AddRef();
        m_pyramid.SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}});
        // The base runs clockwise seen from the apex, so its normal points out like those of the
        // sides; the last side wraps round to 3, 0, 4.
        m_pyramid.AddFace({0, 3, 2, 1}, nullptr);
        for (int k = 0; k < 4; ++k)
            m_pyramid.AddFace({k, (k + 1) % 4, 4}, nullptr);
    }
    void TearDown() override { m_scene->Release(); }

    const double m_lo[3] = {0, 0, 0}, m_hi[3] = {1, 2, 3};
    gem::samples::TriangleMesh m_box = gem::samples::Box(m_lo, m_hi);
    POLYHEDRON m_pyramid;
    CScene* m_scene = nullptr;
};

TEST_F(SceneBounds, AnIndexBeyondTheBoundIsRefusedAndGrowsNothing)
{
    // Pairs a way of storing with the count it must change, as layers and inclusions are counted
    // apart.
    struct Road {
        const char* name;
        std::function<std::int32_t(int)> store;
        std::function<int()> count;
    };
    const Road roads[] = {
        {"layer mesh",
         [&](int i) {
             return m_scene->SetLayerMesh(i, m_box.vertices.data(), m_box.VertexCount(), m_box.triangles.data(),
                                          m_box.TriangleCount());
         },
         [&] { return m_scene->GetLayerCount(); }},
        {"layer polyhedron", [&](int i) { return m_scene->SetLayerPolyhedron(i, &m_pyramid); },
         [&] { return m_scene->GetLayerCount(); }},
        {"inclusion mesh",
         [&](int i) {
             return m_scene->SetInclusionMesh(i, m_box.vertices.data(), m_box.VertexCount(), m_box.triangles.data(),
                                              m_box.TriangleCount());
         },
         [&] { return m_scene->GetInclusionCount(); }},
        {"inclusion polyhedron", [&](int i) { return m_scene->SetInclusionPolyhedron(i, &m_pyramid); },
         [&] { return m_scene->GetInclusionCount(); }},
    };
    // INT_MAX + 1 would overflow the length the sequence grew to.
    const int refused[] = {CScene::kMaxEntries, CScene::kMaxEntries + 1, INT_MAX / 2, INT_MAX - 1, INT_MAX};
    // The roads share one scene: each mesh road leaves its sequence full, so the polyhedron road
    // after it starts at kMaxEntries and its accepted store replaces the last entry.
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const int before = road.count();
        const std::uint64_t revision = m_scene->GeometryRevision();
        for (int index : refused) {
            SCOPED_TRACE(index);
            EXPECT_EQ(road.store(index), kLtFail);
            EXPECT_EQ(road.count(), before);
            EXPECT_EQ(m_scene->GeometryRevision(), revision);
        }
        // Comes after the refusals because it may change the count they are compared with: on an
        // empty sequence, one store at kMaxEntries - 1 raises it from 0 to kMaxEntries.
        EXPECT_EQ(road.store(CScene::kMaxEntries - 1), kLtOk);
        EXPECT_EQ(road.count(), CScene::kMaxEntries);
    }
}

}  // namespace
