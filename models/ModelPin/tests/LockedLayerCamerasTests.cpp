// The pass over a real locked tab: which model layers follow the leader and
// the cameras they get.
#include "LockedLayerCameras.h"

#include "LockedTabRig.h"

#include <cmath>

namespace {

using namespace modelpintest;
using Controller = vk::I3DSpaceTrackballViewController;

Ref<vk::I3DModelDataViewLayerState3> StateOf(vk::I3DModelDataViewLayer7* layer)
{
    Ref<vk::IDataViewLayerState> state;
    qvl::QueryRef<vk::IDataViewLayer>(layer)->GetState(state.OutParam());
    return qvl::QueryRef<vk::I3DModelDataViewLayerState3>(state.Get());
}

// Puts back the screen distance a test changed.
struct ScreenDistance {
    explicit ScreenDistance(float distance) : previous(osg::DisplaySettings::instance()->getScreenDistance())
    {
        osg::DisplaySettings::instance()->setScreenDistance(distance);
    }
    ~ScreenDistance() { osg::DisplaySettings::instance()->setScreenDistance(previous); }
    float previous;
};

class PassTest : public LockedTabTest {
protected:
    void SetUp() override
    {
        LockedTabTest::SetUp();
        leader = AddModelLayer(0);
        besideLeader = AddModelLayer(0);
        Trackball({leader, besideLeader});
        first = AddModelLayer(1);
        second = AddModelLayer(1);
        // The second view's models turn around the origin, not the cube's centre.
        Trackball({first, second})->SetTrackballMode(Controller::ORIGIN);
        driven = AddModelLayer(2);
        Trackball({driven});
        hidden = AddModelLayer(3);
        Trackball({hidden});
        View(3)->SetLayerVisible(qvl::QueryRef<vk::IDataViewLayer>(hidden.Get()).Get(), false);
        trackballs[0]->ViewLeft();
    }

    int Pass() { return modelpin::PropagateLeadingState(tab.Get(), View(0), StateOf(leader.Get()).Get()); }

