// A preset put into a real view: the stone's two layers, their renderers,
// the nodes they hide and whether they are shown.
#include "StonePresetApplier.h"
#include "StonePresetData.h"
#include "StoneViewUtils.h"

#include "PresetRig.h"

namespace {

using namespace presettest;

const std::string kFast = "com.velquor.vk.COSGRenderer/1.0";

class PresetApplyTest : public PresetTest {
protected:
    int Apply(int preset, int viewIndex = 0)
    {
        return stoneview::ApplyPresetToView(Application(), preset, stone.Get(), View(viewIndex));
    }
    int Rough() { return static_cast<int>(stoneview::FindRoughNodeId(stone.Get())); }
    int Inclusions() { return static_cast<int>(stoneview::FindInclusionsNodeId(stone.Get())); }
};

TEST_F(PresetApplyTest, EachPresetShapesTheStoneLayerAndTheInclusionsLayer)
{
    const struct {
        int preset;
        int layersBefore;
        bool inclusionsShown;
        bool inclusionsDrawnFast;  // hides the rough node, shows the inclusions
    } cases[] = {
        {stoneview::ModelInclusionsFast, 0, true, true},
        {stoneview::OnlyModel, 1, false, false},
        {stoneview::OnlyModel, 2, false, false},
        {stoneview::ModelInclusionsFast, 3, true, true},
    };
    int view = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << c.preset << " over " << c.layersBefore << " layers");
        for (int i = 0; i < c.layersBefore; ++i)
            AddStoneLayer(view);
        ASSERT_EQ(0, Apply(c.preset, view));
        const auto layers = Layers(view);
        ASSERT_EQ(static_cast<size_t>(std::max(2, c.layersBefore)), layers.size());

        const Shown stoneLayer = ShownBy(layers[0].Get());
        EXPECT_EQ(kFast, stoneLayer.renderer);
        EXPECT_EQ(std::set<int>{Inclusions()}, stoneLayer.hidden);
        EXPECT_TRUE(stoneLayer.visible);

        const Shown inclusionsLayer = ShownBy(layers[1].Get());
        EXPECT_EQ(c.inclusionsShown, inclusionsLayer.visible);
        EXPECT_EQ(c.inclusionsDrawnFast ? std::set<int>{Rough()} : std::set<int>{}, inclusionsLayer.hidden);
        // A third layer of the model is left as it was.
        if (layers.size() > 2) {
            EXPECT_TRUE(ShownBy(layers[2].Get()).hidden.empty());
            EXPECT_TRUE(ShownBy(layers[2].Get()).visible);
        }
        ++view;
    }
}

TEST_F(PresetApplyTest, FastAfterOnlyModelShowsTheInclusionsAgainPhotorealisticLeavesThem)
{
    ASSERT_EQ(0, Apply(stoneview::OnlyModel));
    ASSERT_EQ(0, Apply(stoneview::ModelInclusionsFast));
    auto layers = Layers(0);
    ASSERT_EQ(2u, layers.size());
    EXPECT_TRUE(ShownBy(layers[1].Get()).visible);
    EXPECT_EQ(std::set<int>{Rough()}, ShownBy(layers[1].Get()).hidden);

    // Photorealistic: the stone layer as always, the inclusions layer untouched.
    View(0)->SetLayerVisible(layers[0].Get(), false);
    ASSERT_EQ(0, Apply(stoneview::Photorealistic));
    EXPECT_TRUE(ShownBy(layers[0].Get()).visible);
    EXPECT_TRUE(ShownBy(layers[1].Get()).visible);
    EXPECT_EQ(std::set<int>{Rough()}, ShownBy(layers[1].Get()).hidden);
    EXPECT_EQ(2u, Layers(0).size());
}

// Without the ray tracer no precise preset can be drawn: the failure is
// returned, the stone layer already set up stays so, the inclusions layer
// keeps its renderer.
TEST_F(PresetApplyTest, APreciseViewWithoutTheRayTracerFails)
{
    ASSERT_EQ(0, Apply(stoneview::OnlyModel));
    testing::internal::CaptureStdout();
    EXPECT_GT(0, Apply(stoneview::ModelPreciseInclusions));
    const std::string printed = testing::internal::GetCapturedStdout();
    // The refused renderer is told once, by the step that met it.
    size_t lines = 0;
    for (size_t at = printed.find("[CStoneViewPresetsPlugin:"); at != std::string::npos;
         at = printed.find("[CStoneViewPresetsPlugin:", at + 1))
        ++lines;
    EXPECT_EQ(1u, lines) << printed;
    EXPECT_NE(std::string::npos, printed.find("QVL_FORWARD_FAILURE: [CStoneViewPresetsPlugin:")) << printed;
    const auto layers = Layers(0);
    EXPECT_EQ(kFast, ShownBy(layers[1].Get()).renderer);
    EXPECT_FALSE(ShownBy(layers[1].Get()).visible);
    EXPECT_EQ(std::set<int>{Inclusions()}, ShownBy(layers[0].Get()).hidden);
}

TEST_F(PresetApplyTest, RefusesAMissingModelViewOrApplication)
{
    // Applying a preset is the plug-in's work: its check lines name the plug-in.
    testing::internal::CaptureStdout();
    EXPECT_EQ(-7, stoneview::ApplyPresetToView(Application(), 0, nullptr, View(0)));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, printed.find("QVL_CHECK_PRECOND: [CStoneViewPresetsPlugin:")) << printed;
    EXPECT_EQ(-7, stoneview::ApplyPresetToView(Application(), 0, stone.Get(), nullptr));
    EXPECT_EQ(-1, stoneview::ApplyPresetToView(nullptr, 0, stone.Get(), View(0)));
    EXPECT_TRUE(Layers(0).empty());
    EXPECT_STREQ("Unknown renderer type", stoneview::RendererClassId(2));
    EXPECT_STREQ("com.velquor.vk.COptixRenderer/1.0", stoneview::RendererClassId(1));
}

}  // namespace
