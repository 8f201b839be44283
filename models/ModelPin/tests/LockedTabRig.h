// A real tab area holding one tab of four real data views, each view with
// real 3D model layers over a cube that OpenSceneGraph wrote and the model
// loader read, every view's models on a trackball of their own; the data view
// controls keep the tab's lock state.
#pragma once

#include "MultiLayerTrackballController.h"

#include "LayerTestDoubles.h"
#include "RendererRig.h"
#include "TabsWiring.h"

#include "DataViewPlugin.h"
#include "layers/3DModelDataViewLayer.h"
#include "layers/DataViewLayerFactory.h"
#include "layers/LayerStateFactories.h"
#include "tabs/ViewTabsArea.h"

#include <ScratchFolder.h>

#include <gtest/gtest.h>

namespace modelpintest {

using qvl::Ref;

class LockedTabTest : public ::testing::Test {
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
        model = renderertest::ModelFile(renderertest::UnitCube().get(), (folder.Path() / "cube.osgt").string());
        ASSERT_TRUE(model);

        Ref<vk::IDataView> first;
        ASSERT_EQ(0, CViewTab::CreateEmptyView(&first));
        ASSERT_EQ(0, area->AddTab(first.Get()));
        area->GetTab(0, tab.OutParam());
        ASSERT_EQ(0, qvl::QueryRef<vk::IViewTab3>(tab.Get())->SetViewLayoutType(2));
        ASSERT_EQ(4, tab->GetViewsCount());

        CDataViewPlugin::GetInstance(&lock);
        lock->SetImport("VariantFactory",
                        Ref<shelltest::CProxy>(new shelltest::CProxy(qvl::VariantFactory::Instance().Get())).Get());
    }
    void TearDown() override
    {
        if (lock)
            lock->ReleaseImports();
        trackballs.clear();
        area->RemoveAllTabs();
    }

    vk::IDataView2* View(int index)
    {
        Ref<qvl::IObject> view;
        tab->GetView(index, view.OutParam());
        return qvl::QueryRef<vk::IDataView2>(view.Get()).Get();
    }

    // A new model layer at the top of the view.
    Ref<vk::I3DModelDataViewLayer7> AddModelLayer(int viewIndex)
    {
        Ref<CDataViewLayerFactory> factory(new CDataViewLayerFactory());
        Ref<vk::IDataViewLayer> layer;
        EXPECT_EQ(0, factory->CreateLayer(qvl::QueryRef<vk::IData>(model.Get()).Get(), layer.OutParam()));
        EXPECT_EQ(0, View(viewIndex)->AddLayer(layer.Get()));
        EXPECT_EQ(0, View(viewIndex)->ActivateLayer(layer.Get()));
        return qvl::QueryRef<vk::I3DModelDataViewLayer7>(layer.Get());
    }

    // A trackball over the given layers, as the video-to-model linker gives
    // every view one; it writes their orbit matrices and cameras.
    Ref<clipmodelbind::CMultiLayerTrackballController> Trackball(
        const std::vector<Ref<vk::I3DModelDataViewLayer7>>& layers)
    {
        Ref<clipmodelbind::CMultiLayerTrackballController> trackball(
            new clipmodelbind::CMultiLayerTrackballController());
        std::vector<Ref<qvl::IObject>> objects;
        for (const auto& layer : layers)
            objects.push_back(Ref<qvl::IObject>(layer.Get()));
        trackball->SetLayers(objects);
        trackballs.push_back(trackball);
        return trackball;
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
    qvltest::ScratchFolder folder{"modelpin"};
    Ref<vk::ITriModel1> model;
    Ref<CViewTabsArea> area{new CViewTabsArea};
    Ref<vk::IViewTab> tab;
    Ref<CDataViewPlugin> lock;
    std::vector<Ref<clipmodelbind::CMultiLayerTrackballController>> trackballs;
};

inline osg::Matrixd Matrix(vk::I3DModelDataViewLayer2* layer, int (vk::I3DModelDataViewLayer2::*get)(double*))
{
    osg::Matrixd m;
    (layer->*get)(m.ptr());
    return m;
}

inline osg::Matrixd MainCamera(vk::I3DModelDataViewLayer2* layer)
{
    return Matrix(layer, &vk::I3DModelDataViewLayer2::GetMainCameraMatrix);
}

inline osg::Matrixd Orbit(vk::I3DModelDataViewLayer2* layer, int index)
{
    Ref<vk::IDataViewLayerState> state;
    qvl::QueryRef<vk::IDataViewLayer>(layer)->GetState(state.OutParam());
    osg::Matrixd m;
    EXPECT_EQ(0, qvl::QueryRef<vk::I3DModelDataViewLayerState3>(state.Get())->GetOrbitMatrix(index, m.ptr()));
    return m;
}

inline void ExpectNear(const osg::Matrixd& expected, const osg::Matrixd& actual, double tolerance = 1e-9)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.ptr()[i], actual.ptr()[i], tolerance) << "element " << i;
}

}  // namespace modelpintest
