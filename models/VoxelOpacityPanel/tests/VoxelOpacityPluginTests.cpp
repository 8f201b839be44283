// The panel plug-in over a real tab area, real views with real 3D model
// layers and the shell's real accordion: when the panel shows, what the
// sliders do to the curve, the technique and the record kept with the
// volume, and that levels come back with the volume.
#include "AlphaShaderTechnique.h"
#include "LutWidget.h"
#include "PanelRig.h"

#include <osgVolume/Property>

#include <QRadioButton>
#include <QSlider>

namespace {

using qvl::Ref;

class VoxelOpacityPluginTest : public voxelpaneltest::PanelTest {
protected:
    QSlider* Slider(const char* name)
    {
        return plugin->PanelWidget() ? plugin->PanelWidget()->findChild<QSlider*>(name) : nullptr;
    }
    std::vector<float> Curve()
    {
        auto* curve = plugin->PanelWidget()->findChild<CLutWidget*>("CurveLUT");
        return curve != nullptr ? curve->LUT() : std::vector<float>{};
    }
    int AlphaRecords()
    {
        auto* record = dynamic_cast<osgVolume::CompositeProperty*>(tile->getLayer()->getProperty());
        int count = 0;
        for (unsigned i = 0; record != nullptr && i < record->getNumProperties(); ++i)
            count += record->getProperty(i)->getName() == "VolumeAlphaProperties" ? 1 : 0;
        return count;
    }
};

}  // namespace

TEST_F(VoxelOpacityPluginTest, AVolumeLayerGetsThePanelTheTechniqueAndTheDiagonalCurve)
{
    Ref<vk::I3DModelDataViewLayer7> layer = AddModelLayer(0, scan.Get());
    Select(layer.Get());
    ASSERT_NE(plugin->PanelWidget(), nullptr);
    EXPECT_EQ(host->Panels(), std::vector<std::string>{"com.velquor.vk.client.panel.volumecontrol/1.0"});
    auto* technique = dynamic_cast<osgVolume::AlphaShaderTechnique*>(tile->getVolumeTechnique());
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(technique->getName(), "AlphaShaderTechnique");
    const std::vector<float> curve = Curve();
    ASSERT_EQ(curve.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(curve[i], i / 99.0, 1e-6) << i;
    EXPECT_EQ(AlphaRecords(), 1);
    auto* volume = plugin->PanelWidget()->findChild<QRadioButton*>();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isChecked());
}

TEST_F(VoxelOpacityPluginTest, SlidersReshapeTheCurveAndTheLevelsTravelWithTheVolume)
{
    Ref<vk::I3DModelDataViewLayer7> layer = AddModelLayer(0, scan.Get());
    Select(layer.Get());
    ASSERT_NE(Slider("Offset"), nullptr);
    Slider("Offset")->setValue(50);
    std::vector<float> curve = Curve();
    ASSERT_EQ(curve.size(), 100u);
    EXPECT_EQ(curve[49], 0.0f);
    EXPECT_NEAR(curve[99], 0.5, 1e-6);
    auto* technique = dynamic_cast<osgVolume::AlphaShaderTechnique*>(tile->getVolumeTechnique());
    EXPECT_NEAR(reinterpret_cast<const float*>(technique->getLUTImage()->data())[99], 0.5f, 1e-6);
    Slider("Midtones")->setValue(-123);
    EXPECT_EQ(AlphaRecords(), 1) << "updates never accumulate records";

    // Another model without a volume takes the panel away.
    Ref<vk::I3DModelDataViewLayer7> cube = AddModelLayer(0);
    Select(cube.Get());
    EXPECT_EQ(plugin->PanelWidget(), nullptr);
    EXPECT_TRUE(host->Panels().empty());

    // The levels are read back from the volume, even after they changed.
    plugin->ReadVolumeAlphaLevels(new osgVolume::CompositeProperty);
    Select(layer.Get());
    ASSERT_NE(Slider("Offset"), nullptr);
    EXPECT_EQ(Slider("Offset")->value(), 50);
    EXPECT_EQ(Slider("Midtones")->value(), -123);
    EXPECT_EQ(plugin->Levels().offset, 0.5);
}

// Without an application there is no tab area to follow: Initialize still
// succeeds, and selecting a volume layer then shows no panel.
TEST_F(VoxelOpacityPluginTest, WithoutATabAreaInitializeSucceedsAndNoPanelFollows)
{
    plugin->Uninitialize();
    plugin->ReleaseImports();
    EXPECT_EQ(0, plugin->Initialize());
    QWidget* before = plugin->PanelWidget();
    Ref<vk::I3DModelDataViewLayer7> layer = AddModelLayer(0, scan.Get());
    Select(layer.Get());
    EXPECT_EQ(plugin->PanelWidget(), before) << "no selection reached the plug-in";
    EXPECT_TRUE(host->Panels().empty());
}

namespace {

// The plug-in's check lines name its source and the lines they have always
// had: without a bound model the curve, the trackball target and the levels
// all refuse.
TEST_F(VoxelOpacityPluginTest, ChecksNameThePluginsSourceAndTheirLines)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(-7, plugin->UpdateVolumeAlpha());
    EXPECT_EQ(-7, plugin->SetTrackballTarget(true));
    EXPECT_EQ(-7, plugin->ReadVolumeAlphaLevels(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "QVL_CHECK_PRECOND: [VoxelOpacityPanel:545]\n"
              "QVL_CHECK_PRECOND: [VoxelOpacityPanel:674]\n"
              "QVL_CHECK_PRECOND: [VoxelOpacityPanel:441]\n");
}

}  // namespace
