// The snapshot of a 3D-model layer that the comparison changes, over the real
// model layer and its OpenSceneGraph renderer: what it puts back, when it
// touches nothing, and how two snapshots change places.
#include "DifferenceInstrument.h"
#include "LayerStateGuard.h"
#include "ModelGraphs.h"
#include "OSGUtils.h"
#include "RendererImports.h"
#include "Utils.h"

#include "layers/DataViewLayerFactory.h"
#include "layers/LayerStateFactories.h"

#include <vk/IData.h>
#include <vk/client/I3DModelDataViewLayer.h>
#include <vk/client/I3DRenderer.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/client/IDataViewLayerState.h>

#include <osg/Group>
#include <osg/Point>
#include <osg/ValueObject>

#include <gtest/gtest.h>

using namespace meshdiff;

namespace {

osg::ref_ptr<osg::Geode> PointMarker()
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->setUserValue("ModelType", std::string("PointSelector"));
    return geode;
}

// One 3D-model layer over its own model, as the data views make it.
struct ModelLayer {
    explicit ModelLayer(const char* name)
    {
        root = new osg::Group;
        root->addChild(modeltest::Tetrahedron());
        model = modeltest::MakeModel(root.get(), name);
        qvl::Ref<CDataViewLayerFactory> factory(new CDataViewLayerFactory());
        EXPECT_EQ(0, factory->CreateLayer(qvl::QueryRef<vk::IData>(model.Get()).Get(), layer.OutParam()));
    }
    qvl::Ref<vk::IFastGenericOSGRenderer1> Renderer() const
    {
        auto layer3D = qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer.Get());
        qvl::Ref<vk::I3DRenderer1> renderer;
        if (layer3D)
            layer3D->GetRenderer(renderer.OutParam());
        return qvl::QueryRef<vk::IFastGenericOSGRenderer1>(renderer.Get());
    }
    vk::ITriModel1* Shown() const { return GetLayerModel(layer.Get(), true); }
    bool Visible() const
    {
        qvl::Ref<vk::IDataViewLayerState> state;
        layer->GetState(state.OutParam());
        bool visible = false;
        qvl::QueryRef<vk::IDataViewLayerState1>(state.Get())->GetVisible(&visible);
        return visible;
    }
    void SetVisible(bool visible) const
    {
        qvl::Ref<vk::IDataViewLayerState> state;
        layer->GetState(state.OutParam());
        qvl::QueryRef<vk::IDataViewLayerState1>(state.Get())->SetVisible(visible);
        layer->SetState(state.Get());
    }
    int32_t RenderMode() const
    {
        int32_t mode = -1;
        Renderer()->GetRenderMode(&mode);
        return mode;
    }
    int32_t CullingMode() const
    {
        int32_t mode = -1;
        Renderer()->GetCullingMode(&mode);
        return mode;
    }

    osg::ref_ptr<osg::Group> root;
    qvl::Ref<vk::ITriModel> model;
    qvl::Ref<vk::IDataViewLayer> layer;
};

// What a comparison does to a layer: another model shown, another render and
// culling mode, the layer hidden, a marker on the layer's own model.
void Disturb(const ModelLayer& layer, vk::ITriModel* other)
{
    qvl::Ref<vk::I3DRenderer1> renderer(qvl::QueryRef<vk::I3DRenderer1>(layer.Renderer().Get()));
    ASSERT_EQ(0, renderer->SetModel(qvl::QueryRef<vk::ITriModel1>(other).Get()));
    ASSERT_EQ(0, layer.Renderer()->SetRenderMode(layer.RenderMode() + 1));
    ASSERT_EQ(0, ClearCullingModeBits(layer.Renderer().Get(), 8));
    layer.SetVisible(!layer.Visible());
    layer.root->addChild(PointMarker());
}

// The shell core's imports, with the reader of a 3D-model layer's state, by
// which the layer hands out copies of its state.
void Wire()
{
    qvl::Ref<layertest::CDeserializers> deserializers = shelltest::WireImports();
    qvl::Ref<C3DModelDataViewLayerStateFactory> states;
    C3DModelDataViewLayerStateFactory::GetInstance(&states);
    deserializers->factories[C3DModelDataViewLayerState::FormatId()] = states.Get();
    static qvl::Ref<layertest::CDeserializers> kept;
    kept = deserializers;
}

}  // namespace

