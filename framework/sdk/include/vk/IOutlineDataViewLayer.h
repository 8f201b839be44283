// The contour layer: shows one markup data item over the picture layer
// beneath it (its base layer), following the base layer's video frame.
#pragma once

#include <vk/IContour2dData.h>
#include <vk/IPenKit.h>
#include <vk/client/IDataViewLayer.h>

namespace vk {

// Gives the pen and brush of each contour; handed over as this interface
// and never looked up by identifier.
struct I2dContourRenderFunction : qvl::IObject {
    // Either out pointer may be null.
    virtual int GetPenAndBrush(I2dContour* contour, IPen** pen, IBrush** brush) = 0;

protected:
    ~I2dContourRenderFunction() = default;
};

struct IOutlineDataViewLayer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IOutlineDataViewLayer/1.0")
    // The layer whose image pixels the contour points are; null for none.
    virtual int SetBaseLayer(IDataViewLayer* layer) = 0;
    virtual int GetBaseLayer(IDataViewLayer** out) = 0;
    virtual void FrameIndexChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int GetFrameIndex(int* out) = 0;
    virtual void BaseLayerChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IOutlineDataViewLayer() = default;
};

struct IOutlineDataViewLayer1 : IOutlineDataViewLayer {
    QVL_INTERFACE_ID("com.velquor.vk.IOutlineDataViewLayer/1.1")
    // The contours of the current frame and the view whose last drawn
    // polygon holds the canvas point (odd-even rule).
    virtual int GetContoursAt(const PointF* canvasPoint, int view, qvl::ICollection** out) = 0;
    virtual int SetSelectedContour(I2dContour* contour) = 0;
    virtual int GetSelectedContour(I2dContour** out) = 0;
    // clear true forgets the hidden contour.
    virtual int SetHiddenContour(I2dContour* contour, bool clear) = 0;
    virtual int SetRenderFunction(I2dContourRenderFunction* function) = 0;
    virtual int Refresh() = 0;

protected:
    ~IOutlineDataViewLayer1() = default;
};

}  // namespace vk
