/*
 * Checks that an image pool reuses a pixel buffer only once its last holder has let go and only
 * for the same shape, and that its limit on free bytes is respected.
 */
#include "StandInImagePool.h"

#include <ImageFactory.h>

#include <gtest/gtest.h>

namespace {

// The writable image is let go on return, so the frozen one alone decides how long the buffer
// stays in use.
qvl::Ref<qvl::IConstImage> Frozen(clipsource::StandInImagePool& pool, int w, int h)
{
    qvl::Ref<qvl::IImage> image;
    EXPECT_EQ(0, pool.CreateImage(w, h, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_BOTTOMLEFT, image.OutParam()));
    qvl::Ref<qvl::IConstImage> frozen;
    EXPECT_EQ(0, pool.ToConstImage(image.Get(), frozen.OutParam()));
    return frozen;
}

TEST(StandInImagePool, HandsOutReleasedBuffersOfTheSameShapeOnly)
{
    qvl::Ref<qvl::ImageFactory> factory;
    qvl::ImageFactory::GetInstance(&factory);
    qvl::Ref<clipsource::StandInImagePool> pool(new clipsource::StandInImagePool(factory.Get(), 1000));
    qvl::Ref<qvl::IConstImage> kept = Frozen(*pool, 10, 5);  // 200 bytes, still in use
    const void* keptPixels = kept->GetData();
    const void* releasedPixels;
    {
        qvl::Ref<qvl::IConstImage> released = Frozen(*pool, 10, 5);
        // Kept only to compare addresses; the buffer returns to the pool when this scope ends.
        releasedPixels = released->GetData();
    }
    EXPECT_EQ(0u, pool->GetReuseCount());
    qvl::Ref<qvl::IConstImage> other = Frozen(*pool, 11, 5);  // another shape: new
    EXPECT_EQ(0u, pool->GetReuseCount());
    qvl::Ref<qvl::IConstImage> again = Frozen(*pool, 10, 5);
    EXPECT_EQ(1u, pool->GetReuseCount());
    EXPECT_EQ(releasedPixels, again->GetData());
    // The buffer still held by the first image must not be handed out twice.
    EXPECT_NE(keptPixels, again->GetData());

    // Free buffers beyond the limit are let go.
    pool->SetMaxFreeBytes(0);
    again.Reset();
    other.Reset();
    // Same shape as the buffer just released, yet the reuse count stays at 1 because nothing free
    // was retained.
    Frozen(*pool, 10, 5);
    EXPECT_EQ(1u, pool->GetReuseCount());
}

}  // namespace
