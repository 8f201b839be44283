// The engine object of QuickTimeReelOut: one movie at a time, encoded with
// libavcodec and put into a QuickTime container by libavformat. The movie is
// written into a hidden temporary beside its file and takes the file's place
// only when it is finished.
#pragma once

#include <reelout/IQuickTimeReelOut.h>

#include <atomic>
#include <memory>

namespace reelout {

class CQuickTimeReelOut : public IQuickTimeReelOut {
public:
    CQuickTimeReelOut();
    virtual ~CQuickTimeReelOut();
    CQuickTimeReelOut(const CQuickTimeReelOut&) = delete;
    CQuickTimeReelOut& operator=(const CQuickTimeReelOut&) = delete;

    int AddRef() override;
    int Release() override;
    int Initialize() override;
    int Begin(int width, int height, int frameRate, const char16_t* path) override;
    int AddFrame(const void* pixels) override;
    int End() override;
    int SetQuality(int quality) override;
    int SetCodec(int codec) override;
    int SetFlag(int flag) override;
    int SetParameter(int selector, int first, int second) override;

private:
    struct Movie;

    std::atomic<int> m_refs{0};
    bool m_initialized = false;
    int m_codec = kQuickTimeCodecMotionJpeg;
    int m_quality = kQuickTimeQualityHigh;
    bool m_fastStart = false;
    int m_keyFrameInterval = 0;
    int m_aspectWidth = 0;
    int m_aspectHeight = 0;
    // The movie between Begin and End.
    std::unique_ptr<Movie> m_movie;
};

}  // namespace reelout
