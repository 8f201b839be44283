// Everything the headset shows: a composite viewer with one view per eye on
// one window over the headset's display. Each eye renders the frame quad,
// carrying that eye's picture, from the tracked head position into an eye
// texture, which a warp camera draws through the distortion mesh into the
// eye's half of the window.
//
// The pictures cross threads through a staging copy: the GUI thread writes
// sizes and pixels into the staging buffers under the viewer lock, and the
// frame thread moves them into the frame images under the same lock before
// each frame. The frame images, which the frame thread uploads to the
// textures, are therefore touched by the frame thread alone.
#pragma once

#include "OculusCallbacks.h"
#include "OculusDevice.h"

#include <qvl/ObjectImpl.h>

#include <OpenThreads/Mutex>
#include <osg/Image>
#include <osg/MatrixTransform>
#include <osg/Texture2D>
#include <osgViewer/CompositeViewer>
#include <osgViewer/View>

#include <vector>

class COculusViewerManager : public qvl::IObjectBase {
public:
    COculusViewerManager();
    virtual ~COculusViewerManager();

    QVL_IMPLEMENT_REFCOUNT(COculusViewerManager)
    int QueryInterface(const char* id, void** out) override;

    // False when the headset window could not be opened (no headset layer,
    // no headset or no window system): nothing is shown then.
    bool IsValid() const { return m_valid; }
    osg::ref_ptr<osgViewer::CompositeViewer> GetViewer() const { return m_viewer; }

    // GUI thread. Formats other than GL_RGB, GL_BGR, GL_RGBA and GL_BGRA
    // are refused (-11); a zero or negative size is refused (-7).
    int SetFrameSize(GLenum pixelFormat, int width, int height);
    // GUI thread; null pixels are refused (-4).
    int SetMonoFrame(const void* pixels);
    int SetStereoFrame(const void* leftPixels, const void* rightPixels);

    // Frame thread, before each frame: takes the staged pictures, then
    // samples the head pose and places both eye cameras.
    void UpdateEyeViews();
    // The staged size and pictures into the frame images (frame thread).
    void ApplyStagedFrames();

    // For inspection.
    osg::Image* FrameImage(int eye) const { return m_frameImage[eye].get(); }
    osg::Matrixd FrameTransform() const { return m_frameTransform->getMatrix(); }
    osg::Camera* TextureCamera(int eye) const { return m_textureCamera[eye].get(); }
    OculusDevice* Device() const { return m_device.get(); }
    OculusSwapCallback* SwapCallback() const { return m_swapCallback.get(); }
    static int BytesPerPixel(GLenum pixelFormat);

private:
    void InitViewer();
    void BuildFrameScene();
    int CopyFrame(int eye, const void* pixels);

    osg::ref_ptr<osgViewer::CompositeViewer> m_viewer;
    osg::ref_ptr<OculusDevice> m_device;
    osg::ref_ptr<OculusSwapCallback> m_swapCallback;
    osg::ref_ptr<osgViewer::View> m_view[2];
    osg::ref_ptr<osg::Camera> m_textureCamera[2];
    osg::ref_ptr<osg::MatrixTransform> m_frameTransform;
    osg::ref_ptr<osg::Texture2D> m_frameTexture[2];
    osg::ref_ptr<osg::Image> m_frameImage[2];
    osg::ref_ptr<osg::Group> m_frameGroup[2];
    GLenum m_pixelFormat = 0;
    int m_width = 0;
    int m_height = 0;
    OpenThreads::Mutex m_viewerLock;

    // Guarded by the viewer lock.
    struct Staged {
        std::vector<unsigned char> pixels;
        bool fresh = false;
    };
    Staged m_staged[2];
    bool m_sizeStaged = false;
    bool m_valid = false;
};
