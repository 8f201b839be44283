// Qt mouse, wheel and key input of a view turned into application events and
// offered to the view's overlays, then to its active layers: clicks, double
// clicks, delayed single clicks, drag phases, folded stereo positions.
#include "DataViewWidget.h"

#include "KeyEvent.h"
#include "MouseEvent.h"
#include "MouseWheelEvent.h"
#include "QMouseEventData.h"

#include <QApplication>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

// Without a view the answer is unlocked, so callers still have to test for the view themselves.
bool CDataViewWidget::Locked()
{
    qvl::Ref<vk::IInternalDataView> view = View();
    bool locked = false;
    if (view)
        view->GetLockMode(&locked);
    return locked;
}

// TrackDrag comes before StartViewDrag, which reads the m_dragPhase it sets. A press sets -1, so a
// press of the view drag gesture is taken here and reaches no overlay or layer.
void CDataViewWidget::mousePressEvent(QMouseEvent* event)
{
    m_clickState = 1;
    TrackDrag(event);
    if (StartViewDrag(event))
        return;
    // The record is kept as well as sent: OnSingleClickAction sends it again as kind 8, and
    // mouseMoveEvent measures the pointer's distance from it.
    m_pendingPress = qvl::Ref<CQMouseEventData>(new CQMouseEventData(*event, 1));
    DispatchMouseEvent(m_pendingPress.Get());
}

void CDataViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // State 1 is a press with no double click yet: the single click waits 200 ms, so that a double
    // click can still cancel it by setting state 2. In state 2 this release ends the double click
    // and starts no timer.
    if (m_clickState == 1)
        QTimer::singleShot(200, this, &CDataViewWidget::OnSingleClickAction);
    else if (m_clickState == 2)
        m_clickState = 0;
    TrackDrag(event);
    if (StartViewDrag(event))
        return;
    qvl::Ref<CQMouseEventData> record(new CQMouseEventData(*event, 2));
    DispatchMouseEvent(record.Get());
}

void CDataViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Leaving state 1 disarms a timer still running from the first release: OnSingleClickAction
    // then returns at its state test.
    m_clickState = 2;
    if (StartViewDrag(event))
        return;
    qvl::Ref<CQMouseEventData> record(new CQMouseEventData(*event, 3));
    DispatchMouseEvent(record.Get());
}

void CDataViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_clickState == 1 && m_pendingPress) {
        const double dx = event->pos().x() - m_pendingPress->x;
        const double dy = event->pos().y() - m_pendingPress->y;
        // Moving 3 pixels from the press sends the single click without waiting for the timer: an
        // offset of (2, 2) is about 2.83 and waits, (3, 0) sends. This must run before TrackDrag,
        // since a drag phase of 0 would turn the click into kind 5.
        if (std::sqrt(dx * dx + dy * dy) >= 3.0)
            OnSingleClickAction();
    }
    TrackDrag(event);
    if (StartViewDrag(event))
        return;
    qvl::Ref<CQMouseEventData> record(new CQMouseEventData(*event, 4));
    DispatchMouseEvent(record.Get());
}

void CDataViewWidget::OnSingleClickAction()
{
    if (m_clickState != 1)
        return;
    m_clickState = 0;
    if (m_pendingPress) {
        // The member is cleared before the dispatch while a local reference keeps the record
        // alive, so events delivered during the dispatch cannot send the same click twice.
        // Position, buttons and modifiers are still those of the press.
        qvl::Ref<CQMouseEventData> press = m_pendingPress;
        m_pendingPress.Reset();
        press->kind = 8;
        DispatchMouseEvent(press.Get());
    }
}

void CDataViewWidget::enterEvent(QEvent*)
{
    qvl::Ref<CQMouseEventData> record(new CQMouseEventData(9));
    DispatchMouseEvent(record.Get());
}

void CDataViewWidget::leaveEvent(QEvent*)
{
    qvl::Ref<CQMouseEventData> record(new CQMouseEventData(10));
    DispatchMouseEvent(record.Get());
}

