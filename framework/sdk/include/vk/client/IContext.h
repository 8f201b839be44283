// The context of one render pass or one input event of a data view: which
// pass, which picture, and the mapping between widget pixels and canvas
// units at the moment the context was made.
#pragma once

#include <qvl/interfaces/IObject.h>
#include <vk/stereo/ILayerRenderingData.h>

namespace vk {

struct IDataView;

// x, y, width, height. Pass rectangles are in widget pixels (origin top left,
// y down); image and clip rectangles of layers are in canvas units.
using RectF = stereoout::RectF;

struct PointF {
    float x;
    float y;
};

// Pass kinds; the same number is the image list kind of the stereo output.
enum PassKind : int {
    PASS_NONE = 0,        // whole-widget context; list kind of an unknown mono option
    PASS_MONO_LEFT = 1,   // mono option 0
    PASS_MONO_RIGHT = 2,  // mono option 1
    PASS_MONO_BOTH = 3,   // mono option 2: both pictures side by side
    PASS_STEREO = 4,
};

// Frame codes: the picture a layer draws for a pass.
enum FrameCode : int {
    FRAME_NONE = 0,
    FRAME_LEFT_EYE = 1,
    FRAME_RIGHT_EYE = 2,
    FRAME_MONO_LEFT = 4,
    FRAME_MONO_RIGHT = 5,
};

struct IContext : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IContext/1.0")
    virtual int GetPassKind(int* out) = 0;
    virtual int GetFrame(int* out) = 0;
    // The pass rectangle in widget pixels.
    virtual int GetViewport(RectF* out) = 0;
    // The canvas rectangle seen in the pass; x, y is its bottom-left corner.
    virtual int GetVisibleCanvasRect(RectF* out) = 0;
    virtual int GetScale(float* out) = 0;
    virtual int GetCanvasShift(float out[2]) = 0;
    virtual int ScreenToCanvas(PointF point, float out[2]) = 0;
    virtual int CanvasToScreen(PointF point, float out[2]) = 0;

protected:
    ~IContext() = default;
};

struct IContext1 : IContext {
    QVL_INTERFACE_ID("com.velquor.vk.IContext/1.1")
    // Null with result 0 once the view is gone.
    virtual int GetDataView(IDataView** out) = 0;

protected:
    ~IContext1() = default;
};

}  // namespace vk
