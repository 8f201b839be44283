/*
 * Keeps the playback position and view state of one video, moves the position and turns it into
 * frame requests to that video. Steps and new view states change the members under m_lock and
 * release it before events go out, because listeners may call back and the mutex is not recursive.
 * Methods ending in Locked expect the caller to hold m_lock, while HeldRange takes it itself and
 * so has to run first. For some source formats a frame request also queues a read of the next
 * frame on Qt's global thread pool.
 */
#include "VideoDataController.h"

#include "FrameTimer.h"
#include "VideoData.h"
#include "VideoDataLoader.h"

#include <qvl/platform/Platform.h>

#include <QThreadPool>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vk {

namespace {

// The last frame index read ahead, one for all read-ahead tasks.
std::shared_ptr<std::atomic<int>> LastReadAheadIndex()
{
    // Tasks hold their own shared_ptr, so the counter outlives this static if a task is still
    // queued at exit. The start value -1 matches no task, because run() turns negative indices
    // away first.
    static const std::shared_ptr<std::atomic<int>> last = std::make_shared<std::atomic<int>>(-1);
    return last;
}

}  // namespace

CVideoDataController::CVideoDataController(IVideoData* video, ICommandLineParameters* options)
{
    qvl::Ref<IVideoData3> data = qvl::QueryRef<IVideoData3>(video);
    QVL_ASSERT_AND_RETURN_IF_NULL(data);
    // Has to be set before InitialViewState, which ends in SetViewState, and that fails when the
    // weak reference cannot be locked.
    m_video = data.Get();
    QVL_ASSERT_AND_RETURN_IF_FAILED(InitialViewState(data.Get(), options));
    const int count = data->GetFrameCount();
    std::lock_guard<std::mutex> guard(m_lock);
    // Set only after the view state is in place. If that setup fails, the constructor returns
    // early and the controller stays without frames, at index -1.
    m_count = count > 0 ? count : 0;
    m_current = m_count > 0 ? 0 : -1;
}

CVideoDataController::~CVideoDataController()
{
    m_video = nullptr;
    m_state.Reset();
}

int CVideoDataController::InitialViewState(IVideoData3* video, ICommandLineParameters* options)
{
    qvl::Ref<IVideoDataStateFactory> factory = CVideoDataLoader::GetImport<IVideoDataStateFactory>("VideoStateFactory");
    QVL_RETURN_FAIL_IF_NULL(factory);
    qvl::Ref<IVideoDataViewState1> state;
    QVL_FORWARD_FAILURE(factory->CreateState(state.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(state);

    int splitType = 1;
    bool fromMetadata = false;
    QVL_FORWARD_FAILURE(video->GetSplitType(&splitType, &fromMetadata));
    state->SetSplitType(splitType, fromMetadata);
    bool halfTime = false;
    QVL_FORWARD_FAILURE(video->GetHalfTime(&halfTime, &fromMetadata));
    state->SetHalfTime(halfTime, fromMetadata);
    // SetViewState changes m_bHalf only when there is a previous state to compare with. For this
    // first state there is none, so the flag is set by hand.
    if (halfTime)
        m_bHalf = true;
    bool round = false;
    QVL_FORWARD_FAILURE(video->GetRound(&round, nullptr));
    state->SetRound(round);
    int shift = 0;
    QVL_FORWARD_FAILURE(video->GetFramesShift(&shift, nullptr));
    state->SetMonoFramesShift(shift, false);
    state->SetFps(video->GetFPS());

    bool hasPlay = false;
    // A bare play option means true. Only the exact texts "false" and "0" turn playback off, so
    // "False" still plays. Without the option the factory's own setting stays.
    if (options != nullptr && options->HasOption("play", &hasPlay) >= 0 && hasPlay) {
        bool playing = true;
        bool hasValue = false;
        if (options->HasOptionValue("play", &hasValue) >= 0 && hasValue) {
            qvl::Ref<qvl::IString> value;
            if (options->GetOptionValue("play", value.OutParam()) >= 0 && value && value->GetString() != nullptr) {
                const char* text = value->GetString();
                playing = !(std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0);
            }
        }
        state->SetPlay(playing);
    }
    // Comes last because it publishes the state and raises events, so listeners see the settings
    // filled in.
    QVL_FORWARD_FAILURE(SetViewState(state.Get()));
    return qvl::STATUS_OK;
}

int CVideoDataController::QueryInterface(const char* id, void** out)
{
    // The older interface ids lead to the same IVideoDataController3 base, so callers get one
    // pointer whichever version they ask for.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IVideoDataController3>(IVideoDataController3::IID(), this),
                                qvl::QueryPart<IVideoDataController3>(IVideoDataController2::IID(), this),
                                qvl::QueryPart<IVideoDataController3>(IVideoDataController1::IID(), this),
                                qvl::QueryPart<IVideoDataController3>(IVideoDataController::IID(), this),
                                qvl::QueryPart<IVideoDataController3>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IVideoDataController3>(qvl::IObjectBase::IID(), this)});
}

