// The front of one movie: serves the frame of an index in a play direction
// from a buffer of two decoded blocks and keeps that buffer filled. While the
// movie plays, a hit may start one block read ahead on the shared Qt thread
// pool; a miss takes a finished read-ahead or reads a block at once. While
// it is paused, a missing frame is read alone and not kept.
//
// Calls for one movie must not overlap; the reader is used by one thread at
// a time because every synchronous read first waits for the read-ahead.
#pragma once

#include "FrameBlockBuffer.h"
#include "VideoReader.h"

#include <FileHeaders/LoadedBytes.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IObject.h>

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>

#include <memory>
#include <string>
#include <vector>

namespace videoserializer {

class VideoReaderManager : public QObject, public qvl::IObject, public qvl::ObjectImpl {
    Q_OBJECT
public:
    struct ProfileRecord {
        uint64_t start = 0;
        uint64_t count = 0;
        int64_t microseconds = 0;
        bool forward = true;
        std::vector<int32_t> indices;
        bool init = false;
        bool sync = false;
        int32_t render = -1;
    };

    VideoReaderManager(qvl::IImageFactory* imageFactory, qvl::ICollectionFactory* collectionFactory, bool profiling);
    ~VideoReaderManager() override;

    QVL_IMPLEMENT_OBJECT(VideoReaderManager)
    int QueryInterface(const char*, void** out) override
    {
        if (out != nullptr)
            *out = nullptr;
        return qvl::STATUS_NO_INTERFACE;
    }

    int Open(const std::string& path, bool halfHeight);
    uint32_t GetFrameCount() const { return m_frameCount; }
    double GetFps() const { return m_fps; }
    int GetFrameWidth() const { return m_reader ? m_reader->GetWidth() : 0; }
    int GetFrameHeight() const { return m_reader ? m_reader->GetOutputHeight() : 0; }
    bool GetHalfHeight() const { return m_reader && m_reader->GetHalfHeight(); }
    int64_t GetBlockSize() const { return m_blockSize; }

    void SetFps(double fps);
    void SetPlayState(bool play, bool syncPlay, uint32_t syncFramesCount);
    // 1 (or 0 while paused) with the frame; 0 from the playing path means no
    // frame was handed out; negative on failure.
    int ReadFrame(bool forward, uint32_t index, qvl::IConstImage** out);
    int ClearBlocks();

    // Where the profile log goes; by default the log folder ($QVL_LOG_DIR,
    // else FacetDesk in the user's cache folder), never the working folder.
    void SetProfileFolder(const std::string& folder) { m_profileFolder = folder; }
    std::string ProfilePath() const;
    const std::vector<ProfileRecord>& GetProfileRecords() const { return m_records; }
    FrameBlockBuffer* GetBuffer() const { return m_buffer.get(); }

    // Frames per block for a frame rate, a length and the free memory in GiB.
    static int64_t ComputeReadBlockSize(int fps, uint64_t frames, double freeGiB);
    // Bytes of decoded frames that both blocks and a read-ahead may hold
    // together; 0 (the default) for half the available memory. Only frames
    // too big for that come in shorter blocks.
    void SetBlockByteLimit(uint64_t bytes);
    // The block size within a byte budget for frames of that many bytes.
    static int64_t FitBlockSize(int64_t size, uint64_t frameBytes, uint64_t bytes);
    uint64_t GetBlockByteLimit() const { return m_blockByteLimit; }
    // Blocks never shrink below this many frames for the limit.
    static constexpr int64_t kMinCappedBlock = fileheaders::kMinReadBlock;
    static double FreeMemoryGiB();

private:
    uint64_t PlayableFrameCount() const;
    int64_t CappedBlockSize(int64_t size) const;
    void KeepReadingAhead();
    void UpdateBlockSize();
    int ReadAroundSync(bool forward, uint32_t index, int64_t size);
    int ReadBlockSync(bool forward, uint64_t start, uint64_t count, bool init);
    int ReadSingleFrame(uint32_t index, qvl::IConstImage** out);
    int StartPrefetch(uint64_t start, uint64_t count);
    int CollectPrefetch();
    bool WaitForPrefetch();
    void DropWatcher();
    void WriteProfile();
    static int64_t Now();

    std::string m_path;
    std::unique_ptr<VideoReader> m_reader;
    QPointer<QFutureWatcher<VideoResult>> m_watcher;
    uint32_t m_frameCount = 0;
    double m_fps = 0.0;
    int64_t m_blockSize = 0;
    bool m_playing = false;
    uint64_t m_syncFramesCount = 0;
    bool m_direction = true;
    int64_t m_lastPrefetchStart = -1;
    uint64_t m_lastPrefetchCount = 0;
    bool m_collected = false;
    uint64_t m_lastCollectedStart = 0;
    uint64_t m_lastCollectedCount = 0;
    std::unique_ptr<FrameBlockBuffer> m_buffer;
    QReadWriteLock m_lock;
    bool m_profiling;
    int32_t m_lastRequested = -1;
    std::vector<ProfileRecord> m_records;
    int64_t m_prefetchStartTime = 0;
    std::string m_profileFolder;
    uint64_t m_blockByteLimit = 0;

private slots:
    // The read-ahead's watcher has finished: its block goes into the buffer.
    void OnFinishReading();
};

}  // namespace videoserializer
