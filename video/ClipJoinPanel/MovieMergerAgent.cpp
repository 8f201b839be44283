#include "MovieMergerAgent.h"

#include "FrameComposer.h"
#include "MovieWriter.h"

#include <qvl/Result.h>
#include <vk/IVideoDataController.h>
#include <vk/IVideoDataViewState.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdlib.h>

namespace {

// Frames of a pass kept for the repetitions, in a private folder of their
// own that goes with the object.
class FrameStore {
public:
    FrameStore()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "clipjoin-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_folder = pattern;
    }
    ~FrameStore()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    bool Write(unsigned index, const cv::Mat& frame) const
    {
        if (m_folder.empty())
            return false;
        std::ofstream out(Path(index), std::ios::binary);
        out.write(reinterpret_cast<const char*>(frame.data), std::streamsize(frame.total() * frame.elemSize()));
        return bool(out.flush());
    }
    bool Read(unsigned index, cv::Mat& frame) const
    {
        std::ifstream in(Path(index), std::ios::binary);
        const std::streamsize size = std::streamsize(frame.total() * frame.elemSize());
        return in.read(reinterpret_cast<char*>(frame.data), size) && in.gcount() == size;
    }

private:
    std::string Path(unsigned index) const { return m_folder + "/" + std::to_string(index) + ".rgb"; }
    std::string m_folder;
};

}  // namespace

MovieMergerAgent::MovieMergerAgent(vk::IIntakeHub* hub, std::string libraryFolder)
    : m_hub(hub), m_libraryFolder(std::move(libraryFolder))
{
}

bool MovieMergerAgent::Fail(MERGER_ERROR error)
{
    // The reason first, so that a reader who sees the failure finds it.
    m_error = error;
    m_status = MS_FAILED;
    return false;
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

    MovieWriter writer(m_libraryFolder);
    if (!writer.SetUp(unsigned(layout.outputWidth), unsigned(layout.outputHeight), fps != 0 ? fps : 12, p.outputPath))
        return Fail(ME_EXPORTER_INIT);

    std::vector<qvl::IObject*> controllers;
    for (const Cell& c : cells)
        controllers.push_back(c.controller.Get());
    const ComposeGrid grid{p.columns, p.rows, p.splitType, layout.cellScale};
    const unsigned repeats = std::max(1u, p.repeatCount);
    const double total = double(repeats) * std::max(1, framesPerPass);
    cv::Mat canvas(layout.contentHeight, layout.contentWidth, CV_8UC3, cv::Scalar::all(0));
    cv::Mat output(layout.outputHeight, layout.outputWidth, CV_8UC3, cv::Scalar::all(0));
    FrameStore store;
    auto stopped = [&] {
        if (!m_stop.exchange(false))
            return false;
        writer.Finish(false);
        return true;
    };
    auto write = [&](const cv::Mat& frame) {
        if (!writer.AddFrame(frame.data, frame.cols, frame.rows))
            return false;
        m_progress = writer.FramesWritten() / total;
        return true;
    };

    for (int j = 0; j < framesPerPass; ++j) {
        if (!ComposeFrame(controllers, grid, canvas)) {
            writer.Finish(false);
            return Fail(ME_CANT_LOAD_MOVIE);
        }
        if (stopped())
            return Fail(ME_USER_TERMINATED);
        const cv::Mat* frame = &canvas;
        if (p.force16x9 && p.splitType != 0) {
            output.setTo(cv::Scalar::all(0));
            if (!SqueezeToHalfWidth(canvas, output)) {
                writer.Finish(false);
                return Fail(ME_UNKNOWN);
            }
            frame = &output;
        }
        if ((repeats > 1 && !store.Write(unsigned(j), *frame)) || !write(*frame)) {
            writer.Finish(false);
            return Fail(ME_EXPORT);
        }
    }
    // The repetitions read the pass back instead of keeping it in memory.
    cv::Mat again(layout.outputHeight, layout.outputWidth, CV_8UC3);
    for (unsigned pass = 1; pass < repeats; ++pass) {
        for (int j = 0; j < framesPerPass; ++j) {
            if (stopped())
                return Fail(ME_USER_TERMINATED);
            if (!store.Read(unsigned(j), again) || !write(again)) {
                writer.Finish(false);
                return Fail(ME_EXPORT);
            }
        }
    }
    m_stop = false;
    if (!writer.Finish(true))
        return Fail(ME_EXPORT);
    m_progress = 1.0;
    m_status = MS_FINISHED;
    return true;
}