// Copies the reference under the lock but calls the state's getters after releasing it, so a state
// that calls back into its controller cannot deadlock. Without a state the split type stays -1,
// which switches off the frames-shift rules.
CVideoDataController::Range CVideoDataController::HeldRange()
{
    qvl::Ref<IVideoDataViewState> state;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        state = m_state;
    }
    Range range;
    if (state) {
        range.round = state->GetRound();
        range.splitType = state->GetSplitType();
        range.shift = state->GetMonoFramesShift();
    }
    return range;
}

// The half range includes the middle frame: 10 frames give 10 / 2 + 1 = 6, the indices 0 to 5.
int CVideoDataController::FrameNumberLocked() const { return m_bHalf ? m_count / 2 + 1 : m_count; }

int CVideoDataController::EndLocked() const
{
    if (m_count == 0)
        return -1;
    return m_bHalf ? m_count / 2 : m_count - 1;
}

int CVideoDataController::NextCyclicLocked(int key) const
{
    // Two places wrap to 0: the end of the play range and the last frame. With 10 frames and the
    // half range on, 5 goes to 0, while 7 goes on to 8 and 9 goes to 0.
    return key == EndLocked() || key == m_count - 1 ? 0 : key + 1;
}

// With 10 frames, 0 steps back to 9, or to 5 while the half range is on.
int CVideoDataController::PrevCyclicLocked(int key) const { return key == 0 ? EndLocked() : key - 1; }

int CVideoDataController::GetFrameNumber()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return FrameNumberLocked();
}

int CVideoDataController::CorrectedIndexLocked(const Range& range, int* fit) const
{
    *fit = -1;
    if (m_current < 0)
        return -1;
    const int k = m_current;
    *fit = k;
    // Only frames-shift without wrapping needs correcting; with round playback a partner beyond
    // one end is found at the other.
    if (k < 0 || range.round || range.splitType != 2)
        return k;
    const int s = range.shift;
    const int n = FrameNumberLocked();
    // The partner would lie before frame 0, so the position moves up to the first frame that has
    // one. With s = -3 and k = 1 the result is 3, whose partner is frame 0.
    if (k + s < 0) {
        const int t = std::abs(s);
        if (t < n)
            *fit = t;
        return t;
    }
    // The mirror case at the far end: with n = 10, s = 3 and k = 8 the result is 6, whose partner
    // is frame 9. A shift longer than the video gives a target outside the range; fit then stays
    // at k, so the stored position remains valid.
    if (k + s >= n) {
        const int t = n - s - 1;
        if (t >= 0 && t < n)
            *fit = t;
        return t;
    }
    return k;
}

int CVideoDataController::GetFrameIndex()
{
    // Reading the index also pulls the position into the range in which the
    // partner of a frames-shift frame exists.
    const Range range = HeldRange();
    // HeldRange has already released the lock here. Since this method takes it again, code that
    // holds m_lock must use CorrectedIndexLocked instead.
    std::lock_guard<std::mutex> guard(m_lock);
    int fit = -1;
    const int index = CorrectedIndexLocked(range, &fit);
    if (m_current >= 0 && fit >= 0 && fit < m_count)
        m_current = fit;
    return index;
}

