// Playback of one video: the current frame of the ordered frame list, steps
// forward and backward (wrapping with round, within the first half with
// half time), the view state that says how the video is played, and the
// factory that makes a controller for a video.
#pragma once

#include <vk/IVideoData.h>
#include <vk/server/IFramePile.h>

namespace vk {

struct ICommandLineParameters;
struct IVideoDataViewState;

struct IVideoDataController : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoDataController/1.0")
    // The colour stereo pair of the current frame.
    virtual int GetCurrentFrame(bool colour, server::IConstFramePile** out) = 0;
    // Frames in the play range: N, or N/2 + 1 with half time.
    virtual int GetFrameNumber() = 0;
    // Key of the current frame; -1 without one.
    virtual int GetFrameIndex() = 0;
    virtual bool StepForward(bool notifyVideo) = 0;
    virtual bool StepBackward(bool notifyVideo) = 0;
    // A copy of the held state, attached to this controller; changes reach
    // the controller only through SetViewState.
    virtual int GetViewState(IVideoDataViewState** out) = 0;
    virtual int SetViewState(IVideoDataViewState* state) = 0;
    // Argument: the new view state.
    virtual void SettingsStateChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // Argument: an integer variant with GetFrameNumber.
    virtual void FrameNumberChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // Argument: an integer variant with GetFrameIndex.
    virtual void FrameIndexChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IVideoDataController() = default;
};

struct IVideoDataController1 : IVideoDataController {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoDataController/1.1")
    // frameMode is a VideoFrameMode; colour false gives the frame as stored.
    virtual int GetFrame(bool colour, int frameMode, server::IConstFramePile** out) = 0;
    // The partner of the current frame in a frames-shift video.
    virtual int GetShiftedFrameIndex() = 0;

protected:
    ~IVideoDataController1() = default;
};

struct IVideoDataController2 : IVideoDataController1 {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoDataController/1.2")
    // Kept and announced for the video controls; the controller never reads it.
    virtual int SetManualMode(bool manual) = 0;
    virtual int GetManualMode(bool* out) = 0;
    // Argument: a bool variant with the new flag.
    virtual void ManualModeChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IVideoDataController2() = default;
};

struct IVideoDataController3 : IVideoDataController2 {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoDataController/1.3")
    using IVideoDataController::StepBackward;
    using IVideoDataController::StepForward;
    virtual bool StepForward(bool notifyVideo, bool fireEvent) = 0;
    virtual bool StepBackward(bool notifyVideo, bool fireEvent) = 0;

protected:
    ~IVideoDataController3() = default;
};

struct IVideoDataControllerFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IVideoDataControllerFactory/1.0")
    virtual int CreateController(IVideoData* video, IVideoDataController** out) = 0;

protected:
    ~IVideoDataControllerFactory() = default;
};

struct IVideoDataControllerFactory1 : IVideoDataControllerFactory {
    QVL_INTERFACE_ID("com.velquor.vk.client.IVideoDataControllerFactory/1.1")
    using IVideoDataControllerFactory::CreateController;
    // options (the parsed command line) may be null; "play" starts playing.
    virtual int CreateController(IVideoData* video, ICommandLineParameters* options, IVideoDataController** out) = 0;

protected:
    ~IVideoDataControllerFactory1() = default;
};

}  // namespace vk
