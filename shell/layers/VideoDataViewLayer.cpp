/*
 * Shows a video through a controller belonging to this layer, whose view state carries play,
 * direction, frame rate and base frame. The constructor creates the controller, gives it to the
 * video and starts a timer if the state is already playing. Each timer tick steps the state and
 * passes it to ApplyState, which adjusts the timer and seeks to the frame. Several views may share
 * one video, so rendering and the stream calls first make this layer's controller the active one.
 */
#include "VideoDataViewLayer.h"

#include "LayerFrameCodes.h"
#include "LayerImports.h"
#include "SingleImagePlacement.h"

#include <vk/ILaunchArgs.h>

#include <QTimerEvent>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// A null controller, or one that gives no state, yields a null reference, which callers have to
// allow for.
qvl::Ref<vk::IVideoDataViewState> ViewState(vk::IVideoDataController* controller)
{
    qvl::Ref<vk::IVideoDataViewState> state;
    if (controller != nullptr)
        controller->GetViewState(state.OutParam());
    return state;
}

}  // namespace

// A failed step ends construction early with m_controller still null. The layer then exists
// without playback: ticks and seeks return at once, and rendering reports an error.
CVideoDataViewLayer::CVideoDataViewLayer(vk::IVideoData* video, qvl::IObject* options) : m_video(video)
{
    ConnectOwnState();
    QVL_ASSERT_AND_RETURN_IF_NULL(video);
    qvl::Ref<vk::IVideoDataControllerFactory1> factory =
        layers::AppImport<vk::IVideoDataControllerFactory1>("VideoDataControllerFactory");
    QVL_ASSERT_AND_RETURN_IF_NULL(factory.Get());
    qvl::Ref<vk::IVideoDataController> controller;
    QVL_ASSERT_AND_RETURN_IF_FAILED(factory->CreateController(
        video, qvl::QueryRef<vk::ICommandLineParameters>(options).Get(), controller.OutParam()));
    QVL_ASSERT_AND_RETURN_IF_NULL(controller.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(video->SetController(controller.Get()));
    // Kept only after the video has accepted the controller, so a non-null m_controller means that
    // setup got that far.
    m_controller = qvl::QueryRef<vk::IVideoDataController2>(controller.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(m_controller.Get());

    m_raw = qvl::QueryRef<vk::IRawVideoData>(video).Get();
    if (!m_raw)
        return;
    // m_raw is kept only for a video that reports raw data; otherwise the reference is dropped and
    // no subscription is made.
    bool raw = false;
    if (m_raw->IsRaw(&raw) >= 0 && raw)
        m_raw.Connect(&vk::IRawVideoData::RawDataUpdatedEvent, this, &CVideoDataViewLayer::OnRawDataUpdated,
                      qvl::DELIVERY_OWNER_THREAD);
    else
        m_raw = nullptr;

    // A new view starts on the video's start frame: the loader leaves every
    // video on its first frame.
    if (qvl::QueryRef<vk::IVideoData6>(video))
        Seek(kStartFrame);

    // ApplyState starts the timer only when play or the frame rate changes, so a state that is
    // playing from the outset needs its timer started here.
    qvl::Ref<vk::IVideoDataViewState> state = ViewState(m_controller.Get());
    if (state && state->GetPlay())
        StartPlaybackTimer(state->GetFps());
}

CVideoDataViewLayer::~CVideoDataViewLayer()
{
    // The timer stops first, so no tick can arrive while the video and controller are being let
    // go.
    StopPlaybackTimer();
    if (m_video)
        m_video->ClearCache();
    m_video.Reset();
    m_raw = nullptr;
    m_controller.Reset();
}

// The video interfaces are tried first; the remaining ids, IObject among them, are left to the
// single image part.
int CVideoDataViewLayer::QueryInterface(const char* id, void** out)
{
    const int status =
        qvl::QueryFromTable(id, out,
                            {qvl::QueryPart<vk::IVideoDataViewLayer1>(vk::IVideoDataViewLayer1::IID(), this),
                             qvl::QueryPart<vk::IVideoDataViewLayer1>(vk::IVideoDataViewLayer::IID(), this)});
    return status == qvl::STATUS_NO_INTERFACE ? QuerySingleImage(id, out) : status;
}

void CVideoDataViewLayer::OnRawDataUpdated(qvl::NotifyData&) { FireUpdated(nullptr); }

void CVideoDataViewLayer::StartPlaybackTimer(int fps)
{
    // The interval is in whole milliseconds, cut down: 25 fps gives 40, 30 fps gives 33, and 2000
    // fps would give 0 but is raised to 1. A rate of zero or below gives 16777215 ms, about 4.7
    // hours, so the timer is practically idle.
    m_interval = fps > 0 ? std::max(1, static_cast<int>(1000.0 / fps)) : 0xFFFFFF;
    m_timer.start(m_interval, Qt::PreciseTimer, this);
}

// Both indices are the controller's frame unless the split type shifts frames; then the second
// wraps round the ends. With 100 frames and a shift of 5, frame 98 pairs with 103 - 100 = 3; with
// a shift of -5, frame 2 pairs with -3 + 100 = 97. The single correction is enough while the shift
// is smaller than the frame count.
void CVideoDataViewLayer::FramePair(vk::IVideoDataViewState* state, int* first, int* second)
{
    *first = 0;
    *second = 0;
    if (!m_video || !m_controller)
        return;
    *first = m_controller->GetFrameIndex();
    *second = *first;
    if (state != nullptr && state->GetSplitType() == vk::VIDEO_SPLIT_FRAMES_SHIFT) {
        const int count = m_video->GetFrameCount();
        *second = *first + state->GetMonoFramesShift();
        if (*second < 0)
            *second += count;
        else if (*second >= count)
            *second -= count;
    }
}

void CVideoDataViewLayer::timerEvent(QTimerEvent*) { Tick(); }

// One playback step. The order matters: the turn at an end is decided from the frames shown now,
// then the state is stepped and applied, and only then is the direction reversed.
void CVideoDataViewLayer::Tick()
{
    if (!m_controller)
        return;
    qvl::Ref<vk::IVideoDataViewState> state = ViewState(m_controller.Get());
    if (!state)
        return;
    int first = 0;
    int second = 0;
    FramePair(state.Get(), &first, &second);
    const int lo = std::min(first, second);
    const int hi = std::max(first, second);
    const int count = m_controller->GetFrameNumber();
    const bool back = state->GetBack();
    // Without looping, playback turns round when either frame of the pair has reached the end it
    // moves towards. Of 10 frames, the pair 6 and 9 going forward turns, since hi is 9; going
    // backward it does not, since lo is 6.
    const bool flip = state->GetPlay() && !state->GetRound() && ((lo == 0 && back) || (hi == count - 1 && !back));
    state->StepBaseFrame(back ? 1 : 0);
    qvl::Ref<vk::IDataViewLayerState1> layerState = qvl::QueryRef<vk::IDataViewLayerState1>(state.Get());
    if (!layerState)
        return;
    // Seeks when the stepped base frame differs from the controller's index. It raises no Updated
    // itself, so the plain step below does that, while a turn goes through SetState.
    ApplyState(layerState.Get());
    if (flip) {
        state->SetBack(!back);
        SetState(layerState.Get());
    } else {
        FireUpdated(nullptr);
    }
}

// Brings timer, position and view state into line with the given state. A state that is not a
// video state is refused before anything changes.
int CVideoDataViewLayer::ApplyState(vk::IDataViewLayerState1* state)
{
    QVL_RETURN_EPOINTER_IF_NULL(m_controller.Get());
    QVL_RETURN_EPOINTER_IF_NULL(state);
    qvl::Ref<vk::IVideoDataViewState> next = qvl::QueryRef<vk::IVideoDataViewState>(state);
    QVL_RETURN_EPOINTER_IF_NULL(next.Get());
    // The state in force is read before the new one is installed, because the timer decisions
    // compare the two.
    qvl::Ref<vk::IVideoDataViewState> current = ViewState(m_controller.Get());
    QVL_RETURN_EPOINTER_IF_NULL(current.Get());

    // A running timer cannot keep its old interval. Going from 25 to 30 fps while playing stops it
    // and starts it again at 33 ms; if the new state is paused, it just stays stopped.
    const bool fpsDiffers = current->GetFps() != next->GetFps();
    if (fpsDiffers)
        StopPlaybackTimer();
    if (next->GetPlay() && (!current->GetPlay() || fpsDiffers))
        StartPlaybackTimer(next->GetFps());
    else if (current->GetPlay() && !next->GetPlay())
        StopPlaybackTimer();

    // A state that names no frame (a negative base frame) leaves the view
    // where it is: a seek there would land on the first or the last frame.
    const int target = next->GetBaseFrame();
    if (target >= 0 && m_controller->GetFrameIndex() != target)
        Seek(target);
    // Installed last: the seek above reads looping and step size from the state still in force.
    next->SetController(m_controller.Get());
    m_controller->SetViewState(next.Get());
    return qvl::STATUS_OK;
}

// Moves to the target by single steps, taking the shorter way round if the video loops, and
// returns at once when already there.
void CVideoDataViewLayer::Seek(int target)
{
    if (!m_controller)
        return;
    const int count = m_controller->GetFrameNumber();
    qvl::Ref<vk::IVideoDataViewState> live = ViewState(m_controller.Get());
    int delta = target - m_controller->GetFrameIndex();
    const int n = std::abs(delta);
    // Length of the way round across the ends. In a looping video of 100 frames, going from 95 to
    // 5 has delta -90 and alt 10, so it becomes 10 steps forward; from 5 to 95 it becomes 10 steps
    // backward.
    const int alt = count - n;
    // Only a looping video steps on across its ends; another one stops at the
    // end it walks towards, which would show that end instead of the frame.
    if (live && live->GetRound() && std::abs(alt) < n)
        delta = delta > 0 ? -alt : alt;
    // Past a whole round of the frames a further step ends where the steps
    // of the remainder end (a looping video comes round again, another one
    // stays at its end), so a state from a station whose movie is far longer
    // costs at most two rounds, not a step for every frame of the difference.
    const int walk = std::abs(delta);
    // With 100 frames and a walk of 250, this gives 100 + 50 = 150 steps. A frame count of zero
    // leaves the walk uncut and also avoids dividing by zero.
    const int steps = count > 0 && walk >= count ? count + walk % count : walk;
    const bool backward = delta <= 0;
    if (steps == 0)
        return;
    // The mode is remembered because a longer walk turns manual mode on. While it is on,
    // NeedsImmediateRepaint answers false; a single step leaves the mode alone.
    bool manual = false;
    m_controller->GetManualMode(&manual);
    if (steps > 1)
        m_controller->SetManualMode(true);
    qvl::Ref<vk::IVideoDataController3> stepper = qvl::QueryRef<vk::IVideoDataController3>(m_controller.Get());
    // An extra value of 1 makes two calls for each step, so 3 steps take 6 calls, and both calls
    // of the last step carry the true flags.
    const int perFrame = 1 + (live ? live->GetExtraValue() : 0);
    for (int step = 0; stepper && step < steps; ++step) {
        // Only the last frame step announces the new position.
        const bool last = step == steps - 1;
        for (int call = 0; call < perFrame; ++call) {
            if (backward)
                stepper->StepBackward(last, last);
            else
                stepper->StepForward(last, last);
        }
    }
    // Puts back the earlier mode instead of simply switching it off, so a manual mode set before
    // the seek survives it.
    if (steps > 1)
        m_controller->SetManualMode(manual);
}

int CVideoDataViewLayer::GetRenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* rect)
{
    QVL_CHECK_PRECOND(rect != nullptr);
    shellcore::CPerfTimer timer("CVideoDataViewLayer::GetRenderImage");
    // Cleared first, so that the error returns below leave the caller with null instead of a stale
    // pointer.
    if (out != nullptr)
        *out = nullptr;
    int frame = 0;
    QVL_RETURN_FAIL_IF(context == nullptr || context->GetFrame(&frame) < 0);
    // Another frame code names no eye.
    const layers::Eye eye = layers::EyeOfFrame(frame);
    if (eye == layers::Eye::None)
        return qvl::STATUS_FAIL;
    qvl::Ref<vk::IVideoDataController1> controller = qvl::QueryRef<vk::IVideoDataController1>(m_controller.Get());
    QVL_RETURN_EPOINTER_IF_NULL(controller.Get());
    // Views that share the video each read through their own controller,
    // made the video's active one for the read.
    QVL_FORWARD_FAILURE(MakeActive());
    qvl::Ref<vk::server::IConstFramePile> pile;
    QVL_FORWARD_FAILURE(controller->GetFrame(
        true, eye == layers::Eye::Right ? vk::VIDEO_FRAME_RIGHT : vk::VIDEO_FRAME_LEFT, pile.OutParam()));
    // One eye was asked for, so the pile must hold exactly one picture.
    QVL_RETURN_FAIL_IF(!pile || pile->GetCount() != 1);
    qvl::Ref<qvl::IConstImage> image;
    pile->GetConstImage(0, image.OutParam());
    QVL_RETURN_EPOINTER_IF_NULL(image.Get());
    // The local reference moves to the caller. A 1920 by 1080 frame is placed at (-960, -540,
    // 1920, 1080), and the rect is set even when out is null.
    return layers::HandOutCentred(image, rect, out);
}

// Measuring takes the whole render path, so it also makes this layer's controller the active one
// and fetches the frame, which is then dropped.
int CVideoDataViewLayer::GetImageRect(vk::IContext* context, vk::RectF* out)
{
    QVL_CHECK_PRECOND(context != nullptr && out != nullptr);
    qvl::Ref<qvl::IImageBase> image;
    return GetRenderImage(context, image.OutParam(), out);
}

// Frame numbers are shown counting from 1. Indices 11 and 14 read "12:15", or "15:12" when
// swapped, and an unshifted pair at 11 reads "12". Without a controller the text is empty.
int CVideoDataViewLayer::GetFrameText(bool swapped, qvl::IString** out)
{
    std::string text;
    if (m_controller) {
        qvl::Ref<vk::IVideoDataViewState> state = ViewState(m_controller.Get());
        int first = 0;
        int second = 0;
        FramePair(state.Get(), &first, &second);
        if (first == second)
            text = std::to_string(first + 1);
        else if (swapped)
            text = std::to_string(second + 1) + ":" + std::to_string(first + 1);
        else
            text = std::to_string(first + 1) + ":" + std::to_string(second + 1);
    }
    qvl::Ref<qvl::IString> made = layers::MakeString(text);
    if (out != nullptr)
        *out = made.Detach();
    return qvl::STATUS_OK;
}

int CVideoDataViewLayer::GetController(qvl::IObject** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::IObject>(m_controller.Get()).Detach();
    return qvl::STATUS_OK;
}

// Unlike OnAttachedToView, this refuses a missing controller, because passing null would hand the
// video back to its default one.
int CVideoDataViewLayer::MakeActive()
{
    QVL_RETURN_EPOINTER_IF_NULL(m_controller.Get());
    QVL_RETURN_EPOINTER_IF_NULL(m_video.Get());
    QVL_FORWARD_FAILURE(m_video->SetController(m_controller.Get()));
    return qvl::STATUS_OK;
}

// A layer without a controller gives the video its default one back.
int CVideoDataViewLayer::OnAttachedToView(qvl::IObject*)
{
    QVL_RETURN_EPOINTER_IF_NULL(m_video.Get());
    QVL_FORWARD_FAILURE(m_video->SetController(m_controller.Get()));
    return qvl::STATUS_OK;
}

// Null returns the video to its default controller, so it does not go on using the one of a layer
// that has left the view.
int CVideoDataViewLayer::OnDetachedFromView(qvl::IObject*)
{
    QVL_RETURN_EPOINTER_IF_NULL(m_video.Get());
    QVL_FORWARD_FAILURE(m_video->SetController(nullptr));
    return qvl::STATUS_OK;
}

// Pauses by changing the fetched state and setting it again, then frees the cached frames. If the
// state cannot be fetched or set, the cache is left as it is.
int CVideoDataViewLayer::OnViewDeactivated()
{
    qvl::Ref<vk::IDataViewLayerState> state;
    QVL_FORWARD_FAILURE(GetState(state.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(state.Get());
    qvl::Ref<vk::IVideoDataViewState> video = qvl::QueryRef<vk::IVideoDataViewState>(state.Get());
    QVL_RETURN_EPOINTER_IF_NULL(video.Get());
    video->SetPlay(false);
    QVL_FORWARD_FAILURE(SetState(state.Get()));
    QVL_RETURN_EPOINTER_IF_NULL(m_video.Get());
    QVL_FORWARD_FAILURE(m_video->ClearCache());
    return qvl::STATUS_OK;
}

int CVideoDataViewLayer::GetData(vk::IData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(m_video.Get());
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::Ref<vk::IData>(m_video.Get()).Detach();
    return qvl::STATUS_OK;
}

// Takes the base's state and binds it to this layer's controller before handing it out. The
// caller's pointer is written only after the state has proved to be a video state.
int CVideoDataViewLayer::GetState(vk::IDataViewLayerState** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<vk::IDataViewLayerState> state;
    QVL_FORWARD_FAILURE(CBaseDataViewLayerImpl::GetState(state.OutParam()));
    qvl::Ref<vk::IVideoDataViewState> video = qvl::QueryRef<vk::IVideoDataViewState>(state.Get());
    QVL_RETURN_EPOINTER_IF_NULL(video.Get());
    video->SetController(m_controller.Get());
    *out = state.Detach();
    return qvl::STATUS_OK;
}

// A missing controller or state is not an error here: the call succeeds with null in out, so
// callers must test the pointer.
int CVideoDataViewLayer::GetStateObject(vk::IDataViewLayerState1** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = nullptr;
    qvl::Ref<vk::IVideoDataViewState> state = ViewState(m_controller.Get());
    *out = qvl::QueryRef<vk::IDataViewLayerState1>(state.Get()).Detach();
    return qvl::STATUS_OK;
}

// The pile itself is not looked at; the call serves as the sign that a frame was shown.
// m_lastScale carries the scale from one report to the next.
int CVideoDataViewLayer::SetRenderedFrame(vk::server::IFramePileBase*)
{
    FireFrameChanged(nullptr);
    ReportScaleChange(&m_lastScale);
    return qvl::STATUS_OK;
}

// False as well when there is no controller or its mode cannot be read.
bool CVideoDataViewLayer::NeedsImmediateRepaint()
{
    bool manual = false;
    return m_controller && m_controller->GetManualMode(&manual) >= 0 && !manual;
}

// Drives the video's own stream, apart from the timer and the play flag of the view state. A video
// without the stream interface is refused, and the play event is raised only after the stream has
// accepted the call.
int CVideoDataViewLayer::Play()
{
    QVL_FORWARD_FAILURE(MakeActive());
    qvl::Ref<vk::IVideoStream1> stream = qvl::QueryRef<vk::IVideoStream1>(m_video.Get());
    QVL_RETURN_EPOINTER_IF_NULL(stream.Get());
    QVL_FORWARD_FAILURE(stream->Play());
    FireOnPlay(nullptr);
    return qvl::STATUS_OK;
}

// Mirrors Play: the controller is made active first, and the pause event follows only a successful
// pause.
int CVideoDataViewLayer::Pause()
{
    QVL_FORWARD_FAILURE(MakeActive());
    qvl::Ref<vk::IVideoStream1> stream = qvl::QueryRef<vk::IVideoStream1>(m_video.Get());
    QVL_RETURN_EPOINTER_IF_NULL(stream.Get());
    QVL_FORWARD_FAILURE(stream->Pause());
    FireOnPause(nullptr);
    return qvl::STATUS_OK;
}

int CVideoDataViewLayer::IsPlaying(bool* out)
{
    QVL_FORWARD_FAILURE(MakeActive());
    qvl::Ref<vk::IVideoStream1> stream = qvl::QueryRef<vk::IVideoStream1>(m_video.Get());
    QVL_RETURN_EPOINTER_IF_NULL(stream.Get());
    return stream->IsPlaying(out);
}

// Asks for the plain IVideoStream interface, not the IVideoStream1 that Play and Pause need.
int CVideoDataViewLayer::GetCurrentFrame(vk::server::IConstFramePile** out)
{
    QVL_FORWARD_FAILURE(MakeActive());
    qvl::Ref<vk::IVideoStream> stream = qvl::QueryRef<vk::IVideoStream>(m_video.Get());
    QVL_RETURN_EPOINTER_IF_NULL(stream.Get());
    return stream->GetCurrentFrame(out);
}
