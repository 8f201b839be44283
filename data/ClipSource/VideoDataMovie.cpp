/*
 * Plays a movie file through a VideoReaderManager for the pictures and a metadata reader for the
 * movie and frame data. The constructor opens both; the manager is kept only if it opened, so a
 * null manager marks a movie that failed, and the methods test for it. Each picture request first
 * copies rate and play state from the controller's view state to the manager and then reads the
 * frame. Open movies also adjust the limit of the image pool they share, which the destructor
 * adjusts again.
 */
#include "VideoDataMovie.h"

#include "FrameTimer.h"
#include "VideoDataLoader.h"

#include <BufferPool/IBufferPool.h>
#include <vk/IVideoDataViewState.h>

#include <qvl/Result.h>
#include <qvl/utils/FileSystem.h>

#include <new>

#include <sys/stat.h>

namespace clipsource {

using vk::CVideoDataLoader;

namespace {

using Timer = FrameTimer;

qvl::Ref<BufferPool::IBufferPool1> ImagePool()
{
    return CVideoDataLoader::GetImport<BufferPool::IBufferPool1>("ImagePoolFactory");
}

uint32_t PoolLimit(BufferPool::IBufferPool1* pool)
{
    int limit = 0;
    pool->GetMaxPoolSize(&limit);
    return uint32_t(limit);
}

#define CLIPSOURCE_WARN QVL_LOG(CVideoDataLoader, "Main", qvl::LOG_WARN)

}  // namespace

// Failures are logged or asserted, not thrown: an early return leaves an object whose
// GetFrameCount is 0, which BuildVideo takes as a failed load.
CVideoDataMovie::CVideoDataMovie(const std::string& path, bool profile) : m_profile(profile)
{
    SetName(FileSystem::GetFileName(path).c_str());
    qvl::Ref<BufferPool::IBufferPool1> pool = ImagePool();
    QVL_ASSERT_AND_RETURN_IF_NULL(pool);
    m_poolLimitAtOpen = PoolLimit(pool.Get());
    // A limit below kPoolLowLimit is lifted to kPoolFirstLimit, one at or above kPoolFirstLimit
    // grows by kPoolRaise, and one in between stays. A second movie that finds kPoolFirstLimit
    // thus brings it to kPoolFirstLimit + kPoolRaise.
    if (m_poolLimitAtOpen < kPoolLowLimit)
        pool->SetMaxPoolSize(int(kPoolFirstLimit));
    else if (m_poolLimitAtOpen >= kPoolFirstLimit)
        pool->SetMaxPoolSize(int(m_poolLimitAtOpen + kPoolRaise));

    qvl::Ref<vk::IMetadataFactory> metadata = CVideoDataLoader::GetImport<vk::IMetadataFactory>("MetadataFactory");
    QVL_ASSERT_AND_RETURN_IF_NULL(metadata);

    // A FIFO or a device named like a movie would block or never end, in the
    // metadata reader as in FFmpeg: nothing reads anything but a regular file.
    // A missing file goes the ordinary way, whose readers simply fail on it.
    struct stat status;
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        CLIPSOURCE_WARN << "Can't open video file " << path;
        return;
    }

    // Has to be known before the manager opens the file, since Open takes it as an argument.
    bool halfHeight = false;
    {
        qvl::Ref<vk::IMetadataReader1> reader;
        // Metadata is optional, so each failure here only warns and the movie still opens. A
        // reader that fails to open is dropped, and GetFrameMetadataInternal then refuses. One
        // that opens but gives no movie metadata is kept, as it may still serve single frames.
        if (metadata->CreateReader(path.c_str(), reader.OutParam()) < 0) {
            CLIPSOURCE_WARN << "No metadata found for movie. Tried in " << path;
        } else {
            m_metadataReader = reader;
            if (m_metadataReader && m_metadataReader->Open() < 0) {
                CLIPSOURCE_WARN << "Can't open metadata from " << path;
                m_metadataReader.Reset();
            } else if (m_metadataReader && m_metadataReader->GetMovieMetadata(m_metadata.OutParam()) < 0) {
                CLIPSOURCE_WARN << "Can't read movie metadata from " << path;
                m_metadata.Reset();
            } else if (m_metadata) {
                int value = 0;
                const int found = m_metadata->GetInt("CommonSettings/1.0\\ExportFormat\\ShowHalfHeight", &value);
                // An absent key has its own status, tested apart from the negative failures; only
                // a value of exactly 1 switches to half height.
                if (found >= 0 && found != qvl::STATUS_KEY_ABSENT && value == 1)
                    halfHeight = true;
            }
        }
    }

    qvl::Ref<videoserializer::VideoReaderManager> manager;
    try {
        manager = new videoserializer::VideoReaderManager(CVideoDataLoader::Images().Get(),
                                                          CVideoDataLoader::Collections().Get(), m_profile);
    } catch (const std::bad_alloc&) {
        CLIPSOURCE_WARN << "Can't create video reader for " << path;
        return;
    }
    if (manager->Open(path, halfHeight) < 0) {
        CLIPSOURCE_WARN << "Can't open video file " << path;
        return;
    }
    // Set only after Open succeeded, and before SetFPS, whose precondition is a manager.
    m_readerManager = manager;
    SetFPS(int(m_readerManager->GetFps()));
}

