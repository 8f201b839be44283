/*
 * Synthetic mouse events enter through SendMouseEvent and go to the base trackball's handle(),
 * which calls back into performMovement and rotateTrackball when a drag calls for it. The
 * resulting pose stays in the base class, and OnChanged tells the owner to read it. setNode and
 * SetRotationCenter both write rotationCenter, from which computeHomePosition derives the home
 * pose, so the later of the two calls decides the centre.
 */
#include "CameraManipulator.h"

#include <qvl/Result.h>

#include <cmath>

namespace clipmodelbind {

// onChanged must hold a callable: performMovement invokes it without a test, and an empty
// std::function throws.
MyCameraManipulator::MyCameraManipulator(std::function<void()> onChanged)
    : osgGA::TrackballManipulator(DEFAULT_SETTINGS), OnChanged(std::move(onChanged)), rotationCenter(0, 0, 0)
{
    setAllowThrow(true);
}

// Without a node only the centre is stored, because computeHomePosition returns early, and a later
// setNode with a node replaces it.
void MyCameraManipulator::SetRotationCenter(const osg::Vec3f& center)
{
    rotationCenter = center;
    computeHomePosition(nullptr, (_flags & COMPUTE_HOME_USING_BBOX) != 0);
}

int MyCameraManipulator::SendMouseEvent(vk::IContext* context, int x, int y, osgGA::GUIEventAdapter::EventType type,
                                        osgGA::GUIEventAdapter::MouseButtonMask button)
{
    QVL_RETURN_EPOINTER_IF_NULL(context);
    vk::RectF viewport{};
    QVL_FORWARD_FAILURE(context->GetViewport(&viewport));
    SendMouseEvent(viewport, x, y, type, button);
    return 0;
}

void MyCameraManipulator::SendMouseEvent(const vk::RectF& viewport, int x, int y,
                                         osgGA::GUIEventAdapter::EventType type,
                                         osgGA::GUIEventAdapter::MouseButtonMask button)
{
    // Allocated with a reference count because the base class keeps recent events beyond this
    // call; rotateTrackball reads them as _ga_t0 and _ga_t1.
    osg::ref_ptr<osgGA::GUIEventAdapter> event = new osgGA::GUIEventAdapter;
    event->setEventType(type);
    event->setX(static_cast<float>(x));
    event->setY(static_cast<float>(y));
    event->setButton(button);
    event->setButtonMask(button);
    event->setInputRange(viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height);
    handle(*event, actionAdapter);
}

void MyCameraManipulator::setNode(osg::Node* node)
{
    if (node != _node.get())
        _node = node;
    if (_node.valid()) {
        const osg::BoundingSphere& bound = _node->getBound();
        _modelSize = bound.radius();
        rotationCenter = bound.center();
    } else {
        _modelSize = 0.0;
    }
    if (getAutoComputeHomePosition())
        computeHomePosition(nullptr, (_flags & COMPUTE_HOME_USING_BBOX) != 0);
}

void MyCameraManipulator::computeHomePosition(const osg::Camera*, bool)
{
    if (getNode() == nullptr)
        return;
    const osg::Vec3f& c = rotationCenter;
    // A centre of (10, 20, 30) puts the eye at (10, -280, 30), looking along +y with z up.
    const osg::Vec3d eye(c.x() + 0.0f, c.y() - HomeDistance, c.z() + 0.0f);
    setHomePosition(eye, osg::Vec3d(c), osg::Vec3d(0, 0, 1), getAutoComputeHomePosition());
}

bool MyCameraManipulator::performMovement()
{
    // The base moves first so that the callback reads the new pose; it runs even when moved is
    // false.
    const bool moved = osgGA::TrackballManipulator::performMovement();
    OnChanged();
    return moved;
}

osg::Quat DragStepRotation(double x0, double y0, double x1, double y1)
{
    // Half angles, as quaternions need: dragging from y 100 to y 50 gives a = 50 / 50 * 0.5 = 0.5,
    // a turn of 1 radian about x.
    const double a = (y0 - y1) / MyCameraManipulator::PixelsPerRadian * 0.5;
    const double b = (x0 - x1) / MyCameraManipulator::PixelsPerRadian * 0.5;
    const osg::Quat combined(std::sin(a) * std::cos(b), std::cos(a) * std::sin(b), -std::sin(a) * std::sin(b),
                             std::cos(a) * std::cos(b));
    // Angle and axis of the combined turn. The vector part of a unit
    // quaternion is the axis scaled by the sine of the half angle, which is
    // never negative for an angle in [0, 2 pi]; dividing by the sine of the
    // full angle would reverse the axis of every turn beyond pi.
    const float angle = 2.0f * static_cast<float>(std::acos(combined.w()));
    const float s = std::sin(angle / 2.0f);
    osg::Vec3d axis(1, 0, 0);
    // Without motion s is 0 and the division would be undefined, so the x axis stands in for a
    // turn of practically nothing.
    if (std::fabs(s) >= 0.0001f) {
        axis = osg::Vec3d(combined.x(), combined.y(), combined.z()) / s;
        axis.normalize();
    }
    return osg::Quat(angle, axis);
}

// The normalised coordinates and the scale are ignored in favour of raw pixels, so a drag of given
// length turns the model equally in views of different size.
void MyCameraManipulator::rotateTrackball(const float, const float, const float, const float, const float)
{
    if (!_ga_t0.valid() || !_ga_t1.valid())
        return;
    // _ga_t1 is the older event and _ga_t0 the newer; exchanging them would reverse the drag.
    const osg::Quat increment = DragStepRotation(_ga_t1->getX(), _ga_t1->getY(), _ga_t0->getX(), _ga_t0->getY());
    setRotation(increment * getRotation());
}

}  // namespace clipmodelbind
