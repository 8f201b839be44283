// The headset output server's face: a client starts it, tells it the size
// and pixel format of the pictures to come and hands it one picture (mono)
// or a pair (stereo) per frame; the pictures are copied before each call
// returns.
#pragma once

#include <qvl/interfaces/IObject.h>

#include <GL/gl.h>

namespace vk::oculus {

// The contract's name carries its historical spelling: both the server's
// export and every client's import name it exactly so, and must keep to it.
constexpr const char* kHeadsetFeedContract = "com.velquor.vk.oculus.HeadsetFeedContrart/1.0";

struct IHeadsetFeed : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.oculus.IHeadsetFeed/1.0")
    // Whether the headset layer reports a headset attached.
    virtual bool IsAvailable() = 0;
    virtual int Start() = 0;
    virtual int Stop() = 0;
    // GL_RGB, GL_BGR, GL_RGBA or GL_BGRA at 8 bits per sample; any other
    // format is refused (-11).
    virtual int SetFrameSize(GLenum pixelFormat, int width, int height) = 0;
    virtual int SetMonoFrame(const void* pixels) = 0;
    virtual int SetStereoFrame(const void* leftPixels, const void* rightPixels) = 0;

protected:
    ~IHeadsetFeed() = default;
};

}  // namespace vk::oculus
