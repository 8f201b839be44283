#include "MovieMergerAgent.h"

#include "FrameComposer.h"
#include "MovieMergers.h"

#include <qvl/Result.h>
#include <vk/IVideoDataController.h>
#include <vk/IVideoDataViewState.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <unistd.h>

#include <opencv2/core.hpp>

namespace {

constexpr const char* kFile = "src/MovieMergerAgent";

// The imaging library runs on one thread while a run lasts, since the cells
// of a frame are composed in parallel already; its own count comes back at
// every end of the run.
class SingleThreadedImaging {
public:
    SingleThreadedImaging() : m_threads(cv::getNumThreads()) { cv::setNumThreads(1); }
    ~SingleThreadedImaging() { cv::setNumThreads(m_threads); }
    SingleThreadedImaging(const SingleThreadedImaging&) = delete;
    SingleThreadedImaging& operator=(const SingleThreadedImaging&) = delete;

private:
    const int m_threads;
};

}  // namespace

MovieMergerAgent::MovieMergerAgent(vk::IIntakeHub* hub, std::string libraryFolder)
    : m_hub(hub), m_libraryFolder(std::move(libraryFolder))
{
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(hub, kFile, 71);
}

bool MovieMergerAgent::Fail(MERGER_ERROR error)
{
    SetError(error);
    SetStatus(MS_FAILED);
    return false;
}

