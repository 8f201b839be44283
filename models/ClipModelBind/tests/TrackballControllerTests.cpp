// The trackball of a view over real 3D model layers showing a model file
// that OpenSceneGraph wrote and the model loader read.
#include "MultiLayerTrackballController.h"

#include "ModelLayerRig.h"

#include "views/MouseEvent.h"
#include <VariantFactory.h>
#include <vk/client/IDataView.h>

#include <osg/Group>
#include <osgVolume/Locator>
#include <osgVolume/Volume>
#include <osgVolume/VolumeTile>

#include <cmath>
#include <set>
#include <tuple>

namespace {

using clipmodelbind::CMultiLayerTrackballController;
using qvl::Ref;
using Controller = vk::I3DSpaceTrackballViewController;

class TrackballControllerTest : public clipmodelbindtest::ModelLayerTest {
protected:
    // SetLayers alone aims the trackball and writes the layers' cameras: the tests read the
    // cameras straight after this without calling UpdateLayers.
    Ref<CMultiLayerTrackballController> Linked(std::vector<Ref<vk::I3DModelDataViewLayer7>> layers)
    {
        Ref<CMultiLayerTrackballController> controller(new CMultiLayerTrackballController());
        std::vector<Ref<qvl::IObject>> objects;
        for (auto& layer : layers)
            objects.push_back(qvl::Ref<qvl::IObject>(layer.Get()));
        controller->SetLayers(objects);
        return controller;
    }

    // Sends one event with a context of its own and expects 0 even for events the trackball
    // ignores, so tests must judge the effect by the cameras. The event gets pointers to the
    // parameters, which live until this function returns.
    void Mouse(CMultiLayerTrackballController* controller, int kind, int buttons, int x, int y)
    {
        Ref<CMouseEvent> event(new CMouseEvent(nullptr, &x, &y, &buttons, nullptr, kind));
        Ref<layertest::CContext> context(new layertest::CContext(0));
        EXPECT_EQ(0, controller->OnMouseEvent(event.Get(), context.Get()));
    }
};

using clipmodelbindtest::MainCamera;

// The middle of the unit cube that the default model shows, in model coordinates; distances and
// directions in the tests are measured from here.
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
        // osg multiplies a row vector from the left, so a point times the view matrix is that
        // point in eye space, where the camera looks along -Z: the centre 300 units ahead comes
        // out as (0, 0, -300).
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
    // With row vectors the leftmost matrix acts first: the centre is moved to the origin, then the
    // scene is turned, then it is pushed away by the distance. Another order would turn the model
    // about a wrong point.
    const osg::Matrixd composed = inverseCentre * inverseRotation * inverseDistance;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(MainCamera(first.Get()).ptr()[i], composed.ptr()[i], 1e-9) << i;
}

