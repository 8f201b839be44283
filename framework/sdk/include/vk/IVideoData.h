// The loaded video as other plug-ins see it: frames by index as images or
// stereo image stacks, the stereo settings found when it was loaded, the
// per-frame metadata, playback through its controller, and the RAW frames
// of 16-bit material.
#pragma once

#include <vk/IData.h>
#include <vk/server/IFramePile.h>
#include <vk/server/IRAWPictureData.h>

#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/ISimpleMap.h>

namespace vk {

// Stereo layout of a video.
enum VideoSplitType : int {
    VIDEO_SPLIT_MONO = 0,
    VIDEO_SPLIT_SIDE_BY_SIDE = 1,
    VIDEO_SPLIT_FRAMES_SHIFT = 2,
    VIDEO_SPLIT_OVER_UNDER = 3,
};

// Which images a frame operation hands out.
enum VideoFrameMode : int {
    VIDEO_FRAME_LEFT = 0,
    VIDEO_FRAME_RIGHT = 1,
    VIDEO_FRAME_PAIR = 2,
};

// File format the video was read from; 5 and above are image sets.
enum VideoSourceFormat : int {
    VIDEO_SOURCE_UNKNOWN = 0,
    VIDEO_SOURCE_MOV = 1,
    VIDEO_SOURCE_MP4 = 2,
    VIDEO_SOURCE_AVI = 3,
    VIDEO_SOURCE_FLM = 4,
    VIDEO_SOURCE_JPG = 5,
    VIDEO_SOURCE_BMP = 6,
    VIDEO_SOURCE_PNG = 7,
    VIDEO_SOURCE_JPS = 8,
    VIDEO_SOURCE_PNS = 9,
};

struct IVideoData : IFileData {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoData/1.0")
    // GetController (IData) gives the controller in use, an
    // IVideoDataController; may be null.
    // The first controller ever set stays the fallback: null restores it.
    virtual int SetController(qvl::IObject* controller) = 0;
    virtual int GetFrameCount() = 0;
    virtual int GetFrameSize(int* width, int* height) = 0;
    // colour true: the image for display; false: the frame as stored.
    virtual int GetFrame(unsigned index, bool colour, qvl::IConstImage** image) = 0;
    // The same map object for every call with the same index.
    virtual int GetFrameMetadata(unsigned index, qvl::ISimpleMap** out) = 0;
    virtual int GetCacheMode() = 0;
    virtual void SetCacheMode(int mode) = 0;
    // Chooses the cache mode from the size of the whole video.
    virtual void SelectCacheMode() = 0;
    virtual int ClearCache() = 0;
    virtual int GetFPS() = 0;

protected:
    ~IVideoData() = default;
};

struct IVideoData1 : IVideoData {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoData/1.1")
    using IVideoData::GetFrame;
    virtual int GetFrame(unsigned index, bool colour, qvl::IConstImage** image, qvl::ISimpleMap** metadata) = 0;

protected:
    ~IVideoData1() = default;
};

struct IVideoData2 : IVideoData1 {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoData/1.2")
    // The image stack of a frame for the current split type; frameMode is a
    // VideoFrameMode. A stereo stack holds the left image at index 0.
    virtual int GetFrames(unsigned index, bool colour, int frameMode, server::IConstFramePile** out) = 0;

protected:
    ~IVideoData2() = default;
};

// The stereo settings. Setters store without checking and fire nothing; the
// second out-pointer of a getter may be null.
struct IVideoData3 : IVideoData2 {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoData/1.3")
    virtual int SetSplitType(int type, bool fromMetadata) = 0;
    virtual int SetHalfTime(bool halfTime, bool fromMetadata) = 0;
    virtual int SetRound(bool round, bool fromMetadata) = 0;
    virtual int SetFramesShift(int shift, bool fromMetadata) = 0;
    virtual int SetFPS(int fps) = 0;
    virtual int GetSplitType(int* type, bool* fromMetadata) = 0;
    virtual int GetHalfTime(bool* halfTime, bool* fromMetadata) = 0;
    virtual int GetRound(bool* round, bool* fromMetadata) = 0;
    virtual int GetFramesShift(int* shift, bool* fromMetadata) = 0;

protected:
    ~IVideoData3() = default;
};

struct IVideoData4 : IVideoData3 {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoData/1.4")
    virtual int SetInvertedFrames(bool inverted, bool fromMetadata) = 0;
    virtual int GetInvertedFrames(bool* inverted, bool* fromMetadata) = 0;

protected:
    ~IVideoData4() = default;
};

struct IVideoData5 : IVideoData4 {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoData/1.5")
    // A VideoSourceFormat.
    virtual int GetSourceFormat(int* out) = 0;
    virtual int SetSourceFormat(int format) = 0;

protected:
    ~IVideoData5() = default;
};

struct IVideoData6 : IVideoData5 {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoData/1.6")
    virtual int GetMonoFramesShift(int* out) = 0;
    virtual int SetMonoFramesShift(int shift) = 0;

protected:
    ~IVideoData6() = default;
};

struct IVideoData7 : IVideoData6 {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoData/1.7")
    // Argument: the changed map's "FrameIndex" user data (an integer variant).
    virtual void FrameMetadataChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IVideoData7() = default;
};

struct IVideoStream : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoStream/1.0")
    virtual void FrameChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // The colour stereo pair of the controller's current frame.
    virtual int GetCurrentFrame(server::IConstFramePile** out) = 0;

protected:
    ~IVideoStream() = default;
};

struct IVideoStream1 : IVideoStream {
    QVL_INTERFACE_ID("com.velquor.vk.IVideoStream/1.1")
    // Playing is a flag of the controller's view state.
    virtual int Play() = 0;
    virtual int Pause() = 0;
    virtual int IsPlaying(bool* out) = 0;
    virtual void OnPlayEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void OnPauseEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IVideoStream1() = default;
};

struct IRAWVideoStream : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IRAWVideoStream/1.0")
    virtual void RAWFrameChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // The unconverted stack of the controller's current frame.
    virtual int GetCurrentRawFrame(server::IConstFramePile** out) = 0;

protected:
    ~IRAWVideoStream() = default;
};

// A stream of unconverted frames laid out as IRAWVideoStream; the live
// stream layer stamps its frames' arrival. No object of this system answers it.
struct IHonestRawVideoStream : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IHonestRawVideoStream/1.0")
    virtual void HonestRawFrameChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int GetCurrentHonestRawFrame(server::IConstFramePile** out) = 0;

protected:
    ~IHonestRawVideoStream() = default;
};

struct IRawVideoData : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IRawVideoData/1.0")
    // True for material of more than eight bits per channel.
    virtual int IsRaw(bool* out) = 0;
    // The unconverted image stack of a frame; flag is not used.
    virtual int GetRawFrame(unsigned index, bool flag, server::IConstFramePile** out) = 0;
    virtual void RawDataUpdatedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IRawVideoData() = default;
};

}  // namespace vk