void MovieMergerAgent::PrepareController(vk::IVideoData* video, const MergeParameters& p, bool& prepared)
{
    prepared = false;
    qvl::Ref<qvl::IObject> object;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(video->GetController(object.OutParam()), kFile, 330);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(object, kFile, 331);
    qvl::Ref<vk::IVideoDataController> controller = qvl::QueryRef<vk::IVideoDataController>(object.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(controller, kFile, 333);
    qvl::Ref<vk::IVideoDataViewState> state;
    controller->GetViewState(state.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(state, kFile, 336);
    state->SetSplitType(p.splitType, false);
    state->SetMonoFramesShift(p.frameShift, false);
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(controller->SetViewState(state.Get()), kFile, 341);
    prepared = true;
}

void MovieMergerAgent::LoadMovies(const MergeParameters& p, std::vector<qvl::Ref<vk::IVideoData>>& videos)
{
    // A step that fails leaves no movie at all, so that every cell that
    // names one counts as one that cannot be loaded.
    videos.clear();
    std::vector<qvl::Ref<vk::IVideoData>> loaded;
    qvl::Ref<vk::IIntakeHub> hub = m_hub.Lock();
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(hub, kFile, 317);
    for (const std::string& path : p.movies) {
        qvl::Ref<vk::IData> data;
        hub->LoadData(path.c_str(), data.OutParam());
        qvl::Ref<vk::IVideoData> video = qvl::QueryRef<vk::IVideoData>(data.Get());
        if (video) {
            // Every frame is read once, in order: a cache would only grow.
            video->SetCacheMode(0);
            bool prepared = false;
            PrepareController(video.Get(), p, prepared);
            if (!prepared)
                return;
        }
        loaded.push_back(video);
    }
    videos = std::move(loaded);
}

bool MovieMergerAgent::Merge(const MergeParameters& p)
{
    if (p.columns == 0 || p.rows == 0 || p.splitType < 0 || p.splitType > 2)
        return Fail(ME_INVALID_PARAMETER);
    SetProgress(0.0);
    SetStatus(MS_RUNNING);
    SingleThreadedImaging imaging;
    std::vector<qvl::Ref<vk::IVideoData>> videos;
    const bool written = Run(p, videos);
    // A stop asked for while the movies loaded, in a run that then failed
    // before its first frame, would otherwise end the next run at once.
    m_stop = false;
    return written;
}

bool MovieMergerAgent::Run(const MergeParameters& p, std::vector<qvl::Ref<vk::IVideoData>>& videos)
{
    LoadMovies(p, videos);
    const size_t wanted =
        size_t(std::count_if(p.movies.begin(), p.movies.end(), [](const std::string& m) { return !m.empty(); }));
    if (size_t(std::count_if(videos.begin(), videos.end(), [](const auto& v) { return bool(v); })) < wanted)
        return Fail(ME_CANT_LOAD_MOVIE);

    unsigned minFrames = ~0u, maxFrames = 0, fps = 0;
    MergeLayoutInput in;
    in.splitType = p.splitType;
    in.columns = p.columns;
    in.rows = p.rows;
    in.monoFrameHeight = p.monoFrameHeight;
    in.force16x9 = p.force16x9;
    in.naturalSize = p.naturalSize;
    for (const auto& video : videos) {
        if (!video)
            continue;
        const unsigned frames = unsigned(video->GetFrameCount());
        minFrames = std::min(minFrames, frames);
        maxFrames = std::max(maxFrames, frames);
        fps = std::max(fps, unsigned(video->GetFPS()));
        int w = 0, h = 0;
        video->GetFrameSize(&w, &h);
        in.sourceWidth = std::max(in.sourceWidth, unsigned(w));
        in.sourceHeight = std::max(in.sourceHeight, unsigned(h));
    }
    if (minFrames != maxFrames)
        return Fail(ME_DIFFERENT_FRAME_COUNTS);
    const int framesPerPass = p.preview ? 1 : int(minFrames);
    // The all-ones count of movies without a reader, whose sizes stay 0.
    if (framesPerPass < 0)
        return Fail(ME_UNKNOWN);
    // A picture without size would make every frame 0 bytes, which the
    // budget is divided by.
    MergeLayout layout;
    if (!ComputeMergeLayout(in, &layout))
        return Fail(ME_INVALID_PARAMETER);
    // The canvas is drawn on for every frame, black where no picture falls.
    FrameImage canvasImage;
    if (!canvasImage.Allocate(layout.contentWidth, layout.contentHeight, 0))
        return Fail(ME_MEMORY_OVERFLOW);
    canvasImage.Fill(0, 0, 0);
    cv::Mat canvas = MatOf(canvasImage);
    const uint64_t frameBytes = uint64_t(layout.outputWidth) * layout.outputHeight * 3;
    if (frameBytes > kMaxFrameBytes)
        return Fail(ME_FRAME_TOO_BIG);

    // Frames that fit in what 1 GiB leaves beside the process decide how
    // many the merge keeps in memory; with fewer than seven each goes to its
    // file at once.
    const uint64_t forced = m_memoryBudget.load();
    const uint64_t workingSet = GetProcessWorkingSet(::getpid());
    const uint64_t budget =
        forced != 0 ? forced : (workingSet < kMergeMemoryLimit ? kMergeMemoryLimit - workingSet : 0);
    const uint64_t fit = budget / frameBytes;
    const unsigned repeats = std::max(1u, p.repeatCount);
    const double total = double(repeats) * std::max(1, framesPerPass);
    MergeSignals signals;
    signals.stop = &m_stop;
    // The writer's count goes back to 0 once it has closed the movie, which
    // the progress shown never does: it only grows while a run lasts. The
    // counts come from one stage, one after another.
    unsigned reached = 0;
    signals.framesWritten = [this, total, &reached](unsigned written) {
        if (written <= reached)
            return;
        reached = written;
        SetProgress(written / total);
    };
    // The job holds the merger's only reference.
    qvl::Ref<IMovieMerger> merger;
    if (fit <= 6) {
        merger = new SlowMovieMerger(signals, repeats, m_libraryFolder);
        m_lastMerger = MergerKind::Slow;
    } else {
        merger = new FastMovieMerger(signals, unsigned(fit / 2), repeats, m_libraryFolder);
        m_lastMerger = MergerKind::Fast;
    }
    if (merger->Start(unsigned(layout.outputWidth), unsigned(layout.outputHeight), fps != 0 ? fps : 12, p.outputPath) <
        0) {
        merger.Reset();
        return Fail(ME_UNKNOWN);
    }

    std::vector<vk::IVideoData*> cells;
    for (const auto& video : videos)
        cells.push_back(video.Get());
    const ComposeGrid grid{p.columns, p.rows, p.splitType, layout.cellScale};
    // Ends the run early: the stages close the movie without keeping it.
    auto end = [&](MERGER_ERROR error) {
        signals.Fail();
        merger->Finish();
        merger.Reset();
        return Fail(error);
    };

    for (int j = 0; j < framesPerPass; ++j) {
        if (GetProcessWorkingSet(::getpid()) > kMergeMemoryLimit)
            return end(ME_MEMORY_OVERFLOW);
        ComposeFrame(cells, grid, canvas);
        if (m_stop)
            return end(ME_USER_TERMINATED);
        if (signals.failed)
            return end(ME_EXPORT);
        auto frame = std::make_shared<FrameImage>();
        if (p.force16x9 && p.splitType != 0) {
            if (!frame->Allocate(layout.outputWidth, layout.outputHeight, 0))
                return end(ME_MEMORY_OVERFLOW);
            frame->Fill(0, 0, 0);
            cv::Mat squeezed = MatOf(*frame);
            if (!SqueezeToHalfWidth(canvas, squeezed))
                return end(ME_UNKNOWN);
        } else {
            if (!frame->Allocate(layout.contentWidth, layout.contentHeight, 0))
                return end(ME_MEMORY_OVERFLOW);
            cv::Mat copy = MatOf(*frame);
            canvas.copyTo(copy);
        }
        if (merger->PushFrame(frame) < 0)
            return end(ME_EXPORT);
    }
    const int finished = merger->Finish();
    merger.Reset();
    const bool stopped = m_stop.exchange(false);
    // A stage that failed outweighs a stop asked for at the same time.
    if (finished < 0)
        return stopped && !signals.failed ? Fail(ME_USER_TERMINATED) : Fail(ME_EXPORT);
    SetProgress(1.0);
    SetStatus(MS_FINISHED);
    return true;
}
