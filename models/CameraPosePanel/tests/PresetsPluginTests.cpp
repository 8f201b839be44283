// The presets plug-in over a real tab area, real views and the shell's real
// accordion: when the panel is offered and for which stone, a picked preset
// applied and remembered per view and model, the view builder, and closed
// models let go.
#include "StoneViewPresets.h"
#include "StoneViewPresetsPlugin.h"
#include "StoneViewUtils.h"

#include "PresetRig.h"

#include <vk/IDragDropData.h>

#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace {

using namespace presettest;

class PresetsPluginTest : public PresetTest {
protected:
    void SetUp() override
    {
        PresetTest::SetUp();
        CStoneViewPresetsPlugin::GetInstance(&plugin);
        plugin->ReleaseImports();
        plugin->SetImport("Application", host->Import().Get());
        ASSERT_EQ(0, plugin->Initialize());
    }
    void TearDown() override
    {
        plugin->Uninitialize();
        plugin->ReleaseImports();
        PresetTest::TearDown();
    }

    // Makes the view the active one again, as the operator does.
    void Activate(int viewIndex)
    {
        tab->ActivateView(View((viewIndex + 1) % 4));
        tab->ActivateView(View(viewIndex));
        Deliver();
    }
    void Select(vk::IDataViewLayer* layer, int viewIndex = 0) { ASSERT_EQ(0, View(viewIndex)->SelectLayer(layer)); }

    QComboBox* Presets()
    {
        return plugin->Widget() ? plugin->Widget()->findChild<QComboBox*>("comboBoxPresets") : nullptr;
    }
    bool HintShown()
    {
        auto* hint = plugin->Widget()->findChild<QLabel*>("labelSelectLayerWithStone");
        return hint->isVisibleTo(plugin->Widget()) && !Presets()->isVisibleTo(plugin->Widget());
    }

    Ref<CStoneViewPresetsPlugin> plugin;
};

TEST_F(PresetsPluginTest, APickedPresetIsAppliedRememberedAndShownAgain)
{
    Ref<vk::IDataViewLayer> layer = AddStoneLayer(0);
    Select(layer.Get());
    Activate(0);
    ASSERT_TRUE(Presets());
    EXPECT_EQ(std::vector<std::string>{"com.velquor.vk.client.panel.stoneviewpresets/1.0"}, host->Panels());
    EXPECT_EQ(0, Presets()->currentIndex());
    EXPECT_EQ(3, Presets()->count());
    EXPECT_EQ(1, Layers(0).size()) << "showing the panel applies nothing";

    Presets()->setCurrentIndex(1);
    auto layers = Layers(0);
    ASSERT_EQ(2u, layers.size());
    EXPECT_FALSE(ShownBy(layers[1].Get()).visible);
    Ref<vk::IDataViewLayer> selected;
    View(0)->GetSelectedLayer(selected.OutParam());
    EXPECT_EQ(layer.Get(), selected.Get());

    // Another view of the same model keeps its own preset.
    Select(AddStoneLayer(1).Get(), 1);
    Activate(1);
    ASSERT_TRUE(Presets());
    EXPECT_EQ(0, Presets()->currentIndex());

    Activate(0);
    ASSERT_TRUE(Presets());
    EXPECT_EQ(1, Presets()->currentIndex());
    // Picking a fast view again shows the inclusions.
    Presets()->setCurrentIndex(0);
    EXPECT_TRUE(ShownBy(Layers(0)[1].Get()).visible);
}

