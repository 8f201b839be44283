// A real tab area holding one tab of four real data views, and new real 3D
// model layers in them over model files that OpenSceneGraph wrote at test
// time and the model loader read.
#pragma once

#include "LayerTestDoubles.h"
#include "RendererRig.h"
#include "TabsWiring.h"

#include "layers/3DModelDataViewLayer.h"
#include "layers/DataViewLayerFactory.h"
#include "layers/LayerStateFactories.h"
#include "tabs/ViewTabsArea.h"

#include <ScratchFolder.h>

#include <gtest/gtest.h>

namespace modeltabtest {

using qvl::Ref;

class ModelTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        deserializers = shelltest::WireImports();
        Ref<C3DModelDataViewLayerStateFactory> states;
        C3DModelDataViewLayerStateFactory::GetInstance(&states);
        deserializers->factories[C3DModelDataViewLayerState::FormatId()] = states.Get();
        // The tabs keep their states through the same serializer.
        deserializers->factories[vk::kViewTabStateSerId] =
            static_cast<qvl::IDeserializable*>(tabstest::Instance<CViewTabStateFactory>().Get());
        deserializers->factories[vk::kDataViewStateSerId] =
            static_cast<qvl::IDeserializable*>(tabstest::Instance<CDataViewStateFactory>().Get());
        // The host double makes real data views for the tab.
        CViewTab::SetViewMaker(nullptr);
        model = ModelFile(renderertest::UnitCube().get(), "cube.osgt");
        ASSERT_TRUE(model);

        Ref<vk::IDataView> first;
        ASSERT_EQ(0, CViewTab::CreateEmptyView(&first));
        ASSERT_EQ(0, area->AddTab(first.Get()));
        area->GetTab(0, tab.OutParam());
        ASSERT_EQ(0, qvl::QueryRef<vk::IViewTab3>(tab.Get())->SetViewLayoutType(2));
        ASSERT_EQ(4, tab->GetViewsCount());
    }
    void TearDown() override { area->RemoveAllTabs(); }

    // The scene written to a model file of the scratch folder and read back.
    Ref<vk::ITriModel1> ModelFile(osg::Node* scene, const std::string& name)
    {
        return renderertest::ModelFile(scene, (folder.Path() / name).string());
    }

    vk::IDataView2* View(int index)
    {
        Ref<qvl::IObject> view;
        tab->GetView(index, view.OutParam());
        return qvl::QueryRef<vk::IDataView2>(view.Get()).Get();
    }

    // A new layer of the model (the cube unless given) at the top of the view.
    Ref<vk::I3DModelDataViewLayer7> AddModelLayer(int viewIndex, vk::ITriModel* shown = nullptr)
    {
        Ref<CDataViewLayerFactory> factory(new CDataViewLayerFactory());
        Ref<vk::IDataViewLayer> layer;
        EXPECT_EQ(0, factory->CreateLayer(qvl::QueryRef<vk::IData>(shown != nullptr ? shown : model.Get()).Get(),
                                          layer.OutParam()));
        EXPECT_EQ(0, View(viewIndex)->AddLayer(layer.Get()));
        EXPECT_EQ(0, View(viewIndex)->ActivateLayer(layer.Get()));
        return qvl::QueryRef<vk::I3DModelDataViewLayer7>(layer.Get());
    }

    static void Deliver()
    {
        for (int i = 0; i < 5; ++i) {
            qvl::PumpNotificationMessages();
            QCoreApplication::processEvents();
        }
    }

    tabstest::TabsWiring wiring;
    Ref<layertest::CDeserializers> deserializers;
    qvltest::ScratchFolder folder{"modeltab"};
    Ref<vk::ITriModel1> model;
    Ref<CViewTabsArea> area{new CViewTabsArea};
    Ref<vk::IViewTab> tab;
};

}  // namespace modeltabtest
