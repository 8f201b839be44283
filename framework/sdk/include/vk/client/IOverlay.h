// Overlays: instruments, grids and veils drawn above a view's layers; they
// also receive the view's input before its layers do.
#pragma once

#include <qvl/interfaces/IImage.h>
#include <vk/client/IAppEvent.h>
#include <vk/client/IContext.h>
#include <vk/stereo/IStereoOut.h>

namespace vk {

struct IOverlay : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IOverlay/2.0")
    // Called once per eye or picture, with the canvas units of that pass.
    virtual int Draw(stereoout::IBasic2DRenderer* renderer, IContext* context) = 0;
    virtual int OnMouseEvent(IMouseEvent* event, IContext* context) = 0;
    // The older wheel input.
    virtual int OnMouseWheel(int deltaX, int delta, IContext* context) = 0;
    virtual void Updated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IOverlay() = default;
};

struct IOverlay1 : IOverlay {
    QVL_INTERFACE_ID("com.velquor.vk.IOverlay/2.1")
    virtual int OnMouseWheelEvent(IMouseWheelEvent* event, IContext* context) = 0;

protected:
    ~IOverlay1() = default;
};

struct IOverlay2 : IOverlay1 {
    QVL_INTERFACE_ID("com.velquor.vk.IOverlay/2.2")
    virtual int OnKeyEvent(IKeyEvent* event, IContext* context) = 0;

protected:
    ~IOverlay2() = default;
};

struct IOverlay3 : IOverlay2 {
    QVL_INTERFACE_ID("com.velquor.vk.IOverlay/2.3")
    // A picture for the pass (or none) and its rectangle in canvas units.
    virtual int RenderToImage(IContext* context, qvl::IImage** out, RectF* rect) = 0;

protected:
    ~IOverlay3() = default;
};

}  // namespace vk
