/*
 * Checks the images that the factory makes: their descriptors, lock rules, conversions, copies and
 * hand-overs, with OpenCV as the independent reference for pixels. Most tests get an image from
 * NewImage, write a byte pattern with Fill, which returns a copy as a matrix, and compare later
 * with SamePixels. An image gives out its pixel pointer only under a lock that belongs to the
 * calling thread, so both pixel helpers lock and unlock by themselves. Refusals are checked by
 * their result code and by the exact text printed, which includes a source position, so moving a
 * check in the library changes what is expected here.
 */
#include "ImageBase.h"
#include "ImageFactory.h"
#include "TestSupport.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

using namespace qvl;
using namespace coretest;

namespace {

Ref<IImageFactory> Images()
{
    Ref<IImageFactory> factory;
    ImageFactory::CreateInterface(factory.OutParam());
    return factory;
}

// The result code is checked with EXPECT because ASSERT cannot be used in a function that returns
// a value. A failed creation is reported and the reference returned may be empty.
Ref<IImage> NewImage(int width, int height, int format, int repres, int orientation = IO_TOPLEFT)
{
    Ref<IImage> image;
    EXPECT_EQ(Images()->CreateImage(width, height, format, repres, orientation, image.OutParam()), 0);
    return image;
}

// The representation is used as an index without a range check, so it must be 0 to 4. The two
// 32-bit representations differ: one is integer and the other floating point.
int Depth(int repres)
{
    const int depths[] = {CV_8U, CV_16U, CV_32S, CV_32F, CV_64F};
    return depths[repres];
}

// Fills the image with a pattern through its write lock and returns a copy
// of its pixels as an OpenCV matrix.
cv::Mat Fill(IImage* image)
{
    image->LockForWrite();
    auto* data = static_cast<uint8_t*>(image->GetData());
    // One factor is widened before the multiplication, so the product is not computed as an int.
    const size_t size = size_t(image->GetStride()) * image->GetHeight();
    // Stored modulo 256: bytes 0, 1 and 2 become 3, 10 and 17, and byte 37 wraps to 6. Since 7 is
    // odd, the pattern repeats only after 256 bytes, so pixels in the wrong channel order show up.
    for (size_t i = 0; i < size; ++i)
        data[i] = uint8_t(i * 7 + 3);
    const int channels = GetImageFormatChannelsCount(image->GetFormat());
    // The matrix first lies over the image's own memory, with its stride. The clone makes it a
    // copy that stays valid after the unlock and later changes to the image.
    cv::Mat pixels = cv::Mat(image->GetHeight(), image->GetWidth(), CV_MAKETYPE(Depth(image->GetRepres()), channels),
                             data, image->GetStride())
                         .clone();
    image->Unlock();
    return pixels;
}

// Compares both buffers as one run of bytes, which needs rows without padding on both sides. The
// caller should hold no lock on the image: locks are not counted, so the Unlock here would end the
// caller's too.
bool SamePixels(IImage* image, const cv::Mat& expected)
{
    image->LockForRead();
    const bool same = std::memcmp(image->GetConstData(), expected.data, expected.total() * expected.elemSize()) == 0;
    image->Unlock();
    return same;
}

}  // namespace

