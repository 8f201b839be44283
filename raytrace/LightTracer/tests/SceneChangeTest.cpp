// Pictures of stones whose meshes reach the tracer through the two-level hierarchy:
// many inclusions under a deep top level, and a scene changed between frames, whose
// next picture must be the changed stone's, checked against the Embree reference.
#include "InterfaceFactory.h"
#include "ReferenceTracer.h"
#include "ReprojectionsRenderer.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

namespace {

using gem::samples::Box;

constexpr int kSize = 64;

template <class T>
pvxcom::Ref<T> Adopt(T* object)
{
    return pvxcom::Ref<T>(object);  // the factory's objects come with the count 0
}

gem::reference::Scene Stone(int inclusions, double shift)
{
    gem::reference::Scene scene;
    scene.layers = {gem::samples::RoundStone(16, 5.0, 1.6, 4.3)};
    scene.refractiveIndices = {2.419};
    // A grid of small boxes inside the crown and the upper pavilion.
    for (int k = 0; k < inclusions; ++k) {
        const double x = -2.4 + 0.8 * (k % 6) + shift, y = -2.0 + 0.8 * (k / 6 % 5), z = -0.9 - 0.5 * (k / 30);
        const double lo[3] = {x, y, z}, hi[3] = {x + 0.45, y + 0.45, z + 0.4};
        scene.inclusions.push_back(Box(lo, hi));
        scene.colours.push_back({0.8f, 0.3f, 0.1f, 0.5f});  // one inclusion colour
    }
    return scene;
}

class SceneChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_factory.Reset(CreateInterfaceFactory());
        IReprojectionsRenderer* raw = nullptr;
        ASSERT_EQ(m_factory->CreateReprojectionsRenderer(&raw), kLtOk);
        m_renderer = Adopt(static_cast<CReprojectionsRenderer*>(raw));
        // Contours and highlights change pixels the reference does not draw.
        m_renderer->SetOption(lighttracer::kOptionInclusionContour | lighttracer::kOptionInclusionHighlight, false);
    }

    void ExpectPicture(const gem::reference::Scene& source, const std::string& what)
    {
        const RenderCamera camera = gem::samples::TopCamera(0.3f, -0.2f, 9.0f, 6.0f, 6.0f, kSize, kSize, 0.0f);
        IImageWrapper* raw = nullptr;
        ASSERT_EQ(m_renderer->Render(&raw, &camera), kLtOk) << what;
        ASSERT_NE(raw, nullptr);
        auto image = Adopt(raw);
        const gem::reference::Picture reference = gem::reference::Tracer(source).Render(camera);
        int checked = 0;
        EXPECT_EQ(gem::reference::Mismatches(*image, reference, checked), 0)
            << what << ": of " << checked << " pixels away from edges";
        EXPECT_GT(checked, kSize * kSize / 2) << what;
    }

    pvxcom::Ref<IImmersionInterfaceFactory> m_factory;
    pvxcom::Ref<CReprojectionsRenderer> m_renderer;
};

TEST_F(SceneChangeTest, ManyInclusionsUnderADeepTopLevel)
{
    const auto source = Stone(60, 0.0);
    auto scene = gem::samples::MakeScene(*m_factory, source);
    ASSERT_TRUE(scene);
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    ExpectPicture(source, "sixty inclusions");
}

// Meshes replaced, added and removed between two frames: the second frame shows the
// stone as it is then, with the trees of the untouched meshes kept.
TEST_F(SceneChangeTest, NextFrameShowsTheChangedScene)
{
    auto source = Stone(12, 0.0);
    auto scene = gem::samples::MakeScene(*m_factory, source);
    ASSERT_TRUE(scene);
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    ExpectPicture(source, "before the change");

    const auto moved = Stone(14, 0.2);
    for (int k : {3, 7}) {
        const auto& mesh = moved.inclusions[k];
        ASSERT_EQ(scene->SetInclusionMesh(k, mesh.vertices.data(), mesh.VertexCount(), mesh.triangles.data(),
                                          mesh.TriangleCount()),
                  kLtOk);
        source.inclusions[k] = mesh;
    }
    for (int k : {12, 13}) {
        const auto& mesh = moved.inclusions[k];
        ASSERT_EQ(scene->SetInclusionMesh(k, mesh.vertices.data(), mesh.VertexCount(), mesh.triangles.data(),
                                          mesh.TriangleCount()),
                  kLtOk);
        scene->SetInclusionColor(k, 0.8f, 0.3f, 0.1f, 0.5f);
        source.inclusions.push_back(mesh);
        source.colours.push_back(moved.colours[k]);
    }
    ASSERT_EQ(scene->RemoveInclusion(0), kLtOk);
    source.inclusions.erase(source.inclusions.begin());
    source.colours.erase(source.colours.begin());
    ExpectPicture(source, "after the change");
}

// Storing a mesh builds nothing, now or later: the first frame that draws the mesh
// builds its tree, on the rendering thread, over the mesh as it is by then, and the
// next frame keeps it.
TEST_F(SceneChangeTest, MeshTreesAreBuiltByTheFrameThatDrawsThem)
{
    auto source = Stone(8, 0.0);
    auto scene = gem::samples::MakeScene(*m_factory, source);
    ASSERT_TRUE(scene);
    auto* stored = static_cast<CScene*>(scene.Get());
    // Time for any build that storing might have set off elsewhere.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const auto* entries : {&stored->Layers(), &stored->Inclusions()})
        for (const auto& mesh : *entries)
            EXPECT_FALSE(mesh->tree);
    // The stone grows in place: only a tree built from here on covers it.
    gem::Mesh& stone = *stored->Layers()[0];
    ASSERT_EQ(stone.vertices.size(), source.layers[0].vertices.size());
    gem::Aabb grown;
    for (std::size_t k = 0; k < stone.vertices.size(); ++k) {
        source.layers[0].vertices[k] *= 1.08;
        stone.vertices[k] = static_cast<float>(source.layers[0].vertices[k]);
    }
    for (std::size_t k = 0; k < stone.vertices.size(); k += 3)
        grown.Grow(&stone.vertices[k]);
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    ExpectPicture(source, "the grown stone");
    const auto stoneTree = stone.tree;
    ASSERT_TRUE(stoneTree);
    EXPECT_EQ(stoneTree->box.lo, grown.lo);
    EXPECT_EQ(stoneTree->box.hi, grown.hi);
    for (const auto& mesh : stored->Inclusions())
        EXPECT_TRUE(mesh->tree);
    ExpectPicture(source, "the next frame");
    EXPECT_EQ(stone.tree, stoneTree);
}

}  // namespace