CVideoDataMovie::~CVideoDataMovie()
{
    if (qvl::Ref<BufferPool::IBufferPool1> pool = ImagePool()) {
        // Read afresh, because movies opened or closed in the meantime may have moved the shared
        // limit.
        const uint32_t current = PoolLimit(pool.Get());
        if (current > kPoolFirstLimit)
            pool->SetMaxPoolSize(int(current - kPoolRaise));
        else if (m_poolLimitAtOpen < kPoolFirstLimit)
            pool->SetMaxPoolSize(int(m_poolLimitAtOpen));
        else
            pool->SetMaxPoolSize(int(current - kPoolRaise));
    }
    m_metadata.Reset();
    m_metadataReader.Reset();
    m_readerManager.Reset();
}

int CVideoDataMovie::GetFrameCount() { return m_readerManager ? int(m_readerManager->GetFrameCount()) : 0; }

// Answers 1 for a usable size and 0 for none, not a status code, so callers must not test it for
// negative values.
int CVideoDataMovie::GetFrameSize(int* width, int* height)
{
    if (!m_readerManager || width == nullptr || height == nullptr)
        return 0;
    // The manager reports the height it delivers, halved in half-height mode.
    *width = m_readerManager->GetFrameWidth();
    *height = m_readerManager->GetFrameHeight();
    return int64_t(*width) * *height != 0 ? 1 : 0;
}

int CVideoDataMovie::ClearCache()
{
    CVideoData::ClearCache();
    return m_readerManager ? m_readerManager->ClearBlocks() : 0;
}

int CVideoDataMovie::SetFPS(int fps)
{
    QVL_CHECK_PRECOND(m_readerManager.Get() != nullptr);
    CVideoData::SetFPS(fps);
    // The manager is told only of a rate that differs from its own.
    if (m_readerManager->GetFps() != fps)
        m_readerManager->SetFps(fps);
    return qvl::STATUS_OK;
}

int CVideoDataMovie::getRawDataInternal(unsigned, qvl::IConstImage**) { return qvl::STATUS_NOT_IMPLEMENTED; }

// Needs a controller with a view state. Both rate and play state must reach the manager before
// ReadFrame, which would otherwise read under the settings of the previous request.
int CVideoDataMovie::getColorDataInternal(unsigned index, qvl::IConstImage** out)
{
    Timer timer("CVideoDataMovie::getColorDataInternal");
    QVL_CHECK_PRECOND(m_readerManager.Get() != nullptr);
    qvl::Ref<qvl::IObject> object;
    QVL_FORWARD_FAILURE(GetController(object.OutParam()));
    qvl::Ref<vk::IVideoDataController2> controller = qvl::QueryRef<vk::IVideoDataController2>(object);
    QVL_RETURN_FAIL_IF_NULL(controller);
    qvl::Ref<vk::IVideoDataViewState> view;
    QVL_FORWARD_FAILURE(controller->GetViewState(view.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(view);
    qvl::Ref<vk::IVideoDataViewState1> state = qvl::QueryRef<vk::IVideoDataViewState1>(view);
    QVL_RETURN_FAIL_IF_NULL(state);
    const int fps = state->GetFps();
    if (!(m_readerManager->GetFps() == double(fps)))
        m_readerManager->SetFps(fps);
    const bool sync = state->GetSyncPlay();
    // Synchronised play counts as playing even while the play flag is off: play false and sync
    // true pass true, true.
    m_readerManager->SetPlayState(state->GetPlay() || sync, sync, uint32_t(state->GetSyncFramesCount()));
    // The manager may answer without a frame (a playing read that found it
    // nowhere); the frame path then finds no image.
    QVL_FORWARD_FAILURE(m_readerManager->ReadFrame(!state->GetBack(), index, out));
    return qvl::STATUS_OK;
}

int CVideoDataMovie::GetFrameMetadataInternal(unsigned index, qvl::ISimpleMap** out)
{
    Timer timer("CVideoDataMovie::GetFrameMetadataInternal");
    QVL_CHECK_PRECOND(m_readerManager.Get() != nullptr && m_metadataReader.Get() != nullptr);
    // Compared in 64 bits: with 100 frames index 99 passes and 100 fails, and 4294967295 fails
    // too, where a cast to int would make it -1 and let it through.
    QVL_CHECK_PRECOND(int64_t(index) < GetFrameCount());
    // The reader answers for the index set last, so these two calls belong together.
    QVL_FORWARD_FAILURE(m_metadataReader->SetFrameIndex(int(index)));
    qvl::Ref<qvl::ISimpleMap> frame;
    QVL_FORWARD_FAILURE(m_metadataReader->GetFrameMetadata(frame.OutParam()));
    qvl::Ref<qvl::ISimpleMap1> map = qvl::QueryRef<qvl::ISimpleMap1>(frame);
    QVL_RETURN_EPOINTER_IF_NULL(map);
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = map.Detach();
    return qvl::STATUS_OK;
}

// Fails while the movie has no metadata. The reference handed out is an additional one, so
// m_metadata keeps its own.
int CVideoDataMovie::GetMetadata(qvl::ISimpleMap** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(m_metadata.Get());
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::ISimpleMap>(m_metadata).Detach();
    return qvl::STATUS_OK;
}

int CVideoDataMovie::SetMetadata(qvl::ISimpleMap* metadata)
{
    QVL_RETURN_EPOINTER_IF_NULL(metadata);
    // Replaced before the event is fired, so a listener that calls GetMetadata already receives
    // the new map. The metadata reader is not involved.
    m_metadata = metadata;
    FireMetadataUpdated(nullptr);
    return qvl::STATUS_OK;
}

}  // namespace clipsource
