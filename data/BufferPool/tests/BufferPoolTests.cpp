/*
 * Checks reuse, eviction, freezing, copying, limits, imports and threading by creating and
 * releasing images through a pool and comparing its entry count and byte total with sums worked
 * out by hand. Helpers build the pool over a given factory and create small gray images whose size
 * is simply width times height. The fake factories and images produce what the plain factory does
 * not: a thaw that fails, gigabytes without memory behind them, and padded rows. A Ref that is
 * still in scope stands for an image in use, and dropping it is what makes the entry free.
 */
#include "BufferPool.h"

#include <Collection.h>
#include <ImageFactory.h>

#include <FixedProxy.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <thread>
#include <vector>

using BufferPool::CBufferPool;
using qvl::Ref;

namespace {

using testing_support::FixedProxy;

Ref<qvl::IImageFactory> Plain() { return Ref<qvl::IImageFactory>(new qvl::ImageFactory()); }

// Sets the factory directly, so a test needs no import collection and no OnImportsLoaded call.
Ref<CBufferPool> MakePool(qvl::IImageFactory* factory)
{
    Ref<CBufferPool> pool(new CBufferPool());
    pool->SetImageFactory(factory);
    return pool;
}

int PoolSize(CBufferPool* pool)
{
    // Starts at -1, so a call that writes nothing cannot pass for an empty pool.
    int size = -1;
    EXPECT_EQ(0, pool->GetPoolSize(&size));
    return size;
}

// The defaults give one byte per pixel, so a 100 by 2 image adds 200 bytes to the pool. A caller
// that ignores the result drops the only outside reference and leaves a free entry behind.
Ref<qvl::IImage> Create(CBufferPool* pool, int w, int h, int format = qvl::IF_GRAY, int repres = qvl::IR_8U,
                        int orientation = qvl::IO_TOPLEFT)
{
    Ref<qvl::IImage> image;
    EXPECT_EQ(0, pool->CreateImage(w, h, format, repres, orientation, image.OutParam()));
    return image;
}

// Forwards to the plain factory but refuses to thaw, as a factory short of
// memory would.
class RefusingThawFactory : public qvl::IImageFactory, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(RefusingThawFactory)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IImageFactory>(qvl::IImageFactory::IID(), this),
                                    qvl::QueryPart<qvl::IImageFactory>(qvl::IObject::IID(), this)});
    }
    int CreateImage(int w, int h, int f, int r, int o, qvl::IImage** out) override
    {
        return m_plain->CreateImage(w, h, f, r, o, out);
    }
    int CreateImageCopy(qvl::IConstImage* s, qvl::IImage** out) override { return m_plain->CreateImageCopy(s, out); }
    int CreateConstImageCopy(qvl::IConstImage* s, qvl::IConstImage** out) override
    {
        return m_plain->CreateConstImageCopy(s, out);
    }
    // Freezing still works, since a test needs a frozen entry in the pool before a thaw can fail.
    int ToConstImage(qvl::IImage* i, qvl::IConstImage** out) override { return m_plain->ToConstImage(i, out); }
    // Leaves out untouched, so the pool gets both a failing status and no image.
    int ToImage(qvl::IConstImage*, qvl::IImage**) override { return qvl::STATUS_OUT_OF_MEMORY; }

private:
    Ref<qvl::IImageFactory> m_plain = Plain();
};

// An image that only describes itself: lets the pool count gigabytes
// without allocating them.
class DescriptorImage : public qvl::IImage, public qvl::ObjectImpl {
public:
    DescriptorImage(int w, int h, int stride) : m_w(w), m_h(h), m_stride(stride) {}
    QVL_IMPLEMENT_OBJECT(DescriptorImage)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IImage>(qvl::IImage::IID(), this),
                                    qvl::QueryPart<qvl::IImage>(qvl::IObject::IID(), this)});
    }
    int GetWidth() override { return m_w; }
    int GetHeight() override { return m_h; }
    int GetFormat() override { return qvl::IF_GRAY; }
    int GetRepres() override { return qvl::IR_8U; }
    int GetOrientation() override { return qvl::IO_TOPLEFT; }
    int GetPixelSize() override { return 1; }
    int GetStride() override { return m_stride; }
    // There are no pixels behind the description, so tests may count these images but not write to
    // them.
    const void* GetConstData() override { return nullptr; }
    void* GetData() override { return nullptr; }
    void LockForRead() override {}
    void LockForWrite() override {}
    void Unlock() override {}
    bool IsLockedForRead() override { return false; }
    bool IsLockedForWrite() override { return false; }
    int ConvertFormat(int) override { return -1; }
    int SetOrientation(int) override { return -1; }

