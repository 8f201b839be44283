/*
 * Writes the frames of a video as JPEG files, several at a time. SaveData makes the folder, sets
 * the video's cache mode to 0 for the time of the save and gives the video a controller in mono
 * layout at full time; all this has to stand before the first frame is read. SaveFrames then
 * spreads the indices over TBB threads, and SaveImageToFolder fetches, converts and writes one
 * frame. A frame that fails cancels the rest, while files written by then stay.
 */
#include "VideoDataSaverToFolderJPGSet.h"

#include "VideoDataController.h"

#include <BufferPool/IBufferPool.h>
#include <PictureKit/IPictureKit.h>
#include <vk/IVideoDataViewState.h>

#include <qvl/Result.h>
#include <qvl/utils/FileSystem.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

// A macro, so that __FILE__ and __LINE__ name the place that logs; it ends in the stream, to which
// callers append with <<.
#define SAVER_LOG(level, scope)                                                                                        \
    ::qvl::internal::LogStream<::vk::CVideoDataSaverToFolderJPGSet>("Main", level, std::string(scope), __FILE__,       \
                                                                    __LINE__)                                          \
        .Stream()

namespace vk {

namespace {

const char* const kSaveScope = "CVideoDataSaverToFolderJPGSet::SaveData";
const char* const kFrameScope = "CVideoDataSaverToFolderJPGSet::SaveImageToFolder";

// Puts the video's cache mode back, however the save ends. The saver's
// controller stays the video's current one: every view makes its own
// controller current again before it reads a frame.
class CacheModeRestorer {
public:
    // Reads the mode on construction, so it has to be built before SaveData sets mode 0, or 0
    // would be what it puts back.
    CacheModeRestorer(IVideoData7* video) : m_video(video), m_cacheMode(video->GetCacheMode()) {}
    ~CacheModeRestorer() { m_video->SetCacheMode(m_cacheMode); }
    CacheModeRestorer(const CacheModeRestorer&) = delete;
    CacheModeRestorer& operator=(const CacheModeRestorer&) = delete;

private:
    IVideoData7* m_video;
    int m_cacheMode;
};

}  // namespace

int CVideoDataSaverToFolderJPGSet::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IDataSaverToFolder>(IDataSaverToFolder::IID(), this),
                                qvl::QueryPart<IDataSaverToFolder>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IDataSaverToFolder>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

// The width comes from the frame count, not from the last index: 10 frames give image00.jpg to
// image09.jpg, and index 7 of 120 gives image007.jpg. With equal widths, name order is frame
// order.
std::string CVideoDataSaverToFolderJPGSet::FileNameOf(int index, int frameCount)
{
    const size_t digits = std::to_string(frameCount).size();
    std::string number = std::to_string(index);
    // The sizes are unsigned: without this test a number longer than the width would wrap the pad
    // length around.
    if (number.size() < digits)
        number.insert(0, digits - number.size(), '0');
    return "image" + number + ".jpg";
}

int CVideoDataSaverToFolderJPGSet::SaveData(const char* folder, IData* data)
{
    QVL_CHECK_PRECOND(folder != nullptr && data != nullptr);
    if (!FileSystem::IsDirectory(folder) && !FileSystem::CreateDirectories(folder)) {
        SAVER_LOG(qvl::LOG_WARN, kSaveScope) << "Cannot create folder " << folder;
        return qvl::STATUS_FAIL;
    }
    qvl::Ref<IVideoData7> video = qvl::QueryRef<IVideoData7>(data);
    QVL_CHECK_PRECOND(video.Get() != nullptr);
    CacheModeRestorer restore(video.Get());
    video->SetCacheMode(0);

    qvl::Ref<CVideoDataController> controller(new CVideoDataController(video.Get(), nullptr));
    QVL_FORWARD_FAILURE(video->SetController(static_cast<IVideoDataController3*>(controller.Get())));
    qvl::Ref<IVideoDataViewState> state;
    controller->GetViewState(state.OutParam());
    QVL_RETURN_FAIL_IF_NULL(state.Get());
    state->SetSplitType(VIDEO_SPLIT_MONO, false);
    state->SetHalfTime(false);
    QVL_FORWARD_FAILURE(controller->SetViewState(state.Get()));
    // SaveFrames counts by the video while the controller decides the layout, so both must agree
    // on the number of frames before a file is written.
    QVL_RETURN_FAIL_IF(controller->GetFrameNumber() != video->GetFrameCount());

    QVL_RETURN_FAIL_IF(SaveFrames(folder, video.Get()) < 0);
    SAVER_LOG(qvl::LOG_DEBUG, kSaveScope) << "Finished saving video to folder " << folder;
    return 0;
}

// Returns 0 for a video without frames, as the loop body then never runs. The context serves
// twice: it stops the other tasks and afterwards tells that a frame failed.
int CVideoDataSaverToFolderJPGSet::SaveFrames(const char* folder, IVideoData7* video)
{
    const int count = video->GetFrameCount();
    tbb::task_group_context context;
    tbb::parallel_for(
        tbb::blocked_range<int>(0, count),
        [&](const tbb::blocked_range<int>& range) {
            for (int i = range.begin(); i != range.end(); ++i) {
                // Cancelling keeps TBB from starting further ranges but does not break into a
                // running one, so the loop looks for itself before its next frame.
                if (context.is_group_execution_cancelled())
                    return;
                if (SaveImageToFolder(folder, video, i) != 0)
                    context.cancel_group_execution();
            }
        },
        context);
    return context.is_group_execution_cancelled() ? qvl::STATUS_FAIL : 0;
}

// Runs on several threads at once for different indices: the fetched and converted images are
// locals, and the index keeps the file names apart.
int CVideoDataSaverToFolderJPGSet::SaveImageToFolder(const char* folder, IVideoData7* video, int index)
{
    QVL_CHECK_PRECOND(folder != nullptr && video != nullptr && index >= 0 && index < video->GetFrameCount());
    QVL_CHECK_PRECOND(FileSystem::IsDirectory(folder));
    qvl::Ref<PictureKit::IPictureKit3> utils = GetImport<PictureKit::IPictureKit3>("ImageUtils");
    qvl::Ref<BufferPool::IBufferPool> pool = GetImport<BufferPool::IBufferPool>("ImagePool");
    QVL_RETURN_EPOINTER_IF_NULL(utils.Get());
    QVL_RETURN_EPOINTER_IF_NULL(pool.Get());

    qvl::Ref<server::IConstFramePile> stack;
    QVL_FORWARD_FAILURE(video->GetFrames(static_cast<unsigned>(index), true, VIDEO_FRAME_LEFT, stack.OutParam()));
    QVL_RETURN_FAIL_IF(!stack || stack->GetCount() != 1);
    qvl::Ref<qvl::IConstImage> image;
    stack->GetConstImage(0, image.OutParam());
    QVL_RETURN_FAIL_IF_NULL(image.Get());

    qvl::Ref<qvl::IConstImage> rgb;
    if (utils->GetConstImageInFormat(pool.Get(), image.Get(), qvl::IF_RGB, rgb.OutParam()) < 0 || !rgb) {
        SAVER_LOG(qvl::LOG_WARN, kFrameScope)
            << "Cannot convert image from format " << image->GetFormat() << " to rgb format";
        return qvl::STATUS_FAIL;
    }
    qvl::Ref<qvl::ISimpleMap> metadata;
    // The result is not tested here: the reference goes on as it is, and the answer of
    // WriteImageMetadata decides.
    video->GetFrameMetadata(static_cast<unsigned>(index), metadata.OutParam());

    const std::string path = std::string(folder) + "/" + FileNameOf(index, video->GetFrameCount());
    if (utils->WriteImage(path.c_str(), rgb.Get(), 95) < 0) {
        SAVER_LOG(qvl::LOG_WARN, kFrameScope) << "Cannot save image to file " << path;
        return qvl::STATUS_FAIL;
    }
    SAVER_LOG(qvl::LOG_INFO, kFrameScope) << "Saved image to file " << path;
    // Comes after WriteImage because it works on the path of the written file; when it fails, the
    // image stays in the folder but the frame counts as failed.
    if (utils->WriteImageMetadata(path.c_str(), metadata.Get()) < 0) {
        SAVER_LOG(qvl::LOG_WARN, kFrameScope) << "Cannot save metadata to file " << path;
        return qvl::STATUS_FAIL;
    }
    SAVER_LOG(qvl::LOG_INFO, kFrameScope) << "Saved metadata to file " << path;
    return 0;
}

}  // namespace vk
