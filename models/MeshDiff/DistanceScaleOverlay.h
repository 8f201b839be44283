// The overlay of the comparison view: draws the colour scale, lets the user
// drag its limits and move it with keys, and passes right clicks and the
// distance label to the difference instrument.
#pragma once

#include "DifferenceInstrument.h"
#include "IVisualScale.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <vk/client/IOverlay.h>

namespace meshdiff {

class DistanceScaleOverlay : public vk::IOverlay3, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(DistanceScaleOverlay)
public:
    DistanceScaleOverlay(IVisualScale* scale, CModelDifferenceInstrument* instrument,
                         int32_t delivery = qvl::DELIVERY_OWNER_THREAD);
    virtual ~DistanceScaleOverlay();

    int QueryInterface(const char* id, void** out) override;

    int Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override;
    int OnMouseWheel(int, int, vk::IContext*) override { return -2; }
    void Updated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override;
    int OnMouseWheelEvent(vk::IMouseWheelEvent*, vk::IContext*) override { return -2; }
    int OnKeyEvent(vk::IKeyEvent* event, vk::IContext* context) override;
    int RenderToImage(vk::IContext* context, qvl::IImage** out, vk::RectF* rect) override;

private:
    void FireUpdated(qvl::NotifyData&);
    int SetResizeCursor();
    void RestoreCursor();
    int ToCanvas(vk::IContext* context, const int position[2], float out[2]);

    qvl::NotifyWeakRef<IVisualScale> m_visualScale;
    qvl::NotifyWeakRef<CModelDifferenceInstrument> m_instrument;
    int m_pressPosition[2] = {0, 0};
    int m_dragPosition[2] = {0, 0};
    bool m_dragging = false;
    bool m_hovering = false;
    int m_cursorOverrides = 0;
};

}  // namespace meshdiff
