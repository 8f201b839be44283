// Work over many independent items on all cores: each call of fn(begin, end) handles the
// items [begin, end) and touches nothing another range writes, so the results do not
// depend on how the items are shared out. Few items run on the calling thread alone,
// which then never starts the worker threads for a small solid.
#pragma once

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include <cstddef>

namespace vel {
namespace solidwork {

// Below this many items the work stays on the calling thread.
constexpr std::size_t cParallelFrom = 2048;

template <class Fn>
void forRanges(std::size_t n, std::size_t grain, Fn fn)
{
    if (n < cParallelFrom) {
        if (n)
            fn(std::size_t(0), n);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, grain),
                      [&](const tbb::blocked_range<std::size_t>& r) { fn(r.begin(), r.end()); });
}

// first() and second() side by side when the work counts at least cParallelFrom items,
// else one after the other.
template <class First, class Second>
void both(std::size_t items, First first, Second second)
{
    if (items < cParallelFrom) {
        first();
        second();
        return;
    }
    tbb::parallel_invoke(first, second);
}

}  // namespace solidwork
}  // namespace vel
