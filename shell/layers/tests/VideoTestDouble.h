// A recorded video for the video layer's tests: frames are made on request
// (their first byte is the frame index, their second the eye asked for), and
// it counts what the layers ask of it.
#pragma once

#include "LayerTestDoubles.h"

#include <vk/IVideoDataController.h>

#include <atomic>

namespace layertest {

class CVideo : public vk::IVideoData7,
               public vk::IVideoStream1,
               public vk::IMetadataContainer,
               public CItemBase,
               public qvl::ObjectImpl {
public:
    CVideo(qvl::IImageFactory* images, int frames) : CItemBase("movie", "Video"), images(images), frames(frames) {}
    QVL_IMPLEMENT_OBJECT(CVideo)
    int QueryInterface(const char* id, void** out) override
    {
        using vk::IVideoData7;
        // The data and stream sides each have their own base pointer, so an id must be answered
        // with the pointer of its own side. The two object ids go through IVideoData7, which gives
        // callers one identity whichever side they ask from.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<IVideoData7>(IVideoData7::IID(), this),
                                    qvl::QueryPart<IVideoData7>(vk::IVideoData6::IID(), this),
                                    qvl::QueryPart<IVideoData7>(vk::IVideoData5::IID(), this),
                                    qvl::QueryPart<IVideoData7>(vk::IVideoData4::IID(), this),
                                    qvl::QueryPart<IVideoData7>(vk::IVideoData3::IID(), this),
                                    qvl::QueryPart<IVideoData7>(vk::IVideoData2::IID(), this),
                                    qvl::QueryPart<IVideoData7>(vk::IVideoData1::IID(), this),
                                    qvl::QueryPart<IVideoData7>(vk::IVideoData::IID(), this),
                                    qvl::QueryPart<IVideoData7>(vk::IFileData::IID(), this),
                                    qvl::QueryPart<IVideoData7>(vk::IData::IID(), this),
                                    qvl::QueryPart<IVideoData7>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<IVideoData7>(qvl::IObjectBase::IID(), this),
                                    qvl::QueryPart<vk::IVideoStream1>(vk::IVideoStream1::IID(), this),
                                    qvl::QueryPart<vk::IVideoStream1>(vk::IVideoStream::IID(), this),
                                    qvl::QueryPart<vk::IMetadataContainer>(vk::IMetadataContainer::IID(), this)});
    }
    vk::IVideoData* Video() { return static_cast<vk::IVideoData7*>(this); }

    LAYERTEST_ITEM_OPERATIONS
    int HasFileName(bool* out) override
    {
        *out = false;
        return 0;
    }
    int GetFileName(qvl::IString** out) override
    {
        *out = nullptr;
        return 0;
    }
    int SetFileName(const char*) override { return 0; }
    int SetController(qvl::IObject* given) override
    {
        // Counted before any check, so a refused call shows in the total too.
        ++setControllerCalls;
        // Null means back to the first controller ever given, not no controller. Setting A, then
        // B, then null leaves controller at A with three calls counted; null before any controller
        // is refused with -4 and changes nothing.
        if (given == nullptr) {
            if (!first)
                return -4;
            controller = first;
            return 0;
        }
        // Stays at the first object for the life of the video, since later calls find it filled.
        if (!first)
            first = given;
        controller = given;
        return 0;
    }
    int GetFrameCount() override { return frames; }
    int GetFrameSize(int* w, int* h) override
    {
        *w = 6;
        *h = 4;
        return 0;
    }
    int GetFrame(unsigned, bool, qvl::IConstImage**) override { return -2; }
    int GetFrameMetadata(unsigned, qvl::ISimpleMap**) override { return -2; }
    int GetCacheMode() override { return 0; }
    void SetCacheMode(int) override {}
    void SelectCacheMode() override {}
    int ClearCache() override
    {
        // Only counts, as no frame is kept that could be cleared.
        ++clearCacheCalls;
        return 0;
    }
    int GetFPS() override { return fps; }
    int GetFrame(unsigned, bool, qvl::IConstImage**, qvl::ISimpleMap**) override { return -2; }
    int GetFrames(unsigned index, bool, int frameMode, vk::server::IConstFramePile** out) override
    {
        // The picture is written through the mutable image between lock and unlock, and only then
        // turned into the constant image that the pile takes.
        Ref<qvl::IImage> image;
        images->CreateImage(6, 4, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_TOPLEFT, image.OutParam());
        image->LockForWrite();
        auto* bytes = static_cast<uint8_t*>(image->GetData());
        // One byte holds the index modulo 256, so frame 300 reads back as 44 and is the same as
        // frame 44 to a test that looks at this byte.
        bytes[0] = static_cast<uint8_t>(index);
        bytes[1] = static_cast<uint8_t>(frameMode);
        image->Unlock();
        Ref<qvl::IConstImage> frozen;
        images->ToConstImage(image.Get(), frozen.OutParam());
        Ref<vk::server::IFramePileFactory2> piles =
            shellcore::Import<vk::server::IFramePileFactory2>("FramePileFactory");
        // The pile gets this one image and null in place of a second, whichever eye was asked for;
        // the second byte tells which request made it.
        return piles->CreateConstStack(frozen.Get(), nullptr, out);
    }
    int SetSplitType(int, bool) override { return 0; }
    int SetHalfTime(bool, bool) override { return 0; }
    int SetRound(bool, bool) override { return 0; }
    int SetFramesShift(int, bool) override { return 0; }
    int SetFPS(int value) override
    {
        // The one playback setting that is kept: GetFPS returns it from then on, and no event is
        // fired here.
        fps = value;
        return 0;
    }
    int GetSplitType(int* type, bool* meta) override
    {
        *type = split;
        // The flag pointer may be null, but the value pointer is written unconditionally. False is
        // reported even after a test has changed the field.
        if (meta != nullptr)
            *meta = false;
        return 0;
    }
    int GetHalfTime(bool* half, bool* meta) override
    {
        *half = false;
        if (meta != nullptr)
            *meta = false;
        return 0;
    }
    int GetRound(bool* value, bool* meta) override
    {
        *value = round;
        if (meta != nullptr)
            *meta = false;
        return 0;
    }
    int GetFramesShift(int* value, bool* meta) override
    {
        *value = shift;
        if (meta != nullptr)
            *meta = false;
        return 0;
    }
    int SetInvertedFrames(bool, bool) override { return 0; }
    int GetInvertedFrames(bool* value, bool*) override
    {
        *value = false;
        return 0;
    }
    int GetSourceFormat(int* out) override
    {
        *out = 0;
        return 0;
    }
    int SetSourceFormat(int) override { return 0; }
    // Reads the same field as GetFramesShift, so a test that sets shift changes both answers.
    int GetMonoFramesShift(int* out) override
    {
        *out = shift;
        return 0;
    }
    int SetMonoFramesShift(int) override { return 0; }
    void FrameMetadataChangedEvent(qvl::INotifiable3*, uintptr_t, bool) override {}
    QVL_IMPLEMENT_EVENT(vk::IVideoStream, FrameChangedEvent, "FrameChanged")
    int GetCurrentFrame(vk::server::IConstFramePile**) override { return -2; }
    int Play() override { return 0; }
    int Pause() override { return 0; }
    int IsPlaying(bool* out) override
    {
        *out = false;
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IVideoStream1, OnPlayEvent, "OnPlay")
    QVL_IMPLEMENT_EVENT(vk::IVideoStream1, OnPauseEvent, "OnPause")

    Ref<qvl::IImageFactory> images;
    int frames;
    int fps = 25;
    int split = 0;
    int shift = 0;
    bool round = false;
    Ref<qvl::IObject> first;
    // Atomic, so calls from several threads are all counted. setControllerCalls is a plain int and
    // needs its calls to come one at a time.
    std::atomic<int> clearCacheCalls{0};
    int setControllerCalls = 0;
};

}  // namespace layertest