private:
    int m_w, m_h, m_stride;
};

class DescriptorFactory : public qvl::IImageFactory, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(DescriptorFactory)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out, {qvl::QueryPart<qvl::IImageFactory>(qvl::IImageFactory::IID(), this)});
    }
    // The stride equals the width, so a 1 << 30 by 1 image counts as exactly 1 GiB.
    int CreateImage(int w, int h, int, int, int, qvl::IImage** out) override
    {
        *out = Ref<qvl::IImage>(new DescriptorImage(w, h, w)).Detach();
        return 0;
    }
    // The remaining operations just fail; the test with this factory only creates images.
    int CreateImageCopy(qvl::IConstImage*, qvl::IImage**) override { return -1; }
    int CreateConstImageCopy(qvl::IConstImage*, qvl::IConstImage**) override { return -1; }
    int ToConstImage(qvl::IImage*, qvl::IConstImage**) override { return -1; }
    int ToImage(qvl::IConstImage*, qvl::IImage**) override { return -1; }
};

// A frozen source whose rows are padded beyond its pixels.
class PaddedConstImage : public qvl::IConstImage, public qvl::ObjectImpl {
public:
    PaddedConstImage(int w, int h, int stride) : m_w(w), m_h(h), m_stride(stride), m_bytes(size_t(stride) * h)
    {
        // Since 7 is odd, the pattern repeats only after 256 bytes. The 5 by 4 source with stride
        // 32 has 128 bytes, all different, so a row copied from a wrong offset cannot match by
        // chance.
        for (size_t i = 0; i < m_bytes.size(); ++i)
            m_bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    QVL_IMPLEMENT_OBJECT(PaddedConstImage)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out, {qvl::QueryPart<qvl::IConstImage>(qvl::IConstImage::IID(), this)});
    }
    int GetWidth() override { return m_w; }
    int GetHeight() override { return m_h; }
    int GetFormat() override { return qvl::IF_RGB; }
    int GetRepres() override { return qvl::IR_8U; }
    int GetOrientation() override { return qvl::IO_TOPLEFT; }
    // Five pixels take 15 bytes, which leaves 17 bytes of padding in a row of stride 32.
    int GetPixelSize() override { return 3; }
    int GetStride() override { return m_stride; }
    const void* GetData() override { return m_bytes.data(); }
    // Steps by the stride and not by the pixel bytes: with a stride of 32, row 2 starts at byte
    // 64.
    const uint8_t* Row(int y) const { return m_bytes.data() + size_t(y) * m_stride; }

private:
    int m_w, m_h, m_stride;
    std::vector<uint8_t> m_bytes;
};

}  // namespace

TEST(BufferPool, ReleasedImageOfEqualShapeIsHandedOutAgainWithItsPixels)
{
    Ref<CBufferPool> pool = MakePool(Plain().Get());
    Ref<qvl::IImage> first = Create(pool.Get(), 5, 3);
    Ref<qvl::IImage> second = Create(pool.Get(), 5, 3);
    // The first image is still held, so the second request cannot reuse it and a second entry is
    // made.
    EXPECT_NE(first.Get(), second.Get());
    first->LockForWrite();
    static_cast<uint8_t*>(first->GetData())[4] = 99;
    first->Unlock();
    // Kept only to compare addresses. The object outlives the release below because the pool still
    // refers to it.
    qvl::IImage* firstRaw = first.Get();
    first = nullptr;
    const int size = PoolSize(pool.Get());
    Ref<qvl::IImage> again = Create(pool.Get(), 5, 3);
    EXPECT_EQ(firstRaw, again.Get());
    again->LockForRead();
    // Reuse does not clear the pixels, so the value written by the previous holder is still there.
    EXPECT_EQ(99, static_cast<const uint8_t*>(again->GetConstData())[4]);
    again->Unlock();
    // A released image stays counted, and taking it out again adds nothing.
    EXPECT_EQ(size, PoolSize(pool.Get()));
    EXPECT_EQ(2, pool->GetImagesCount());
}

