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

MovieMergerAgent::MovieMergerAgent(vk::IIntakeHub* hub, std::string libraryFolder)
    : m_hub(hub), m_libraryFolder(std::move(libraryFolder))
{
}

bool MovieMergerAgent::Fail(MERGER_ERROR error, const std::string& detail)
{
    // The reason first, so that a reader who sees the failure finds it.
    {
        std::lock_guard<std::mutex> lock(m_detailLock);
        m_errorDetail = detail;
    }
    m_error = error;
    m_status = MS_FAILED;
    return false;
}

std::string MovieMergerAgent::GetErrorDetail() const
{
    std::lock_guard<std::mutex> lock(m_detailLock);
    return m_errorDetail;
}

void MovieMergerAgent::ResetError()
{
    {
        std::lock_guard<std::mutex> lock(m_detailLock);
        m_errorDetail.clear();
    }
    m_error = ME_NO_ERROR;
}

bool MovieMergerAgent::LoadMovies(const MergeParameters& p, std::vector<Cell>& cells)
{
    qvl::Ref<vk::IIntakeHub> hub = m_hub.Lock();
    QVL_RETURN_FALSE_IF_NULL(hub);
    for (const std::string& path : p.movies) {
        Cell cell;
        qvl::Ref<vk::IData> data;
        if (!path.empty())
            hub->LoadData(path.c_str(), data.OutParam());
        cell.video = qvl::QueryRef<vk::IVideoData>(data.Get());
        if (cell.video) {
            // Every frame is read once, in order: a cache would only grow.
            cell.video->SetCacheMode(0);
            cell.video->GetController(cell.controller.OutParam());
            qvl::Ref<vk::IVideoDataController> controller =
                qvl::QueryRef<vk::IVideoDataController>(cell.controller.Get());
            QVL_RETURN_FALSE_IF_NULL(controller);
            qvl::Ref<vk::IVideoDataViewState> state;
            controller->GetViewState(state.OutParam());
            QVL_RETURN_FALSE_IF_NULL(state);
            state->SetSplitType(p.splitType, false);
            state->SetMonoFramesShift(p.frameShift, false);
            QVL_RETURN_FALSE_IF_FAILED(controller->SetViewState(state.Get()));
        }
        cells.push_back(cell);
    }
    return true;
}

bool MovieMergerAgent::Merge(const MergeParameters& p)
{
    if (p.columns == 0 || p.rows == 0 || p.splitType < 0 || p.splitType > 2 || p.outputPath.empty())
        return Fail(ME_INVALID_PARAMETER);
    m_progress = 0.0;
    m_status = MS_RUNNING;
    std::vector<Cell> cells;
    return Run(p, cells);
}

