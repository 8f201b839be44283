/*
 * Measures how long four threads take to get and release a 1920 by 1080 RGB frame from one shared
 * pool.
 */
#include "BufferPool.h"

#include <ImageFactory.h>

#include <benchmark/benchmark.h>

namespace {

BufferPool::CBufferPool* SharedPool()
{
    static qvl::Ref<BufferPool::CBufferPool> pool = [] {
        qvl::Ref<BufferPool::CBufferPool> made(new BufferPool::CBufferPool());
        made->SetImageFactory(qvl::Ref<qvl::IImageFactory>(new qvl::ImageFactory()).Get());
        return made;
    }();
    return pool.Get();
}

void FrameAllocation(benchmark::State& state)
{
    BufferPool::CBufferPool* pool = SharedPool();
    for (auto _ : state) {
        // Released at the end of each pass, which frees its entry so that later passes can reuse
        // the image.
        qvl::Ref<qvl::IImage> frame;
        pool->CreateImage(1920, 1080, qvl::IF_RGB, qvl::IR_8U, qvl::IO_TOPLEFT, frame.OutParam());
        benchmark::DoNotOptimize(frame.Get());
    }
}
BENCHMARK(FrameAllocation)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
