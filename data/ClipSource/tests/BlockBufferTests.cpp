#include "FrameBlockBuffer.h"

#include <Collection.h>
#include <ImageFactory.h>

#include <gtest/gtest.h>

#include <numeric>

namespace {

// A block as the reader hands it over: ascending indices, one small image each.
struct Block {
    std::vector<int32_t> indices;
    qvl::Ref<qvl::ICollection> images;
};

Block MakeBlock(std::vector<int32_t> indices)
{
    qvl::Ref<qvl::ImageFactory> factory;
    qvl::ImageFactory::GetInstance(&factory);
    Block block{std::move(indices), {}};
    block.images = qvl::Ref<qvl::ICollection>(new qvl::Collection());
    for (size_t i = 0; i < block.indices.size(); ++i) {
        qvl::Ref<qvl::IImage> image;
        factory->CreateImage(1, 1, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_BOTTOMLEFT, image.OutParam());
        qvl::Ref<qvl::IConstImage> frozen;
        factory->ToConstImage(image.Get(), frozen.OutParam());
        block.images->Add(frozen.Get());
    }
    return block;
}

std::vector<int32_t> Range(int32_t from, int32_t to)
{
    std::vector<int32_t> v(static_cast<size_t>(to - from + 1));
    std::iota(v.begin(), v.end(), from);
    return v;
}

std::vector<int64_t> Range64(int64_t from, int64_t to, int64_t step = 1)
{
    std::vector<int64_t> v;
    for (int64_t i = from; step > 0 ? i <= to : i >= to; i += step)
        v.push_back(i);
    return v;
}

void Store(FrameBlockBuffer& buffer, const std::vector<int32_t>& indices, int direction, bool init)
{
    Block block = MakeBlock(indices);
    buffer.StoreBlock(block.indices, block.images.Get(), direction, init);
}

TEST(FrameBlockBuffer, FillScrollAndTurnRound)
{
    FrameBlockBuffer buffer(25, 75, 999);
    qvl::Ref<qvl::IConstImage> image;
    EXPECT_FALSE(buffer.Lookup(5, image.OutParam()));  // nothing in mode 0
    EXPECT_EQ(0, buffer.GetState());

    Store(buffer, Range(25, 99), FrameBlockBuffer::ModeBackward, true);
    Store(buffer, Range(100, 174), FrameBlockBuffer::ModeForward, true);
    EXPECT_EQ(Range64(100, 174), buffer.Indices(FrameBlockBuffer::ModeForward));
    EXPECT_EQ(Range64(99, 25, -1), buffer.Indices(FrameBlockBuffer::ModeBackward));
    EXPECT_EQ(FrameBlockBuffer::ModeForward, buffer.GetMode());
    EXPECT_EQ(0, buffer.GetCursorPosition());
    EXPECT_EQ(3, buffer.GetState());

    ASSERT_TRUE(buffer.Lookup(101, image.OutParam()));
    EXPECT_EQ(1, buffer.GetCursorPosition());
    uint64_t start = 0, count = 0;
    ASSERT_TRUE(buffer.GetPrefetchRequest(1000, &start, &count));
    EXPECT_EQ(175u, start);
    EXPECT_EQ(12u, count);

    Store(buffer, Range(175, 186), FrameBlockBuffer::ModeForward, false);
    EXPECT_EQ(Range64(112, 186), buffer.Indices(FrameBlockBuffer::ModeForward));
    std::vector<int64_t> back = Range64(111, 37, -1);
    EXPECT_EQ(back, buffer.Indices(FrameBlockBuffer::ModeBackward));
    EXPECT_EQ(75, buffer.GetCursorPosition());  // frame 101 left the block
    EXPECT_EQ(1, buffer.GetState());

    ASSERT_TRUE(buffer.Lookup(103, image.OutParam()));  // found behind
    EXPECT_FALSE(buffer.GetPrefetchRequest(1000, &start, &count));

    buffer.Clear();
    EXPECT_EQ(0, buffer.GetState());
    EXPECT_FALSE(buffer.Lookup(150, image.OutParam()));
}

TEST(FrameBlockBuffer, BackwardPlayWrapsPastFrameZero)
{
    FrameBlockBuffer buffer(5, 4, 9);
    Store(buffer, Range(1, 4), FrameBlockBuffer::ModeBackward, true);
    EXPECT_EQ((std::vector<int64_t>{4, 3, 2, 1}), buffer.Indices(FrameBlockBuffer::ModeBackward));
    uint64_t start = 0, count = 0;
    ASSERT_TRUE(buffer.GetPrefetchRequest(10, &start, &count));
    EXPECT_EQ(10u, start);  // the frame count: the block that ends with frame 0
    EXPECT_EQ(3u, count);
    Store(buffer, {8, 9, 0}, FrameBlockBuffer::ModeBackward, false);
    EXPECT_EQ((std::vector<int64_t>{1, 0, 9, 8}), buffer.Indices(FrameBlockBuffer::ModeBackward));
    EXPECT_EQ((std::vector<int64_t>{2, 3, 4, -1}), buffer.Indices(FrameBlockBuffer::ModeForward));
}

TEST(FrameBlockBuffer, WholeMovieAsksForNothingAndSizeChangesAtNextStore)
{
    FrameBlockBuffer buffer(25, 10, 9);
    Store(buffer, Range(0, 9), FrameBlockBuffer::ModeForward, true);
    qvl::Ref<qvl::IConstImage> image;
    ASSERT_TRUE(buffer.Lookup(3, image.OutParam()));
    uint64_t start = 0, count = 0;
    EXPECT_FALSE(buffer.GetPrefetchRequest(10, &start, &count));
    buffer.SetFpsAndBlockSize(25, 4);
    EXPECT_EQ(10u, buffer.Indices(FrameBlockBuffer::ModeForward).size());
    Store(buffer, Range(2, 5), FrameBlockBuffer::ModeForward, false);
    EXPECT_EQ(4u, buffer.Indices(FrameBlockBuffer::ModeForward).size());
    EXPECT_EQ(4u, buffer.Indices(FrameBlockBuffer::ModeBackward).size());
}

TEST(FrameBlockBuffer, AStoreOfNoFramesMovesModeAndCursorButFillsNothing)
{
    // Onto nothing: the blocks take their size, yet the buffer holds no frame
    // and still asks to be filled.
    FrameBlockBuffer fresh(25, 4, 9);
    Store(fresh, {}, FrameBlockBuffer::ModeBackward, true);
    EXPECT_EQ(FrameBlockBuffer::ModeBackward, fresh.GetMode());
    EXPECT_EQ((std::vector<int64_t>{-1, -1, -1, -1}), fresh.Indices(FrameBlockBuffer::ModeBackward));
    EXPECT_EQ(0, fresh.GetCursorPosition());
    EXPECT_EQ(0, fresh.GetState());

    // Onto a filled buffer: the new block size, the mode and the cursor of the
    // store apply; the frames stay.
    FrameBlockBuffer buffer(25, 4, 9);
    Store(buffer, Range(0, 3), FrameBlockBuffer::ModeBackward, true);
    Store(buffer, Range(4, 7), FrameBlockBuffer::ModeForward, true);
    buffer.SetFpsAndBlockSize(25, 3);
    Store(buffer, {}, FrameBlockBuffer::ModeBackward, false);
    EXPECT_EQ(FrameBlockBuffer::ModeBackward, buffer.GetMode());
    EXPECT_EQ((std::vector<int64_t>{3, 2, 1}), buffer.Indices(FrameBlockBuffer::ModeBackward));
    EXPECT_EQ((std::vector<int64_t>{4, 5, 6}), buffer.Indices(FrameBlockBuffer::ModeForward));
    EXPECT_EQ(3, buffer.GetCursorPosition());  // the cursor stood in the other block
    EXPECT_EQ(1, buffer.GetState());
    Store(buffer, {}, FrameBlockBuffer::ModeForward, true);
    EXPECT_EQ(0, buffer.GetCursorPosition());
    EXPECT_EQ(3, buffer.GetState());
}

// A store without init keeps the cursor on the frame under it, an empty
// slot's too: it then stands on the first empty slot after the merge.
TEST(FrameBlockBuffer, TheCursorOnAnEmptySlotGoesToTheFirstEmptySlot)
{
    FrameBlockBuffer buffer(25, 4, 99);
    Store(buffer, {}, FrameBlockBuffer::ModeBackward, true);
    ASSERT_EQ(0, buffer.GetCursorPosition());
    Store(buffer, {5, 6}, FrameBlockBuffer::ModeBackward, false);
    EXPECT_EQ((std::vector<int64_t>{6, 5, -1, -1}), buffer.Indices(FrameBlockBuffer::ModeBackward));
    EXPECT_EQ(2, buffer.GetCursorPosition());
    EXPECT_EQ(2, buffer.GetState());  // half of the block behind the cursor
}

// A block longer than the room behind its predecessor, even once the whole
// block scrolled out (read for an earlier, longer block size), fills the
// block from its first slot with the frames that follow the predecessor.
TEST(FrameBlockBuffer, ABlockLongerThanTheBlockSizeFillsItFromTheStart)
{
    FrameBlockBuffer buffer(25, 4, 99);
    Store(buffer, Range(0, 3), FrameBlockBuffer::ModeForward, true);
    Store(buffer, Range(1, 10), FrameBlockBuffer::ModeForward, false);
    EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 4}), buffer.Indices(FrameBlockBuffer::ModeForward));
    EXPECT_EQ((std::vector<int64_t>{3, 2, 1, 0}), buffer.Indices(FrameBlockBuffer::ModeBackward));
}

