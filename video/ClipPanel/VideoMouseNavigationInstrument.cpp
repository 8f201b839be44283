/*
 * Turns mouse drags and wheel events into changes of the video layer's view state. SetVideoLayer
 * hands in the layer and thereby decides whether the instrument is visible. The layer is held
 * weakly, so both mouse handlers lock it first and return an error when it is gone. A drag is
 * spread over start, move and end events that share m_firstMove, m_lastX and m_wasPlaying, while a
 * wheel event stands alone. Both handlers read the layer's state, edit it and set it back.
 */
#include "VideoMouseNavigationInstrument.h"

#include "VideoLayers.h"

#include <vk/IData.h>
#include <vk/ITriModel.h>
#include <vk/IVideoData.h>

namespace {

// The source its check lines name, as the readers of those lines know it.
const char* const kFile = "src/CVideoMouseNavigationInstrument";

enum { KIND_DRAG_START = 5, KIND_DRAG_MOVE = 6, KIND_DRAG_END = 7 };

}  // namespace

CVideoMouseNavigationInstrument::CVideoMouseNavigationInstrument()
    : m_defaultCursor(Qt::OpenHandCursor), m_cursor(m_defaultCursor), m_name("Video Mouse Navigation")
{
    // The icon is read on first use: this constructor runs while the library
    // loads, before any Qt application exists.
}

int CVideoMouseNavigationInstrument::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IGUIInstrument2>(vk::IGUIInstrument::IID(), this),
                                qvl::QueryPart<vk::IGUIInstrument2>(vk::IGUIInstrument1::IID(), this),
                                qvl::QueryPart<vk::IGUIInstrument2>(vk::IGUIInstrument2::IID(), this),
                                qvl::QueryPart<vk::IGUIInstrument2>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IGUIInstrument2>(qvl::IObjectBase::IID(), this)});
}

// The id and name must match a QVL_IMPLEMENT_EVENT pair in the header; they are plain strings, so
// the compiler does not notice a mismatch.
void CVideoMouseNavigationInstrument::Raise(const char* interfaceId, const char* name)
{
    m_events.Fire(interfaceId, name, static_cast<vk::IGUIInstrument2*>(this), nullptr);
}

int CVideoMouseNavigationInstrument::Draw(stereoout::IBasic2DRenderer*, vk::IContext*)
{
    return qvl::STATUS_NOT_IMPLEMENTED;
}

// Setting the layer already held raises nothing. The event follows the assignment, so a listener
// that calls IsVisible at once gets the new answer.
void CVideoMouseNavigationInstrument::SetVideoLayer(vk::IVideoDataViewLayer1* layer)
{
    if (m_videoLayer.Get() == layer)
        return;
    m_videoLayer = layer;
    Raise(vk::IGUIInstrument::IID(), "ActiveStateChanged");
}

int CVideoMouseNavigationInstrument::IsVisible(bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = m_videoLayer.Get() != nullptr;
    return qvl::STATUS_OK;
}

// The caller receives a pointer to the member, not a copy, so it must not delete it or use it
// after the instrument is gone. The other getters for name and cursors work the same way.
int CVideoMouseNavigationInstrument::GetIcon(const QIcon** out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    if (m_icon.isNull())
        m_icon = QIcon(":/Video/Resources/Video/mousenav.png");
    *out = &m_icon;
    return qvl::STATUS_OK;
}

int CVideoMouseNavigationInstrument::GetName(const QString** out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = &m_name;
    return qvl::STATUS_OK;
}

int CVideoMouseNavigationInstrument::GetCursor(const QCursor** out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = &m_defaultCursor;
    return qvl::STATUS_OK;
}

int CVideoMouseNavigationInstrument::GetOrder(int* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = 0;
    return qvl::STATUS_OK;
}

// A drag rewrites m_cursor in place, so the pointer stays the same while the cursor behind it
// changes; CursorChanged tells listeners when to look again.
int CVideoMouseNavigationInstrument::GetCurrentCursor(const QCursor** out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = &m_cursor;
    return qvl::STATUS_OK;
}

// Video data gives true whether or not a layer is set. A triangle model gives true only while the
// instrument is visible, and other data gives false.
int CVideoMouseNavigationInstrument::IsExclusiveFor(vk::IData* data, bool* out)
{
    QVL_CHECK_PRECOND_AT(data != nullptr && out != nullptr, kFile, __LINE__);
    bool visible = false;
    IsVisible(&visible);
    if (qvl::QueryRef<vk::IVideoData>(data))
        *out = true;
    else
        *out = visible && qvl::QueryRef<vk::ITriModel>(data);
    return qvl::STATUS_OK;
}

