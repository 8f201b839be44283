// The trackball behind a view's 3D models: an OpenSceneGraph trackball that
// keeps centre, rotation and distance but drives no camera of its own. The
// controller feeds it the view's mouse events and reads the pose back after
// every movement.
#pragma once

#include <vk/client/IContext.h>

#include <osgGA/GUIActionAdapter>
#include <osgGA/GUIEventAdapter>
#include <osgGA/TrackballManipulator>

#include <functional>

namespace clipmodelbind {

// Nothing here draws on its own: redraws and pointer warps are the view's.
class OSGEmptyActionAdapter : public osgGA::GUIActionAdapter {
public:
    void requestRedraw() override {}
    void requestContinuousUpdate(bool) override {}
    void requestWarpPointer(float, float) override {}
};

class MyCameraManipulator : public osgGA::TrackballManipulator {
public:
    // One fiftieth of a radian per pixel of mouse motion.
    static constexpr double PixelsPerRadian = 50.0;
    // The home eye stands this far in front of the rotation centre.
    static constexpr float HomeDistance = 300.0f;

    explicit MyCameraManipulator(std::function<void()> onChanged);

    void SetRotationCenter(const osg::Vec3f& center);
    const osg::Vec3f& GetRotationCenter() const { return rotationCenter; }

    // Push, drag or release with one button at (x, y) view pixels.
    int SendMouseEvent(vk::IContext* context, int x, int y, osgGA::GUIEventAdapter::EventType type,
                       osgGA::GUIEventAdapter::MouseButtonMask button);
    void SendMouseEvent(const vk::RectF& viewport, int x, int y, osgGA::GUIEventAdapter::EventType type,
                        osgGA::GUIEventAdapter::MouseButtonMask button);

    void updateCamera(osg::Camera&) override {}
    void setNode(osg::Node* node) override;
    void computeHomePosition(const osg::Camera* camera = nullptr, bool useBoundingBox = false) override;

protected:
    bool performMovement() override;
    void rotateTrackball(const float px0, const float py0, const float px1, const float py1,
                         const float scale) override;

private:
    std::function<void()> OnChanged;
    OSGEmptyActionAdapter actionAdapter;
    osg::Vec3f rotationCenter;
};

// The turn of one drag step from (x0, y0) to (x1, y1) in view pixels:
// vertical motion about x first, then horizontal motion about y.
osg::Quat DragStepRotation(double x0, double y0, double x1, double y1);

}  // namespace clipmodelbind