TEST_F(PresetsPluginTest, WithTwoStonesTheSelectedStoneLayerChoosesTheStone)
{
    Ref<vk::ITriModel1> other = ModelFile(stonetest::StoneScene().get(), "other.osgt");
    Ref<vk::IDataViewLayer> first = AddStoneLayer(0);
    Ref<vk::IDataViewLayer> cube = qvl::QueryRef<vk::IDataViewLayer>(AddModelLayer(0).Get());
    Ref<vk::IDataViewLayer> second = AddStoneLayer(0, other.Get());
    Select(cube.Get());
    Activate(0);
    ASSERT_TRUE(plugin->Widget());
    EXPECT_TRUE(HintShown());
    EXPECT_EQ(nullptr, plugin->CurrentModel());

    const std::pair<vk::IDataViewLayer*, vk::ITriModel*> picks[] = {{second.Get(), other.Get()},
                                                                    {first.Get(), stone.Get()}};
    for (const auto& pick : picks) {
        Select(pick.first);
        ASSERT_TRUE(plugin->Widget());
        EXPECT_FALSE(HintShown());
        EXPECT_EQ(pick.second, plugin->CurrentModel());
    }

    // No single layer selected: no panel.
    Select(nullptr);
    EXPECT_FALSE(plugin->Widget());
    EXPECT_TRUE(host->Panels().empty());
}

TEST_F(PresetsPluginTest, OneStoneIsChosenWhateverLayerIsSelectedAndLockedLayersDisableTheList)
{
    AddStoneLayer(0);
    Ref<vk::IDataViewLayer> cube = qvl::QueryRef<vk::IDataViewLayer>(AddModelLayer(0).Get());
    Select(cube.Get());
    Activate(0);
    ASSERT_TRUE(Presets());
    EXPECT_EQ(static_cast<vk::ITriModel*>(stone.Get()), plugin->CurrentModel());
    EXPECT_TRUE(Presets()->isEnabled());
    View(0)->SetLayersLocked(true);
    Deliver();
    EXPECT_FALSE(Presets()->isEnabled());
    View(0)->SetLayersLocked(false);
    Deliver();
    EXPECT_TRUE(Presets()->isEnabled());

    // A view without a stone shows no panel.
    Select(qvl::QueryRef<vk::IDataViewLayer>(AddModelLayer(2).Get()).Get(), 2);
    Activate(2);
    EXPECT_FALSE(plugin->Widget());
}

// A model whose layers leave a view the plug-in is not looking at stays
// remembered by that view until it is shown again: the refresh then drops
// the entry and with it the model.
TEST_F(PresetsPluginTest, ARememberedPresetHoldsItsModelUntilTheViewDropsIt)
{
    Ref<vk::ITriModel1> closing = ModelFile(stonetest::StoneScene().get(), "closing.osgt");
    qvl::WeakRef<vk::ITriModel1> watch;
    watch = closing.Get();
    Select(AddStoneLayer(0, closing.Get()).Get());
    Activate(0);
    ASSERT_TRUE(Presets());
    Presets()->setCurrentIndex(1);
    ASSERT_EQ(2u, Layers(0).size());

    Activate(1);
    for (const auto& layer : Layers(0))
        View(0)->RemoveLayer(layer.Get());
    closing.Reset();
    Deliver();
    EXPECT_TRUE(watch.Lock());

    Activate(0);
    Deliver();
    EXPECT_FALSE(watch.Lock());
    EXPECT_FALSE(plugin->Widget());
}

// A view moved, copied or swapped by the tab area carries a copy of its
// presets; while the tab area does it, the panel is left alone.
TEST_F(PresetsPluginTest, AViewCarriedOverByTheTabAreaKeepsItsPresets)
{
    for (int action : {vk::DROP_ACTION_MOVE, vk::DROP_ACTION_COPY, vk::DROP_ACTION_SWAP}) {
        SCOPED_TRACE(action);
        // Every view starts empty and remembers nothing.
        for (int v = 0; v < 4; ++v) {
            for (const auto& layer : Layers(v))
                View(v)->RemoveLayer(layer.Get());
            qvl::QueryRef<qvl::IUserDataContainer>(View(v))->SetUserData(CStoneViewPresetsPlugin::PresetsKey().c_str(),
                                                                         nullptr);
        }
        Select(AddStoneLayer(0).Get());
        Activate(0);
        ASSERT_TRUE(Presets());
        Presets()->setCurrentIndex(1);
        const int picked = Presets()->currentIndex();

        ASSERT_EQ(0, area->DropDataViewInDataView(qvl::QueryRef<qvl::IObject>(View(0)).Get(),
                                                  qvl::QueryRef<qvl::IObject>(View(1)).Get(), action));
        Activate(1);
        ASSERT_TRUE(Presets());
        EXPECT_EQ(picked, Presets()->currentIndex());
    }
}

