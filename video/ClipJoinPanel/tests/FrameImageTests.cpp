// The merge's picture record: how Allocate sizes, keeps and gives up its
// block, and what Fill writes.
#include "FrameImage.h"

#include <gtest/gtest.h>

#include <vector>

using Image = TIppImageRGB<unsigned char>;

// Drives one image type, with unsigned char samples, through its life: empty, allocated,
// reallocated, refused and filled. Each test builds its own images, so no state passes between
// tests and their order is free. Within a test the order matters, since later checks compare
// against the block, size or pixels an earlier Allocate or Fill left behind.
TEST(FrameImage, ANewImageHoldsNothing)
{
    Image image;
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetStep(), 0);
    EXPECT_EQ(image.allocation, 2);
    EXPECT_FALSE(image.foreign);
    EXPECT_EQ(image.defaultFormat, 0);
}

TEST(FrameImage, RowsArePackedForEitherFormat)
{
    // Format 0 takes three bytes a pixel, so 5 pixels give a step of 15; formats 1 and 7 take one,
    // giving 5. No padding is added to a row.
    struct Case {
        int format, step;
    } cases[] = {{0, 15}, {1, 5}, {7, 5}};
    for (const Case& c : cases) {
        Image image;
        ASSERT_TRUE(image.Allocate(5, 2, c.format)) << c.format;
        EXPECT_EQ(image.GetStep(), c.step) << c.format;
        EXPECT_EQ(image.GetWidth(), 5);
        EXPECT_EQ(image.GetHeight(), 2);
        EXPECT_EQ(image.allocation, 1);
        EXPECT_EQ(image.GetSize().width, 5);
        EXPECT_EQ(image.GetSize().height, 2);
    }
    Image grey;
    grey.defaultFormat = 1;
    // With no format argument, Allocate takes defaultFormat, so it must be set before this call.
    ASSERT_TRUE(grey.Allocate(4, 3));
    EXPECT_EQ(grey.format, 1);
    EXPECT_EQ(grey.GetStep(), 4);
}

TEST(FrameImage, TheSameSizeAndFormatKeepTheBlockAndItsPixels)
{
    Image image;
    ASSERT_TRUE(image.Allocate(4, 2, 0));
    image.Fill(10, 20, 30);
    unsigned char* block = image.GetData();
    ASSERT_TRUE(image.Allocate(4, 2, 0));
    EXPECT_EQ(image.GetData(), block);
    // Byte 5 is the third sample of the second pixel (1 * 3 + 2), so 30 shows that the repeated
    // Allocate did not clear the block.
    EXPECT_EQ(image.GetData()[5], 30);
    // Sizes below 1 are refused and leave the image as it was.
    for (auto size : std::vector<std::pair<int, int>>{{0, 10}, {10, -1}, {-3, -3}}) {
        EXPECT_FALSE(image.Allocate(size.first, size.second, 0));
        EXPECT_EQ(image.GetData(), block);
        EXPECT_EQ(image.GetWidth(), 4);
        EXPECT_EQ(image.GetStep(), 12);
        EXPECT_EQ(image.GetData()[0], 10);
    }
    // Same size but another format: the step must drop from 12 to 4.
    ASSERT_TRUE(image.Allocate(4, 2, 1));
    EXPECT_EQ(image.GetStep(), 4);
    ASSERT_TRUE(image.Allocate(6, 2, 1));
    EXPECT_EQ(image.GetStep(), 6);
}

TEST(FrameImage, ABlockPastThirtyTwoBitsCannotBeHadAndEmptiesTheImage)
{
    Image image;
    ASSERT_TRUE(image.Allocate(8, 8, 0));
    // 30000 x 30000 x 3 bytes is more than a 32-bit signed size can count.
    EXPECT_FALSE(image.Allocate(30000, 30000, 0));
    // Unlike a size below 1, a failed allocation also gives up the earlier 8 x 8 picture.
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetStep(), 0);
    EXPECT_TRUE(image.Allocate(8, 8, 0));
}

TEST(FrameImage, FillSetsEveryPixelInMemoryOrder)
{
    Image image;
    ASSERT_TRUE(image.Allocate(3, 2, 0));
    image.Fill(0, 0, 0);
    // 3 x 2 pixels of 3 bytes make 18.
    EXPECT_EQ(std::vector<unsigned char>(image.GetData(), image.GetData() + 18), std::vector<unsigned char>(18, 0));
    const unsigned char samples[3] = {10, 20, 30};
    image.Fill(samples);
    for (int i = 0; i < 18; i += 3) {
        EXPECT_EQ(image.GetData()[i], 10);
        EXPECT_EQ(image.GetData()[i + 1], 20);
        EXPECT_EQ(image.GetData()[i + 2], 30);
    }
}
