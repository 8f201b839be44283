// How one view plays one video: playing and its direction, the frame it
// stands on, round and half time, the stereo split type and frames shift,
// the rate; with the common layer settings of IDataViewLayerState. Setters
// that return a state pointer return this state without a reference added,
// so that calls chain.
#pragma once

#include <vk/client/IDataViewLayerState.h>

namespace vk {

struct IVideoDataController;

struct IVideoDataViewState : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IVideoDataViewState/2.0")
    // Attaches the state; held weakly.
    virtual int SetController(IVideoDataController* controller) = 0;
    virtual bool GetPlay() = 0;
    virtual IVideoDataViewState* SetPlay(bool play) = 0;
    virtual IVideoDataViewState* TogglePlay() = 0;
    virtual bool GetBack() = 0;
    virtual IVideoDataViewState* SetBack(bool back) = 0;
    // The stored frame, or with a negative one the controller's current frame.
    virtual int GetBaseFrame() = 0;
    // relative: from the controller's current frame, wrapped with round and
    // clamped without; nothing is stored without a controller.
    virtual IVideoDataViewState* SetBaseFrame(int frame, bool relative) = 0;
    // The frame after the controller's current one: direction 1 backward, -1
    // as the back flag says, any other forward.
    virtual IVideoDataViewState* StepBaseFrame(int direction) = 0;
    // A VideoSplitType, or -1 when not set.
    virtual int GetSplitType() = 0;
    virtual IVideoDataViewState* SetSplitType(int splitType, bool loadedFromMetadata) = 0;
    virtual bool GetSplitTypeLoadedMeta() = 0;
    virtual int GetFps() = 0;
    // Clamped to 0 ... 120.
    virtual IVideoDataViewState* SetFps(int fps) = 0;
    virtual int GetMonoFramesShift() = 0;
    virtual IVideoDataViewState* SetMonoFramesShift(int shift, bool relative) = 0;
    virtual bool GetHalfTime() = 0;
    virtual IVideoDataViewState* SetHalfTime(bool halfTime, bool loadedFromMetadata) = 0;
    // true also sets round.
    virtual IVideoDataViewState* SetHalfTime(bool halfTime) = 0;
    virtual bool GetRound() = 0;
    virtual IVideoDataViewState* SetRound(bool round) = 0;
    // Stored and copied for callers, never saved.
    virtual bool GetExtraFlag() = 0;
    virtual IVideoDataViewState* SetExtraFlag(bool flag) = 0;
    virtual int GetExtraValue() = 0;
    virtual IVideoDataViewState* SetExtraValue(int value) = 0;
    virtual bool GetHalfTimeLoadedMeta() = 0;

protected:
    ~IVideoDataViewState() = default;
};

struct IVideoDataViewState1 : IVideoDataViewState {
    QVL_INTERFACE_ID("com.velquor.vk.client.IVideoDataViewState/2.1")
    virtual bool GetSyncPlay() = 0;
    virtual int GetSyncFramesCount() = 0;
    virtual IVideoDataViewState1* SetSync(bool syncPlay, int framesCount) = 0;

protected:
    ~IVideoDataViewState1() = default;
};

struct IVideoDataStateFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IVideoDataStateFactory/1.0")
    // A new state with the defaults.
    virtual int CreateState(IVideoDataViewState1** out) = 0;

protected:
    ~IVideoDataStateFactory() = default;
};

}  // namespace vk