TEST(Image, DescriptorOfEveryFormatAndRepresentation)
{
    // Indexed by format and by representation, so their order has to follow the constants that the
    // loops run through.
    const int channels[] = {1, 3, 4, 3};
    const int bytes[] = {1, 2, 4, 4, 8};
    for (int format = IF_GRAY; format <= IF_BGR; ++format) {
        for (int repres = IR_8U; repres <= IR_64; ++repres) {
            Ref<IImage> image = NewImage(3, 2, format, repres);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->GetPixelSize(), channels[format] * bytes[repres]);
            // Rows are packed. Three RGB pixels of 16 bits take 3 * 3 * 2 = 18 bytes, and the two
            // rows checked for zeros below take 36.
            EXPECT_EQ(image->GetStride(), 3 * channels[format] * bytes[repres]);
            image->LockForRead();
            const auto* data = static_cast<const uint8_t*>(image->GetConstData());
            ASSERT_NE(data, nullptr);
            for (int i = 0; i < image->GetStride() * 2; ++i)
                ASSERT_EQ(data[i], 0);
            image->Unlock();
        }
    }
    // Descriptors that have no pixel size, or a buffer beyond an int.
    const struct {
        // Format 4 and representation 5 are one past the last. 65536 * 65536 * 4 is 2^34, which
        // would wrap to 0 in 32 bits. 46341 * 46341 is 2147488281, just above the largest int,
        // 2147483647, whereas 46340 squared would still fit.
        int width, height, format, repres;
    } refused[] = {{3, 2, 4, IR_8U},
                   {3, 2, IF_RGB, 5},
                   {-1, 2, IF_RGB, IR_8U},
                   {65536, 65536, IF_RGBA, IR_8U},
                   {46341, 46341, IF_GRAY, IR_8U}};
    for (auto& c : refused) {
        Ref<IImage> image;
        EXPECT_EQ(Captured([&] {
                      EXPECT_EQ(Images()->CreateImage(c.width, c.height, c.format, c.repres, 0, image.OutParam()), -7);
                  }),
                  "QVL_CHECK_PRECOND: [Src/Image:335]\n");
        EXPECT_FALSE(image);
    }
    // The missing out-pointer is refused by a check of its own, ahead of the one for the
    // descriptor.
    EXPECT_EQ(Captured([] { EXPECT_EQ(Images()->CreateImage(1, 1, 0, 0, 0, nullptr), -7); }),
              "QVL_CHECK_PRECOND: [Src/Image:333]\n");
}

TEST(Image, LockStatesGateTheData)
{
    Ref<IImage> image = NewImage(3, 2, IF_RGB, IR_16U);
    EXPECT_EQ(image->GetData(), nullptr);
    EXPECT_EQ(image->GetConstData(), nullptr);
    image->LockForWrite();
    EXPECT_NE(image->GetData(), nullptr);
    // A write lock opens both pointers, and they are the same address.
    EXPECT_EQ(image->GetConstData(), image->GetData());
    EXPECT_TRUE(image->IsLockedForWrite());
    // Asking for a read lock while holding the write lock turns it into a read lock: the writable
    // pointer is gone, the constant one stays.
    image->LockForRead();
    EXPECT_EQ(image->GetData(), nullptr);
    EXPECT_NE(image->GetConstData(), nullptr);
    // A second read lock is not counted. One Unlock ends the thread's lock, however often it was
    // taken.
    image->LockForRead();
    image->Unlock();
    EXPECT_FALSE(image->IsLockedForRead());
    EXPECT_EQ(image->GetConstData(), nullptr);

    // Another thread has its own state, and a writer waits for readers.
    image->LockForRead();
    // Starts as true, so the check below passes only if the thread really ran and got a null
    // pointer. The join comes before the read, so a plain bool will do.
    bool otherSawData = true;
    std::thread([&] { otherSawData = image->GetConstData() != nullptr; }).join();
    EXPECT_FALSE(otherSawData);
    // Atomic because this thread reads it while the writer may be setting it.
    std::atomic<bool> written{false};
    std::thread writer([&] {
        image->LockForWrite();
        written = true;
        image->Unlock();
    });
    // Gives the writer a chance to run, without a promise that it does. The check after it can
    // fail only if the writer got its lock beside this thread's read lock.
    std::this_thread::yield();
    EXPECT_FALSE(written);
    // The read lock must go before the join: the writer waits for it, and joining first would
    // block both threads.
    image->Unlock();
    writer.join();
    EXPECT_TRUE(written);

    // Empty images have no address.
    Ref<IImage> empty = NewImage(0, 2, IF_RGB, IR_8U);
    // A null pointer therefore does not prove that a lock is missing; here the write lock is held.
    empty->LockForWrite();
    EXPECT_EQ(empty->GetData(), nullptr);
    empty->Unlock();
}

