/*
 * Checks the trackball camera manipulator by sending it synthetic mouse events and comparing the
 * resulting rotation, centre and distance with worked values. Most cases start from a manipulator
 * homed on a sphere whose centre is off the origin, so a mix-up of model centre and origin shows.
 * Rotations are compared by what they do to the axes.
 */
#include "CameraManipulator.h"

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Shape>
#include <osg/ShapeDrawable>

namespace {

using clipmodelbind::MyCameraManipulator;
using Event = osgGA::GUIEventAdapter;

const vk::RectF Viewport{0, 0, 800, 600};

osg::ref_ptr<osg::Node> Sphere(const osg::Vec3& center, float radius)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(new osg::ShapeDrawable(new osg::Sphere(center, radius)));
    return geode;
}

// The callback captures this, so the struct must stay where it was built. Set-up itself must
// report no change, since a test below expects a count of exactly two after two events.
struct Trackball {
    int changes = 0;
    osg::ref_ptr<MyCameraManipulator> manipulator = new MyCameraManipulator([this] { ++changes; });

    Trackball()
    {
        manipulator->setNode(Sphere(osg::Vec3(1, 2, 3), 10).get());
        manipulator->home(0.0);
    }

    // The release comes at the end point of the drag, so the whole movement lies in one drag step.
    void Drag(int x0, int y0, int x1, int y1)
    {
        manipulator->SendMouseEvent(Viewport, x0, y0, Event::PUSH, Event::LEFT_MOUSE_BUTTON);
        manipulator->SendMouseEvent(Viewport, x1, y1, Event::DRAG, Event::LEFT_MOUSE_BUTTON);
        manipulator->SendMouseEvent(Viewport, x1, y1, Event::RELEASE, Event::LEFT_MOUSE_BUTTON);
    }
};

// A quaternion and its negative describe the same turn, so comparing components could fail for
// equal rotations; turning the three axes cannot.
void ExpectSameTurn(const osg::Quat& expected, const osg::Quat& actual)
{
    const osg::Vec3d probes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const osg::Vec3d& probe : probes) {
        const osg::Vec3d a = expected * probe;
        const osg::Vec3d b = actual * probe;
        EXPECT_NEAR(a.x(), b.x(), 1e-5);
        EXPECT_NEAR(a.y(), b.y(), 1e-5);
        EXPECT_NEAR(a.z(), b.z(), 1e-5);
    }
}

// The eye lies 300 from the centre against the y axis: 2 - 300 = -298, with x and z unchanged.
TEST(CameraManipulator, HomeLooksAlongYAtTheModelCentreFromAFixedDistance)
{
    Trackball trackball;
    osg::Vec3d eye, center, up;
    trackball.manipulator->getHomePosition(eye, center, up);
    EXPECT_EQ(osg::Vec3d(1, -298, 3), eye);
    EXPECT_EQ(osg::Vec3d(1, 2, 3), center);
    EXPECT_EQ(osg::Vec3d(0, 0, 1), up);
    EXPECT_EQ(osg::Vec3d(1, 2, 3), trackball.manipulator->getCenter());
    EXPECT_NEAR(300.0, trackball.manipulator->getDistance(), 1e-9);
}

// A new node replaces the centre set before it with its own, while a centre set after the node
// survives home.
TEST(CameraManipulator, RotationCentreWithoutNodeIsKeptUntilANodeArrives)
{
    int changes = 0;
    osg::ref_ptr<MyCameraManipulator> manipulator = new MyCameraManipulator([&] { ++changes; });
    manipulator->SetRotationCenter(osg::Vec3f(5, 6, 7));
    EXPECT_EQ(osg::Vec3f(5, 6, 7), manipulator->GetRotationCenter());
    manipulator->setNode(Sphere(osg::Vec3(-4, 0, 2), 1).get());
    EXPECT_EQ(osg::Vec3f(-4, 0, 2), manipulator->GetRotationCenter());
    manipulator->SetRotationCenter(osg::Vec3f(0, 0, 0));
    manipulator->home(0.0);
    EXPECT_EQ(osg::Vec3d(0, 0, 0), manipulator->getCenter());
}

TEST(CameraManipulator, PushAndReleaseInPlaceReportTwiceAndDoNotTurn)
{
    Trackball trackball;
    const osg::Quat before = trackball.manipulator->getRotation();
    trackball.manipulator->SendMouseEvent(Viewport, 300, 200, Event::PUSH, Event::LEFT_MOUSE_BUTTON);
    trackball.manipulator->SendMouseEvent(Viewport, 300, 200, Event::RELEASE, Event::LEFT_MOUSE_BUTTON);
    EXPECT_EQ(2, trackball.changes);
    ExpectSameTurn(before, trackball.manipulator->getRotation());
}

// Every drag step turns the model by the combined quaternion of its two half
// angles, also steps long enough to turn it by more than half a revolution.
TEST(CameraManipulator, DragStepTurnsByOneFiftiethRadianPerPixel)
{
    // At 50 pixels per radian, 200 pixels give 4 radians, beyond half a turn of about 3.14. Moving
    // right turns about negative y, and a growing y coordinate turns about negative x.
    struct Case {
        int dx, dy;
        double angle;
        osg::Vec3d axis;
    };
    const Case cases[] = {
        {50, 0, 1.0, {0, -1, 0}},  {0, 50, 1.0, {-1, 0, 0}},  {-50, 0, 1.0, {0, 1, 0}},
        {200, 0, 4.0, {0, -1, 0}}, {0, -300, 6.0, {1, 0, 0}}, {180, 0, 3.6, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.dx << ", " << c.dy);
        Trackball trackball;
        const osg::Quat before = trackball.manipulator->getRotation();
        trackball.Drag(400, 300, 400 + c.dx, 300 + c.dy);
        // A step multiplies the earlier rotation from the left, so multiplying by the inverse on
        // the right leaves the step alone.
        const osg::Quat increment = trackball.manipulator->getRotation() * before.inverse();
        ExpectSameTurn(osg::Quat(c.angle, c.axis), increment);
    }
}

// The angles are 120 / 50 = 2.4 about x and 170 / 50 = 3.4 about y. Turns about different axes do
// not commute, so swapping the factors would fail.
TEST(CameraManipulator, DiagonalStepTurnsAboutXThenY)
{
    const osg::Quat step = clipmodelbind::DragStepRotation(0, 0, 170, 120);
    const osg::Quat expected =
        osg::Quat(-120.0 / 50, osg::Vec3d(1, 0, 0)) * osg::Quat(-170.0 / 50, osg::Vec3d(0, 1, 0));
    ExpectSameTurn(expected, step);
}

// A step of no length has no axis of its own; the result must be the identity, and a NaN would
// fail the comparison too.
TEST(CameraManipulator, NoTurnWhenTheAngleVanishes)
{
    ExpectSameTurn(osg::Quat(), clipmodelbind::DragStepRotation(10, 10, 10, 10));
}

}  // namespace
