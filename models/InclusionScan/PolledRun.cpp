/*
 * Runs work on a second thread while the calling thread wakes every 100 ms to ask the cancel test.
 * RunOnSlicesPolled puts a parallel loop inside RunPolled, and an atomic flag carries the cancel
 * from the waiting thread to the work.
 */
#include "PolledRun.h"

#include "LowPriorityArena.h"
#include "MarchingCubes.h"

#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <future>

namespace inclusionscan {

std::function<bool(int)> ReportTo(vk::IProgressBar* bar, bool& stopped)
{
    return [bar, &stopped](int percent) {
        if (bar == nullptr)
            return false;
        if (percent != MarchingCubes::kOnlyAskCancelled)
            bar->SetProgress(percent);
        // Once true, stopped stays true and the bar is not asked again.
        stopped = stopped || bar->IsCanceled();
        return stopped;
    };
}

bool RunPolled(const std::function<void(const std::function<bool()>&)>& work, const std::function<bool()>& cancelled)
{
    std::atomic<bool> stop{false};
    const std::function<bool()> stopped = [&stop] { return stop.load(); };
    std::future<void> running = std::async(std::launch::async, [&] { work(stopped); });
    bool wasCancelled = false;
    while (running.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (!wasCancelled && cancelled && cancelled()) {
            wasCancelled = true;
            stop = true;
        }
    }
    running.get();  // raises the work's exception, if any
    // Work that ends within the first 100 ms never enters the loop, so the test is asked once more
    // here; a cancel seen now returns false although the work ran to its end.
    if (!wasCancelled && cancelled && cancelled())
        wasCancelled = true;
    return !wasCancelled;
}

bool RunOnSlicesPolled(int first, int last, const std::function<void(int)>& body,
                       const std::function<bool()>& cancelled)
{
    return RunPolled(
        [&](const std::function<bool()>& stopped) {
            if (first >= last)
                return;
            RunInScanArena([&] {
                tbb::parallel_for(first, last, [&](int z) {
                    if (!stopped())
                        body(z);
                });
            });
        },
        cancelled);
}

}  // namespace inclusionscan
