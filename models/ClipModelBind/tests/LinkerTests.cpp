// The linker of a real data view holding real 3D model layers.
#include "Layers3DSpaceLinker.h"

#include "ModelLayerRig.h"

#include "views/DataView.h"

namespace {

using clipmodelbind::CLayers3DSpaceLinker;
using qvl::Ref;

// Counts "ControllerUpdated" notifications.
class CUpdates : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CUpdates)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char* name, qvl::IObject*, uintptr_t) override
    {
        if (std::string(name) == "ControllerUpdated")
            ++count;
        return 0;
    }
    int count = 0;
};

class LinkerTest : public clipmodelbindtest::ModelLayerTest {
protected:
    void SetUp() override
    {
        ModelLayerTest::SetUp();
        view = Ref<CDataView>(new CDataView());
    }

    Ref<vk::IDataViewLayer> AddModelLayer()
    {
        Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(NewLayer().Get());
        EXPECT_EQ(0, View()->AddLayer(layer.Get()));
        EXPECT_EQ(0, View()->ActivateLayer(layer.Get()));
        return layer;
    }

    vk::IDataView2* View() { return static_cast<vk::IDataView2*>(view.Get()); }

    static osg::Matrixd MainCamera(vk::IDataViewLayer* layer)
    {
        return clipmodelbindtest::MainCamera(qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer).Get());
    }

    static void Pump()
    {
        renderertest::Pump([] { return false; }, 5);
    }

    Ref<CDataView> view;
};

TEST_F(LinkerTest, ModelsOfAViewShareTheOfferedTrackball)
{
    Ref<vk::IDataViewLayer> first = AddModelLayer(), second = AddModelLayer();
    Ref<CLayers3DSpaceLinker> linker(new CLayers3DSpaceLinker(View()));
    Ref<CUpdates> updates(new CUpdates);
    linker->ControllerUpdatedEvent(updates.Get(), 0, true);

    Ref<vk::I3DSpaceTrackballViewController> trackball;
    ASSERT_EQ(0, linker->GetTrackballController(trackball.OutParam()));
    ASSERT_TRUE(trackball);
    EXPECT_EQ(2u, linker->GetTrackball()->GetLayers().size());
    // Both models are aimed at the first model's centre, 300 units away.
    for (auto* layer : {first.Get(), second.Get()}) {
        const osg::Vec3d centre = osg::Vec3d(0.5, 0.5, 0.5) * MainCamera(layer);
        EXPECT_NEAR(-300.0, centre.z(), 1e-6);
        EXPECT_NEAR(0.0, centre.x(), 1e-6);
    }

    // The view's own changes relink from the event loop, once each.
    ASSERT_EQ(0, View()->DeactivateLayer(first.Get()));
    Pump();
    EXPECT_EQ(1, updates->count);
    EXPECT_EQ(1u, linker->GetTrackball()->GetLayers().size());

    ASSERT_EQ(0, View()->DeactivateLayer(second.Get()));
    Pump();
    EXPECT_EQ(2, updates->count);
    ASSERT_EQ(0, linker->GetTrackballController(trackball.OutParam()));
    EXPECT_FALSE(trackball);
    EXPECT_EQ(-4, linker->GetTrackballController(nullptr));
    linker->ControllerUpdatedEvent(updates.Get(), 0, false);
}

TEST_F(LinkerTest, CloneAttachedToAnotherViewKeepsTheCameraPose)
{
    AddModelLayer();
    Ref<CLayers3DSpaceLinker> linker(new CLayers3DSpaceLinker(View()));
    linker->GetTrackball()->ViewTop();
    const osg::Matrixd top = linker->GetTrackball()->GetViewInverseMatrix();

    Ref<CDataView> other(new CDataView());
    Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(NewLayer().Get());
    static_cast<vk::IDataView2*>(other.Get())->AddLayer(layer.Get());
    static_cast<vk::IDataView2*>(other.Get())->ActivateLayer(layer.Get());

    Ref<qvl::IObject> cloned;
    ASSERT_EQ(0, static_cast<qvl::ICloneable*>(linker.Get())->Clone(cloned.OutParam()));
    void* part = nullptr;
    ASSERT_EQ(0, cloned->QueryInterface(CLayers3DSpaceLinker::ClassId, &part));
    Ref<CLayers3DSpaceLinker> copy = Ref<CLayers3DSpaceLinker>::Adopt(
        static_cast<CLayers3DSpaceLinker*>(static_cast<vk::IView3DSpaceGenerator*>(part)));
    ASSERT_TRUE(copy);
    ASSERT_EQ(0, copy->AttachToView(static_cast<vk::IDataView2*>(other.Get()), false));
    const osg::Matrixd shown = MainCamera(layer.Get());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(top.ptr()[i], shown.ptr()[i], 1e-9) << i;
    EXPECT_EQ(-4, static_cast<qvl::ICloneable*>(linker.Get())->Clone(nullptr));
}

TEST_F(LinkerTest, AViewWithoutModelsOrWithoutViewOffersNoTrackball)
{
    for (vk::IDataView2* target : {View(), static_cast<vk::IDataView2*>(nullptr)}) {
        Ref<CLayers3DSpaceLinker> linker(new CLayers3DSpaceLinker(target));
        Ref<vk::I3DSpaceTrackballViewController> trackball;
        ASSERT_EQ(0, linker->GetTrackballController(trackball.OutParam()));
        EXPECT_FALSE(trackball);
        EXPECT_FALSE(linker->IsMovieDriven());
    }
}

}  // namespace