// At one frame a second the first prefetch size is half a frame: the request
// is still made, for no frames.
TEST(FrameBlockBuffer, APrefetchOfNoFramesIsStillRequested)
{
    FrameBlockBuffer buffer(1, 3, 99);
    Store(buffer, Range(7, 9), FrameBlockBuffer::ModeBackward, true);
    Store(buffer, Range(10, 12), FrameBlockBuffer::ModeForward, true);
    uint64_t start = 0, count = 7;
    ASSERT_TRUE(buffer.GetPrefetchRequest(100, &start, &count));
    EXPECT_EQ(13u, start);
    EXPECT_EQ(0u, count);
}

// Blocks shortened for big frames hold fewer frames than the rate's sizes:
// a read-ahead asks for no more than a block keeps, so that it decodes no
// frames only to drop them and stays within the frames' memory.
TEST(FrameBlockBuffer, AReadAheadIsNoLongerThanABlock)
{
    FrameBlockBuffer buffer(25, 5, 199);
    Store(buffer, Range(95, 99), FrameBlockBuffer::ModeBackward, true);
    Store(buffer, Range(100, 104), FrameBlockBuffer::ModeForward, true);
    qvl::Ref<qvl::IConstImage> image;
    ASSERT_TRUE(buffer.Lookup(101, image.OutParam()));
    uint64_t start = 0, count = 0;
    ASSERT_TRUE(buffer.GetPrefetchRequest(200, &start, &count));
    EXPECT_EQ(105u, start);
    EXPECT_EQ(5u, count);  // half a second would be 12
}

TEST(FrameBlockBuffer, PrefetchSizesFollowTheShareConsumed)
{
    struct Case {
        int64_t consumed;
        uint64_t forward, backward;
    } cases[] = {
        {0, 12, 56}, {7, 18, 56}, {13, 25, 56}, {19, 50, 56}, {30, 48, 60}, {50, 63, 63}, {60, 71, 71}, {25, 71, 71},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.forward, FrameBlockBuffer::ForwardPrefetchSize(c.consumed, 25, 75)) << c.consumed;
        EXPECT_EQ(c.backward, FrameBlockBuffer::BackwardPrefetchSize(c.consumed, 25, 75)) << c.consumed;
    }
}

}  // namespace