TEST(Image, NewImageDoesNotInheritTheLockOfADeadOne)
{
    // Images made and dropped while locked, one after another, often land
    // at the same address; the lock state must not carry over.
    for (int i = 0; i < 50; ++i) {
        Ref<IImage> image = NewImage(4, 4, IF_GRAY, IR_8U);
        EXPECT_FALSE(image->IsLockedForRead()) << i;
        EXPECT_EQ(image->GetData(), nullptr) << i;
        image->LockForWrite();
    }
}

// Channel order and row order against OpenCV's cvtColor and flip.
TEST(Image, ChannelSwapAndRowFlipMatchOpenCv)
{
    // IR_64 is left out because its conversion is refused, as the table of refusals below shows.
    for (int repres : {IR_8U, IR_16U, IR_32A, IR_32B}) {
        for (int format : {IF_RGB, IF_BGR}) {
            // A failure shows both values as one number: 23 is representation 2 with format 3.
            SCOPED_TRACE(repres * 10 + format);
            Ref<IImage> image = NewImage(5, 3, format, repres);
            // Comes before the lock for writing, since Fill ends with an Unlock that would drop
            // it.
            cv::Mat before = Fill(image.Get());
            image->LockForWrite();
            const int target = format == IF_RGB ? IF_BGR : IF_RGB;
            EXPECT_EQ(image->ConvertFormat(target), 0);
            EXPECT_EQ(image->GetFormat(), target);
            EXPECT_EQ(image->SetOrientation(IO_BOTTOMLEFT), 0);
            // Setting the orientation that the image already has must not move the rows again. A
            // second flip would bring back the first row order, and the comparison with a single
            // flip would fail.
            EXPECT_EQ(image->SetOrientation(IO_BOTTOMLEFT), 0);
            image->Unlock();
            cv::Mat expected;
            if (before.depth() == CV_32S) {
                // cvtColor takes no 32-bit integers: swap them as floats, bit for bit.
                cv::Mat asFloat(before.rows, before.cols, CV_32FC3, before.data);
                // The code exchanges the first and third channels, so it serves for both
                // directions.
                cv::cvtColor(asFloat, expected, cv::COLOR_RGB2BGR);
            } else {
                cv::cvtColor(before, expected, cv::COLOR_RGB2BGR);
            }
            // Code 0 reverses the rows: 0, 1, 2 become 2, 1, 0. The clone keeps source and
            // destination apart.
            cv::flip(expected.clone(), expected, 0);
            EXPECT_TRUE(SamePixels(image.Get(), expected));
        }
    }
    // The first and third byte of each 8-bit pixel trade places.
    Ref<IImage> small = NewImage(2, 1, IF_RGB, IR_8U);
    small->LockForWrite();
    uint8_t* data = static_cast<uint8_t*>(small->GetData());
    const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
    std::memcpy(data, pixels, 6);
    // The pointer from before the conversion is used again afterwards, so the swap has to happen
    // in the same buffer.
    small->ConvertFormat(IF_BGR);
    const uint8_t swapped[] = {3, 2, 1, 6, 5, 4};
    EXPECT_EQ(std::memcmp(data, swapped, 6), 0);
    small->Unlock();
}