TEST(BufferPool, AnyDifferingPropertyPreventsReuse)
{
    struct Shape {
        int w, h, format, repres, orientation;
    };
    // Each shape below differs from this one in a single property, so a comparison missing from
    // CreateImage would show up as one entry instead of two.
    const Shape base{6, 4, qvl::IF_RGB, qvl::IR_8U, qvl::IO_TOPLEFT};
    const Shape others[] = {{7, 4, qvl::IF_RGB, qvl::IR_8U, qvl::IO_TOPLEFT},
                            {6, 5, qvl::IF_RGB, qvl::IR_8U, qvl::IO_TOPLEFT},
                            {6, 4, qvl::IF_BGR, qvl::IR_8U, qvl::IO_TOPLEFT},
                            {6, 4, qvl::IF_RGB, qvl::IR_16U, qvl::IO_TOPLEFT},
                            {6, 4, qvl::IF_RGB, qvl::IR_8U, qvl::IO_BOTTOMLEFT}};
    for (const Shape& other : others) {
        // A new pool for each case keeps the expected count at 2 and rules out reuse of an image
        // from an earlier round.
        Ref<CBufferPool> pool = MakePool(Plain().Get());
        Create(pool.Get(), base.w, base.h, base.format, base.repres, base.orientation);
        Create(pool.Get(), other.w, other.h, other.format, other.repres, other.orientation);
        EXPECT_EQ(2, pool->GetImagesCount());
    }
}

TEST(BufferPool, NewestFreeMatchWins)
{
    Ref<CBufferPool> pool = MakePool(Plain().Get());
    Ref<qvl::IImage> a = Create(pool.Get(), 4, 4);
    Ref<qvl::IImage> b = Create(pool.Get(), 4, 4);
    // The image created last sits at the front of the list, where the search begins. Both entries
    // are free by the time of the third request, so only their order decides.
    qvl::IImage* newer = b.Get();
    a = nullptr;
    b = nullptr;
    EXPECT_EQ(newer, Create(pool.Get(), 4, 4).Get());
}

TEST(BufferPool, LimitEvictsFreeEntriesFirstThenEntriesInUse)
{
    Ref<CBufferPool> pool = MakePool(Plain().Get());
    // Switches the limit off while the four images are set up, so that the later call alone causes
    // the evictions.
    ASSERT_EQ(0, pool->SetMaxPoolSize(0));
    Ref<qvl::IImage> held1 = Create(pool.Get(), 100, 1);  // oldest, in use
    Create(pool.Get(), 100, 2);                           // free
    Ref<qvl::IImage> held2 = Create(pool.Get(), 100, 3);  // in use
    Create(pool.Get(), 100, 4);                           // free
    EXPECT_EQ(1000, PoolSize(pool.Get()));                // no limit: nothing evicted
    ASSERT_EQ(0, pool->SetMaxPoolSize(350));
    // Both free entries go (600 bytes), then the oldest in use (100).
    EXPECT_EQ(300, PoolSize(pool.Get()));
    // The one entry left is held2 with 300 bytes.
    EXPECT_EQ(1, pool->GetImagesCount());
    EXPECT_EQ(100, held1->GetWidth());  // still valid for its holder
    // This image has already left the pool, so dropping it changes neither count nor size.
    held1 = nullptr;
    // 300 + 1000 exceeds 350, so held2 is evicted although it is in use. The list is then empty,
    // and the new image is kept in spite of the limit.
    Ref<qvl::IImage> big = Create(pool.Get(), 1000, 1);  // larger than the limit: stays alone
    EXPECT_EQ(1, pool->GetImagesCount());
    EXPECT_EQ(1000, PoolSize(pool.Get()));
}

TEST(BufferPool, ClearUnusedRemovesOnlyFreeEntries)
{
    Ref<CBufferPool> pool = MakePool(Plain().Get());
    Ref<qvl::IImage> held = Create(pool.Get(), 10, 10);
    // The only entry is held, so this call must leave all 100 bytes in place.
    pool->ClearUnused();
    EXPECT_EQ(100, PoolSize(pool.Get()));
    // The result is dropped at once, which leaves a free entry of 50 bytes for the next
    // ClearUnused.
    Create(pool.Get(), 10, 5);
    EXPECT_EQ(150, PoolSize(pool.Get()));
    pool->ClearUnused();
    EXPECT_EQ(100, PoolSize(pool.Get()));
    EXPECT_EQ(1, pool->GetImagesCount());
}

