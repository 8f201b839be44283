// The few threads that the frame road splits its large per-frame work over
// (converting and copying the pixels of a frame), so that such work takes a
// fraction of the time of the thread that waits for it.
#pragma once

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace clipsource {

// As many threads as the movie decoder has at most.
constexpr int kBandThreads = 4;

// Runs work(0) ... work(count - 1), each on one of the band threads; returns
// when all have run. Every place that calls it (every kind of work) has an
// arena of its own, so that the reader's conversion and the shown frame's
// copy never wait for each other's slots.
template <class Work>
void ParallelBands(int count, Work work)
{
    static tbb::task_arena arena(kBandThreads);
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<int>(0, count, 1), [&](const tbb::blocked_range<int>& range) {
            for (int k = range.begin(); k != range.end(); ++k)
                work(k);
        });
    });
}

}  // namespace clipsource
