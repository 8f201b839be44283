/*
 * Serves movie frames by index out of blocks decoded ahead of the caller. While playing, ReadFrame
 * answers from the block buffer and, on a hit, lets the buffer ask for another block to be read on
 * a pool thread; on a miss it waits for that read, takes its block, and decodes one itself only if
 * the frame is still absent. When not playing, a frame missing from the buffer is decoded alone
 * and not stored. The pool job touches only the reader, and its block enters the buffer through
 * CollectPrefetch, reached from ReadFrame or from the watcher's finished signal.
 */
#include "VideoReaderManager.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/Utilities.h>

#include <qvl/Result.h>

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace videoserializer {

namespace {
const char* const kFile = "VideoReaderManager";
}

VideoReaderManager::VideoReaderManager(qvl::IImageFactory* imageFactory, qvl::ICollectionFactory* collectionFactory,
                                       bool profiling)
    : m_reader(new VideoReader(imageFactory, collectionFactory)), m_profiling(profiling)
{
    m_profileFolder = Utilities::GetLogDirectory();
}

VideoReaderManager::~VideoReaderManager()
{
    // This must come first: it waits for the pool job, which holds a raw pointer to the reader
    // released below. The profile is written before the records it prints are cleared.
    ClearBlocks();
    if (m_profiling)
        WriteProfile();
    m_records.clear();
    m_buffer.reset();
    delete m_watcher.data();
    m_reader.reset();
}

// Nanoseconds on the steady clock, so a change of the wall clock cannot distort a measured read.
// Callers divide by 1000 to record microseconds.
int64_t VideoReaderManager::Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int VideoReaderManager::Open(const std::string& path, bool halfHeight)
{
    QWriteLocker guard(&m_lock);
    QVL_CHECK_PRECOND_AT(m_reader != nullptr, kFile, 1);
    QVL_CHECK_PRECOND_AT(!path.empty(), kFile, 2);
    m_path = path;
    QVL_FORWARD_FAILURE_AT(m_reader->Open(path.c_str(), halfHeight), kFile, 3);
    m_frameCount = static_cast<uint32_t>(m_reader->GetFrameCount());
    m_fps = m_reader->GetFps();
    // The rate is cut to a whole number here, so 29.97 counts as 29. The reader must be open by
    // now, since its frame count and rate feed the size.
    m_blockSize = CappedBlockSize(ComputeReadBlockSize(static_cast<int>(m_fps), m_frameCount, FreeMemoryGiB()));
    m_buffer.reset(new FrameBlockBuffer(static_cast<int>(m_fps), static_cast<uint64_t>(m_blockSize), m_frameCount - 1));
    return 0;
}

double VideoReaderManager::FreeMemoryGiB()
{
    // Available memory as the kernel reckons it (free plus reclaimable cache).
    return static_cast<double>(fileheaders::AvailableBytes()) / (1024.0 * 1024.0 * 1024.0);
}

// The rule lives with the header readers, so that what a movie named on the
// command line is charged follows the blocks its reader makes.
int64_t VideoReaderManager::ComputeReadBlockSize(int fps, uint64_t frames, double freeGiB)
{
    return fileheaders::ReadBlockFrames(fps, frames, freeGiB);
}

int64_t VideoReaderManager::FitBlockSize(int64_t size, uint64_t frameBytes, uint64_t bytes)
{
    return fileheaders::FitReadBlock(size, frameBytes, bytes);
}

int64_t VideoReaderManager::CappedBlockSize(int64_t size) const
{
    // Four bytes a pixel, with negative dimensions counted as zero. With no explicit limit and 8
    // GiB available, the blocks are fitted to 4 GiB.
    const uint64_t frameBytes = uint64_t(std::max(0, GetFrameWidth())) * 4u * uint64_t(std::max(0, GetFrameHeight()));
    // Three seconds of frames fit in memory at ordinary sizes; big frames
    // (a 4K movie takes 33 MB a frame, 6 GB for two blocks of 90) would
    // exhaust it, so the blocks are shortened to what half the available
    // memory holds.
    const uint64_t bytes =
        m_blockByteLimit != 0 ? m_blockByteLimit : static_cast<uint64_t>(FreeMemoryGiB() * 0.5 * 1073741824.0);
    return FitBlockSize(size, frameBytes, bytes);
}

// A limit of 0 goes back to half the available memory, worked out afresh at each size update.
void VideoReaderManager::SetBlockByteLimit(uint64_t bytes)
{
    m_blockByteLimit = bytes;
    UpdateBlockSize();
}

// Playback may use the whole movie; otherwise the sync frame count caps it. With 500 frames and a
// sync count of 200, reads while stopped are bounded by 200.
uint64_t VideoReaderManager::PlayableFrameCount() const
{
    return m_playing ? m_frameCount : std::min<uint64_t>(m_frameCount, m_syncFramesCount);
}

// Available memory is sampled on each call, so the size can change between reads even at a
// constant rate. The buffer is told only when the size differs.
void VideoReaderManager::UpdateBlockSize()
{
    const int64_t size =
        CappedBlockSize(ComputeReadBlockSize(static_cast<int>(m_fps), PlayableFrameCount(), FreeMemoryGiB()));
    if (size != m_blockSize) {
        m_blockSize = size;
        if (m_buffer)
            m_buffer->SetFpsAndBlockSize(static_cast<int>(m_fps), static_cast<uint64_t>(size));
    }
}

void VideoReaderManager::SetFps(double fps)
{
    if (fps != m_fps) {
        m_fps = fps;
        UpdateBlockSize();
    }
}

void VideoReaderManager::SetPlayState(bool play, bool syncPlay, uint32_t syncFramesCount)
{
    m_playing = play || syncPlay;
    m_syncFramesCount = syncFramesCount;
}

// Returns 1 when a playing read found the frame in the buffer, 0 when it did not or when the frame
// was served while stopped or past the end, and a failure code otherwise. While playing, 0
// therefore means no image was delivered.
int VideoReaderManager::ReadFrame(bool forward, uint32_t index, qvl::IConstImage** out)
{
    QVL_CHECK_PRECOND_AT(m_buffer != nullptr, kFile, 10);
    if (forward != m_direction) {
        m_direction = forward;
        m_buffer->SetMode(forward ? FrameBlockBuffer::ModeForward : FrameBlockBuffer::ModeBackward);
    }
    m_lastRequested = static_cast<int32_t>(index);
    if (index >= m_frameCount) {
        // Past the end the frame under the cursor stands; no image when the
        // cursor stands on no slot or an empty one.
        if (out == nullptr)
            return -1;
        m_buffer->GetCursorImage(out);
        return 0;
    }
    if (!m_playing) {
        if (m_buffer->Lookup(index, out))
            return 0;
        // The reader has no lock, so a running read-ahead must end before this thread decodes with
        // it.
        WaitForPrefetch();
        return ReadSingleFrame(index, out);
    }
    if (m_buffer->GetState() == 0) {
        UpdateBlockSize();
        QVL_RETURN_FAIL_IF_FAILED_AT(ReadAroundSync(m_direction, index, m_blockSize), kFile, 11);
        return m_buffer->Lookup(index, out) ? 1 : 0;
    }
    if (m_buffer->Lookup(index, out)) {
        KeepReadingAhead();
        return 1;
    }
    // The wanted frame may lie in the block being read. It is collected here directly, because the
    // finished signal needs an event loop turn that this blocked thread cannot give it.
    if (WaitForPrefetch()) {
        QVL_RETURN_FAIL_IF_FAILED_AT(CollectPrefetch(), kFile, 12);
        if (m_buffer->Lookup(index, out))
            return 1;
    }
    UpdateBlockSize();
    QVL_FORWARD_FAILURE_AT(ReadBlockSync(m_direction, index, static_cast<uint64_t>(m_blockSize), false), kFile, 13);
    return m_buffer->Lookup(index, out) ? 1 : 0;
}

int VideoReaderManager::ReadAroundSync(bool forward, uint32_t index, int64_t size)
{
    // Playing forward from 100, this reads backward from 99 first, then forward from 100, so
    // frames on both sides are buffered. At index 0 of a 100-frame movie the other start is 99;
    // going backward from 99 it is 100, which the reader takes as 0.
    int64_t other = forward ? static_cast<int64_t>(index) - 1 : static_cast<int64_t>(index) + 1;
    // Behind the first frame stands the end of the movie (the reader wraps
    // the frame count itself to frame 0).
    if (other < 0)
        other += m_frameCount;
    QVL_FORWARD_FAILURE_AT(ReadBlockSync(!forward, static_cast<uint64_t>(other), static_cast<uint64_t>(size), true),
                           kFile, 20);
    QVL_FORWARD_FAILURE_AT(ReadBlockSync(forward, index, static_cast<uint64_t>(size), true), kFile, 21);
    return 0;
}

int VideoReaderManager::ReadBlockSync(bool forward, uint64_t start, uint64_t count, bool init)
{
    const int64_t before = Now();
    VideoResult result = m_reader->ReadBlock(start, count, forward, PlayableFrameCount());
    const int64_t elapsed = (Now() - before) / 1000;
    if (m_profiling)
        m_records.push_back({start, count, elapsed, m_direction, result.indices, init, true, m_lastRequested});
    // A failed read leaves the buffer as it was, though its timing has already been recorded.
    QVL_RETURN_FAIL_IF_FAILED_AT(result.code, kFile, 30);
    m_buffer->StoreBlock(result.indices, result.images.Get(),
                         forward ? FrameBlockBuffer::ModeForward : FrameBlockBuffer::ModeBackward, init);
    return 0;
}

int VideoReaderManager::ReadSingleFrame(uint32_t index, qvl::IConstImage** out)
{
    const int64_t before = Now();
    VideoResult result = m_reader->ReadBlock(index, 1, m_direction, PlayableFrameCount());
    const int64_t elapsed = (Now() - before) / 1000;
    if (m_profiling)
        m_records.push_back({index, 1, elapsed, m_direction, {}, false, true, m_lastRequested});
    QVL_RETURN_FAIL_IF_FAILED_AT(result.code, kFile, 40);
    // Guards against handing out a neighbouring frame under the requested index.
    QVL_CHECK_PRECOND_AT(result.start == index, kFile, 41);
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    // The item reference is dropped on return, while Detach passes the queried image's reference
    // to the caller.
    qvl::Ref<qvl::IObject> item;
    result.images->GetItem(0, item.OutParam());
    *out = qvl::QueryRef<qvl::IConstImage>(item.Get()).Detach();
    return 0;
}

void VideoReaderManager::KeepReadingAhead()
{
    uint64_t start = 0, count = 0;
    if (m_buffer->GetPrefetchRequest(PlayableFrameCount(), &start, &count))
        StartPrefetch(start, count);
}

int VideoReaderManager::StartPrefetch(uint64_t start, uint64_t count)
{
    // One read-ahead at a time: a request made while the last one's watcher
    // stands (until its finished signal has been taken) is dropped.
    {
        QReadLocker guard(&m_lock);
        if (m_watcher)
            return 0;
        // A block just requested is not requested again when later hits in the buffer ask for the
        // same start.
        if (m_lastPrefetchStart >= 0 && static_cast<uint64_t>(m_lastPrefetchStart) == start)
            return 0;
    }
    m_lastPrefetchStart = static_cast<int64_t>(start);
    m_lastPrefetchCount = count;
    m_prefetchStartTime = Now();
    // The job gets copies of everything it needs, so a change of direction or play state on this
    // thread cannot alter a read under way.
    VideoReader* reader = m_reader.get();
    const bool forward = m_direction;
    const uint64_t frames = PlayableFrameCount();
    QFuture<VideoResult> future = QtConcurrent::run(
        QThreadPool::globalInstance(),
        [reader, start, count, forward, frames] { return reader->ReadBlock(start, count, forward, frames); });
    auto* watcher = new QFutureWatcher<VideoResult>(this);
    // Connected before the future is set, so the finished signal cannot be missed.
    QObject::connect(watcher, &QFutureWatcher<VideoResult>::finished, this, &VideoReaderManager::OnFinishReading);
    watcher->setFuture(future);
    QWriteLocker guard(&m_lock);
    m_watcher = watcher;
    return 0;
}

// Called twice for one block when ReadFrame gets there before the finished signal; the remembered
// start makes the second call do nothing. It never waits: an unfinished read returns 0.
int VideoReaderManager::CollectPrefetch()
{
    QWriteLocker guard(&m_lock);
    // The future's own state: the watcher learns of the end only through
    // its thread's event loop, which may not have run yet.
    if (!m_watcher || !m_watcher->future().isFinished())
        return 0;
    VideoResult result;
    try {
        // Fetching the result rethrows what the job threw, which becomes a failure code here.
        result = m_watcher->future().result();
    } catch (...) {
        return -1;
    }
    if ((m_collected && result.start == m_lastCollectedStart) || result.forward != m_direction)
        return 0;  // taken already, or read for the other direction
    // The recorded time runs until collection, so it includes any wait between the end of the read
    // and this call.
    if (m_profiling)
        m_records.push_back({result.start, result.count, (Now() - m_prefetchStartTime) / 1000, m_direction,
                             result.indices, false, false, m_lastRequested});
    m_collected = true;
    m_lastCollectedStart = result.start;
    m_lastCollectedCount = result.count;
    // A failed read-ahead counts as collected but stores nothing and still returns 0, so ReadFrame
    // misses again and reads the block itself.
    if (result.code >= 0)
        m_buffer->StoreBlock(result.indices, result.images.Get(),
                             m_direction ? FrameBlockBuffer::ModeForward : FrameBlockBuffer::ModeBackward, false);
    return 0;
}

// Clearing the watcher is what allows StartPrefetch to begin another read. It is disconnected
// before its future is replaced, so nothing it emits for the empty future can re-enter
// OnFinishReading.
void VideoReaderManager::DropWatcher()
{
    QWriteLocker guard(&m_lock);
    if (!m_watcher)
        return;
    // The watcher's future holds the block's images: let go of them now; the
    // watcher itself is emitting, so it goes later.
    m_watcher->disconnect(this);
    m_watcher->setFuture(QFuture<VideoResult>());
    m_watcher->deleteLater();
    m_watcher = nullptr;
}

void VideoReaderManager::OnFinishReading()
{
    // Collect first, because dropping the watcher discards the future and the block with it.
    CollectPrefetch();
    DropWatcher();
}

// True means a watcher stands, even if its read had already ended; it does not mean the block was
// stored. The read lock is held while waiting, which cannot stall the job, since the job never
// takes it.
bool VideoReaderManager::WaitForPrefetch()
{
    QReadLocker guard(&m_lock);
    if (!m_watcher)
        return false;
    m_watcher->waitForFinished();
    return true;
}

int VideoReaderManager::ClearBlocks()
{
    // The wait gives back its read lock before the write lock is taken below.
    WaitForPrefetch();
    QWriteLocker guard(&m_lock);
    if (m_buffer)
        m_buffer->Clear();
    return 0;
}

std::string VideoReaderManager::ProfilePath() const
{
    // A folder of "logs" and a name of "clip" give "logs/clip_profile.txt"; an empty folder means
    // the current directory.
    const std::string name = FileSystem::GetFileName(m_path);
    std::string folder = m_profileFolder.empty() ? "." : m_profileFolder;
    if (folder.back() != '/')
        folder += '/';
    return folder + name + "_profile.txt";
}

void VideoReaderManager::WriteProfile()
{
    std::error_code ignored;
    std::filesystem::create_directories(m_profileFolder, ignored);
    std::ostringstream profile;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const long micro = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%b-%d %H:%M:%S", &local);
    std::string when = stamp;
    // The fraction is zero-padded to six digits, so 1500 microseconds print as .001500, and it is
    // left out when zero.
    if (micro != 0) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, ".%06ld", micro);
        when += fraction;
    }
    profile << "\n---- session: " << when << "\n\nblock reading info (ms):\n";
    for (size_t n = 0; n < m_records.size(); ++n) {
        const ProfileRecord& r = m_records[n];
        const double ms = r.microseconds / 1000.0;
        // A block of 90 frames read in 45 ms takes 0.5 ms a frame, giving 2000 frames per second.
        const double readFps = 1000.0 / (ms / static_cast<double>(r.count));
        std::ostringstream line;
        // Init reads are also marked sync, so init has to be tested first for its label to appear.
        line << "block: " << n << " \t render: " << r.render << " \t index: " << r.start << " \t count: " << r.count
             << " \t time: " << ms << " \t read_fps " << readFps << " \t direction "
             << (r.forward ? "forward" : "backward") << " \t " << (r.init ? "init" : (r.sync ? "sync" : "async"))
             << " \t";
        if (m_records.size() > 1) {
            line << "{";
            for (int32_t index : r.indices)
                line << index << ",";
            line << "}";
        }
        profile << line.str() << "\n";
    }
    // Appended through the log folder's opener, which neither follows a link
    // nor waits on a FIFO planted under the profile's name.
    FileSystem::WriteLogFile(ProfilePath(), profile.str(), FileSystem::LogFileMode::Appended);
}

}  // namespace videoserializer