    Ref<vk::I3DModelDataViewLayer7> leader, besideLeader, first, second, driven, hidden;
};

TEST_F(PassTest, OtherViewsTakeTheLeadersRotationAroundTheirOwnCentreAndDistance)
{
    driven->SetDrivenMode(1);
    const osg::Matrixd besideBefore = MainCamera(besideLeader.Get());
    const osg::Matrixd drivenBefore = MainCamera(driven.Get());
    const osg::Matrixd centreBefore = Orbit(first.Get(), 1), distanceBefore = Orbit(first.Get(), 5);

    ASSERT_EQ(0, Pass());

    const osg::Matrixd rotation = Orbit(leader.Get(), 3);
    for (auto* layer : {first.Get(), second.Get(), hidden.Get()}) {
        SCOPED_TRACE(layer == hidden.Get() ? "hidden" : "second view");
        const osg::Matrixd view = MainCamera(layer);
        ExpectNear(Orbit(layer, 1) * rotation * Orbit(layer, 5), view);
        // The leader's turn: the same axes on screen as the leader.
        for (const osg::Vec3d axis : {osg::Vec3d(1, 0, 0), osg::Vec3d(0, 1, 0), osg::Vec3d(0, 0, 1)}) {
            const osg::Vec3d mine = osg::Matrixd::transform3x3(axis, view);
            const osg::Vec3d leaders = osg::Matrixd::transform3x3(axis, MainCamera(leader.Get()));
            EXPECT_NEAR(0.0, (mine - leaders).length(), 1e-9);
        }
        osg::Matrixd projection = Matrix(layer, &vk::I3DModelDataViewLayer2::GetMainCameraProjMatrix);
        ExpectNear(osg::Matrixd(100, 0, 0, 0, 0, 100, 0, 0, 0, 0, -0.001, 0, 0, 0, 0, 1), projection);
    }
    // Its own centre, the origin, stays in the middle of the view, 300 away.
    const osg::Vec3d origin = osg::Vec3d(0, 0, 0) * MainCamera(first.Get());
    EXPECT_NEAR(0.0, (origin - osg::Vec3d(0, 0, -300)).length(), 1e-9);
    ExpectNear(centreBefore, Orbit(first.Get(), 1));
    ExpectNear(distanceBefore, Orbit(first.Get(), 5));

    // The current view and a model that recorded motion drives keep theirs.
    EXPECT_EQ(besideBefore, MainCamera(besideLeader.Get()));
    EXPECT_EQ(drivenBefore, MainCamera(driven.Get()));

    // A second pass with the same leader writes the same cameras.
    const osg::Matrixd once = MainCamera(first.Get());
    ASSERT_EQ(0, Pass());
    EXPECT_EQ(once, MainCamera(first.Get()));
}

TEST_F(PassTest, OnlyTheMarkOneKeepsARecordedMotionModelOut)
{
    for (int mark : {0, 2, -1, 1}) {
        SCOPED_TRACE(mark);
        driven->SetDrivenMode(mark);
        trackballs[2]->ViewBottom();
        const osg::Matrixd before = MainCamera(driven.Get());
        ASSERT_EQ(0, Pass());
        EXPECT_EQ(mark == 1, before == MainCamera(driven.Get()));
    }
}

// The eyes are the display settings' own eye views of the main camera with a
// separation scale of 300 over the screen distance; a screen distance that
// gives no finite separation is refused and the layer keeps its cameras.
TEST_F(PassTest, EyeCamerasFollowTheScreenDistanceAndAZeroDistanceIsRefused)
{
    const struct {
        float screenDistance;
        int result;
    } cases[] = {{0.5f, 0}, {0.75f, 0}, {-0.5f, 0}, {0.0f, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenDistance);
        ScreenDistance distance(c.screenDistance);
        trackballs[0]->ViewRight();
        trackballs[1]->ViewBack();
        const osg::Matrixd before[] = {Matrix(first.Get(), &vk::I3DModelDataViewLayer2::GetManualLeftCameraMatrix),
                                       MainCamera(first.Get())};
        EXPECT_EQ(c.result, Pass());
        const osg::Matrixd left = Matrix(first.Get(), &vk::I3DModelDataViewLayer2::GetManualLeftCameraMatrix);
        const osg::Matrixd right = Matrix(first.Get(), &vk::I3DModelDataViewLayer2::GetManualRightCameraMatrix);
        if (c.result < 0) {
            EXPECT_EQ(before[0], left);
            EXPECT_EQ(before[1], MainCamera(first.Get()));
            continue;
        }
        const osg::DisplaySettings* settings = osg::DisplaySettings::instance().get();
        const double scale = 300.0 / c.screenDistance;
        const osg::Matrixd main = MainCamera(first.Get());
        ExpectNear(settings->computeLeftEyeViewImplementation(main, scale), left);
        ExpectNear(settings->computeRightEyeViewImplementation(main, scale), right);
    }
}

TEST_F(PassTest, WithoutATabNothingIsWrittenWithoutALeaderTheFirstLayerFails)
{
    const osg::Matrixd before = MainCamera(first.Get());
    EXPECT_EQ(0, modelpin::PropagateLeadingState(nullptr, View(0), StateOf(leader.Get()).Get()));
    EXPECT_EQ(-1, modelpin::PropagateLeadingState(tab.Get(), View(0), nullptr));
    EXPECT_EQ(before, MainCamera(first.Get()));
    EXPECT_EQ(-7,
              modelpin::ComputeEyeCamera(nullptr, new osg::Camera, 300.0, 1.0, osg::DisplaySettings::instance().get()));
}

TEST_F(PassTest, ALockedTabWhoseModelsAreAllInTheCurrentViewIsLeftAlone)
{
    const osg::Matrixd before = MainCamera(besideLeader.Get());
    // Every view but the current one left empty.
    for (int v = 1; v < 4; ++v) {
        Ref<qvl::ICollection> layers;
        View(v)->GetLayers(layers.OutParam());
        while (layers->GetCount() > 0) {
            View(v)->RemoveLayer(layers->GetItemRef<vk::IDataViewLayer>(0).Get());
            View(v)->GetLayers(layers.OutParam());
        }
    }
    EXPECT_TRUE(modelpin::CollectLockedModelLayers(tab.Get(), View(0)).empty());
    EXPECT_EQ(0, Pass());
    EXPECT_EQ(before, MainCamera(besideLeader.Get()));
}

}  // namespace