TEST(Image, ConversionRefusals)
{
    // The printed position tells the causes apart: 219 is a missing write lock, 227 a target other
    // than RGB or BGR, 228 such a source. A target equal to the source succeeds even for RGBA and
    // gray. 64-bit pixels give -11 without a line. Of the empty images, zero width fails while
    // zero height succeeds with nothing to swap.
    const struct {
        int width, height, format, repres, target;
        bool locked;
        int result;
        const char* line;
    } cases[] = {
        {2, 2, IF_RGB, IR_8U, IF_BGR, false, -7, "QVL_CHECK_PRECOND: [Src/Image:219]\n"},
        {2, 2, IF_RGBA, IR_8U, IF_RGB, true, -7, "QVL_CHECK_PRECOND: [Src/Image:228]\n"},
        {2, 2, IF_RGB, IR_8U, IF_RGBA, true, -7, "QVL_CHECK_PRECOND: [Src/Image:227]\n"},
        {2, 2, IF_GRAY, IR_8U, IF_BGR, true, -7, "QVL_CHECK_PRECOND: [Src/Image:228]\n"},
        {2, 2, IF_RGB, IR_8U, IF_GRAY, true, -7, "QVL_CHECK_PRECOND: [Src/Image:227]\n"},
        {2, 2, IF_RGBA, IR_8U, IF_RGBA, true, 0, ""},
        {2, 2, IF_GRAY, IR_8U, IF_GRAY, true, 0, ""},
        {2, 2, IF_RGB, IR_64, IF_BGR, true, -11, ""},
        {0, 2, IF_RGB, IR_8U, IF_BGR, true, -1, "QVL_RETURN_FAIL_IF: [Src/Image:243]\n"},
        {2, 0, IF_RGB, IR_8U, IF_BGR, true, 0, ""},
    };
    for (auto& c : cases) {
        Ref<IImage> image = NewImage(c.width, c.height, c.format, c.repres);
        if (c.locked)
            image->LockForWrite();
        EXPECT_EQ(Captured([&] { EXPECT_EQ(image->ConvertFormat(c.target), c.result); }), c.line)
            << c.format << "->" << c.target;
        image->Unlock();
    }
    // Here either empty dimension fails, unlike the conversion above, which accepts a height of
    // zero.
    for (auto size : {std::make_pair(0, 2), std::make_pair(2, 0)}) {
        Ref<IImage> image = NewImage(size.first, size.second, IF_RGB, IR_8U);
        image->LockForWrite();
        EXPECT_EQ(Captured([&] { EXPECT_EQ(image->SetOrientation(IO_BOTTOMLEFT), -1); }),
                  "QVL_RETURN_FAIL_IF: [Src/Image:286]\n");
        image->Unlock();
    }
}

