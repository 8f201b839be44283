// The trackball of a view over real 3D model layers showing a model file
// that OpenSceneGraph wrote and the model loader read.
#include "MultiLayerTrackballController.h"

#include "ModelLayerRig.h"

#include "views/MouseEvent.h"
#include <vk/client/IDataView.h>

#include <cmath>
#include <set>
#include <tuple>

namespace {

using clipmodelbind::CMultiLayerTrackballController;
using qvl::Ref;
using Controller = vk::I3DSpaceTrackballViewController;

class TrackballControllerTest : public clipmodelbindtest::ModelLayerTest {
protected:
    Ref<CMultiLayerTrackballController> Linked(std::vector<Ref<vk::I3DModelDataViewLayer7>> layers)
    {
        Ref<CMultiLayerTrackballController> controller(new CMultiLayerTrackballController());
        std::vector<Ref<qvl::IObject>> objects;
        for (auto& layer : layers)
            objects.push_back(qvl::Ref<qvl::IObject>(layer.Get()));
        controller->SetLayers(objects);
        return controller;
    }

    void Mouse(CMultiLayerTrackballController* controller, int kind, int buttons, int x, int y)
    {
        Ref<CMouseEvent> event(new CMouseEvent(nullptr, &x, &y, &buttons, nullptr, kind));
        Ref<layertest::CContext> context(new layertest::CContext(0));
        EXPECT_EQ(0, controller->OnMouseEvent(event.Get(), context.Get()));
    }
};

using clipmodelbindtest::MainCamera;

osg::Vec3d CubeCentre() { return osg::Vec3d(0.5, 0.5, 0.5); }

void ExpectNear(const osg::Vec3d& expected, const osg::Vec3d& actual, double tolerance = 1e-6)
{
    EXPECT_NEAR(expected.x(), actual.x(), tolerance);
    EXPECT_NEAR(expected.y(), actual.y(), tolerance);
    EXPECT_NEAR(expected.z(), actual.z(), tolerance);
}

// A model that has just been linked is seen from the front, 300 units away,
// with its centre in the middle of the view: not through identity cameras.
TEST_F(TrackballControllerTest, LinkedModelsAreAimedAtTheFirstModelsCentre)
{
    Ref<vk::I3DModelDataViewLayer7> first = NewLayer(), second = NewLayer();
    Ref<CMultiLayerTrackballController> controller = Linked({first, second});
    for (auto* layer : {first.Get(), second.Get()}) {
        const osg::Matrixd view = MainCamera(layer);
        ExpectNear(osg::Vec3d(0, 0, -300), CubeCentre() * view);
        // +Z of the model is up on the screen.
        ExpectNear(osg::Vec3d(0, 1, -300), (CubeCentre() + osg::Vec3d(0, 0, 1)) * view);
    }
    osg::Matrixd projection;
    first->GetMainCameraProjMatrix(projection.ptr());
    EXPECT_EQ(osg::Matrixd::ortho(-1, 1, -1, 1, -1000, 1000) * osg::Matrixd::scale(100, 100, 1), projection);

    // The stored orbit matrices give the main view matrix back.
    Ref<vk::IDataViewLayerState> state;
    ASSERT_EQ(0, qvl::QueryRef<vk::IDataViewLayer>(first.Get())->GetState(state.OutParam()));
    Ref<vk::I3DModelDataViewLayerState3> orbit = qvl::QueryRef<vk::I3DModelDataViewLayerState3>(state.Get());
    ASSERT_TRUE(orbit);
    osg::Matrixd inverseCentre, inverseRotation, inverseDistance;
    orbit->GetOrbitMatrix(1, inverseCentre.ptr());
    orbit->GetOrbitMatrix(3, inverseRotation.ptr());
    orbit->GetOrbitMatrix(5, inverseDistance.ptr());
    const osg::Matrixd composed = inverseCentre * inverseRotation * inverseDistance;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(MainCamera(first.Get()).ptr()[i], composed.ptr()[i], 1e-9) << i;
}

TEST_F(TrackballControllerTest, LeftDragTurnsAllModelsTogetherOtherButtonsDoNot)
{
    Ref<vk::I3DModelDataViewLayer7> first = NewLayer(), second = NewLayer();
    Ref<CMultiLayerTrackballController> controller = Linked({first, second});
    const osg::Matrixd before = MainCamera(first.Get());

    Mouse(controller.Get(), 1, 2, 400, 300);
    Mouse(controller.Get(), 6, 2, 450, 300);
    Mouse(controller.Get(), 7, 2, 450, 300);
    EXPECT_EQ(before, MainCamera(first.Get()));

    Mouse(controller.Get(), 1, 1, 400, 300);
    Mouse(controller.Get(), 6, 1, 425, 300);
    // A drag end that reports no button still finishes the left drag.
    Mouse(controller.Get(), 7, 0, 450, 300);
    const osg::Matrixd after = MainCamera(first.Get());
    EXPECT_NE(before, after);
    EXPECT_EQ(after, MainCamera(second.Get()));
    // The centre stays in the middle of the view; the turn is 1 radian.
    ExpectNear(osg::Vec3d(0, 0, -300), CubeCentre() * after);
    const osg::Vec3d axisBefore = osg::Matrixd::transform3x3(before, osg::Vec3d(1, 0, 0));
    const osg::Vec3d axisAfter = osg::Matrixd::transform3x3(after, osg::Vec3d(1, 0, 0));
    EXPECT_NEAR(std::cos(1.0), axisBefore * axisAfter, 1e-6);
}

// Each standard view looks at the centre from the same distance along its
// own axis: top from +Z, bottom from -Z, the four others from the sides.
TEST_F(TrackballControllerTest, StandardViewsKeepCentreAndDistance)
{
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    Ref<CMultiLayerTrackballController> controller = Linked({layer});
    const std::pair<const char*, int (Controller::*)()> views[] = {
        {"top", &Controller::ViewTop},   {"bottom", &Controller::ViewBottom}, {"front", &Controller::ViewFront},
        {"back", &Controller::ViewBack}, {"left", &Controller::ViewLeft},     {"right", &Controller::ViewRight},
    };
    std::set<std::tuple<long, long, long>> directions;
    for (const auto& view : views) {
        SCOPED_TRACE(view.first);
        EXPECT_EQ(0, (controller.Get()->*view.second)());
        const osg::Matrixd camera = MainCamera(layer.Get());
        ExpectNear(osg::Vec3d(0, 0, -300), CubeCentre() * camera);
        const osg::Vec3d direction = (osg::Matrixd::inverse(camera).getTrans() - CubeCentre()) / 300.0;
        const std::tuple<long, long, long> rounded(std::lround(direction.x()), std::lround(direction.y()),
                                                   std::lround(direction.z()));
        ExpectNear(osg::Vec3d(std::get<0>(rounded), std::get<1>(rounded), std::get<2>(rounded)), direction, 1e-6);
        directions.insert(rounded);
    }
    EXPECT_EQ(6u, directions.size());
    EXPECT_TRUE(directions.count({0, 0, 1}));
    EXPECT_TRUE(directions.count({0, 0, -1}));
}

// Every mode choice, the mode in force included, sends the trackball home:
// 300 units from the centre along -Y.
TEST_F(TrackballControllerTest, ModeChangesMoveTheCentreAndEveryChoiceGoesHome)
{
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    Ref<CMultiLayerTrackballController> controller = Linked({layer});
    controller->ViewTop();
    const osg::Matrixd top = MainCamera(layer.Get());
    EXPECT_EQ(0, controller->SetTrackballMode(Controller::SELECTED_NODE));
    const osg::Matrixd home = MainCamera(layer.Get());
    EXPECT_NE(top, home);
    ExpectNear(osg::Vec3d(0, 0, -300), CubeCentre() * home);
    ExpectNear(osg::Vec3d(0, -1, 0), (osg::Matrixd::inverse(home).getTrans() - CubeCentre()) / 300.0, 1e-6);

    EXPECT_EQ(0, controller->SetTrackballMode(Controller::ORIGIN));
    ExpectNear(osg::Vec3d(0, 0, -300), osg::Vec3d(0, 0, 0) * MainCamera(layer.Get()));
    EXPECT_EQ(-1, controller->SetCenterNode(renderertest::UnitCube().get()));
    EXPECT_EQ(-1, controller->CenterOnFirstModel());
    controller->SetLayers({qvl::Ref<qvl::IObject>(layer.Get())});
    ExpectNear(osg::Vec3d(0, 0, -300), osg::Vec3d(0, 0, 0) * MainCamera(layer.Get()));

    EXPECT_EQ(0, controller->SetTrackballMode(5));
    int mode = -1;
    EXPECT_EQ(0, controller->GetTrackballMode(&mode));
    EXPECT_EQ(5, mode);
    EXPECT_EQ(-1, controller->CenterOnFirstModel());
}

TEST_F(TrackballControllerTest, CopyAndSyncTakeOverThePose)
{
    Ref<vk::I3DModelDataViewLayer7> first = NewLayer(), second = NewLayer();
    Ref<CMultiLayerTrackballController> source = Linked({first});
    source->ViewLeft();
    source->SetTrackballMode(Controller::ORIGIN);
    source->ViewBack();
    Ref<CMultiLayerTrackballController> copy = Linked({second});
    EXPECT_EQ(0, copy->CopyFrom(source.Get()));
    int mode = -1;
    copy->GetTrackballMode(&mode);
    EXPECT_EQ(Controller::ORIGIN, mode);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(MainCamera(first.Get()).ptr()[i], MainCamera(second.Get()).ptr()[i], 1e-9) << i;

    Ref<CMultiLayerTrackballController> synced = Linked({first});
    synced->ViewTop();
    ASSERT_EQ(0, source->UpdateLayers());
    Ref<layertest::CContext> context(new layertest::CContext(0));
    Ref<vk::IDataView> noView;
    EXPECT_EQ(-7, synced->SyncFromView(noView.Get()));
    const osg::Matrixd shown = MainCamera(first.Get());
    // Any non-null view serves: the pose comes from the first layer.
    EXPECT_EQ(0, synced->SyncFromView(reinterpret_cast<vk::IDataView*>(context.Get())));
    const osg::Matrixd taken = synced->GetViewInverseMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(shown.ptr()[i], taken.ptr()[i], 1e-6) << i;
}

TEST_F(TrackballControllerTest, WithoutLayersNothingIsWritten)
{
    Ref<CMultiLayerTrackballController> controller(new CMultiLayerTrackballController());
    EXPECT_EQ(0, controller->UpdateLayers());
    EXPECT_EQ(-1, controller->CenterOnFirstModel());
    Ref<layertest::CContext> context(new layertest::CContext(0));
    EXPECT_EQ(-7, controller->SyncFromView(reinterpret_cast<vk::IDataView*>(context.Get())));
    EXPECT_EQ(-4, controller->OnMouseEvent(nullptr, context.Get()));
}

}  // namespace