TEST_F(TrackballControllerTest, LeftDragTurnsAllModelsTogetherOtherButtonsDoNot)
{
    Ref<vk::I3DModelDataViewLayer7> first = NewLayer(), second = NewLayer();
    Ref<CMultiLayerTrackballController> controller = Linked({first, second});
    // Both drags are compared with this one matrix: the first must leave it as it is, the second
    // must change it.
    const osg::Matrixd before = MainCamera(first.Get());

    Mouse(controller.Get(), 1, 2, 400, 300);
    Mouse(controller.Get(), 6, 2, 450, 300);
    Mouse(controller.Get(), 7, 2, 450, 300);
    EXPECT_EQ(before, MainCamera(first.Get()));

    Mouse(controller.Get(), 1, 1, 400, 300);
    // The drag covers 50 pixels in all, 400 to 450, and the last 25 of them arrive only with the
    // end event, so that event has to turn the model too.
    Mouse(controller.Get(), 6, 1, 425, 300);
    // A drag end that reports no button still finishes the left drag.
    Mouse(controller.Get(), 7, 0, 450, 300);
    const osg::Matrixd after = MainCamera(first.Get());
    EXPECT_NE(before, after);
    EXPECT_EQ(after, MainCamera(second.Get()));
    // The centre stays in the middle of the view; the turn is 1 radian.
    ExpectNear(osg::Vec3d(0, 0, -300), CubeCentre() * after);
    // Multiplying with the matrix on the left undoes the view's rotation, so this is the screen's
    // right-hand axis in model coordinates. A sideways drag turns that axis within its own plane,
    // and the dot product of the two unit vectors is the cosine of the turn, about 0.540 for 1
    // radian.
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
    // The pointers name the interface's methods, so each view is called the way a client holding
    // only the interface would call it.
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
        // The translation of the inverted view matrix is the camera's position; less the centre
        // and divided by 300 it is a unit vector from the model towards the viewer.
        const osg::Vec3d direction = (osg::Matrixd::inverse(camera).getTrans() - CubeCentre()) / 300.0;
        const std::tuple<long, long, long> rounded(std::lround(direction.x()), std::lround(direction.y()),
                                                   std::lround(direction.z()));
        // Rounding alone would hide a slightly tilted view, so the direction must also lie within
        // the tolerance of its rounded axis.
        ExpectNear(osg::Vec3d(std::get<0>(rounded), std::get<1>(rounded), std::get<2>(rounded)), direction, 1e-6);
        directions.insert(rounded);
    }
    // There are just six unit vectors along the axes, so six different entries mean that no two
    // views share a side.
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
    // Leaves the home position first; otherwise going home could not be told from doing nothing.
    controller->ViewTop();
    const osg::Matrixd top = MainCamera(layer.Get());
    EXPECT_EQ(0, controller->SetTrackballMode(Controller::SELECTED_NODE));
    const osg::Matrixd home = MainCamera(layer.Get());
    EXPECT_NE(top, home);
    ExpectNear(osg::Vec3d(0, 0, -300), CubeCentre() * home);
    ExpectNear(osg::Vec3d(0, -1, 0), (osg::Matrixd::inverse(home).getTrans() - CubeCentre()) / 300.0, 1e-6);

    EXPECT_EQ(0, controller->SetTrackballMode(Controller::ORIGIN));
    // The distance stays 300 but is now measured from the model's origin, half a unit on each axis
    // from the cube's centre.
    ExpectNear(osg::Vec3d(0, 0, -300), osg::Vec3d(0, 0, 0) * MainCamera(layer.Get()));
    // In this mode the centre is fixed, so both ways of putting it on a node are refused with -1.
    EXPECT_EQ(-1, controller->SetCenterNode(renderertest::UnitCube().get()));
    EXPECT_EQ(-1, controller->CenterOnFirstModel());
    // Linking the layers again must not bring the centre back to the model while the origin mode
    // is in force.
    controller->SetLayers({qvl::Ref<qvl::IObject>(layer.Get())});
    ExpectNear(osg::Vec3d(0, 0, -300), osg::Vec3d(0, 0, 0) * MainCamera(layer.Get()));

    // A number outside the named modes is accepted, stored and read back as given, but it does not
    // allow centring on the model.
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
    // Comes after the mode choice, because that choice sends the trackball home and would wipe out
    // an earlier view. The copy thus has to take over a pose that is not the home pose.
    source->ViewBack();
    Ref<CMultiLayerTrackballController> copy = Linked({second});
    // CopyFrom also writes the pose to the copy's own layers: the second layer is compared below
    // without a call to UpdateLayers.
    EXPECT_EQ(0, copy->CopyFrom(source.Get()));
    int mode = -1;
    copy->GetTrackballMode(&mode);
    EXPECT_EQ(Controller::ORIGIN, mode);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(MainCamera(first.Get()).ptr()[i], MainCamera(second.Get()).ptr()[i], 1e-9) << i;

    Ref<CMultiLayerTrackballController> synced = Linked({first});
    synced->ViewTop();
    // Writes the source's back view over the top view in the shared layer. The layer and the
    // synced controller now disagree, so the sync below passes only if it really reads the layer.
    ASSERT_EQ(0, source->UpdateLayers());
    Ref<layertest::CContext> context(new layertest::CContext(0));
    Ref<vk::IDataView> noView;
    EXPECT_EQ(-7, synced->SyncFromView(noView.Get()));
    const osg::Matrixd shown = MainCamera(first.Get());
    // Any non-null view serves: the pose comes from the first layer.
    EXPECT_EQ(0, synced->SyncFromView(reinterpret_cast<vk::IDataView*>(context.Get())));
    // What this returns is compared with the layer's view matrix as it stands: in osg's
    // manipulators the matrix is the camera's pose and its inverse is the view.
    const osg::Matrixd taken = synced->GetViewInverseMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(shown.ptr()[i], taken.ptr()[i], 1e-6) << i;
}

TEST_F(TrackballControllerTest, WithoutLayersNothingIsWritten)
{
    Ref<CMultiLayerTrackballController> controller(new CMultiLayerTrackballController());
    // Having nothing to update counts as success, while the calls that need a layer or an event
    // fail with codes of their own. SyncFromView gives -7 here although the view pointer is not
    // null.
    EXPECT_EQ(0, controller->UpdateLayers());
    EXPECT_EQ(-1, controller->CenterOnFirstModel());
    Ref<layertest::CContext> context(new layertest::CContext(0));
    EXPECT_EQ(-7, controller->SyncFromView(reinterpret_cast<vk::IDataView*>(context.Get())));
    EXPECT_EQ(-4, controller->OnMouseEvent(nullptr, context.Get()));
}

// Counts "TrackballModeChanged" notifications and keeps the last mode.
class CModeChanges : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CModeChanges)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char* name, qvl::IObject* argument, uintptr_t) override
    {
        if (std::string(name) != "TrackballModeChanged")
            return 0;
        // The count goes up before the argument is looked at, so a notification without a variant
        // still counts but leaves the last mode as it was.
        ++count;
        if (Ref<qvl::IVariant> mode = qvl::QueryRef<qvl::IVariant>(argument))
            mode->GetInt(&last);
        return 0;
    }
    int count = 0;
    int last = -1;
};