TEST(BufferPool, FreezingAndThawingMoveTheEntry)
{
    Ref<CBufferPool> pool = MakePool(Plain().Get());
    Ref<qvl::IImage> image = Create(pool.Get(), 8, 2);
    Ref<qvl::IConstImage> frozen;
    // Held twice: the pool lets go, the wrapped factory refuses.
    Ref<qvl::IImage> extra = image;
    // The pool, image and extra hold three references. The pool gives up its own, two remain, and
    // the factory still refuses because it wants just one.
    EXPECT_EQ(qvl::STATUS_PRECONDITION, pool->ToConstImage(image.Get(), frozen.OutParam()));
    // The entry left before the conversion was tried, and the failure does not bring it back.
    EXPECT_EQ(0, pool->GetImagesCount());
    extra = nullptr;
    // Held once, and never pooled: the frozen image enters.
    ASSERT_EQ(0, pool->ToConstImage(image.Get(), frozen.OutParam()));
    image = nullptr;
    EXPECT_EQ(1, pool->GetImagesCount());
    EXPECT_EQ(16, PoolSize(pool.Get()));
    // Adds 9 bytes at the front, so the frozen entry of 16 bytes is now the oldest.
    Ref<qvl::IImage> other = Create(pool.Get(), 3, 3);  // now in front of the frozen entry
    other = nullptr;
    qvl::IConstImage* frozenRaw = frozen.Get();
    (void)frozenRaw;
    // The pool's reference is now the only one, so the next request of the same shape may thaw the
    // entry.
    frozen = nullptr;
    Ref<qvl::IImage> thawed = Create(pool.Get(), 8, 2);
    ASSERT_TRUE(thawed);
    EXPECT_EQ(2, pool->GetImagesCount());
    // The total is 16 + 9, because thawing keeps the entry and its counted size.
    EXPECT_EQ(25, PoolSize(pool.Get()));
    // The thawed entry went to the front: a tight limit evicts the 3x3 one.
    thawed = nullptr;
    // 25 bytes exceed 20, and both entries are free, so the one at the back goes. Had the thawed
    // entry stayed there, it would have been evicted and 9 bytes would remain.
    ASSERT_EQ(0, pool->SetMaxPoolSize(20));
    EXPECT_EQ(1, pool->GetImagesCount());
    EXPECT_EQ(16, PoolSize(pool.Get()));
}

TEST(BufferPool, FrozenEntryWhoseThawFailsLeavesThePool)
{
    Ref<RefusingThawFactory> factory(new RefusingThawFactory());
    Ref<CBufferPool> pool = MakePool(factory.Get());
    Ref<qvl::IImage> image = Create(pool.Get(), 8, 2);
    Ref<qvl::IConstImage> frozen;
    ASSERT_EQ(0, pool->ToConstImage(image.Get(), frozen.OutParam()));
    image = nullptr;
    // With both outside references gone the frozen entry is free, so the request below matches it
    // and tries the thaw.
    frozen = nullptr;
    Ref<qvl::IImage> out;
    // The factory's own status reaches the caller, not a general failure.
    EXPECT_EQ(qvl::STATUS_OUT_OF_MEMORY,
              pool->CreateImage(8, 2, qvl::IF_GRAY, qvl::IR_8U, qvl::IO_TOPLEFT, out.OutParam()));
    EXPECT_FALSE(out);
    EXPECT_EQ(0, pool->GetImagesCount());
    // The 16 bytes must leave together with the entry, or the pool would count an image it no
    // longer has.
    EXPECT_EQ(0, PoolSize(pool.Get()));
    // Later walks meet no empty entry.
    EXPECT_TRUE(Create(pool.Get(), 8, 2));
    // The image created in the check above was a temporary, so its entry is free and this call
    // empties the pool again.
    pool->ClearUnused();
    EXPECT_EQ(0, PoolSize(pool.Get()));
}

TEST(BufferPool, CopyOfAPaddedSourceCopiesPixelsRowByRow)
{
    Ref<CBufferPool> pool = MakePool(Plain().Get());
    Ref<PaddedConstImage> source(new PaddedConstImage(5, 4, 32));
    Ref<qvl::IImage> copy;
    ASSERT_EQ(0, pool->CreateImageCopy(source.Get(), copy.OutParam()));
    // The copy is packed at 5 pixels of 3 bytes while the source steps by 32, so the strides
    // differ and the copy has to go row by row.
    ASSERT_EQ(15, copy->GetStride());
    copy->LockForRead();
    const uint8_t* to = static_cast<const uint8_t*>(copy->GetConstData());
    // Only the 15 pixel bytes of each row are compared; the source's padding has no counterpart in
    // the copy.
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(0, std::memcmp(to + y * 15, source->Row(y), 15)) << y;
    copy->Unlock();
    Ref<qvl::IConstImage> frozenCopy;
    ASSERT_EQ(0, pool->CreateConstImageCopy(source.Get(), frozenCopy.OutParam()));
    EXPECT_EQ(0, std::memcmp(frozenCopy->GetData(), to, 15));
    // The copy of a pooled image is never the image itself.
    Ref<qvl::IImage> again;
    ASSERT_EQ(0, pool->CreateImageCopy(reinterpret_cast<qvl::IConstImage*>(copy.Get()), again.OutParam()));
    EXPECT_NE(copy.Get(), again.Get());
}

