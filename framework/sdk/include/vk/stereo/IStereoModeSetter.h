// The stereo mode setter: the OpenGL state that keeps the two eyes of a
// stereo frame apart (colour masks, row stencil, quad-buffer back buffers).
// Every call works on the GL context current on the calling thread.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace stereomodesetter {

// Setter modes.
enum StereoModeSetterMode : int {
    SETTER_MODE_MONO = 0,
    SETTER_MODE_ANAGLYPH = 1,
    SETTER_MODE_STENCIL_ROWS = 2,
    SETTER_MODE_SHADER_ROWS = 3,  // reserved, never supported
    SETTER_MODE_QUAD_BUFFER = 4,
};

// Eyes of SelectEye.
enum StereoEye : int {
    EYE_BOTH = 0,
    EYE_LEFT = 1,
    EYE_RIGHT = 2,
};

// Colour-channel codes of SetAnaglyphMasks: red 1, green 2, blue 4, alpha 8.
enum ChannelCode : int {
    CHANNELS_RED = 9,
    CHANNELS_GREEN = 10,
    CHANNELS_BLUE = 12,
    CHANNELS_CYAN = 14,
    CHANNELS_ALL = 15,
};

struct IStereoModeSetter : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IStereoModeSetter/0.2")
    // 0 when the mode can be set on the current context, else negative.
    virtual int IsModeSupported(int mode) = 0;
    virtual int SetMode(int mode) = 0;
    virtual int GetMode(int* out) = 0;
    virtual int SetAnaglyphMasks(int leftChannels, int rightChannels) = 0;
    // The viewport just set, window coordinates with the origin bottom left.
    virtual int SetRowParity(int x, int y, int width, int height) = 0;
    // Clears the buffers and prepares the separation of this frame.
    virtual int BeginFrame(bool swapEyes) = 0;
    virtual int SelectEye(int eye) = 0;
    // Presenting the back buffer stays with the caller.
    virtual int EndFrame() = 0;

protected:
    ~IStereoModeSetter() = default;
};

// The exported class object; it answers the setter's identifier too.
struct IStereoModeSetterClass : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IStereoModeSetter/0.2")
    // A new setter for the GL context current now.
    virtual int Create(IStereoModeSetter** out) = 0;

protected:
    ~IStereoModeSetterClass() = default;
};

constexpr const char* kStereoModeSetterContract = "com.velquor.vk.StereoModeSetterContract/1.0";
constexpr const char* kStereoModeSetterClassId = "com.velquor.vk.QTOpenGLStereoModeSetterClass/2.0";

}  // namespace stereomodesetter