bool CVideoDataController::Step(bool forward, bool notifyVideo, bool fireEvent)
{
    const Range range = HeldRange();
    // In a frames-shift video that does not wrap, a step that would push the
    // partner frame past either end is refused; reading the index pulls the
    // position into the range where the partner exists first.
    if (!range.round && range.splitType == 2) {
        const int s = range.shift;
        // With 10 frames and shift 3 the limit is 10 - 2 - 3 = 5: frame 5 may still move to 6,
        // whose partner is 9, and from 6 the step is refused. A refusal returns before any event
        // or redraw.
        if (forward && s > 0 && GetFrameIndex() > GetFrameNumber() - 2 - s)
            return false;
        // With shift -3 the limit is 4: frame 4 may still step back to 3, whose partner is 0, and
        // from 3 the step is refused.
        if (!forward && s < 0 && GetFrameIndex() < 1 - s)
            return false;
    }
    bool moved = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_current >= 0) {
            if (range.round) {
                m_current = forward ? NextCyclicLocked(m_current) : PrevCyclicLocked(m_current);
                moved = true;
            } else if (forward) {
                // Tests both ends because a position may lie past the half range. With 10 frames,
                // 5 stops there, while 7 carries on to 9.
                moved = m_current != EndLocked() && m_current != m_count - 1;
                if (moved)
                    ++m_current;
            } else {
                moved = m_current != 0;
                if (moved)
                    --m_current;
            }
        } else {
            moved = range.round;
        }
    }
    // Runs outside the lock, since FireIndex reads the index again. It also runs when the position
    // stayed at an end, so listeners must not take the event as proof of movement.
    if (fireEvent)
        FireIndex();
    if (notifyVideo)
        NotifyVideo();
    return moved;
}

bool CVideoDataController::StepForward(bool notifyVideo, bool fireEvent) { return Step(true, notifyVideo, fireEvent); }

bool CVideoDataController::StepBackward(bool notifyVideo, bool fireEvent)
{
    return Step(false, notifyVideo, fireEvent);
}

void CVideoDataController::FireIndex()
{
    qvl::Ref<qvl::IVariantFactory> variants = CVideoDataLoader::Variants();
    qvl::Ref<qvl::IVariant> value;
    // Without a variant factory the event still goes out, with a null argument.
    if (variants)
        variants->CreateInt(GetFrameIndex(), value.OutParam());
    FireFrameIndexChanged(value.Get());
}

void CVideoDataController::NotifyVideo()
{
    // The weak reference may have expired while a view still holds the controller; then there is
    // nobody to tell.
    qvl::Ref<IVideoData3> video = m_video.Lock();
    if (!video)
        return;
    qvl::Ref<IVideoStream1> stream = qvl::QueryRef<IVideoStream1>(video);
    if (!stream)
        return;
    if (auto* data = dynamic_cast<clipsource::CVideoData*>(stream.Get()))
        data->FireFrameChanged(nullptr);
}

int CVideoDataController::GetShiftedFrameIndex()
{
    const Range range = HeldRange();
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_current < 0)
        return -1;
    if (range.splitType != 2)
        return m_current;
    const int end = EndLocked();
    int cursor = m_current;
    // Widened before abs, because the lowest int has no positive counterpart in int.
    int64_t steps = std::abs(int64_t(range.shift));
    // Past the end of the play range the walk runs on to the last frame and
    // wraps; inside it, whole rounds change nothing.
    for (; steps > 0 && cursor > end; --steps)
        cursor = range.shift > 0 ? NextCyclicLocked(cursor) : PrevCyclicLocked(cursor);
    // Never zero: a position of 0 or more means there are frames, so end is at least 0 and the
    // remainder below is defined.
    const int64_t length = int64_t(end) + 1;
    steps %= length;
    if (range.shift > 0)
        return int((cursor + steps) % length);
    // The remainder of a negative number is negative in C++, so length is added back. From frame 2
    // with shift -3 and length 6, -1 becomes 5.
    return int(((cursor - steps) % length + length) % length);
}