TEST_F(PresetsPluginTest, PickingTheRememberedPresetAgainOrAnUndrawablePresetChangesNothing)
{
    Ref<vk::IDataViewLayer> layer = AddStoneLayer(0);
    Select(layer.Get());
    Activate(0);
    Presets()->setCurrentIndex(1);
    ASSERT_EQ(2u, Layers(0).size());

    // Shown again with the remembered preset: picking it once more changes
    // nothing, the layer the user made visible stays so.
    Select(Layers(0)[1].Get());
    ASSERT_TRUE(Presets());
    EXPECT_EQ(1, Presets()->currentIndex());
    View(0)->SetLayerVisible(Layers(0)[1].Get(), true);
    plugin->OnPresetChanged(stoneview::OnlyModel);
    EXPECT_TRUE(ShownBy(Layers(0)[1].Get()).visible);

    // A preset that cannot be drawn (no ray tracer here) is not remembered.
    Presets()->setCurrentIndex(2);
    Select(Layers(0)[0].Get());
    ASSERT_TRUE(Presets());
    EXPECT_EQ(1, Presets()->currentIndex());
}

// A stored value that is no preset list fails every reader of the presets
// with the one line of that check.
TEST_F(PresetsPluginTest, AStoredValueThatIsNoPresetListFailsWithOneLine)
{
    Select(AddStoneLayer(0).Get());
    Activate(0);
    ASSERT_TRUE(plugin->CurrentModel());
    Ref<stoneview::CStonePresetData> foreign(new stoneview::CStonePresetData(plugin->CurrentModel(), 1));
    Ref<qvl::IUserDataContainer> userData = qvl::QueryRef<qvl::IUserDataContainer>(View(0));
    const std::string key = CStoneViewPresetsPlugin::PresetsKey();
    ASSERT_EQ(0, userData->SetUserData(key.c_str(), static_cast<qvl::ICloneable*>(foreign.Get())));
    int stored = -5;
    const std::pair<const char*, std::function<int()>> readers[] = {
        {"GetStoredPreset", [&] { return plugin->GetStoredPreset(&stored); }},
        {"StorePreset", [&] { return plugin->StorePreset(stoneview::OnlyModel); }},
        {"RemoveStalePresets", [&] { return plugin->RemoveStalePresets(); }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.first);
        testing::internal::CaptureStdout();
        const int result = reader.second();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(-1, result);
        EXPECT_EQ(0u, printed.find("QVL_RETURN_FAIL_IF_NULL: [")) << printed;
        EXPECT_EQ(1, std::count(printed.begin(), printed.end(), '\n')) << printed;
    }
    EXPECT_EQ(-5, stored);
    userData->SetUserData(key.c_str(), nullptr);
}

TEST_F(PresetsPluginTest, TheBuilderShowsTheStoneFastAndSelectsItsLastLayer)
{
    Ref<vk::IData> data = qvl::QueryRef<vk::IData>(stone.Get());
    Ref<vk::IDataView> view = qvl::QueryRef<vk::IDataView>(View(3));
    ASSERT_EQ(0, plugin->BuildViewForData(data.Get(), nullptr, view.Get()));
    const auto layers = Layers(3);
    ASSERT_EQ(2u, layers.size());
    Ref<vk::IDataViewLayer> selected;
    View(3)->GetSelectedLayer(selected.OutParam());
    EXPECT_EQ(layers[1].Get(), selected.Get());
    EXPECT_EQ(std::set<int>{static_cast<int>(stoneview::FindRoughNodeId(stone.Get()))},
              ShownBy(layers[1].Get()).hidden);
    EXPECT_TRUE(ShownBy(layers[1].Get()).visible);

    EXPECT_EQ(-4, plugin->BuildViewForData(data.Get(), nullptr, nullptr));
    EXPECT_EQ(-4, plugin->BuildViewForData(nullptr, nullptr, view.Get()));
    // Nothing is remembered for a built view.
    Activate(3);
    ASSERT_TRUE(Presets());
    EXPECT_EQ(0, Presets()->currentIndex());
}

}  // namespace
