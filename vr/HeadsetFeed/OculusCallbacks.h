// The callbacks that keep the distortion pass current: before each warp
// camera draws, the timewarp matrices are recomputed; each eye rotation
// uniform follows its matrix; each buffer swap ends the layer's frame timing
// and starts it for the next frame.
#pragma once

#include "OculusDevice.h"

#include <osg/Camera>
#include <osg/GraphicsContext>
#include <osg/Uniform>
#include <osg/observer_ptr>

#include <atomic>

class WarpCameraPreDrawCallback : public osg::Camera::DrawCallback {
public:
    explicit WarpCameraPreDrawCallback(OculusDevice* device) : m_device(device) {}
    void operator()(osg::RenderInfo& renderInfo) const override;

private:
    osg::observer_ptr<OculusDevice> m_device;
};

class EyeRotationCallback : public osg::Uniform::Callback {
public:
    EyeRotationCallback(int which, OculusDevice* device, int eye) : m_which(which), m_device(device), m_eye(eye) {}
    void operator()(osg::Uniform* uniform, osg::NodeVisitor* visitor) override;

private:
    int m_which;
    OculusDevice* m_device;
    int m_eye;
};

class OculusSwapCallback : public osg::GraphicsContext::SwapCallback {
public:
    explicit OculusSwapCallback(OculusDevice* device) : m_device(device) {}
    void swapBuffersImplementation(osg::GraphicsContext* context) override;
    int frameIndex() const { return m_frameIndex.load(); }

private:
    osg::observer_ptr<OculusDevice> m_device;
    std::atomic<int> m_frameIndex{0};
};