int CVideoDataController::GetViewState(IVideoDataViewState** out)
{
    // Hands out a clone tied to this controller, not the held state itself. Changes made to the
    // clone are put into effect by passing it to SetViewState.
    qvl::Ref<IVideoDataViewState> held;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        held = m_state;
    }
    qvl::Ref<IDataViewLayerState> layer = qvl::QueryRef<IDataViewLayerState>(held);
    QVL_RETURN_EPOINTER_IF_NULL(layer);
    qvl::Ref<IDataViewLayerState> copy;
    QVL_FORWARD_FAILURE(layer->Clone(copy.OutParam()));
    qvl::Ref<IVideoDataViewState> state = qvl::QueryRef<IVideoDataViewState>(copy);
    QVL_RETURN_EPOINTER_IF_NULL(state);
    state->SetController(this);
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = state.Detach();
    return qvl::STATUS_OK;
}

int CVideoDataController::SetViewState(IVideoDataViewState* state)
{
    qvl::Ref<IVideoData3> video = m_video.Lock();
    QVL_RETURN_EPOINTER_IF_NULL(video);
    QVL_RETURN_EPOINTER_IF_NULL(state);
    qvl::Ref<IVideoDataViewState> previous;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Keeping the old state serves the comparison below and also delays its release until
        // after the lock is gone.
        previous = m_state;
        m_state = state;
    }
    NotifyVideo();
    FireSettingsStateChanged(state);
    if (state->GetBaseFrame() != GetFrameIndex())
        FireIndex();
    const bool half = state->GetHalfTime();
    // Compares two state objects, so a caller has to pass a new one: changing the held object and
    // setting it again would compare it with itself and show no change.
    if (previous && previous->GetHalfTime() != half) {
        bool fireIndex = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bHalf = half;
            // Switching the half range on restarts at frame 0; switching it off keeps the
            // position, which is valid in the full range too.
            if (half) {
                m_current = m_count > 0 ? 0 : -1;
                fireIndex = m_count > 0;
            }
        }
        if (fireIndex)
            FireIndex();
        qvl::Ref<qvl::IVariantFactory> variants = CVideoDataLoader::Variants();
        qvl::Ref<qvl::IVariant> number;
        if (variants)
            variants->CreateInt(GetFrameNumber(), number.OutParam());
        // Fired after m_bHalf has changed, so the number sent is the new one, for example 6
        // instead of 10.
        FireFrameNumberChanged(number.Get());
    }
    return qvl::STATUS_OK;
}

int CVideoDataController::GetCurrentFrame(bool colour, server::IConstFramePile** out)
{
    return GetFrame(colour, 2, out);
}

int CVideoDataController::GetFrame(bool colour, int frameMode, server::IConstFramePile** out)
{
    qvl::Ref<IVideoData3> video = m_video.Lock();
    QVL_RETURN_EPOINTER_IF_NULL(video);
    clipsource::FrameTimer timer("CVideoDataController::GetFrame");
    // Reading the index may move the position, so the frame requested already has its partner in
    // range. A negative index means there is no frame to ask for.
    const int k = GetFrameIndex();
    QVL_RETURN_FAIL_IF(k < 0);
    QVL_LOG(CVideoDataLoader, "Performance", qvl::LOG_INFO)
        << "Thread ID = " << qvl::platform::GetCurrentThreadId() << ", Frame index = " << k;
    const int result = video->GetFrames(unsigned(k), colour, frameMode, out);

    qvl::Ref<IVideoData5> data5 = qvl::QueryRef<IVideoData5>(video);
    QVL_RETURN_EPOINTER_IF_NULL(data5);
    int format = 0;
    data5->GetSourceFormat(&format);
    // The format starts at 0, so a query that leaves it untouched queues nothing.
    if (format >= 5 && format <= 9) {
        qvl::Ref<IVideoDataViewState> state;
        QVL_RETURN_FAIL_IF(GetViewState(state.OutParam()) != 0);
        QVL_RETURN_FAIL_IF_NULL(state);
        // Steps the clone from GetViewState, so working out the next index leaves the held state
        // alone.
        state->StepBaseFrame(state->GetBack() ? 1 : 0);
        // The pool owns the task and deletes it after run(), as QRunnable does by default, so
        // nothing here keeps the pointer.
        QThreadPool::globalInstance()->start(
            new ForestallReader(video.Get(), state->GetBaseFrame(), colour, frameMode, LastReadAheadIndex()), 0);
    }
    return result;
}

