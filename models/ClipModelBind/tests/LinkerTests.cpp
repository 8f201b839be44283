// The linker of a real data view holding real 3D model layers.
#include "Layers3DSpaceLinker.h"

#include "ModelLayerRig.h"

#include "layers/DataViewLayerFactory.h"
#include "views/DataView.h"

#include <ImageFactory.h>

namespace {

using clipmodelbind::CLayers3DSpaceLinker;
using qvl::Ref;

// Counts "ControllerUpdated" notifications.
class CUpdates : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CUpdates)
    int QueryInterface(const char* id, void** out) override
    {
        // Both ids are answered with the INotifiable3 part, so a caller gets the same pointer
        // whichever of the two it asks for.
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

// The fixture makes the view but no linker. A test builds its linker after the layers it needs are
// active, because the constructor links what the view holds at that moment.
class LinkerTest : public clipmodelbindtest::ModelLayerTest {
protected:
    void SetUp() override
    {
        ModelLayerTest::SetUp();
        view = Ref<CDataView>(new CDataView());
    }

    // The layer is activated as well as added, because the linker counts active layers only;
    // deactivating it is how the tests take it away again.
    Ref<vk::IDataViewLayer> AddModelLayer()
    {
        Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(NewLayer().Get());
        EXPECT_EQ(0, View()->AddLayer(layer.Get()));
        EXPECT_EQ(0, View()->ActivateLayer(layer.Get()));
        return layer;
    }

    // Borrowed from view, so the pointer is stale once a test puts another view in its place.
    vk::IDataView2* View() { return static_cast<vk::IDataView2*>(view.Get()); }

    static osg::Matrixd MainCamera(vk::IDataViewLayer* layer)
    {
        return clipmodelbindtest::MainCamera(qvl::QueryRef<vk::I3DModelDataViewLayer2>(layer).Get());
    }

    // An active picture layer: it gives frames and is no model.
    Ref<vk::IDataViewLayer> AddPictureLayer()
    {
        Ref<qvl::ImageFactory> images;
        qvl::ImageFactory::GetInstance(&images);
        Ref<qvl::IImage> image;
        EXPECT_EQ(0, images->CreateImage(4, 4, qvl::IF_RGB, qvl::IR_8U, qvl::IO_TOPLEFT, image.OutParam()));
        Ref<qvl::IConstImage> still;
        EXPECT_EQ(0, images->ToConstImage(image.Get(), still.OutParam()));
        // Kept in the fixture, so the picture outlives this call along with the layer made over
        // its data.
        pictures.push_back(Ref<layertest::CPicture>(new layertest::CPicture(still.Get())));
        Ref<CDataViewLayerFactory> factory(new CDataViewLayerFactory());
        Ref<vk::IDataViewLayer> layer;
        EXPECT_EQ(0, factory->CreateLayer(pictures.back()->Data(), layer.OutParam()));
        EXPECT_EQ(0, View()->AddLayer(layer.Get()));
        EXPECT_EQ(0, View()->ActivateLayer(layer.Get()));
        return layer;
    }

    // The condition never holds, so the pump runs to its limit instead of stopping early. That
    // gives a surplus notification time to arrive and spoil the counts.
    static void Pump()
    {
        renderertest::Pump([] { return false; }, 5);
    }

    Ref<CDataView> view;
    std::vector<Ref<layertest::CPicture>> pictures;
};

TEST_F(LinkerTest, ModelsOfAViewShareTheOfferedTrackball)
{
    Ref<vk::IDataViewLayer> first = AddModelLayer(), second = AddModelLayer();
    Ref<CLayers3DSpaceLinker> linker(new CLayers3DSpaceLinker(View()));
    Ref<CUpdates> updates(new CUpdates);
    // Subscribed after the constructor has linked, so the count starts with the first change of
    // the view.
    linker->ControllerUpdatedEvent(updates.Get(), 0, true);

    Ref<vk::I3DSpaceTrackballViewController> trackball;
    ASSERT_EQ(0, linker->GetTrackballController(trackball.OutParam()));
    ASSERT_TRUE(trackball);
    EXPECT_EQ(2u, linker->GetTrackball()->GetLayers().size());
    // Both models are aimed at the first model's centre, 300 units away.
    for (auto* layer : {first.Get(), second.Get()}) {
        // OpenSceneGraph multiplies a row vector from the left, which puts the cube's middle into
        // camera coordinates. The camera looks along negative z, so a distance of 300 reads as z =
        // -300, and x = 0 means centred from side to side.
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
    // Having nothing to offer is no error: the result is 0 and the reference comes back empty. A
    // missing out pointer gives -4.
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
    // The void pointer stands for the IView3DSpaceGenerator part, so it is cast to that first and
    // only then to the class. Adopt takes over the reference that QueryInterface gave.
    Ref<CLayers3DSpaceLinker> copy = Ref<CLayers3DSpaceLinker>::Adopt(
        static_cast<CLayers3DSpaceLinker*>(static_cast<vk::IView3DSpaceGenerator*>(part)));
    ASSERT_TRUE(copy);
    ASSERT_EQ(0, copy->AttachToView(static_cast<vk::IDataView2*>(other.Get()), false));
    // Read without pumping: attaching puts the pose on the layer at once. The trackball's inverse
    // view matrix and the layer's main camera hold the same pose, so they compare element by
    // element.
    const osg::Matrixd shown = MainCamera(layer.Get());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(top.ptr()[i], shown.ptr()[i], 1e-9) << i;
    EXPECT_EQ(-4, static_cast<qvl::ICloneable*>(linker.Get())->Clone(nullptr));
}

TEST_F(LinkerTest, AViewWithoutModelsOrWithoutViewOffersNoTrackball)
{
    // The first target is a view without layers, the second no view at all; the constructor takes
    // both.
    for (vk::IDataView2* target : {View(), static_cast<vk::IDataView2*>(nullptr)}) {
        Ref<CLayers3DSpaceLinker> linker(new CLayers3DSpaceLinker(target));
        Ref<vk::I3DSpaceTrackballViewController> trackball;
        ASSERT_EQ(0, linker->GetTrackballController(trackball.OutParam()));
        EXPECT_FALSE(trackball);
        EXPECT_FALSE(linker->IsMovieDriven());
    }
}

// Only the bottom active layer can be the backdrop, and only when it gives
// frames and is no model; a second picture, or one above a model, is not
// linked.
TEST_F(LinkerTest, TheBottomPictureDrivesTheModelsAndOnlyTheBottomOne)
{
    struct Case {
        const char* name;
        std::string layers;  // bottom first: p picture, m model
        bool movieDriven;
        size_t models;
    };
    // In "ppm" the bottom picture drives and the picture above it is passed over, which leaves one
    // driven model. In "mp" the model is at the bottom, so the trackball gets it. In "pp" there is
    // no model to drive, and so the linker is not movie driven either.
    for (const Case& c : {Case{"picture, model, model", "pmm", true, 2}, Case{"model, picture", "mp", false, 1},
                          Case{"picture, picture, model", "ppm", true, 1}, Case{"pictures only", "pp", false, 0}}) {
        SCOPED_TRACE(c.name);
        view = Ref<CDataView>(new CDataView());
        std::vector<Ref<vk::IDataViewLayer>> models;
        for (char kind : c.layers) {
            if (kind == 'p')
                AddPictureLayer();
            else
                models.push_back(AddModelLayer());
        }
        Ref<CLayers3DSpaceLinker> linker(new CLayers3DSpaceLinker(View()));
        Ref<vk::I3DSpaceTrackballViewController> trackball;
        ASSERT_EQ(0, linker->GetTrackballController(trackball.OutParam()));
        EXPECT_EQ(c.movieDriven, linker->IsMovieDriven());
        EXPECT_EQ(!c.movieDriven && c.models > 0, static_cast<bool>(trackball));
        // The recorded motion marks the layers it drives.
        size_t marked = 0;
        for (const Ref<vk::IDataViewLayer>& model : models) {
            // The value 1 marks a driven layer; starting at 0 keeps a failed query out of the
            // count.
            int mark = 0;
            qvl::QueryRef<vk::I3DModelDataViewLayer5>(model.Get())->GetDrivenMode(&mark);
            marked += mark == 1 ? 1 : 0;
        }
        EXPECT_EQ(c.movieDriven ? c.models : 0, marked);
        // The linker keeps its trackball even when it offers none; its list of layers must then be
        // empty, so that it holds no model the recorded motion drives.
        EXPECT_EQ(trackball ? c.models : 0, linker->GetTrackball()->GetLayers().size());
    }
}

// The picture at the bottom deactivated: the models go to the trackball with
// one notification; attached again to its own view the linker keeps its pose
// and relinks once per change, as before.
TEST_F(LinkerTest, TheTrackballTakesOverWhenTheBackdropGoes)
{
    Ref<vk::IDataViewLayer> picture = AddPictureLayer();
    AddModelLayer();
    AddModelLayer();
    Ref<CLayers3DSpaceLinker> linker(new CLayers3DSpaceLinker(View()));
    Ref<CUpdates> updates(new CUpdates);
    linker->ControllerUpdatedEvent(updates.Get(), 0, true);
    ASSERT_TRUE(linker->IsMovieDriven());

    ASSERT_EQ(0, View()->DeactivateLayer(picture.Get()));
    Pump();
    EXPECT_EQ(1, updates->count);
    EXPECT_FALSE(linker->IsMovieDriven());
    Ref<vk::I3DSpaceTrackballViewController> trackball;
    ASSERT_EQ(0, linker->GetTrackballController(trackball.OutParam()));
    ASSERT_TRUE(trackball);
    EXPECT_EQ(2u, linker->GetTrackball()->GetLayers().size());

    // Pose and mode are changed before the view is attached again, so that both have something to
    // lose.
    linker->GetTrackball()->ViewLeft();
    ASSERT_EQ(0, trackball->SetTrackballMode(vk::I3DSpaceTrackballViewController::ORIGIN));
    const osg::Matrixd left = linker->GetTrackball()->GetViewInverseMatrix();
    updates->count = 0;
    ASSERT_EQ(0, linker->AttachToView(View(), false));
    // No pump before this check: attaching notifies within the call.
    EXPECT_EQ(1, updates->count);
    int mode = -1;
    ASSERT_EQ(0, trackball->GetTrackballMode(&mode));
    EXPECT_EQ(vk::I3DSpaceTrackballViewController::ORIGIN, mode);
    EXPECT_TRUE(clipmodelbindtest::SamePose(left, linker->GetTrackball()->GetViewInverseMatrix()));

    updates->count = 0;
    ASSERT_EQ(0, View()->ActivateLayer(picture.Get()));
    Pump();
    // The picture returns to the bottom of the active layers and drives again. A count above 1
    // would point to a second subscription left by the attach.
    EXPECT_EQ(1, updates->count);
    EXPECT_TRUE(linker->IsMovieDriven());
    linker->ControllerUpdatedEvent(updates.Get(), 0, false);
}

}  // namespace