TEST(Image, CopiesAndHandOvers)
{
    auto factory = Images();
    Ref<IImage> source = NewImage(4, 3, IF_RGB, IR_8U);
    cv::Mat pixels = Fill(source.Get());

    // The caller's own lock survives a copy.
    for (bool write : {false, true}) {
        write ? source->LockForWrite() : source->LockForRead();
        Ref<IImage> copy;
        // The cast changes only the static type. The object is still a writable image, and the
        // copy has to cope with that kind as well as with a real constant one.
        EXPECT_EQ(factory->CreateImageCopy(reinterpret_cast<IConstImage*>(source.Get()), copy.OutParam()), 0);
        EXPECT_EQ(source->IsLockedForWrite(), write);
        // Holds in both rounds: a write lock counts as a read lock too.
        EXPECT_TRUE(source->IsLockedForRead());
        source->Unlock();
        EXPECT_TRUE(SamePixels(copy.Get(), pixels));
        EXPECT_FALSE(copy->IsLockedForRead());
    }

    Ref<IConstImage> constant;
    ASSERT_EQ(factory->CreateConstImageCopy(reinterpret_cast<IConstImage*>(source.Get()), constant.OutParam()), 0);
    EXPECT_TRUE(SamePixels(source.Get(), pixels));
    // A constant image gives its data without any lock. The comparison covers 4 * 3 pixels of 3
    // bytes, 36 in all.
    EXPECT_EQ(std::memcmp(constant->GetData(), pixels.data, pixels.total() * 3), 0);

    // A shared image cannot be handed over.
    Ref<IImage> second = source;
    EXPECT_EQ(Captured([&] { EXPECT_EQ(factory->ToConstImage(source.Get(), constant.OutParam()), -7); }),
              "QVL_CHECK_PRECOND: [Src/Image:396]\n");
    // With this reference gone, source is the only holder left, which the hand-over requires.
    second.Reset();
    ASSERT_EQ(factory->ToConstImage(source.Get(), constant.OutParam()), 0);
    // The hand-over moves the pixels out and leaves an emptied object behind, whose dimensions
    // read -1.
    EXPECT_EQ(source->GetWidth(), -1);
    EXPECT_EQ(source->GetStride(), -1);
    // Taken so that the null pointer below comes from the lost pixels and not from a missing lock.
    source->LockForRead();
    EXPECT_EQ(source->GetConstData(), nullptr);
    EXPECT_EQ(constant->GetWidth(), 4);
    EXPECT_EQ(std::memcmp(constant->GetData(), pixels.data, pixels.total() * 3), 0);

    // Without an out-pointer the creation refuses and the copy passes that on;
    // without a source there is nothing to read.
    Ref<IImage> fresh = NewImage(2, 2, IF_GRAY, IR_8U);
    EXPECT_EQ(Captured([&] {
                  EXPECT_EQ(factory->CreateImageCopy(reinterpret_cast<IConstImage*>(fresh.Get()), nullptr), -7);
              }),
              "QVL_CHECK_PRECOND: [Src/Image:333]\nQVL_FORWARD_FAILURE: [Src/Image:358]\n");
    Ref<IImage> none;
    EXPECT_EQ(Captured([&] { EXPECT_EQ(factory->CreateImageCopy(nullptr, none.OutParam()), -7); }),
              "QVL_CHECK_PRECOND: [Src/Image:352]\n");

    // The handed-over source cannot be copied.
    Ref<IImage> copy;
    // Refused at another position than the missing source above, so an emptied image and a null
    // one can be told apart.
    EXPECT_EQ(Captured([&] {
                  EXPECT_EQ(factory->CreateImageCopy(reinterpret_cast<IConstImage*>(source.Get()), copy.OutParam()),
                            -7);
              }),
              "QVL_CHECK_PRECOND: [Src/Image:354]\n");

    Ref<IImage> back;
    // Works the same way in the other direction: the constant image is emptied, and the new one
    // starts without a lock.
    ASSERT_EQ(factory->ToImage(constant.Get(), back.OutParam()), 0);
    EXPECT_EQ(constant->GetData(), nullptr);
    EXPECT_EQ(constant->GetHeight(), -1);
    EXPECT_FALSE(back->IsLockedForRead());
    EXPECT_TRUE(SamePixels(back.Get(), pixels));

    // A hand-over needs the other kind of this library's images.
    Ref<IImage> notConst = NewImage(1, 1, IF_GRAY, IR_8U);
    Ref<IImage> refused;
    // Copying accepts a writable image under this cast, but ToImage wants a real constant one. The
    // refusal must leave the image it was given intact, hence the check of its width.
    EXPECT_EQ(Captured([&] {
                  EXPECT_EQ(factory->ToImage(reinterpret_cast<IConstImage*>(notConst.Get()), refused.OutParam()), -1);
              }),
              "QVL_RETURN_FAIL_IF_NULL: [Src/Image:430]\n");
    EXPECT_EQ(notConst->GetWidth(), 1);

    // Copying a const image goes without locks.
    Ref<IConstImage> frozen;
    factory->CreateConstImageCopy(reinterpret_cast<IConstImage*>(back.Get()), frozen.OutParam());
    ASSERT_EQ(factory->CreateImageCopy(frozen.Get(), copy.OutParam()), 0);
    EXPECT_TRUE(SamePixels(copy.Get(), pixels));
}

