/*
 * Turns a left-button drag into a zoom. The mouse handler stores the start and current corners in
 * canvas coordinates while m_state is 1, and Draw paints the rectangle between them during that
 * time. When the drag ends, ZoomToRect moves and scales the sending view. Each change of the
 * rectangle is announced with "Updated".
 */
#include "ViewZoomInstrument.h"

#include <algorithm>
#include <cmath>

CViewZoomInstrument::CViewZoomInstrument()
    : GUIInstrumentImpl(":/Resources/MagnifyingGlass.png", "Zoom", QCursor(Qt::CrossCursor), -100)
{
}

int CViewZoomInstrument::QueryInterface(const char* id, void** out) { return QueryInstrument(id, out); }

int CViewZoomInstrument::Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext*)
{
    if (m_state != 1 || renderer == nullptr)
        return qvl::STATUS_OK;
    // The corners (10, 50) and then (40, 20) give x 10, y 20, width 30 and height 30.
    const float x = m_first[0], y = m_second[1];
    const float width = m_second[0] - m_first[0], height = m_first[1] - m_second[1];
    renderer->SetColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    renderer->DrawRect(x, y, width, height);
    renderer->SetColor4f(1.0f, 1.0f, 1.0f, 0.2f);
    renderer->FillRect(x, y, width, height);
    return qvl::STATUS_OK;
}

int CViewZoomInstrument::OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context)
{
    QVL_CHECK_PRECOND(event != nullptr);
    int buttons = 0, modifiers = 0, kind = 0;
    event->GetButtons(&buttons);
    event->GetModifiers(&modifiers);
    event->GetEventKind(&kind);
    const bool plainLeft = buttons == vk::BUTTON_LEFT && modifiers == 0;
    int px = 0, py = 0;
    event->GetPosition(&px, &py);
    float canvas[2] = {0.0f, 0.0f};
    auto toCanvas = [&] {
        if (context != nullptr)
            context->ScreenToCanvas(vk::PointF{float(px), float(py)}, canvas);
    };

    if (kind == 5 && plainLeft) {
        toCanvas();
        // Both corners start at the same point, so the rectangle has no size until the first move
        // and shows nothing of an earlier drag.
        std::copy(canvas, canvas + 2, m_first);
        std::copy(canvas, canvas + 2, m_second);
        event->SetHandled();
        m_state = 1;
        FireUpdated();
    } else if (kind == 6 && plainLeft && m_state == 1) {
        toCanvas();
        std::copy(canvas, canvas + 2, m_second);
        event->SetHandled();
        FireUpdated();
    } else if (kind == 7) {
        // Ending a drag depends on m_state alone, not on buttons or modifiers, so a modifier key
        // pressed midway cannot leave the drag open. Outside a drag the event stays unhandled.
        if (m_state != 1) {
            m_state = 0;
            return qvl::STATUS_OK;
        }
        qvl::Ref<qvl::IObject> sender;
        event->GetSender(sender.OutParam());
        if (qvl::Ref<vk::IDataView3> view = qvl::QueryRef<vk::IDataView3>(sender.Get()))
            ZoomToRect(view.Get(), m_first, m_second);
        event->SetHandled();
        // Cleared before the notification, so that a listener that redraws at once no longer gets
        // the rectangle.
        m_state = 0;
        FireUpdated();
    } else if (plainLeft) {
        // Plain left presses, releases and clicks belong to the instrument.
        event->SetHandled();
    }
    return qvl::STATUS_OK;
}

int CViewZoomInstrument::OnMouseWheelEvent(vk::IMouseWheelEvent*, vk::IContext*) { return qvl::STATUS_NOT_IMPLEMENTED; }

int CViewZoomInstrument::IsVisible(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = true;
    return qvl::STATUS_OK;
}

int CViewZoomInstrument::Activate(qvl::IObject*) { return qvl::STATUS_OK; }

int CViewZoomInstrument::Deactivate() { return qvl::STATUS_NOT_IMPLEMENTED; }

int CViewZoomInstrument::ZoomToRect(qvl::IObject* view, const float first[2], const float second[2])
{
    qvl::Ref<vk::IDataView6> target = qvl::QueryRef<vk::IDataView6>(view);
    QVL_CHECK_PRECOND(target);
    // The shift is the negated centre of the rectangle: corners (10, 50) and (40, 20) give (-25,
    // -35). The order of the corners does not matter.
    const float shift[2] = {-(first[0] + second[0]) * 0.5f, -(first[1] + second[1]) * 0.5f};
    int viewport[4] = {0, 0, 0, 0};
    target->GetViewport(nullptr, viewport);
    // Adding 1 keeps the divisor from being zero when the corners coincide. A 30 by 30 rectangle
    // in an 800 by 600 viewport gives 800/31 and 600/31; the smaller, about 19.4, is used so that
    // both sides fit.
    const float byWidth = float(viewport[2]) / (std::fabs(second[0] - first[0]) + 1.0f);
    const float byHeight = float(viewport[3]) / (std::fabs(second[1] - first[1]) + 1.0f);
    const float scale = byHeight < byWidth ? byHeight : byWidth;
    target->SetCanvasShift(shift);
    target->SetScale(scale);
    return qvl::STATUS_OK;
}

void CViewZoomInstrument::FireUpdated()
{
    m_events.Fire(vk::IGUIInstrument::IID(), "Updated", static_cast<vk::IGUIInstrument*>(this), nullptr);
}
