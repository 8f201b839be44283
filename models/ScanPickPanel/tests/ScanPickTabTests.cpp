// The plug-in over a real tab of real data views: the scan video selected in
// one view and the model of its volume alone in another bind the two, and
// the highlight follows; layouts and views that cannot pair change nothing.
#include "ScanPickPanelPlugin.h"
#include "ScanVideo.h"
#include "SectionHighlight.h"

#include <ClipSourceWiring.h>
#include <HostDouble.h>
#include <ScanTabRig.h>

#include "layers/DataViewLayerFactory.h"

namespace {

using qvl::Ref;

class ScanPickTabTest : public volumetest::ScanTabTest {
protected:
    void SetUp() override
    {
        ScanTabTest::SetUp();
        video = new scanpicktest::ScanVideo(8);
        // The video layer makes its own controller through the shell's import.
        cliptest::Wire();
        Ref<vk::CVideoDataControllerFactory> controllers;
        vk::CVideoDataControllerFactory::GetInstance(&controllers);
        shelltest::CoreImport("VideoDataControllerFactory",
                              static_cast<vk::IVideoDataControllerFactory1*>(controllers.Get()));
        CScanPickPanelPlugin::GetInstance(&plugin);
        plugin->ReleaseImports();
        plugin->SetImport("Application", host->Import().Get());
        ASSERT_EQ(0, plugin->Initialize());
    }
    void TearDown() override
    {
        plugin->Uninitialize();
        plugin->ReleaseImports();
        ModelTabTest::TearDown();
    }
    Ref<vk::IDataViewLayer> AddVideoLayer(int viewIndex)
    {
        Ref<vk::IDataViewLayer> layer;
        EXPECT_EQ(0, Ref<CDataViewLayerFactory>(new CDataViewLayerFactory())
                         ->CreateLayer(qvl::QueryRef<vk::IData>(video.Get()).Get(), layer.OutParam()));
        EXPECT_EQ(0, View(viewIndex)->AddLayer(layer.Get()));
        EXPECT_EQ(0, View(viewIndex)->ActivateLayer(layer.Get()));
        Ref<qvl::IObject> made;
        video->GetController(made.OutParam());
        controller = qvl::QueryRef<vk::IVideoDataController3>(made.Get());
        return layer;
    }
    void SelectIn(int viewIndex, vk::IDataViewLayer* layer)
    {
        tab->ActivateView(View(viewIndex));
        ASSERT_EQ(0, View(viewIndex)->SelectLayer(layer));
        Deliver();
    }
    // The section the model shows, or -100 without a section node.
    float Section()
    {
        for (unsigned i = 0; i < scanRoot->getNumChildren(); ++i)
            if (scanRoot->getChild(i)->getName() == scanpick::kSectionNodeName) {
                float value = -100.0f;
                scanRoot->getChild(i)->asGroup()->getChild(0)->getStateSet()->getUniform("sectionNumValue")->get(value);
                return value;
            }
        return -100.0f;
    }

    Ref<scanpicktest::ScanVideo> video;
    Ref<vk::IVideoDataController3> controller;
    Ref<CScanPickPanelPlugin> plugin;
};

}  // namespace

TEST_F(ScanPickTabTest, SelectingTheScanVideoBindsItToTheVolumeBesideIt)
{
    Ref<vk::IDataViewLayer> videoLayer = AddVideoLayer(0);
    AddModelLayer(1, scan.Get());
    controller->StepForward(false);
    controller->StepForward(false);
    SelectIn(0, videoLayer.Get());
    EXPECT_EQ(Section(), 2.0f) << "the current frame shows at once";
    controller->StepForward(false);
    Deliver();
    EXPECT_EQ(Section(), 3.0f);
}

// Leaving the tab hides the section inside the tab switch itself, before any
// queued message is delivered, and lets the video go.
TEST_F(ScanPickTabTest, LeavingTheTabHidesTheSectionAtOnce)
{
    Ref<vk::IDataViewLayer> videoLayer = AddVideoLayer(0);
    AddModelLayer(1, scan.Get());
    controller->StepForward(false);
    SelectIn(0, videoLayer.Get());
    ASSERT_EQ(Section(), 1.0f);
    Ref<vk::IDataView> other;
    ASSERT_EQ(0, CViewTab::CreateEmptyView(&other));
    ASSERT_EQ(0, area->AddTab(other.Get()));
    Ref<vk::IViewTab> second;
    area->GetTab(1, second.OutParam());
    ASSERT_EQ(0, area->ActivateTab(second.Get()));
    EXPECT_EQ(Section(), -10.0f);
    controller->StepForward(false);
    Deliver();
    EXPECT_EQ(Section(), -10.0f) << "the video was let go";
}

TEST_F(ScanPickTabTest, ViewsThatCannotPairAreNotFound)
{
    Ref<vk::IDataViewLayer> videoLayer = AddVideoLayer(0);
    AddModelLayer(1, scan.Get());
    SelectIn(0, videoLayer.Get());
    Ref<vk::IVideoDataController> found;
    Ref<vk::ITriModel> model;
    ASSERT_EQ(plugin->FindVideoController(found.OutParam()), 0);
    EXPECT_EQ(found.Get(), static_cast<vk::IVideoDataController*>(controller.Get()));
    ASSERT_EQ(plugin->FindVolumeModel(model.OutParam()), 0);
    EXPECT_EQ(qvl::QueryRef<vk::ITriModel1>(model.Get()).Get(), scan.Get());

    // The model must be the only active layer of its view.
    AddModelLayer(1);
    EXPECT_EQ(plugin->FindVolumeModel(model.OutParam()), -1);
    EXPECT_EQ(model.Get(), nullptr);
    // A tab that shows a single view pairs nothing.
    ASSERT_EQ(0, qvl::QueryRef<vk::IViewTab3>(tab.Get())->SetViewLayoutType(1));
    EXPECT_EQ(plugin->FindVideoController(found.OutParam()), -1);
    EXPECT_EQ(found.Get(), nullptr);
}
