/*
 * Drags the canvas of a data view with the left mouse button. OnMouseEvent sorts events by kind
 * into StartPan, MovePan and EndPan; the first saves the start point and shift that MovePan works
 * from, so it has to run before it. Each move computes the shift from the drag's start and not
 * from the previous move, so rounding errors do not add up.
 */
#include "ViewPanInstrument.h"

namespace {

float ScaleOf(vk::IDataView3* view)
{
    // Stays 1 if the view writes no scale, so that MovePan does not divide by an unset value.
    float scale = 1.0f;
    view->GetScale(&scale);
    return scale;
}

}  // namespace

CViewPanInstrument::CViewPanInstrument()
    : GUIInstrumentImpl(":/Resources/DragHand.png", "Pan", QCursor(Qt::OpenHandCursor), -100), m_currentCursor(m_cursor)
{
}

int CViewPanInstrument::QueryInterface(const char* id, void** out) { return QueryInstrument(id, out); }

int CViewPanInstrument::Draw(stereoout::IBasic2DRenderer*, vk::IContext*) { return qvl::STATUS_NOT_IMPLEMENTED; }

int CViewPanInstrument::OnMouseEvent(vk::IMouseEvent* event, vk::IContext*)
{
    QVL_CHECK_PRECOND(event != nullptr);
    qvl::Ref<qvl::IObject> sender;
    event->GetSender(sender.OutParam());
    qvl::Ref<vk::IDataView3> view = qvl::QueryRef<vk::IDataView3>(sender.Get());
    QVL_RETURN_EPOINTER_IF_NULL(view);

    int buttons = 0, modifiers = 0, kind = 0;
    event->GetButtons(&buttons);
    event->GetModifiers(&modifiers);
    // An exact match: left together with another button or a modifier key is passed over too, and
    // the event is not marked handled.
    if (buttons != vk::BUTTON_LEFT || modifiers != 0)
        return qvl::STATUS_OK;
    event->GetEventKind(&kind);
    int x = 0, y = 0;
    event->GetPosition(&x, &y);
    // Kinds 5, 6 and 7 begin, continue and end a pan; other kinds return before SetHandled.
    switch (kind) {
    case 5:
        StartPan(view.Get(), x, y);
        break;
    case 6:
        MovePan(view.Get(), x, y);
        break;
    case 7:
        EndPan(view.Get(), x, y);
        break;
    default:
        return qvl::STATUS_OK;
    }
    event->SetHandled();
    return qvl::STATUS_OK;
}

int CViewPanInstrument::OnMouseWheelEvent(vk::IMouseWheelEvent*, vk::IContext*) { return qvl::STATUS_NOT_IMPLEMENTED; }

int CViewPanInstrument::IsVisible(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = true;
    return qvl::STATUS_OK;
}

int CViewPanInstrument::Activate(qvl::IObject*) { return qvl::STATUS_OK; }

int CViewPanInstrument::Deactivate() { return qvl::STATUS_NOT_IMPLEMENTED; }

int CViewPanInstrument::OnKeyEvent(vk::IKeyEvent*, vk::IContext*) { return qvl::STATUS_OK; }

int CViewPanInstrument::GetCurrentCursor(const QCursor** out)
{
    // The caller gets a pointer to the member, valid as long as the instrument lives, and must not
    // delete it.
    QVL_CHECK_PRECOND(out != nullptr);
    *out = &m_currentCursor;
    return qvl::STATUS_OK;
}

int CViewPanInstrument::RenderToImage(vk::IContext*, qvl::IConstImage**, vk::RectF*) { return qvl::STATUS_OK; }

int CViewPanInstrument::IsExclusiveFor(vk::IData*, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = false;
    return qvl::STATUS_OK;
}

int CViewPanInstrument::StartPan(vk::IDataView3* view, int x, int y)
{
    QVL_CHECK_PRECOND(view != nullptr);
    float shift[2] = {0.0f, 0.0f};
    view->GetCanvasShift(shift);
    const float scale = ScaleOf(view);
    // Kept in screen pixels, with the screen's y axis pointing down.
    m_savedShift[0] = scale * shift[0];
    m_savedShift[1] = -(scale * shift[1]);
    SetCurrentCursor(QCursor(Qt::ClosedHandCursor));
    m_start[0] = x;
    m_start[1] = y;
    return qvl::STATUS_OK;
}

int CViewPanInstrument::MovePan(vk::IDataView3* view, int x, int y)
{
    QVL_CHECK_PRECOND(view != nullptr);
    const float screenX = float(x - m_start[0]) + m_savedShift[0];
    const float screenY = float(y - m_start[1]) + m_savedShift[1];
    const float scale = ScaleOf(view);
    // Back from pixels to canvas units: a shift of 10 at scale 2 was saved as 20, and 6 pixels to
    // the right give 26 / 2 = 13.
    const float shift[2] = {screenX / scale, -(screenY / scale)};
    view->SetCanvasShift(shift);
    return qvl::STATUS_OK;
}

// The release position is not used; the shift of the last move stands.
int CViewPanInstrument::EndPan(vk::IDataView3*, int, int)
{
    SetCurrentCursor(m_cursor);
    return qvl::STATUS_OK;
}

void CViewPanInstrument::SetCurrentCursor(const QCursor& cursor)
{
    // Stored before the event fires, so a listener that asks for the current cursor gets the new
    // one.
    m_currentCursor = cursor;
    m_events.Fire(vk::IGUIInstrument2::IID(), "CursorChanged", static_cast<vk::IGUIInstrument2*>(this), nullptr);
}
