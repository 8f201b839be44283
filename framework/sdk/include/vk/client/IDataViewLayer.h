// The layers of a data view: each turns one data item into one picture per
// render pass and says where on the view's canvas it lies. Also the message
// that carries layers in view events.
#pragma once

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/IString.h>
#include <vk/client/IAppEvent.h>
#include <vk/client/IContext.h>

#include <cstdint>

namespace vk {

struct IData;
struct IDataViewLayerState;
namespace server {
struct IFramePileBase;
}

#ifndef VK_LAYER_EVENT_OPERATION
#define VK_LAYER_EVENT_OPERATION(Name)                                                                                 \
    virtual void Name(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0
#endif

struct IDataViewLayer : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataViewLayer/1.0")
    // A view calls these when the layer becomes selected in it and when it
    // loses that selection (or is removed while selected).
    virtual int OnAttachedToView(qvl::IObject* view) = 0;
    virtual int OnDetachedFromView(qvl::IObject* view) = 0;
    virtual int OnViewActivated() = 0;
    virtual int OnViewDeactivated() = 0;
    virtual int GetData(IData** out) = 0;
    virtual int GetTitle(qvl::IString** out) = 0;
    VK_LAYER_EVENT_OPERATION(TitleChanged);
    virtual int RenderDefault(IContext* context, qvl::IImage** out, RectF* imageRect) = 0;
    // Input; a layer that takes the event marks it handled.
    virtual int OnMouseEvent(IMouseEvent* event, IContext* context) = 0;
    virtual int OnMouseWheel(IMouseWheelEvent* event, IContext* context) = 0;
    virtual int GetState(IDataViewLayerState** out) = 0;
    virtual int SetState(IDataViewLayerState* state) = 0;
    VK_LAYER_EVENT_OPERATION(Updated);
    virtual int GetRectShift(float out[2]) = 0;
    virtual int SetRectShift(const float shift[2]) = 0;
    virtual int GetOpacity(uint8_t* out) = 0;
    virtual int SetOpacity(uint8_t opacity) = 0;
    VK_LAYER_EVENT_OPERATION(RectShiftChanged);
    VK_LAYER_EVENT_OPERATION(AlphaChanged);

protected:
    ~IDataViewLayer() = default;
};

struct IDataViewLayer1 : IDataViewLayer {
    QVL_INTERFACE_ID("com.velquor.vk.IDataViewLayer/1.1")
    // The pictures the render core drew for the layer in its last frame.
    virtual int SetRenderedFrame(server::IFramePileBase* stack) = 0;

protected:
    ~IDataViewLayer1() = default;
};

struct IDataViewLayer2 : IDataViewLayer1 {
    QVL_INTERFACE_ID("com.velquor.vk.IDataViewLayer/1.2")
    // The picture for the pass's frame code (or none), its rectangle and the
    // part of the canvas it covers; clipRect may be null.
    virtual int Render(IContext* context, qvl::IImage** out, RectF* imageRect, RectF* clipRect) = 0;

protected:
    ~IDataViewLayer2() = default;
};

struct IDataViewLayer3 : IDataViewLayer2 {
    QVL_INTERFACE_ID("com.velquor.vk.IDataViewLayer/1.3")
    virtual int GetVisible(bool* out) = 0;
    virtual int SetVisible(bool visible) = 0;
    VK_LAYER_EVENT_OPERATION(VisibleChanged);

protected:
    ~IDataViewLayer3() = default;
};

struct IDataViewLayer4 : IDataViewLayer3 {
    QVL_INTERFACE_ID("com.velquor.vk.IDataViewLayer/1.4")
    virtual int OnKeyEvent(IKeyEvent* event, IContext* context) = 0;

protected:
    ~IDataViewLayer4() = default;
};

struct IDataViewLayer5 : IDataViewLayer4 {
    QVL_INTERFACE_ID("com.velquor.vk.IDataViewLayer/1.5")
    virtual int GetRotation(float* degrees) = 0;
    virtual int SetRotation(float degrees) = 0;

protected:
    ~IDataViewLayer5() = default;
};

struct IDataViewLayer6 : IDataViewLayer5 {
    QVL_INTERFACE_ID("com.velquor.vk.IDataViewLayer/1.6")
    // True when the view must repaint at once on the layer's "Updated".
    virtual bool NeedsImmediateRepaint() = 0;

protected:
    ~IDataViewLayer6() = default;
};

struct IDataViewLayerMessage : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IDataViewLayerMessage/1.0")
    virtual int GetSender(qvl::IObject** out) = 0;
    // The only layer, or null when there are none or several.
    virtual int GetLayer(qvl::IObject** out) = 0;

protected:
    ~IDataViewLayerMessage() = default;
};

struct IDataViewLayerMessage1 : IDataViewLayerMessage {
    QVL_INTERFACE_ID("com.velquor.vk.IDataViewLayerMessage/1.1")
    virtual int GetLayers(qvl::ICollection2** out) = 0;

protected:
    ~IDataViewLayerMessage1() = default;
};

}  // namespace vk
