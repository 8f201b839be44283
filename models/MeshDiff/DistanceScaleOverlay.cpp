/*
 * Turns mouse and key input into calls on the colour scale and the difference instrument, and
 * hands drawing and image requests on to them. Both are held weakly and locked for each use, so a
 * call can find them gone. A limit drag runs through OnMouseEvent: a press starts it, later events
 * feed DragLimit, and the last one refits and updates the scale. m_dragging and m_hovering decide
 * whether the resize cursor shows. Change events of the scale and the instrument leave as this
 * overlay's own Updated event.
 */
#include "DistanceScaleOverlay.h"

#include "Utils.h"

#include <qvl/Result.h>

#include <QApplication>
#include <QCursor>

namespace meshdiff {

namespace {

// Check lines name the source as the comparison's readers know it; the lines are
// this file's own.
const char* const kSource = "DistanceScaleOverlay";

// Updated and FireUpdated must use this same name together with the IOverlay id, or a fired event
// would not reach its subscribers.
constexpr const char* kUpdated = "Updated";
}  // namespace

DistanceScaleOverlay::DistanceScaleOverlay(IVisualScale* scale, CModelDifferenceInstrument* instrument,
                                           int32_t delivery)
{
    m_visualScale = scale;
    m_instrument = instrument;
    // Either argument may be null: its events are then not connected, and the methods that need it
    // find nothing when they lock.
    if (scale != nullptr) {
        m_visualScale.Connect<IVisualScale>(&IVisualScale::MetricsUpdatedEvent, this,
                                            &DistanceScaleOverlay::FireUpdated, delivery);
        m_visualScale.Connect<IVisualScale>(&IVisualScale::LimitsUpdatedEvent, this, &DistanceScaleOverlay::FireUpdated,
                                            delivery);
    }
    if (instrument != nullptr)
        m_instrument.Connect<IDiffDistanceInstrument>(&IDiffDistanceInstrument::DataUpdatedEvent, this,
                                                      &DistanceScaleOverlay::FireUpdated, delivery);
}

DistanceScaleOverlay::~DistanceScaleOverlay()
{
    // RestoreCursor does nothing during a drag, so the flag goes first. Qt's override cursor
    // belongs to the whole application and would otherwise outlive the overlay.
    m_dragging = false;
    RestoreCursor();
    m_visualScale = nullptr;
    m_instrument = nullptr;
}

int DistanceScaleOverlay::QueryInterface(const char* id, void** out)
{
    // Every id, old overlay versions included, is answered with the same IOverlay3 part of the
    // object.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IOverlay3>(vk::IOverlay::IID(), this),
                                qvl::QueryPart<vk::IOverlay3>(vk::IOverlay1::IID(), this),
                                qvl::QueryPart<vk::IOverlay3>(vk::IOverlay2::IID(), this),
                                qvl::QueryPart<vk::IOverlay3>(vk::IOverlay3::IID(), this),
                                qvl::QueryPart<vk::IOverlay3>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IOverlay3>(qvl::IObjectBase::IID(), this)});
}

void DistanceScaleOverlay::Updated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    if (connect)
        m_events.Subscribe(vk::IOverlay::IID(), kUpdated, receiver, cookie);
    else
        m_events.Unsubscribe(vk::IOverlay::IID(), kUpdated, receiver);
}

void DistanceScaleOverlay::FireUpdated(qvl::NotifyData&)
{
    // The payload of the incoming event is dropped; subscribers get the overlay itself as the
    // sender.
    m_events.Fire(vk::IOverlay::IID(), kUpdated, static_cast<vk::IOverlay3*>(this), nullptr);
}

int DistanceScaleOverlay::Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    qvl::Ref<IVisualScale> scale = m_visualScale.Lock();
    QVL_RETURN_EPOINTER_IF_NULL_AT(scale.Get(), kSource, __LINE__);
    if (!IsDataViewContext(context))
        return -11;
    return scale->Draw(renderer, context);
}