int CVideoDataController::SetManualMode(bool manual)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Setting the same value again returns early, which spares listeners an event without a
        // change.
        if (manual == m_manualMode)
            return qvl::STATUS_OK;
        m_manualMode = manual;
    }
    qvl::Ref<qvl::IVariantFactory> variants = CVideoDataLoader::Variants();
    qvl::Ref<qvl::IVariant> value;
    if (variants)
        variants->CreateBool(manual, value.OutParam());
    FireManualModeChanged(value.Get());
    return qvl::STATUS_OK;
}

int CVideoDataController::GetManualMode(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    std::lock_guard<std::mutex> guard(m_lock);
    *out = m_manualMode;
    return qvl::STATUS_OK;
}

void CVideoDataController::FireFrameIndexChanged(qvl::IObject* argument)
{
    // The interface id and event name have to match the QVL_IMPLEMENT_EVENT line in the header, or
    // subscribers would not be reached.
    m_events.Fire(IVideoDataController::IID(), "FrameIndexChanged", static_cast<IVideoDataController3*>(this),
                  argument);
}

void CVideoDataController::FireFrameNumberChanged(qvl::IObject* argument)
{
    m_events.Fire(IVideoDataController::IID(), "FrameNumberChanged", static_cast<IVideoDataController3*>(this),
                  argument);
}

void CVideoDataController::FireSettingsStateChanged(qvl::IObject* argument)
{
    m_events.Fire(IVideoDataController::IID(), "SettingsStateChanged", static_cast<IVideoDataController3*>(this),
                  argument);
}

void CVideoDataController::FireManualModeChanged(qvl::IObject* argument)
{
    // Registered under IVideoDataController2, where this event is declared, unlike the three
    // events above.
    m_events.Fire(IVideoDataController2::IID(), "ManualModeChanged", static_cast<IVideoDataController3*>(this),
                  argument);
}

ForestallReader::ForestallReader(IVideoData3* video, int index, bool colour, int frameMode,
                                 std::shared_ptr<std::atomic<int>> lastIndex)
    : m_video(video), m_index(index), m_colour(colour), m_frameMode(frameMode), m_lastIndex(std::move(lastIndex))
{
}

void ForestallReader::run()
{
    // The task may wait in the queue longer than the video lives, so it locks a weak reference and
    // gives up if the video is gone.
    qvl::Ref<IVideoData3> video = m_video.Lock();
    if (!video || m_index < 0)
        return;
    // A paused view redraws the same frame over and over: only the first
    // task for an index reads it.
    if (m_lastIndex->exchange(m_index) == m_index)
        return;
    qvl::Ref<server::IConstFramePile> stack;
    video->GetFrames(unsigned(m_index), m_colour, m_frameMode, stack.OutParam());
}

int CVideoDataControllerFactory::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IVideoDataControllerFactory1>(IVideoDataControllerFactory1::IID(), this),
                                qvl::QueryPart<IVideoDataControllerFactory1>(IVideoDataControllerFactory::IID(), this),
                                qvl::QueryPart<IVideoDataControllerFactory1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IVideoDataControllerFactory1>(qvl::IObjectBase::IID(), this)});
}

int CVideoDataControllerFactory::CreateController(IVideoData* video, IVideoDataController** out)
{
    return CreateController(video, nullptr, out);
}

int CVideoDataControllerFactory::CreateController(IVideoData* video, ICommandLineParameters* options,
                                                  IVideoDataController** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(video);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    IVideoDataController3* controller = new CVideoDataController(video, options);
    // The reference added here belongs to the caller. Success is returned even if the constructor
    // stopped early; such a controller reports index -1.
    controller->AddRef();
    *out = controller;
    return qvl::STATUS_OK;
}

}  // namespace vk
