// The loaded video's frame path: turns a frame index into images for the
// current stereo layout (mono, side-by-side, frames-shift, over-under),
// keeps what it made in the frame cache, and reads fresh frames from the
// source's hooks under one mutex. Sources derive and supply the hooks.
//
// Until the controller and its view state are wired in, the layout and the
// play settings that the controller's view state would give are set through
// SetPlaybackView; until the image-stack factory and the image pool are
// wired in, stacks are StandInFramePile objects and pooled images come from
// the image factory, which serves the same two operations.
#pragma once

#include "FrameCache.h"
#include "StandInFramePile.h"

#include <vk/server/IFramePile.h>

#include <qvl/Helpers/Ref.h>
#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/ISimpleMap.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace clipsource {

enum SplitType { SplitMono = 0, SplitSideBySide = 1, SplitFramesShift = 2, SplitOverUnder = 3 };
enum FrameMode { FrameLeft = 0, FrameRight = 1, FramePair = 2 };

// What the frame path reads of the controller's view state.
struct PlaybackView {
    int splitType = SplitSideBySide;
    int framesShift = 0;
    bool play = false;
    bool back = false;
    double fps = 20.0;
    bool syncPlay = false;
    uint32_t syncFramesCount = 0;
};

struct Rect {
    int left, top, right, bottom;  // inclusive, rows as stored in memory
};

class CVideoData {
public:
    explicit CVideoData(qvl::IImageFactory* images);
    virtual ~CVideoData();
    CVideoData(const CVideoData&) = delete;
    CVideoData& operator=(const CVideoData&) = delete;

    // Source hooks.
    virtual int GetFrameCount() = 0;
    virtual bool GetFrameSize(int* width, int* height) = 0;
    virtual int getColorDataInternal(unsigned index, qvl::IConstImage** out) = 0;
    virtual int getRawDataInternal(unsigned index, qvl::IConstImage** out) = 0;
    virtual int GetFrameMetadataInternal(unsigned index, qvl::ISimpleMap** out);
    virtual int ClearCache();

    int GetFrame(unsigned index, bool colour, qvl::IConstImage** image, qvl::ISimpleMap** metadata);
    int GetFrames(unsigned index, bool colour, int frameMode, vk::server::IConstFramePile** out);

    void SetPlaybackView(const PlaybackView& view);
    PlaybackView GetPlaybackView();
    // The partner of a frames-shift frame: the frame shift further on,
    // wrapping past the end; -1 for a video without frames.
    int GetShiftedFrameIndex(unsigned index);
    void SetCacheMode(int mode);
    int GetCacheMode() const { return m_cacheMode; }
    framecache::FrameCache* GetFrameCache() const { return m_cache.Get(); }
    // How many fresh frames the hooks were asked for (cache misses).
    uint64_t GetSourceReads() const { return m_sourceReads.load(); }

    // The two halves of a side-by-side or over-under frame.
    static int HalfRects(int width, int height, int orientation, int splitType, Rect* left, Rect* right);
    static int ExtractImageRect(qvl::IImageFactory* images, qvl::IConstImage* source, const Rect& rect,
                                qvl::IConstImage** out);
    static uint32_t CacheLimitOf(int mode);

    // Announces a new current frame to the video's subscribers.
    virtual void FireFrameChanged(qvl::IObject* argument) { (void)argument; }
    // The last frame index read ahead for this video by the controller's tasks.
    std::shared_ptr<std::atomic<int>> ReadAheadIndex() const { return m_readAheadIndex; }

protected:
    std::mutex& SourceMutex() { return m_sourceMutex; }
    qvl::IImageFactory* Images() const { return m_images.Get(); }

private:
    int ReadFresh(unsigned index, bool colour, qvl::IConstImage** image, qvl::ISimpleMap** metadata);
    int GetFrameInternal(bool useCache, unsigned index, bool colour, qvl::ISimpleMap** metadata,
                         vk::server::IConstFramePile** stack, bool* fromCache);
    int GetMonoFrame(bool useCache, unsigned index, bool colour, int frameMode, vk::server::IConstFramePile** out);
    int GetFramesSideBySideOrOverUnder(bool useCache, unsigned index, bool colour, int frameMode, int splitType,
                                       vk::server::IConstFramePile** out);
    int GetFramesShiftFrames(bool useCache, unsigned index, unsigned partnerIndex, bool colour, int frameMode,
                             vk::server::IConstFramePile** out);
    int ReadSingle(bool useCache, unsigned index, bool colour, qvl::Ref<vk::server::IConstFramePile>* stack,
                   qvl::Ref<qvl::IConstImage>* image, qvl::Ref<qvl::ISimpleMap>* metadata);

    qvl::Ref<qvl::IImageFactory> m_images;
    qvl::Ref<framecache::FrameCache> m_cache;
    int m_cacheMode = 1;
    std::atomic<int> m_lastSplitType{-1};
    std::mutex m_sourceMutex;
    std::mutex m_viewMutex;
    PlaybackView m_view;
    std::atomic<uint64_t> m_sourceReads{0};
    std::shared_ptr<std::atomic<int>> m_readAheadIndex = std::make_shared<std::atomic<int>>(-1);
};

}  // namespace clipsource