// Start and move events without the left button return before SetHandled, so they stay free for
// others.
int CVideoMouseNavigationInstrument::OnMouseEvent(vk::IMouseEvent* event, vk::IContext*)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(event, kFile, __LINE__);
    qvl::Ref<vk::IVideoDataViewLayer1> video = m_videoLayer.Lock();
    QVL_RETURN_EPOINTER_IF_NULL_AT(video, kFile, __LINE__);
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(video.Get());
    QVL_RETURN_EPOINTER_IF_NULL_AT(layer, kFile, __LINE__);
    int kind = 0, buttons = 0, x = 0, y = 0;
    event->GetEventKind(&kind);
    event->GetButtons(&buttons);
    event->GetPosition(&x, &y);
    const bool left = (buttons & vk::BUTTON_LEFT) != 0;
    switch (kind) {
    case KIND_DRAG_START:
        if (!left)
            return qvl::STATUS_OK;
        m_firstMove = true;
        {
            // A paused movie's state is left as it is.
            qvl::Ref<vk::IDataViewLayerState> state;
            // Within this block "video" is the view state and hides the layer of the same name
            // above.
            qvl::Ref<vk::IVideoDataViewState> video = clippanel::VideoStateOf(layer.Get(), &state);
            if (video && video->GetPlay()) {
                // Remembered only when this drag did the pausing, so that the end of the drag does
                // not start a movie that was already paused.
                m_wasPlaying = true;
                video->TogglePlay();
                layer->SetState(state.Get());
            }
        }
        m_cursor = QCursor(Qt::ClosedHandCursor);
        Raise(vk::IGUIInstrument2::IID(), "CursorChanged");
        event->SetHandled();
        break;
    case KIND_DRAG_MOVE: {
        if (!left)
            return qvl::STATUS_OK;
        // The first move only sets the reference point. With moves at x = 103, 108 and 101 the
        // deltas are 0, 5 and -7 frames.
        if (m_firstMove) {
            m_lastX = x;
            m_firstMove = false;
        }
        const int delta = x - m_lastX;
        clippanel::ChangeVideoState(
            layer.Get(),
            [delta](vk::IVideoDataViewState* state) {
                // With true the number is an offset from the current frame; the slider of the play
                // panel passes false for an absolute frame.
                state->SetBaseFrame(delta, true);
                // A delta of 0, as on the first move, counts as forward.
                const bool backward = delta < 0;
                if (state->GetBack() != backward)
                    state->SetBack(backward);
            },
            kFile, __LINE__);
        m_lastX = x;
        event->SetHandled();
        break;
    }
    case KIND_DRAG_END:
        m_lastX = 0;
        if (m_wasPlaying) {
            m_wasPlaying = false;
            clippanel::ChangeVideoState(
                layer.Get(), [](vk::IVideoDataViewState* state) { state->TogglePlay(); }, kFile, __LINE__);
        }
        m_cursor = m_defaultCursor;
        Raise(vk::IGUIInstrument2::IID(), "CursorChanged");
        event->SetHandled();
        break;
    default:
        break;
    }
    return qvl::STATUS_OK;
}

int CVideoMouseNavigationInstrument::OnMouseWheelEvent(vk::IMouseWheelEvent* event, vk::IContext*)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(event, kFile, __LINE__);
    qvl::Ref<vk::IVideoDataViewLayer1> video = m_videoLayer.Lock();
    QVL_RETURN_EPOINTER_IF_NULL_AT(video, kFile, __LINE__);
    qvl::Ref<vk::IDataViewLayer> layer = qvl::QueryRef<vk::IDataViewLayer>(video.Get());
    QVL_RETURN_EPOINTER_IF_NULL_AT(layer, kFile, __LINE__);
    qvl::Ref<vk::IDataViewLayerState> state;
    qvl::Ref<vk::IVideoDataViewState> step = clippanel::VideoStateOf(layer.Get(), &state);
    int modifiers = 0, buttons = 0, delta = 0;
    event->GetModifiers(&modifiers);
    event->GetButtons(&buttons);
    // Without a video state there is no frame to step: the event stays free.
    if (!step || modifiers != 0 || buttons != 0)
        return qvl::STATUS_OK;
    event->GetDelta(&delta);
    // Only the sign counts: a delta of 120 steps one frame forward, -120 one frame back, and 0
    // also counts as backward.
    const bool backward = delta <= 0;
    step->StepBaseFrame(backward ? 1 : 0);
    if (step->GetBack() != backward)
        step->SetBack(backward);
    // The edits made through step are applied to the layer here, with both the frame and the
    // direction in one call.
    layer->SetState(state.Get());
    event->SetHandled();
    return qvl::STATUS_OK;
}
