/*
 * Drives a frame cache bounded by bytes through its reference-counted interface, using real image
 * stacks whose sizes can be worked out by hand. Each test gets a fresh cache from the fixture,
 * sets a limit, puts stacks in under numeric keys and then checks the count, the used bytes and
 * which keys still answer. Lookups count as use, so the order of the checks is part of the
 * scenario.
 */
#include "FrameCache.h"
#include "ClipSourceWiring.h"

#include <ImageFactory.h>

#include <gtest/gtest.h>

namespace {

using framecache::FrameCache;

// A stack of `images` images of width x height four-byte pixels.
qvl::Ref<vk::server::IConstFramePile> Stack(int images, int width, int height)
{
    qvl::Ref<qvl::ImageFactory> factory;
    qvl::ImageFactory::GetInstance(&factory);
    qvl::Ref<qvl::CollectionFactory> collections;
    qvl::CollectionFactory::GetInstance(&collections);
    qvl::Ref<qvl::ICollection> list;
    collections->CreateCollection(list.OutParam());
    for (int i = 0; i < images; ++i) {
        qvl::Ref<qvl::IImage> image;
        factory->CreateImage(width, height, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_BOTTOMLEFT, image.OutParam());
        qvl::Ref<qvl::IConstImage> frozen;
        factory->ToConstImage(image.Get(), frozen.OutParam());
        list->Add(frozen.Get());
    }
    cliptest::Wire();
    qvl::Ref<vk::server::CFramePileFactory2> stacks;
    vk::server::CFramePileFactory2::GetInstance(&stacks);
    qvl::Ref<vk::server::IConstFramePile> stack;
    stacks->CreateConstStackFromCollection(list.Get(), nullptr, stack.OutParam());
    return stack;
}

struct CacheFixture : ::testing::Test {
    CacheFixture() : cache(new FrameCache()) {}
    // A hit also makes the entry the most recent one, so adding, dropping or moving a call can
    // change what a later Put or SetLimit evicts.
    bool Has(unsigned index)
    {
        qvl::Ref<vk::server::IConstFramePile> out;
        return cache->Get(index, out.OutParam()) == 0;
    }
    qvl::Ref<FrameCache> cache;
};

TEST_F(CacheFixture, EvictsLeastRecentlyUsedBeyondTheLimit)
{
    cache->SetLimit(1000);
    // Stereo stacks of 10x5 pixels: 2 x 5 rows x 40 bytes = 400 bytes each.
    EXPECT_EQ(400u, FrameCache::StackByteSize(Stack(2, 10, 5).Get()));
    EXPECT_EQ(0, cache->Put(1, Stack(2, 10, 5).Get()));
    EXPECT_EQ(0, cache->Put(2, Stack(2, 10, 5).Get()));
    EXPECT_TRUE(Has(1));  // 1 becomes the most recent
    // A third 400 bytes would make 1200, over the limit of 1000. The oldest entry goes, and that
    // is 2 because the lookup above refreshed 1.
    EXPECT_EQ(0, cache->Put(3, Stack(2, 10, 5).Get()));
    EXPECT_FALSE(Has(2));
    EXPECT_TRUE(Has(1));
    EXPECT_TRUE(Has(3));
    EXPECT_EQ(800u, cache->GetUsedBytes());
    EXPECT_EQ(80, cache->GetUsagePercent());

    // Replacing an entry counts the new size only.
    EXPECT_EQ(0, cache->Put(1, Stack(1, 10, 5).Get()));
    // 800 - 400 for the old stack + 200 for the single image = 600.
    EXPECT_EQ(600u, cache->GetUsedBytes());
    // Exactly at the limit nothing goes.
    EXPECT_EQ(0, cache->Put(4, Stack(1, 10, 10).Get()));
    // 10 rows x 40 bytes = 400, and 600 + 400 meets the limit exactly.
    EXPECT_EQ(1000u, cache->GetUsedBytes());
    EXPECT_EQ(3u, cache->GetCount());

    cache->SetLimit(500);  // from the least recent end: 3, then 1
    // Dropping 3 leaves 600, still over 500; dropping 1 as well leaves the 400 bytes of entry 4.
    EXPECT_FALSE(Has(3));
    EXPECT_FALSE(Has(1));
    EXPECT_TRUE(Has(4));
    cache->SetLimit(5000);
    // Raising the limit brings nothing back.
    EXPECT_EQ(1u, cache->GetCount());
    EXPECT_EQ(0, cache->Clear());
    EXPECT_EQ(0u, cache->GetCount());
    EXPECT_EQ(0u, cache->GetUsedBytes());
    EXPECT_EQ(0, cache->Put(5, Stack(1, 10, 5).Get()));
    EXPECT_TRUE(Has(5));
}

TEST_F(CacheFixture, OversizedStacksAndZeroLimit)
{
    cache->SetLimit(300);
    cache->Put(1, Stack(1, 10, 5).Get());
    EXPECT_EQ(0, cache->Put(2, Stack(2, 10, 5).Get()));  // larger than the limit: accepted, not kept
    // Entry 1, 200 bytes and within the limit, is gone too.
    EXPECT_EQ(0u, cache->GetCount());
    EXPECT_EQ(0u, cache->GetUsedBytes());
    EXPECT_FALSE(Has(2));

    cache->SetLimit(0);
    // 4 rows x 16 bytes = 64, more than a limit of zero allows.
    cache->Put(3, Stack(1, 4, 4).Get());
    EXPECT_EQ(0u, cache->GetCount());
    cache->Put(4, Stack(0, 0, 0).Get());  // no rows: size 0 stays
    EXPECT_EQ(1u, cache->GetCount());
}

TEST_F(CacheFixture, MissesAndBadArguments)
{
    cache->SetLimit(1000);
    // A junk non-null value, so that the check below proves a miss writes null to the output.
    vk::server::IConstFramePile* out = reinterpret_cast<vk::server::IConstFramePile*>(0x1);
    EXPECT_EQ(FrameCache::kMiss, cache->Get(9, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_LT(FrameCache::kMiss, 0);
    EXPECT_EQ(-7, cache->Get(9, nullptr));
    EXPECT_EQ(FrameCache::kMiss, cache->Put(9, nullptr));
    void* base = nullptr;
    EXPECT_EQ(0, cache->QueryInterface(qvl::IObjectBase::IID(), &base));
    // The query handed out a reference of its own, which has to be given back here.
    static_cast<qvl::IObjectBase*>(base)->Release();
    EXPECT_EQ(-3, cache->QueryInterface(qvl::IObject::IID(), &base));
}

}  // namespace
