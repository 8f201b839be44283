// A layer that shows one image per render pass, centred on the canvas origin
// at one canvas unit per image pixel (before the layer's shift).
#pragma once

#include <vk/client/IContext.h>

namespace vk {

struct ISingleImageViewLayer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ISingleImageViewLayer/1.0")
    virtual int GetImageRect(IContext* context, RectF* out) = 0;
    // Image pixel position -> canvas point, and back.
    virtual int ImageToCanvas(IContext* context, PointF point, PointF* out) = 0;
    virtual int CanvasToImage(IContext* context, PointF point, PointF* out) = 0;
    virtual void ImageRectChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~ISingleImageViewLayer() = default;
};

}  // namespace vk
