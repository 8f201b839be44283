// The model tab with the data view controls keeping the tab's lock state,
// and every view's models on a trackball of their own.
#pragma once

#include "ModelTabRig.h"

#include "MultiLayerTrackballController.h"

#include "DataViewPlugin.h"

namespace modelpintest {

using qvl::Ref;

class LockedTabTest : public modeltabtest::ModelTabTest {
protected:
    void SetUp() override
    {
        ModelTabTest::SetUp();
        CDataViewPlugin::GetInstance(&lock);
        lock->SetImport("VariantFactory",
                        Ref<shelltest::CProxy>(new shelltest::CProxy(qvl::VariantFactory::Instance().Get())).Get());
    }
    void TearDown() override
    {
        if (lock)
            lock->ReleaseImports();
        trackballs.clear();
        ModelTabTest::TearDown();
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