void CDataViewWidget::keyPressEvent(QKeyEvent* event) { DispatchKeyEvent(event, 1); }

void CDataViewWidget::keyReleaseEvent(QKeyEvent* event) { DispatchKeyEvent(event, 2); }

// Sets m_dragPhase: -1 no drag, 0 the move that starts one, 1 the moves after it, 2 the release
// that ends it. With a start distance of 10 and a press at (100, 100), a move to (104, 103) is 7
// away and stays -1, (106, 105) is 11 away and gives 0, the next move 1, the release 2.
void CDataViewWidget::TrackDrag(QMouseEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressPosition = event->pos();
        m_dragPhase = -1;
        return;
    }
    if (event->type() == QEvent::MouseMove && event->buttons() != Qt::NoButton) {
        if (m_dragging) {
            m_dragPhase = 1;
            return;
        }
        if ((event->pos() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            m_dragPhase = 0;
            return;
        }
    }
    // Reached by releases, by moves too short to start a drag and by moves without buttons; the
    // last also end a drag whose release did not arrive.
    m_dragPhase = (m_dragging && event->type() == QEvent::MouseButtonRelease) ? 2 : -1;
    m_dragging = false;
}

// The part of the widget that m_lastPointer lies in, so mouse and wheel input must store the new
// position first. Stereo mode 4 and the two mono passes of kind 3 give the left or right half,
// stereo mode 5 the upper or lower one. At width 800, x = 500 gives the half from 400 to 800,
// while x = 400 still counts as left.
vk::RectF CDataViewWidget::GetInputPassRect()
{
    vk::RectF rect{0.0f, 0.0f, static_cast<float>(width()), static_cast<float>(height())};
    qvl::Ref<vk::IInternalDataView> view = View();
    if (!view)
        return vk::RectF{0.0f, 0.0f, 0.0f, 0.0f};
    qvl::Ref<vk::IDataViewState> state = viewrender::StateOf(view.Get());
    bool stereo = false;
    if (state)
        state->GetStereo(&stereo);
    int mode = 0;
    view->GetStereoMode(&mode);
    if ((stereo && mode == 4) || (!stereo && GetImageListKind() == 3)) {
        rect.width = rect.width * 0.5f;
        if (m_lastPointer[0] > rect.width)
            rect.x += rect.width;
    } else if (stereo && mode == 5) {
        rect.height = rect.height * 0.5f;
        if (m_lastPointer[1] > rect.height)
            rect.y += rect.height;
    }
    return rect;
}

// The frame codes are those RenderDataView gives its passes with invert mode off: 1 and 2 for
// stereo, 4 and 5 for mono. A half starts at 0 or at the middle of the widget, so comparing its
// origin with 1 tells the two apart.
int CDataViewWidget::GetInputFrame(const vk::RectF& rect)
{
    qvl::Ref<vk::IInternalDataView> view = View();
    if (!view)
        return 0;
    bool stereo = false;
    int option = 0;
    viewrender::ReadStereoAndMonoOption(view.Get(), &stereo, &option);
    if (stereo) {
        int mode = 0;
        view->GetStereoMode(&mode);
        if (mode == 4)
            return rect.x < 1.0f ? 1 : 2;
        if (mode == 5)
            return rect.y < 1.0f ? 1 : 2;
        return 1;
    }
    switch (option) {
    case 0:
        return 4;
    case 1:
        return 5;
    case 2:
        return rect.x < 1.0f ? 4 : 5;
    default:
        return 0;
    }
}

// Key events bring no position, so the half and its frame follow from the last mouse or wheel
// position stored.
qvl::Ref<CDataViewContext> CDataViewWidget::CreateInputContext()
{
    const vk::RectF rect = GetInputPassRect();
    return CreateRenderContext(GetImageListKind(), GetInputFrame(rect), rect);
}

