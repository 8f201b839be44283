// Playback position of one video: the current frame index within the
// frames 0 .. N-1 (or the first half of them), the view state that says how
// it is played, and the manual mode flag of the video controls. The video is
// held weakly.
#pragma once

#include <vk/ILaunchArgs.h>
#include <vk/IVideoDataController.h>
#include <vk/IVideoDataViewState.h>

#include <qvl/helpers/Ref.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/ObjectImpl.h>

#include <QRunnable>

#include <atomic>
#include <memory>
#include <mutex>

namespace vk {

class CVideoDataController : public IVideoDataController3, public qvl::ObjectImpl {
public:
    CVideoDataController(IVideoData* video, ICommandLineParameters* options);
    virtual ~CVideoDataController();

    QVL_IMPLEMENT_OBJECT(CVideoDataController)
    int QueryInterface(const char* id, void** out) override;

    int GetCurrentFrame(bool colour, server::IConstFramePile** out) override;
    int GetFrameNumber() override;
    int GetFrameIndex() override;
    bool StepForward(bool notifyVideo) override { return StepForward(notifyVideo, true); }
    bool StepBackward(bool notifyVideo) override { return StepBackward(notifyVideo, true); }
    int GetViewState(IVideoDataViewState** out) override;
    int SetViewState(IVideoDataViewState* state) override;
    QVL_IMPLEMENT_EVENT(IVideoDataController, SettingsStateChangedEvent, "SettingsStateChanged")
    QVL_IMPLEMENT_EVENT(IVideoDataController, FrameNumberChangedEvent, "FrameNumberChanged")
    QVL_IMPLEMENT_EVENT(IVideoDataController, FrameIndexChangedEvent, "FrameIndexChanged")
    int GetFrame(bool colour, int frameMode, server::IConstFramePile** out) override;
    int GetShiftedFrameIndex() override;
    int SetManualMode(bool manual) override;
    int GetManualMode(bool* out) override;
    QVL_IMPLEMENT_EVENT(IVideoDataController2, ManualModeChangedEvent, "ManualModeChanged")
    bool StepForward(bool notifyVideo, bool fireEvent) override;
    bool StepBackward(bool notifyVideo, bool fireEvent) override;

    void FireFrameIndexChanged(qvl::IObject* argument);
    void FireFrameNumberChanged(qvl::IObject* argument);
    void FireSettingsStateChanged(qvl::IObject* argument);
    void FireManualModeChanged(qvl::IObject* argument);

private:
    // The play-range settings of the held state, read once per operation.
    struct Range {
        bool round = false;
        int splitType = -1;
        int shift = 0;
    };
    int InitialViewState(IVideoData3* video, ICommandLineParameters* options);
    Range HeldRange();
    int FrameNumberLocked() const;
    // Key of the current item, pulled into the range in which the partner
    // of a frames-shift frame exists; *fit receives the key to stand on.
    int CorrectedIndexLocked(const Range& range, int* fit) const;
    // Last index of the play range: the middle frame while only the first
    // half plays; -1 without frames.
    int EndLocked() const;
    // Cyclic moves inside the play range; a position past its end (left
    // there when the half range was switched on) first runs on to the last
    // frame.
    int NextCyclicLocked(int key) const;
    int PrevCyclicLocked(int key) const;
    bool Step(bool forward, bool notifyVideo, bool fireEvent);
    void FireIndex();
    void NotifyVideo();

    qvl::WeakRef<IVideoData3> m_video;
    qvl::Ref<IVideoDataViewState> m_state;
    bool m_manualMode = false;
    // The frames are the indices 0 .. m_count - 1: the position is a number,
    // so a movie that claims billions of frames costs nothing to step through.
    int m_count = 0;
    int m_current = -1;  // -1 without frames
    bool m_bHalf = false;
    mutable std::mutex m_lock;  // m_current, m_bHalf, m_state
};

// Reads one frame ahead of an image-set video on the shared pool, so that it
// is in the video's frame cache when playback reaches it.
class ForestallReader : public QRunnable {
public:
    // lastIndex: the last read-ahead index, shared by all read-ahead tasks.
    ForestallReader(IVideoData3* video, int index, bool colour, int frameMode,
                    std::shared_ptr<std::atomic<int>> lastIndex);
    void run() override;

private:
    qvl::WeakRef<IVideoData3> m_video;
    int m_index;
    bool m_colour;
    int m_frameMode;
    std::shared_ptr<std::atomic<int>> m_lastIndex;
};

class CVideoDataControllerFactory : public IVideoDataControllerFactory1,
                                    public qvl::Singleton<CVideoDataControllerFactory, IVideoDataControllerFactory1>,
                                    public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CVideoDataControllerFactory)
    int QueryInterface(const char* id, void** out) override;
    int CreateController(IVideoData* video, IVideoDataController** out) override;
    int CreateController(IVideoData* video, ICommandLineParameters* options, IVideoDataController** out) override;
};

}  // namespace vk
