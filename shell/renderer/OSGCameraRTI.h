// The camera through which a 3D scene of a view is drawn off screen into an
// RGBA picture in memory: a plain osg::Camera with one image attached to
// its colour buffer, as large as its viewport.
#pragma once

#include <osg/Camera>
#include <osg/GraphicsContext>
#include <osg/Image>

class COSGCameraRTI : public osg::Camera {
public:
    // Reads the width, height and double-buffer flag of the traits.
    explicit COSGCameraRTI(const osg::GraphicsContext::Traits& traits);

    // Image, viewport and render target of the new size; -4 when no viewer
    // has drawn with the camera yet (image and viewport are resized anyway).
    int Resize(int width, int height);

    osg::Image* GetImage() const { return m_image.get(); }

protected:
    ~COSGCameraRTI() override;

private:
    osg::ref_ptr<osg::Image> m_image;
};