void CDataViewWidget::DispatchMouseEvent(CQMouseEventData* record)
{
    if (!m_stereoOut || record == nullptr)
        return;
    if (Locked())
        return;
    int x = record->x;
    int y = record->y;
    int kind = record->kind;
    // GetInputPassRect picks the half by this position, so it is stored before that call;
    // otherwise rectangle and frame would follow the previous event.
    m_lastPointer[0] = static_cast<float>(x);
    m_lastPointer[1] = static_cast<float>(y);
    // A drag phase replaces the record's own kind instead of adding a second event: the move that
    // starts a drag goes out as kind 5 at the position of the press, later moves as 6, the release
    // as 7.
    if (m_dragPhase == 0) {
        x = m_pressPosition.x();
        y = m_pressPosition.y();
        kind = 5;
    } else if (m_dragPhase == 1) {
        kind = 6;
    } else if (m_dragPhase == 2) {
        kind = 7;
    }
    qvl::Ref<vk::IInternalDataView> view = View();
    if (!view)
        return;
    const vk::RectF rect = GetInputPassRect();
    int buttons = AppEventBase::Buttons(Qt::MouseButtons(record->buttons));
    int modifiers = AppEventBase::Modifiers(Qt::KeyboardModifiers(record->modifiers));
    UnfoldStereoPosition(view.Get(), rect, &x, &y);

    qvl::Ref<CMouseEvent> event(new CMouseEvent(view.Get(), &x, &y, &buttons, &modifiers, kind));
    qvl::Ref<CDataViewContext> context = CreateRenderContext(GetImageListKind(), GetInputFrame(rect), rect);
    QVL_ASSERT_AND_RETURN_IF_NULL(context);
    qvl::Ref<qvl::ICollection> overlays;
    QVL_ASSERT_AND_RETURN_IF_FAILED(view->GetOverlays(overlays.OutParam()));
    // Overlays come before layers, and the first to mark the event handled ends both loops, as the
    // layer loop tests the same flag.
    for (int o = 0; overlays && o < overlays->GetCount() && !event->IsHandled(); ++o) {
        qvl::Ref<vk::IOverlay> overlay = overlays->GetItemRef<vk::IOverlay>(o);
        QVL_ASSERT_AND_RETURN_IF_NULL(overlay);
        overlay->OnMouseEvent(event.Get(), context.Get());
    }
    qvl::Ref<qvl::ICollection> layers;
    QVL_ASSERT_AND_RETURN_IF_FAILED(view->GetActiveLayers(layers.OutParam()));
    for (int l = 0; layers && l < layers->GetCount() && !event->IsHandled(); ++l) {
        qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(l);
        QVL_ASSERT_AND_RETURN_IF_NULL(layer);
        layer->OnMouseEvent(event.Get(), context.Get());
    }
}

// In the folded stereo modes each eye is squeezed into half the widget:
// stretch the position by two about the centre of the half the pointer is in.
void CDataViewWidget::UnfoldStereoPosition(vk::IInternalDataView* view, const vk::RectF& rect, int* x, int* y)
{
    // At width 800 in mode 4, x = 500 lies in the half whose centre is 600 and becomes 2 * 500 -
    // 600 = 400, while x = 600 stays. Results can leave the half and even the widget: x = 0
    // becomes -200.
    qvl::Ref<vk::IDataViewState> state = viewrender::StateOf(view);
    bool stereo = false;
    if (state)
        state->GetStereo(&stereo);
    int mode = 0;
    view->GetStereoMode(&mode);
    if (stereo && mode == 4)
        *x = static_cast<int>(std::trunc(2.0 * *x - (rect.x + rect.width * 0.5)));
    else if (stereo && mode == 5)
        *y = static_cast<int>(std::trunc(2.0 * *y - (rect.y + rect.height * 0.5)));
}