// Each mode choice, the one in force and one without a name included, is
// told; before a model is linked the centre stays; a copy tells nothing.
TEST_F(TrackballControllerTest, EveryModeChoiceIsToldAndACopyIsNot)
{
    // Handed to the controller as a function; the mode reaches the listener as a variant, which is
    // why this test passes a factory and the others need none.
    auto variants = [] {
        Ref<qvl::VariantFactory> factory;
        qvl::VariantFactory::GetInstance(&factory);
        return Ref<qvl::IVariantFactory>(static_cast<qvl::IVariantFactory*>(factory.Get()));
    };
    Ref<CMultiLayerTrackballController> controller(new CMultiLayerTrackballController(variants));
    Ref<CModeChanges> changes(new CModeChanges);
    // True subscribes the listener and the same call with false at the end of the test takes it
    // off again.
    controller->TrackballModeChangedEvent(changes.Get(), 0, true);
    ASSERT_EQ(0, controller->SetTrackballMode(Controller::ORIGIN));
    ASSERT_EQ(0, controller->SetTrackballMode(Controller::SELECTED_NODE));
    EXPECT_EQ(2, changes->count);
    EXPECT_EQ(Controller::SELECTED_NODE, changes->last);
    // No node yet: the home position is the manipulator's own, in front of
    // the origin.
    ExpectNear(osg::Vec3d(0, 0, -1), osg::Vec3d(0, 0, 0) * controller->GetViewInverseMatrix());

    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    controller->SetLayers({qvl::Ref<qvl::IObject>(layer.Get())});
    controller->ViewTop();
    ASSERT_EQ(0, controller->SetTrackballMode(Controller::SELECTED_NODE));
    // Linking the layer and ViewTop told nothing: the count rises from 2 to 3 for the mode choice
    // alone, although that mode was already in force.
    EXPECT_EQ(3, changes->count);
    ExpectNear(osg::Vec3d(0, -1, 0), (osg::Matrixd::inverse(MainCamera(layer.Get())).getTrans() - CubeCentre()) / 300.0,
               1e-6);
    const osg::Matrixd home = MainCamera(layer.Get());
    ASSERT_EQ(0, controller->SetTrackballMode(5));
    EXPECT_EQ(4, changes->count);
    EXPECT_EQ(5, changes->last);
    // The trackball was already home and the unnamed mode keeps the centre on the model, so going
    // home again gives exactly the same matrix.
    EXPECT_EQ(home, MainCamera(layer.Get()));
    EXPECT_EQ(-1, controller->SetCenterNode(renderertest::UnitCube().get()));

    Ref<CMultiLayerTrackballController> source(new CMultiLayerTrackballController(variants));
    source->SetTrackballMode(Controller::ORIGIN);
    ASSERT_EQ(0, controller->CopyFrom(source.Get()));
    // The copy replaces mode 5 with the origin mode, a real change, and still the count stays at
    // 4.
    EXPECT_EQ(4, changes->count);
    controller->TrackballModeChangedEvent(changes.Get(), 0, false);
}

// A model whose root group holds a voxel volume turns about the volume's
// tile, not about the whole scene.
TEST_F(TrackballControllerTest, AScanVolumeIsTheCentreOfItsModel)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(renderertest::UnitCube().get());
    osg::ref_ptr<osgVolume::Volume> volume = new osgVolume::Volume;
    osg::ref_ptr<osgVolume::VolumeTile> tile = new osgVolume::VolumeTile;
    // The locator maps the unit cube to the tile's place, so the tile is centred at (10.5, 20.5,
    // 30.5). A box around both the cube and the tile would be centred at (5.5, 10.5, 15.5), which
    // the check below would not accept.
    tile->setLocator(new osgVolume::Locator(osg::Matrixd::translate(10, 20, 30)));
    volume->addChild(tile.get());
    root->addChild(volume.get());
    // Replaces the fixture's model, which has to happen before NewLayer so that the layer shows
    // this scene.
    model = renderertest::ModelFile(root.get(), (folder.Path() / "scan.osgt").string());
    ASSERT_TRUE(model);
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    ASSERT_TRUE(layer);
    Ref<CMultiLayerTrackballController> controller = Linked({layer});
    ExpectNear(osg::Vec3d(0, 0, -300), osg::Vec3d(10.5, 20.5, 30.5) * MainCamera(layer.Get()));
}

// A move with the right button alone turns nothing and is remembered: the
// release after it, reporting no button, sends nothing either.
TEST_F(TrackballControllerTest, OnlyTheLeftButtonIsRememberedForTheRelease)
{
    Ref<vk::I3DModelDataViewLayer7> layer = NewLayer();
    Ref<CMultiLayerTrackballController> controller = Linked({layer});
    Mouse(controller.Get(), 1, 1, 400, 300);
    Mouse(controller.Get(), 4, 2, 450, 300);
    // Taken after the move, so the comparison below judges the release alone. Had the left button
    // of the press still been remembered, the 30 pixels from 450 to 480 would turn the model.
    const osg::Matrixd before = MainCamera(layer.Get());
    Mouse(controller.Get(), 2, 0, 480, 300);
    EXPECT_EQ(before, MainCamera(layer.Get()));
}

}  // namespace