TEST(BufferPool, ACopyLeavesTheLockOfTheSourcesHolderAsItWas)
{
    Ref<CBufferPool> pool = MakePool(Plain().Get());
    Ref<qvl::IImage> source = Create(pool.Get(), 6, 2);
    // Taken before the copy, so CreateImageCopy finds the source locked and neither locks nor
    // unlocks it.
    source->LockForWrite();
    static_cast<uint8_t*>(source->GetData())[5] = 42;
    Ref<qvl::IImage> copy;
    ASSERT_EQ(0, pool->CreateImageCopy(reinterpret_cast<qvl::IConstImage*>(source.Get()), copy.OutParam()));
    // The holder writes on after the copy.
    EXPECT_TRUE(source->IsLockedForWrite());
    ASSERT_NE(nullptr, source->GetData());
    source->Unlock();
    // The same check for a read lock: an unlock inside the copy would leave the source without the
    // holder's lock.
    source->LockForRead();
    ASSERT_EQ(0, pool->CreateImageCopy(reinterpret_cast<qvl::IConstImage*>(source.Get()), copy.OutParam()));
    EXPECT_TRUE(source->IsLockedForRead());
    source->Unlock();
    copy->LockForRead();
    EXPECT_EQ(42, static_cast<const uint8_t*>(copy->GetConstData())[5]);
    copy->Unlock();
    // An image without rows copies to one without rows.
    Ref<qvl::IImage> empty = Create(pool.Get(), 6, 0);
    // A height of 0 takes the branch that copies nothing and still reports success.
    Ref<qvl::IImage> emptyCopy;
    EXPECT_EQ(0, pool->CreateImageCopy(reinterpret_cast<qvl::IConstImage*>(empty.Get()), emptyCopy.OutParam()));
    EXPECT_EQ(0, emptyCopy->GetHeight());
}

TEST(BufferPool, LimitAndSizeDoNotWrapPastFourGigabytes)
{
    Ref<DescriptorFactory> factory(new DescriptorFactory());
    Ref<CBufferPool> pool = MakePool(factory.Get());
    // Raised once per open movie until the 32-bit int turns negative: the
    // limit reads back as it was set, 4 GiB - 1 as an unsigned value.
    ASSERT_EQ(0, pool->SetMaxPoolSize(-1));
    int limit = 0;
    ASSERT_EQ(0, pool->GetMaxPoolSize(&limit));
    EXPECT_EQ(4294967295u, static_cast<uint32_t>(limit));
    // Keeps every image in use, so no free entry can be evicted and the pool has to drop the
    // oldest one held.
    std::vector<Ref<qvl::IImage>> held;
    for (int i = 0; i < 5; ++i)
        held.push_back(Create(pool.Get(), 1 << 30, 1));
    // 4 GiB - 1 holds three images of 1 GiB; the fourth and fifth each evict
    // the oldest, where a wrapping sum would have kept all five.
    EXPECT_EQ(3, pool->GetImagesCount());
    // Three images are 3221225472 bytes, more than an int can hold, so the size reads as the
    // largest int.
    EXPECT_EQ(INT_MAX, PoolSize(pool.Get()));
}

TEST(BufferPool, LimitReadsBackAsItWasSetPastTwoGigabytes)
{
    Ref<CBufferPool> pool = MakePool(Plain().Get());
    // The limits that open movies set one after the other, read back and
    // raised again by each (the last one past INT_MAX by 208 MB).
    for (const uint32_t bytes : {83886080u, 2147483647u, 2147483648u, 2291420364u, 2706754764u, 4294967295u}) {
        // Values from 2147483648 on turn negative as an int, and the cast back below must restore
        // the same 32 bits. The pool holds no images, so no limit here evicts anything.
        ASSERT_EQ(0, pool->SetMaxPoolSize(static_cast<int>(bytes)));
        int limit = 0;
        ASSERT_EQ(0, pool->GetMaxPoolSize(&limit));
        EXPECT_EQ(bytes, static_cast<uint32_t>(limit));
    }
}