void CDataViewWidget::wheelEvent(QWheelEvent* event)
{
    qvl::Ref<vk::IInternalDataView> view = View();
    // The lock mode keeps mouse and key input away, not the wheel.
    if (!m_stereoOut || !view)
        return;
    int buttons = AppEventBase::Buttons(event->buttons());
    int modifiers = AppEventBase::Modifiers(event->modifiers());
    const QPoint at = event->position().toPoint();
    int x = at.x();
    int y = at.y();
    m_lastPointer[0] = static_cast<float>(x);
    m_lastPointer[1] = static_cast<float>(y);
    int deltaX = 0;
    // The rotation as the wheel event reports it, of whichever direction
    // the wheel turned (a horizontal wheel too).
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    int delta = event->delta();
    QT_WARNING_POP
    const vk::RectF rect = GetInputPassRect();
    UnfoldStereoPosition(view.Get(), rect, &x, &y);
    qvl::Ref<CMouseWheelEvent> wheel(new CMouseWheelEvent(view.Get(), &x, &y, &deltaX, &delta, &buttons, &modifiers));
    qvl::Ref<CDataViewContext> context = CreateRenderContext(GetImageListKind(), GetInputFrame(rect), rect);
    QVL_ASSERT_AND_RETURN_IF_NULL(context);
    qvl::Ref<qvl::ICollection> overlays;
    QVL_ASSERT_AND_RETURN_IF_FAILED(view->GetOverlays(overlays.OutParam()));
    for (int o = 0; overlays && o < overlays->GetCount() && !wheel->IsHandled(); ++o) {
        qvl::Ref<vk::IOverlay> overlay = overlays->GetItemRef<vk::IOverlay>(o);
        if (!overlay)
            continue;
        // Overlays without IOverlay1 get the bare rotation and no event object, so they have no
        // way to mark it handled.
        if (qvl::Ref<vk::IOverlay1> newer = qvl::QueryRef<vk::IOverlay1>(overlay.Get()))
            newer->OnMouseWheelEvent(wheel.Get(), context.Get());
        else
            overlay->OnMouseWheel(0, delta, context.Get());
    }
    qvl::Ref<qvl::ICollection> layers;
    QVL_ASSERT_AND_RETURN_IF_FAILED(view->GetActiveLayers(layers.OutParam()));
    for (int l = 0; layers && l < layers->GetCount(); ++l) {
        qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(l);
        QVL_ASSERT_AND_RETURN_IF_NULL(layer);
        layer->OnMouseWheel(wheel.Get(), context.Get());
    }
    event->accept();
}

// An item without the needed interface is passed over here, where the mouse path would end the
// dispatch at a null item.
void CDataViewWidget::DispatchKeyEvent(QKeyEvent* event, int kind)
{
    QVL_ASSERT_AND_RETURN_IF_NULL(event);
    if (Locked())
        return;
    const int modifiers = AppEventBase::Modifiers(event->modifiers());
    qvl::Ref<vk::IInternalDataView> view = View();
    if (!view)
        return;
    qvl::Ref<CKeyEvent> key(new CKeyEvent(view.Get(), event->key(), modifiers, kind, event->isAutoRepeat()));
    qvl::Ref<CDataViewContext> context = CreateInputContext();
    QVL_ASSERT_AND_RETURN_IF_NULL(context);
    qvl::Ref<qvl::ICollection> overlays;
    QVL_ASSERT_AND_RETURN_IF_FAILED(view->GetOverlays(overlays.OutParam()));
    for (int o = 0; overlays && o < overlays->GetCount() && !key->IsHandled(); ++o) {
        if (qvl::Ref<vk::IOverlay2> overlay = overlays->GetItemRef<vk::IOverlay2>(o))
            overlay->OnKeyEvent(key.Get(), context.Get());
    }
    qvl::Ref<qvl::ICollection> layers;
    QVL_ASSERT_AND_RETURN_IF_FAILED(view->GetActiveLayers(layers.OutParam()));
    for (int l = 0; layers && l < layers->GetCount() && !key->IsHandled(); ++l) {
        if (qvl::Ref<vk::IDataViewLayer4> layer = layers->GetItemRef<vk::IDataViewLayer4>(l))
            layer->OnKeyEvent(key.Get(), context.Get());
    }
}
