// The veil a data view shows while it follows another station: the whole
// visible canvas under half-transparent black; it takes no input.
#pragma once

#include <vk/client/IOverlay.h>

#include <qvl/ObjectImpl.h>

class CLockingOverlay : public vk::IOverlay3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CLockingOverlay)
    int QueryInterface(const char* id, void** out) override;

    int Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int OnMouseEvent(vk::IMouseEvent*, vk::IContext*) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int OnMouseWheel(int, int, vk::IContext*) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    QVL_IMPLEMENT_EVENT(vk::IOverlay, Updated, "Updated")
    int OnMouseWheelEvent(vk::IMouseWheelEvent*, vk::IContext*) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int OnKeyEvent(vk::IKeyEvent*, vk::IContext*) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    // The veil is drawn, never composed as a picture.
    int RenderToImage(vk::IContext*, qvl::IImage**, vk::RectF*) override { return qvl::STATUS_OK; }
};