TEST(Image, FrameSizedBuffersComeZeroedAndSurviveHandOvers)
{
    auto factory = Images();
    // A small buffer, which the heap hands out again, and sizes below, at and
    // above the one from which buffers get a mapping of their own, with rows
    // off every alignment.
    const struct {
        // 1024 * 1024 * 4 is 4194304 bytes, the size where the own mapping begins; a width of 1023
        // stays 4096 bytes below it. The last two are larger, and 1921 pixels give a row of 7684
        // bytes.
        int width, height, format;
    } sizes[] = {
        {64, 64, IF_RGBA}, {1023, 1024, IF_RGBA}, {1024, 1024, IF_RGBA}, {1921, 1081, IF_RGBA}, {3840, 1080, IF_RGB}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        for (int round = 0; round < 2; ++round) {
            // The second round's buffer may take the first one's memory, pattern and all.
            Ref<IImage> image = NewImage(size.width, size.height, size.format, IR_8U);
            image->LockForRead();
            const auto* data = static_cast<const uint8_t*>(image->GetConstData());
            const size_t bytes = size_t(image->GetStride()) * image->GetHeight();
            ASSERT_NE(data, nullptr);
            // The count is signed, so the size is cast to match it.
            EXPECT_EQ(std::count(data, data + bytes, uint8_t(0)), static_cast<std::ptrdiff_t>(bytes));
            image->Unlock();
            const cv::Mat pixels = Fill(image.Get());

            Ref<IConstImage> frozen;
            ASSERT_EQ(factory->ToConstImage(image.Get(), frozen.OutParam()), 0);
            // Drops the emptied source, so the pixels must now live on in the constant image
            // alone.
            image.Reset();
            Ref<IImage> thawed;
            ASSERT_EQ(factory->ToImage(frozen.Get(), thawed.OutParam()), 0);
            EXPECT_TRUE(SamePixels(thawed.Get(), pixels));
            Ref<IImage> copy;
            ASSERT_EQ(factory->CreateImageCopy(reinterpret_cast<IConstImage*>(thawed.Get()), copy.OutParam()), 0);
            // The original goes before the comparison, which shows that the copy has pixels of its
            // own.
            thawed.Reset();
            EXPECT_TRUE(SamePixels(copy.Get(), pixels));
        }
    }
}

TEST(Image, FreedFrameBuffersServeTheNextFrameAndAreNotKeptForEver)
{
    // Earlier tests may have left bytes in the store, so later values are compared with this one
    // and not with zero.
    const size_t keptBefore = pixelmemory::KeptBytes();
    // The address is returned after the unlock and serves only for comparison; nothing may be read
    // through it.
    const auto dataOf = [](IImage* image) {
        image->LockForRead();
        const void* data = image->GetConstData();
        image->Unlock();
        return data;
    };
    {
        // Frames in use, as a movie's read-ahead holds them.
        std::vector<Ref<IImage>> held;
        for (int i = 0; i < 4; ++i)
            held.push_back(NewImage(3840, 1080, IF_RGBA, IR_8U));
        // Makes the frame dirty. Without this, the zeros found in its reused pages would not prove
        // that they had been cleared.
        Fill(held[0].Get());
        const void* freed = dataOf(held[0].Get());
        // Drops the only reference, so the pages of this one frame go to the store while the other
        // three stay in use.
        held.erase(held.begin());
        EXPECT_GT(pixelmemory::KeptBytes(), keptBefore);

        // The next frame of that size takes the freed pages, cleared; a
        // frame of another size does not.
        Ref<IImage> other = NewImage(1920, 1080, IF_RGBA, IR_8U);
        // Made while the freed pages are still there to take, and before the frame that should get
        // them: 8294400 bytes against 16588800.
        EXPECT_NE(dataOf(other.Get()), freed);
        Ref<IImage> next = NewImage(3840, 1080, IF_RGBA, IR_8U);
        EXPECT_EQ(dataOf(next.Get()), freed);
        next->LockForRead();
        const auto* data = static_cast<const uint8_t*>(next->GetConstData());
        const size_t bytes = size_t(next->GetStride()) * next->GetHeight();
        EXPECT_EQ(std::count(data, data + bytes, uint8_t(0)), static_cast<std::ptrdiff_t>(bytes));
        next->Unlock();
    }
    // Every frame let go: what was kept went back with them.
    EXPECT_EQ(pixelmemory::KeptBytes(), keptBefore);
}
