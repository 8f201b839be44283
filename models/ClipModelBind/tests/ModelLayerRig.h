// What the tests over real 3D model layers share: the shell core's imports,
// a unit cube written by OpenSceneGraph and read by the model loader, and new
// model layers over it.
#pragma once

#include "LayerTestDoubles.h"
#include "RendererRig.h"

#include "layers/3DModelDataViewLayer.h"
#include "layers/DataViewLayerFactory.h"
#include "layers/LayerStateFactories.h"

#include <ScratchFolder.h>

#include <vk/client/I3DModelDataViewLayer.h>

namespace clipmodelbindtest {

class ModelLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        deserializers = shelltest::WireImports();
        qvl::Ref<C3DModelDataViewLayerStateFactory> states;
        C3DModelDataViewLayerStateFactory::GetInstance(&states);
        deserializers->factories[C3DModelDataViewLayerState::FormatId()] = states.Get();
        model = renderertest::ModelFile(renderertest::UnitCube().get(), (folder.Path() / "cube.osgt").string());
        ASSERT_TRUE(model);
    }

    qvl::Ref<vk::I3DModelDataViewLayer7> NewLayer()
    {
        qvl::Ref<CDataViewLayerFactory> factory(new CDataViewLayerFactory());
        qvl::Ref<vk::IDataViewLayer> layer;
        EXPECT_EQ(0, factory->CreateLayer(qvl::QueryRef<vk::IData>(model.Get()).Get(), layer.OutParam()));
        return qvl::QueryRef<vk::I3DModelDataViewLayer7>(layer.Get());
    }

    qvl::Ref<layertest::CDeserializers> deserializers;
    qvltest::ScratchFolder folder{"clipmodelbind"};
    qvl::Ref<vk::ITriModel1> model;
};

inline osg::Matrixd MainCamera(vk::I3DModelDataViewLayer2* layer)
{
    osg::Matrixd m;
    layer->GetMainCameraMatrix(m.ptr());
    return m;
}

// Equal up to rounding: poses that went through a copy and back differ in
// the last bits.
inline ::testing::AssertionResult SamePose(const osg::Matrixd& expected, const osg::Matrixd& actual)
{
    for (int i = 0; i < 16; ++i)
        if (std::abs(expected.ptr()[i] - actual.ptr()[i]) > 1e-9)
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << expected.ptr()[i] << " against " << actual.ptr()[i];
    return ::testing::AssertionSuccess();
}

}  // namespace clipmodelbindtest
