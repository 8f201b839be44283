// The merge job: opens the movie of every grid cell through the intake hub,
// checks that they are alike, composes each output frame from the current
// frames of all cells and hands it to the movie writer. Its state, progress
// and failure reason can be read from any thread while Merge runs on one.
#pragma once

#include "MergeLayout.h"
#include "MergerState.h"

#include <qvl/helpers/Ref.h>
#include <qvl/utils/NamedLibrary.h>
#include <vk/ILoaders.h>
#include <vk/IVideoData.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct MergeParameters {
    std::vector<std::string> movies;  // one per cell, row-major; "" an empty cell
    int splitType = 0;                // 0 mono, 1 side by side, 2 frame shift
    int frameShift = 0;
    std::string outputPath;
    unsigned columns = 1;
    unsigned rows = 1;
    unsigned monoFrameHeight = 480;
    bool force16x9 = false;
    bool naturalSize = false;
    unsigned repeatCount = 1;
    bool preview = false;
};

class MovieMergerAgent {
public:
    // `libraryFolder`: where the movie exporter library lies.
    explicit MovieMergerAgent(vk::IIntakeHub* hub, std::string libraryFolder = qvl::CNamedLibrary::ProgramFolder());

    // One whole run on the calling thread; true when the movie was written.
    // The status and error are published before it returns.
    bool Merge(const MergeParameters& parameters);

    MERGER_STATUS GetStatus() const { return static_cast<MERGER_STATUS>(m_status.load()); }
    double GetProgress() const { return m_progress.load(); }
    MERGER_ERROR GetError() const { return static_cast<MERGER_ERROR>(m_error.load()); }
    void RequestStop() { m_stop = true; }
    void ResetStatus() { SetStatus(MS_IDLE); }
    void ResetError() { SetError(ME_NO_ERROR); }
    // Each publishes one value; Merge uses them.
    void SetStatus(MERGER_STATUS status) { m_status = status; }
    void SetProgress(double progress) { m_progress = progress; }
    void SetError(MERGER_ERROR error) { m_error = error; }

    // Bytes the run may keep in memory; 0 (the default) takes what 1 GiB
    // leaves beside the process's working set when the run starts.
    void SetMemoryBudget(uint64_t bytes) { m_memoryBudget = bytes; }
    enum class MergerKind { None, Fast, Slow };
    // Which merger the last run that got that far wrote its movie with.
    MergerKind LastMerger() const { return m_lastMerger; }

private:
    bool Fail(MERGER_ERROR error);
    // Opens every cell's movie, null where none opens; a movie whose frame
    // controller cannot be prepared leaves the list empty.
    void LoadMovies(const MergeParameters& p, std::vector<qvl::Ref<vk::IVideoData>>& videos);
    void PrepareController(vk::IVideoData* video, const MergeParameters& p, bool& prepared);
    bool Run(const MergeParameters& p, std::vector<qvl::Ref<vk::IVideoData>>& videos);

    qvl::WeakRef<vk::IIntakeHub> m_hub;
    std::string m_libraryFolder;
    std::atomic<int> m_status{MS_IDLE};
    std::atomic<int> m_error{ME_NO_ERROR};
    std::atomic<double> m_progress{0.0};
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_memoryBudget{0};
    std::atomic<MergerKind> m_lastMerger{MergerKind::None};
};