bool MovieMergerAgent::Run(const MergeParameters& p, std::vector<Cell>& cells)
{
    const size_t wanted =
        size_t(std::count_if(p.movies.begin(), p.movies.end(), [](const std::string& m) { return !m.empty(); }));
    if (!LoadMovies(p, cells) ||
        size_t(std::count_if(cells.begin(), cells.end(), [](const Cell& c) { return bool(c.video); })) < wanted)
        return Fail(ME_CANT_LOAD_MOVIE);

    unsigned minFrames = ~0u, maxFrames = 0, fps = 0;
    MergeLayoutInput in;
    in.splitType = p.splitType;
    in.columns = p.columns;
    in.rows = p.rows;
    in.monoFrameHeight = p.monoFrameHeight;
    in.force16x9 = p.force16x9;
    in.naturalSize = p.naturalSize;
    for (const Cell& c : cells) {
        if (!c.video)
            continue;
        const unsigned frames = unsigned(c.video->GetFrameCount());
        minFrames = std::min(minFrames, frames);
        maxFrames = std::max(maxFrames, frames);
        fps = std::max(fps, unsigned(std::max(0, c.video->GetFPS())));
        int w = 0, h = 0;
        c.video->GetFrameSize(&w, &h);
        in.sourceWidth = std::max(in.sourceWidth, unsigned(std::max(0, w)));
        in.sourceHeight = std::max(in.sourceHeight, unsigned(std::max(0, h)));
    }
    if (minFrames != maxFrames)
        return Fail(ME_DIFFERENT_FRAME_COUNTS);
    const int framesPerPass = p.preview ? 1 : int(minFrames);
    if (framesPerPass < 0)
        return Fail(ME_UNKNOWN);
    MergeLayout layout;
    if (!ComputeMergeLayout(in, &layout))
        return Fail(ME_INVALID_PARAMETER);
    if (uint64_t(layout.outputWidth) * layout.outputHeight * 3 > kMaxFrameBytes)
        return Fail(ME_FRAME_TOO_BIG);
    // The canvas is drawn on for every frame, black where no picture falls.
    FrameImage canvasImage;
    if (!canvasImage.Allocate(layout.contentWidth, layout.contentHeight, 0))
        return Fail(ME_MEMORY_OVERFLOW);
    canvasImage.Fill(0, 0, 0);
    cv::Mat canvas = MatOf(canvasImage);

    // Frames that fit in the budget decide how many the merge keeps in
    // memory; with fewer than seven each goes to its file at once.
    const uint64_t frameBytes = uint64_t(layout.outputWidth) * layout.outputHeight * 3;
    const uint64_t forced = m_memoryBudget.load();
    const uint64_t budget = forced != 0 ? forced : MergeMemoryBudget();
    const uint64_t fit = budget / frameBytes;
    const unsigned repeats = std::max(1u, p.repeatCount);
    const double total = double(repeats) * std::max(1, framesPerPass);
    MergeSignals signals;
    signals.stop = &m_stop;
    signals.framesWritten = [this, total](unsigned written) { m_progress = written / total; };
    std::unique_ptr<IMovieMerger> merger;
    if (fit <= 6) {
        merger = std::make_unique<SlowMovieMerger>(signals, repeats, m_libraryFolder);
        m_lastMerger = MergerKind::Slow;
    } else {
        merger = std::make_unique<FastMovieMerger>(signals, unsigned(std::min<uint64_t>(fit / 2, 1u << 20)), repeats,
                                                   m_libraryFolder);
        m_lastMerger = MergerKind::Fast;
    }
    if (merger->Start(unsigned(layout.outputWidth), unsigned(layout.outputHeight), fps != 0 ? fps : 12, p.outputPath) <
        0) {
        merger.reset();
        m_stop = false;
        return Fail(ME_UNKNOWN, signals.Reason());
    }

    std::vector<qvl::IObject*> controllers;
    for (const Cell& c : cells)
        controllers.push_back(c.controller.Get());
    const ComposeGrid grid{p.columns, p.rows, p.splitType, layout.cellScale};
    // Ends the run early: the stages close the movie without keeping it.
    auto end = [&](MERGER_ERROR error) {
        signals.Fail();
        merger->Finish();
        merger.reset();
        m_stop = false;
        return Fail(error, error == ME_USER_TERMINATED ? std::string() : signals.Reason());
    };

    for (int j = 0; j < framesPerPass; ++j) {
        // Only a machine that runs out of memory mid-run stops it; the
        // first frame is always tried, whatever the process holds.
        if (j > 0 && MergeMemoryBudget() * 2 < frameBytes)
            return end(ME_MEMORY_OVERFLOW);
        ComposeFrame(controllers, grid, canvas);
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
    merger.reset();
    const bool stopped = m_stop.exchange(false);
    // A stage that failed outweighs a stop asked for at the same time.
    if (finished < 0)
        return stopped && !signals.failed ? Fail(ME_USER_TERMINATED) : Fail(ME_EXPORT, signals.Reason());
    m_progress = 1.0;
    m_status = MS_FINISHED;
    return true;
}