TEST(LayerStateGuard, RestorePutsTheCapturedLayerBackAndRepeatsHarmlessly)
{
    Wire();
    ModelLayer layer("compared");
    ASSERT_TRUE(layer.Renderer());
    ASSERT_EQ(0, layer.Renderer()->SetCullingMode(8 | 1));
    const int32_t renderMode = layer.RenderMode();
    const bool visible = layer.Visible();
    qvl::Ref<C3DLayerStateGuard> guard(new C3DLayerStateGuard(layer.layer.Get()));
    ASSERT_GE(guard->m_status, 0);
    EXPECT_EQ(qvl::QueryRef<vk::ITriModel1>(layer.model.Get()).Get(), guard->m_model.Get());

    ModelLayer other("coloured");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Disturb(layer, other.model.Get());
        EXPECT_NE(renderMode, layer.RenderMode());
        EXPECT_EQ(1, layer.CullingMode());
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(0, guard->Restore());
            EXPECT_EQ(qvl::QueryRef<vk::ITriModel1>(layer.model.Get()).Get(), layer.Shown());
            EXPECT_EQ(renderMode, layer.RenderMode());
            EXPECT_EQ(8 | 1, layer.CullingMode());
            EXPECT_EQ(visible, layer.Visible());
            EXPECT_FALSE(HasSelectionNodes(layer.model.Get()));
        }
    }

    // Once the layer is gone there is nothing to put back.
    ModelLayer gone("gone");
    qvl::Ref<C3DLayerStateGuard> orphan(new C3DLayerStateGuard(gone.layer.Get()));
    ASSERT_GE(orphan->m_status, 0);
    gone.layer.Reset();
    EXPECT_FALSE(orphan->m_layer.Lock());
    EXPECT_EQ(0, orphan->Restore());
}

TEST(LayerStateGuard, AGuardOfAnotherKindOfLayerIsInert)
{
    Wire();
    ModelLayer model("model");
    // A layer that is no 3D-model layer: nothing is captured.
    ::testing::internal::CaptureStdout();
    qvl::Ref<C3DLayerStateGuard> none(new C3DLayerStateGuard(nullptr));
    const std::string lines = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(-7, none->m_status);
    EXPECT_NE(std::string::npos, lines.find("QVL_ASSERT_AND_RETURN_IF_NULL")) << lines;
    EXPECT_EQ(-7, none->Restore());
    // Swapping an inert guard with a captured one hands over the snapshot.
    qvl::Ref<C3DLayerStateGuard> captured(new C3DLayerStateGuard(model.layer.Get()));
    ASSERT_GE(captured->m_status, 0);
    none->Swap(*captured);
    EXPECT_EQ(-7, captured->m_status);
    EXPECT_EQ(-7, captured->Restore());
    ModelLayer other("other");
    Disturb(model, other.model.Get());
    EXPECT_EQ(0, none->Restore());
    EXPECT_EQ(qvl::QueryRef<vk::ITriModel1>(model.model.Get()).Get(), model.Shown());
    EXPECT_FALSE(HasSelectionNodes(model.model.Get()));
}

TEST(LayerStateGuard, AfterASwapEachGuardRestoresTheOtherLayerWithItsSnapshot)
{
    Wire();
    ModelLayer first("first");
    ModelLayer second("second");
    ASSERT_EQ(0, first.Renderer()->SetCullingMode(8 | 2));
    ASSERT_EQ(0, second.Renderer()->SetCullingMode(8 | 4));
    qvl::Ref<C3DLayerStateGuard> a(new C3DLayerStateGuard(first.layer.Get()));
    qvl::Ref<C3DLayerStateGuard> b(new C3DLayerStateGuard(second.layer.Get()));
    ASSERT_GE(a->m_status, 0);
    ASSERT_GE(b->m_status, 0);
    a->Swap(*b);
    EXPECT_EQ(second.layer.Get(), a->m_layer.Lock().Get());
    EXPECT_EQ(first.layer.Get(), b->m_layer.Lock().Get());
    ModelLayer other("other");
    Disturb(second, other.model.Get());
    EXPECT_EQ(0, a->Restore());
    EXPECT_EQ(qvl::QueryRef<vk::ITriModel1>(second.model.Get()).Get(), second.Shown());
    EXPECT_EQ(8 | 4, second.CullingMode());
    // The swapped subscription follows the layer: the first layer's end now
    // empties b, not a.
    first.layer.Reset();
    EXPECT_FALSE(b->m_layer.Lock());
    EXPECT_EQ(0, b->Restore());
    EXPECT_TRUE(a->m_layer.Lock());
}

// The markers of the compared model take the point size of a view scale.
TEST(DifferenceInstrument, ResizesTheMarkersOfTheComparedModel)
{
    Wire();
    ModelLayer compared("compared");
    ModelLayer referenced("referenced");
    qvl::Ref<C3DLayerStateGuard> comparedGuard(new C3DLayerStateGuard(compared.layer.Get()));
    qvl::Ref<C3DLayerStateGuard> referencedGuard(new C3DLayerStateGuard(referenced.layer.Get()));
    qvl::Ref<CModelDifferenceInstrument> instrument(new CModelDifferenceInstrument(
        nullptr, nullptr, nullptr, nullptr, referencedGuard.Get(), comparedGuard.Get(), nullptr));
    osg::ref_ptr<osg::Geode> marker = PointMarker();
    compared.root->addChild(marker);
    for (const auto& [scale, size] : std::vector<std::pair<float, float>>{{1.0f, 9}, {0.6f, 5}, {0.05f, 1}}) {
        instrument->ResizeIntersectionMarkers(scale);
        ASSERT_NE(nullptr, marker->getStateSet()) << scale;
        const auto* point =
            dynamic_cast<const osg::Point*>(marker->getStateSet()->getAttribute(osg::StateAttribute::POINT));
        ASSERT_NE(nullptr, point) << scale;
        EXPECT_EQ(size, point->getSize()) << scale;
    }
}
