// The headset as the viewer sees it: the one object that talks to the
// headset layer. It opens the headset (an emulated one when none is
// attached), derives the eye textures' size, the projections and eye
// offsets, samples the head pose once per frame, keeps the layer's frame
// timing running and describes the headset window. The builders of the
// distortion pass live in OculusDistortion.cpp.
#pragma once

#include "HeadsetLayer.h"

#include <osg/Camera>
#include <osg/GraphicsContext>
#include <osg/Matrixd>
#include <osg/Matrixf>
#include <osg/Program>
#include <osg/Quat>
#include <osg/Referenced>
#include <osg/Texture2D>
#include <osg/Vec3f>

#include <string>
#include <vector>

class OculusDevice : public osg::Referenced {
public:
    OculusDevice(float nearClip, float farClip, float pixelsPerDisplayPixel, bool timewarpEnabled);

    // False when neither a headset nor an emulated one could be opened (or
    // the headset layer is missing): nothing else of the device is usable.
    bool valid() const { return m_hmd != nullptr; }

    int panelWidth() const { return m_panel.w; }
    int panelHeight() const { return m_panel.h; }
    int targetWidth() const { return m_target.w; }
    int targetHeight() const { return m_target.h; }
    osg::Matrixd leftProjectionMatrix() const { return osg::Matrixd(m_leftProjection); }
    osg::Matrixd rightProjectionMatrix() const { return osg::Matrixd(m_rightProjection); }
    osg::Matrixd leftEyeShiftMatrix() const { return osg::Matrixd::translate(osg::Vec3d(m_leftEyeShift)); }
    osg::Matrixd rightEyeShiftMatrix() const { return osg::Matrixd::translate(osg::Vec3d(m_rightEyeShift)); }

    void sampleHeadPose(unsigned int frameIndex);
    const osg::Vec3f& headPosition() const { return m_headPosition; }
    const osg::Quat& headOrientation() const { return m_headOrientation; }
    void recenter();
    void startFrameTiming(unsigned int frameIndex);
    void finishFrameTiming();
    bool frameTimingActive() const { return m_frameTimingActive; }
    int renderSlotOf(int eye) const;
    int headsetScreenIndex() const;
    osg::GraphicsContext::Traits* windowTraits() const;

    // The distortion pass (OculusDistortion.cpp).
    osg::Camera* makeEyeTextureCamera(osg::Texture2D* texture, int eye, osg::Transform::ReferenceFrame frame,
                                      osg::GraphicsContext* context) const;
    osg::Camera* makeWarpCamera(double left, double right, double bottom, double top,
                                osg::GraphicsContext* context) const;
    osg::Program* makeWarpProgram() const;
    osg::Geode* makeWarpMesh(int eye, osg::Program* program, int x, int y, int width, int height, bool split);
    void bindWarpUniforms(osg::StateSet* stateSet, osg::Program* program, osg::Texture2D* texture, int eye) const;
    void waitForTimewarpPoint();
    // The eye's start (0) or end (1) timewarp matrix, row-major as the layer
    // gives it.
    const ovrMatrix4f& timewarpMatrix(int eye, int which) const { return m_timewarp[eye * 2 + which]; }
    ovrVector2f uvScale(int eye) const { return m_uv[eye][0]; }
    ovrVector2f uvOffset(int eye) const { return m_uv[eye][1]; }
    bool timewarpEnabled() const { return m_timewarpEnabled; }

protected:
    ~OculusDevice() override;

private:
    const HeadsetLayer* m_layer = nullptr;
    ovrHmd m_hmd = nullptr;
    ovrSizei m_panel{0, 0};
    ovrSizei m_target{0, 0};
    ovrEyeRenderDesc m_eyeRenderDesc[2]{};
    ovrVector2f m_uv[2][2]{};
    ovrFrameTiming m_frameTiming{};
    ovrPosef m_eyePoses[2]{};
    ovrMatrix4f m_timewarp[4]{};
    osg::Matrixf m_leftProjection;
    osg::Matrixf m_rightProjection;
    osg::Vec3f m_leftEyeShift;
    osg::Vec3f m_rightEyeShift;
    osg::Vec3f m_headPosition;
    osg::Quat m_headOrientation;
    float m_nearClip;
    float m_farClip;
    bool m_timewarpEnabled;
    bool m_frameTimingActive = false;
};

// A row-major matrix of the headset layer as OpenSceneGraph holds it.
osg::Matrixf ToOsgMatrix(const ovrMatrix4f& m);

// The names of the desktop's displays, in the order the display system
// lists them. X has one display per screen: its screens, named ":N.S".
std::vector<std::string> listDesktopDisplays();
