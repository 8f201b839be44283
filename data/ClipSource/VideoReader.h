// Decodes the first video stream of one movie with FFmpeg and hands out
// single frames or runs of frames, addressed by a frame index from 0, as
// frozen four-channel images stored bottom row first.
//
// Index i is the frame whose presentation time is start + i frame periods.
// Every frame handed out is the frame whose decoded timestamp maps to the
// index asked for; when the decoder cannot get there (a seek that lands past
// the frame, a stream that ends early) the read fails rather than hand out a
// neighbour under a wrong index. A movie whose video packets lack their
// presentation or decoding time does not open.
//
// No lock: one thread at a time uses a reader.
#pragma once

#include "VideoResult.h"

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IImage.h>

#include <cstdint>
#include <atomic>
#include <map>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace videoserializer {

class VideoReader {
public:
    VideoReader(qvl::IImageFactory* imageFactory, qvl::ICollectionFactory* collectionFactory);
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    int Open(const char* path, bool halfHeight);
    int Close();

    int ReadFrame(uint32_t index, qvl::IImageFactory* factory, qvl::IConstImage** out);
    int ReadRange(uint32_t start, uint64_t count, uint64_t frameCount, VideoResult& result);
    VideoResult ReadBlock(uint64_t start, uint64_t count, bool forward, uint64_t frameCount);

    uint64_t GetFrameCount() const { return m_frameCount; }
    double GetFps() const { return m_fps; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetOutputHeight() const { return m_half ? m_height / 2 : m_height; }
    bool GetHalfHeight() const { return m_half; }
    int64_t GetTicksPerFrame() const { return m_tpf; }
    int GetDelay() const { return m_delay; }
    // -1 while no decoded frame is held.
    int64_t GetCurrentIndex() const { return m_currentIndex; }

private:
    void ReleaseState();
    int OpenCodec();
    int ScanPackets();
    int WarmUp();
    int Prime();
    int SeekTo(int64_t index);
    int DecodeTo(int64_t index);
    int ReceiveOne(AVFrame* frame, bool* gotFrame);
    int64_t TimestampOf(int64_t index) const;
    int64_t IndexOf(int64_t timestamp) const;
    int ConvertCurrentFrame(qvl::IImageFactory* factory, qvl::IConstImage** out);

    qvl::WeakRef<qvl::IImageFactory> m_imageFactory;
    qvl::WeakRef<qvl::ICollectionFactory> m_collectionFactory;

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVStream* m_stream = nullptr;
    int m_streamIndex = -1;
    AVFrame* m_frame = nullptr;    // the picture of the current index
    AVFrame* m_decoded = nullptr;  // scratch for pictures on the way there
    AVPacket* m_packet = nullptr;
    SwsContext* m_sws = nullptr;

    std::string m_path;
    bool m_half = false;
    int m_width = 0;
    int m_height = 0;
    int64_t m_start = 0;
    int64_t m_tpf = 0;
    uint64_t m_frameCount = 0;
    double m_fps = 0.0;
    int m_delay = 0;
    std::map<int64_t, int64_t> m_seekMap;  // presentation -> decoding timestamp

    int64_t m_currentIndex = -1;
    bool m_drained = false;

    qvl::Ref<qvl::IImage> m_scratch;
};

}  // namespace videoserializer