TEST(BufferPool, ChecksArgumentsAndAMissingFactory)
{
    // Built without MakePool, so there is no wrapped factory and even valid arguments cannot
    // produce an image.
    Ref<CBufferPool> pool(new CBufferPool());
    Ref<qvl::IImage> image;
    EXPECT_EQ(qvl::STATUS_FAIL, pool->CreateImage(1, 1, 0, 0, 0, image.OutParam()));
    // The argument is checked before the factory, so a null out gives the precondition status
    // although the factory is missing too.
    EXPECT_EQ(qvl::STATUS_PRECONDITION, pool->CreateImage(1, 1, 0, 0, 0, nullptr));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, pool->GetPoolSize(nullptr));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, pool->GetMaxPoolSize(nullptr));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, pool->CreateImageCopy(nullptr, image.OutParam()));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, pool->ToConstImage(nullptr, nullptr));
    void* out = nullptr;
    EXPECT_EQ(0, pool->QueryInterface("com.velquor.general.IBufferPool/1.1", &out));
    // Gives back the reference that the successful query handed out through the raw pointer, so
    // that the pool's count is balanced again.
    pool->Release();
    EXPECT_EQ(0, pool->QueryInterface("com.velquor.test.IBufferPoolTestInerface/1.0", &out));
    pool->Release();
    EXPECT_EQ(qvl::STATUS_NO_INTERFACE, pool->QueryInterface("com.velquor.other/1.0", &out));
}

TEST(BufferPool, FindsTheWrappedFactoryBesideItsOwnExport)
{
    Ref<CBufferPool> pool;
    // Works on the shared instance, which is why its imports and free images are cleared at the
    // end.
    ASSERT_EQ(0, CBufferPool::GetInstance(&pool));
    Ref<qvl::IImageFactory> plain = Plain();
    // Layout 0 offers only the pool's own export, layout 1 puts the other factory before it, and
    // layout 2 puts it after.
    for (int layout = 0; layout < 3; ++layout) {
        Ref<qvl::ICollection> factories(new qvl::Collection());
        // Carries the pool's own class id, by which InitializeInternal recognises the entry and
        // skips it.
        Ref<qvl::IExportProxy> self(
            new FixedProxy(static_cast<BufferPool::IBufferPool1*>(pool.Get()), "com.velquor.general.CBufferPool/1.0"));
        Ref<qvl::IExportProxy> other(new FixedProxy(plain.Get(), "com.velquor.general.qvl.ImageFactory/1.0"));
        if (layout == 1)
            factories->Add(other.Get());
        factories->Add(self.Get());
        if (layout == 2)
            factories->Add(other.Get());
        pool->SetImport("ImageFactories", factories.Get());
        // Layout 0 has to fail, since taking the pool as its own factory would make it create
        // images through itself.
        EXPECT_EQ(layout == 0 ? qvl::STATUS_FAIL : qvl::STATUS_OK, pool->OnImportsLoaded()) << layout;
    }
    EXPECT_TRUE(Create(pool.Get(), 2, 2));
    pool->ReleaseImports();
    pool->ClearUnused();
}

TEST(BufferPool, FourThreadsShareThePool)
{
    Ref<CBufferPool> pool = MakePool(Plain().Get());
    // Room for six images of 64 by 64, 24576 bytes, so the threads run into eviction as well as
    // reuse.
    pool->SetMaxPoolSize(64 * 64 * 6);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, t] {
            for (int i = 0; i < 300; ++i) {
                Ref<qvl::IImage> image;
                // The heights go through 64, 65 and 66, shifted by the thread number, so threads
                // ask for equal and for different shapes at the same time.
                ASSERT_EQ(0, pool->CreateImage(64, 64 + (i + t) % 3, qvl::IF_GRAY, qvl::IR_8U, 0, image.OutParam()));
                image->LockForWrite();
                // Each thread writes to its image under a write lock; the pool must not have given
                // the same image to another thread meanwhile.
                static_cast<uint8_t*>(image->GetData())[0] = static_cast<uint8_t>(i);
                image->Unlock();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The smallest image has 4096 bytes, so at most six fit under the limit, and the bound leaves
    // one to spare.
    EXPECT_LE(pool->GetImagesCount(), 7);
}