int DistanceScaleOverlay::ToCanvas(vk::IContext* context, const int position[2], float out[2])
{
    // Mouse positions arrive as whole screen pixels, while the scale's hit test and drag calls
    // take canvas points.
    QVL_FORWARD_FAILURE_AT(
        context->ScreenToCanvas(vk::PointF{static_cast<float>(position[0]), static_cast<float>(position[1])}, out),
        kSource, __LINE__);
    return 0;
}

int DistanceScaleOverlay::OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context)
{
    QVL_CHECK_PRECOND_AT(event != nullptr && context != nullptr, kSource, __LINE__);
    int kind = 0, buttons = 0;
    QVL_FORWARD_FAILURE_AT(event->GetEventKind(&kind), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(event->GetButtons(&buttons), kSource, __LINE__);
    // This button abandons a running drag without FitScale or Update. Clearing the flag here also
    // keeps the drag branch below from taking the event.
    if (buttons & 2) {
        m_dragging = false;
        RestoreCursor();
        if (auto instrument = m_instrument.Lock())
            instrument->OnMouseEvent(event, context);
    }
    int position[2] = {0, 0};
    QVL_FORWARD_FAILURE_AT(event->GetPosition(&position[0], &position[1]), kSource, __LINE__);
    if (m_dragging)
        event->SetHandled();
    int result = 0;
    if (kind == 1 && (buttons & 1)) {
        // The press is kept in screen pixels and converted anew on each drag event, so that both
        // points given to DragLimit go through the same context.
        m_pressPosition[0] = position[0];
        m_pressPosition[1] = position[1];
        float canvas[2];
        QVL_FORWARD_FAILURE_AT(ToCanvas(context, position, canvas), kSource, __LINE__);
        qvl::Ref<IVisualScale> scale = m_visualScale.Lock();
        QVL_RETURN_EPOINTER_IF_NULL_AT(scale.Get(), kSource, __LINE__);
        // A nonzero result only means that no limit was grabbed at this point; it is not passed on
        // as a failure.
        m_dragging = scale->BeginLimitDrag(canvas) == 0;
        if (m_dragging)
            QVL_FORWARD_FAILURE_AT(SetResizeCursor(), kSource, __LINE__);
    } else if (m_dragging && (kind == 6 || kind == 7 || kind == 2)) {
        m_dragPosition[0] = position[0];
        m_dragPosition[1] = position[1];
        float press[2], current[2];
        QVL_FORWARD_FAILURE_AT(ToCanvas(context, m_pressPosition, press), kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(ToCanvas(context, position, current), kSource, __LINE__);
        qvl::Ref<IVisualScale> scale = m_visualScale.Lock();
        QVL_RETURN_EPOINTER_IF_NULL_AT(scale.Get(), kSource, __LINE__);
        // The drag is measured from the press, not from the previous event: pressed at y 40 and
        // moved to 50, then 55, the second call gets the canvas points of 40 and 55.
        result = scale->DragLimit(press, current);
        if (kind == 7 || kind == 2) {
            // A refused last step skips the refit, but Update still runs and the drag still ends;
            // the refusal is returned afterwards.
            if (result == 0)
                scale->FitScale();
            QVL_FORWARD_FAILURE_AT(scale->Update(), kSource, __LINE__);
            // The flag must fall before RestoreCursor, and the cursor is restored here because
            // this branch returns before the common cursor code below.
            m_dragging = false;
            RestoreCursor();
        }
        return result;
    } else if (!m_dragging && (kind == 6 || kind == 7)) {
        if (auto instrument = m_instrument.Lock())
            instrument->OnMouseEvent(event, context);
    } else if (kind == 4) {
        float canvas[2];
        QVL_FORWARD_FAILURE_AT(ToCanvas(context, position, canvas), kSource, __LINE__);
        qvl::Ref<IVisualScale> scale = m_visualScale.Lock();
        QVL_RETURN_EPOINTER_IF_NULL_AT(scale.Get(), kSource, __LINE__);
        m_hovering = scale->HitTestLimit(canvas) == 0;
    } else {
        m_hovering = false;
    }
    // After a press that grabbed a limit, RestoreCursor leaves the cursor alone because m_dragging
    // is set, even if no hover came first.
    if (m_hovering)
        SetResizeCursor();
    else
        RestoreCursor();
    return 0;
}

int DistanceScaleOverlay::OnKeyEvent(vk::IKeyEvent* event, vk::IContext*)
{
    QVL_CHECK_PRECOND_AT(event != nullptr, kSource, __LINE__);
    int kind = 0, modifiers = 0;
    QVL_FORWARD_FAILURE_AT(event->GetEventKind(&kind), kSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(event->GetModifiers(&modifiers), kSource, __LINE__);
    // The modifiers must equal 2 exactly, so a further modifier held down makes the key do nothing
    // here.
    if (kind != 1 || modifiers != 2)
        return 0;
    int key = 0;
    QVL_FORWARD_FAILURE_AT(event->GetKey(&key), kSource, __LINE__);
    qvl::Ref<IVisualScale> scale = m_visualScale.Lock();
    QVL_RETURN_EPOINTER_IF_NULL_AT(scale.Get(), kSource, __LINE__);
    switch (key) {
    case Qt::Key_B:
        return scale->SetAlignment(3);
    case Qt::Key_L:
        return scale->SetAlignment(0);
    case Qt::Key_R:
        return scale->SetAlignment(1);
    case Qt::Key_T:
        return scale->SetAlignment(2);
    case Qt::Key_Q: {
        auto histogram = qvl::QueryRef<IHistogramScale>(scale.Get());
        QVL_RETURN_EPOINTER_IF_NULL_AT(histogram.Get(), kSource, __LINE__);
        int mode = 0;
        QVL_FORWARD_FAILURE_AT(histogram->GetMode(&mode), kSource, __LINE__);
        // Mode 2 goes to 1 and any other mode to 2, so repeated presses alternate between the two.
        return histogram->SetMode(mode == 2 ? 1 : 2);
    }
    default:
        return 0;
    }
}

int DistanceScaleOverlay::RenderToImage(vk::IContext* context, qvl::IImage** out, vk::RectF* rect)
{
    auto instrument = m_instrument.Lock();
    QVL_RETURN_EPOINTER_IF_NULL_AT(instrument.Get(), kSource, __LINE__);
    return instrument->RenderToImage(context, out, rect);
}

int DistanceScaleOverlay::SetResizeCursor()
{
    // At most one override is outstanding, so hovering over many events does not pile up cursors
    // on Qt's stack. The shape is therefore chosen once and stays until RestoreCursor.
    if (m_cursorOverrides != 0)
        return 0;
    qvl::Ref<IVisualScale> scale = m_visualScale.Lock();
    QVL_RETURN_EPOINTER_IF_NULL_AT(scale.Get(), kSource, __LINE__);
    int alignment = 0;
    QVL_FORWARD_FAILURE_AT(scale->GetAlignment(&alignment), kSource, __LINE__);
    // Alignments 0 and 1, set by the L and R keys, get the vertical arrows; 2 and 3, set by T and
    // B, the horizontal ones.
    QApplication::setOverrideCursor(QCursor(alignment <= 1 ? Qt::SizeVerCursor : Qt::SizeHorCursor));
    ++m_cursorOverrides;
    return 0;
}

void DistanceScaleOverlay::RestoreCursor()
{
    // Pops only an override this overlay pushed, so calling it repeatedly cannot remove a cursor
    // set elsewhere in the application.
    if (!m_dragging && m_cursorOverrides != 0) {
        QApplication::restoreOverrideCursor();
        --m_cursorOverrides;
    }
}

}  // namespace meshdiff
