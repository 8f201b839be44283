// Slice stacks: slices parked as BMP files in a private folder and read back.
#include "SliceStack.h"
#include "VoxelCube.h"

#include <qvl/utils/FileSystem.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include <sys/stat.h>

namespace {

using inclusionscan::CSliceStack;

// The index is padded with zeros to four digits and grows beyond them: 7 gives photo0007.bmp,
// while 12345 keeps all five digits.
TEST(SliceStack, NamesSlicesWithAtLeastFourDigits)
{
    CSliceStack stack;
    const struct {
        int index;
        const char* name;
    } cases[] = {{0, "/photo0000.bmp"}, {7, "/photo0007.bmp"}, {12, "/photo0012.bmp"}, {12345, "/photo12345.bmp"}};
    for (const auto& c : cases)
        EXPECT_EQ(stack.FileName(c.index), stack.Folder() + c.name);
    // regex_match must cover the whole last path component, so extra characters or lower-case hex
    // digits fail.
    const std::regex name("velquor-aux-\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    EXPECT_TRUE(std::regex_match(std::filesystem::path(stack.Folder()).filename().string(), name)) << stack.Folder();
}

TEST(SliceStack, GivesBackEveryStoredSliceAndRemovesItsFolder)
{
    // Declared outside the block so that the path outlives the stack, whose destruction must
    // remove the folder.
    std::string folder;
    {
        // Three different sizes make swapped axes show; the largest voxel value is 37 * 3 + 11 * 4
        // + 3 * 6 = 173, so none wraps in a byte.
        const std::size_t x = 7, y = 5, z = 4;
        qvl::Ref<inclusionscan::CVoxelCube> cube(new inclusionscan::CVoxelCube(x, y, z));
        for (int k = 0; k < 4; ++k)
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 7; ++c)
                    *cube->GetVoxelPtr(c, r, k) = static_cast<std::uint8_t>(37 * k + 11 * r + 3 * c);
        CSliceStack stack;
        // A failed load must leave the caller's matrix as it was, here filled with 9.
        cv::Mat untouched(2, 2, CV_8UC1, cv::Scalar(9));
        EXPECT_FALSE(stack.Load(0, untouched));
        EXPECT_EQ(untouched.at<uchar>(0, 0), 9);
        stack.StoreCube(*cube);
        folder = stack.Folder();
        for (int k = 0; k < 4; ++k) {
            cv::Mat slice;
            ASSERT_TRUE(stack.Load(k, slice));
            // Type and size are asserted first because at<uchar> below relies on both.
            ASSERT_EQ(slice.type(), CV_8UC1);
            ASSERT_EQ(slice.rows, 5);
            ASSERT_EQ(slice.cols, 7);
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 7; ++c)
                    EXPECT_EQ(slice.at<uchar>(r, c), *cube->GetVoxelPtr(c, r, k));
        }
        EXPECT_FALSE(stack.Load(4, untouched));
        EXPECT_FALSE(stack.Load(-1, untouched));

        // Storing a cube again starts a fresh folder.
        stack.StoreCube(*cube);
        EXPECT_NE(stack.Folder(), folder);
        EXPECT_FALSE(FileSystem::IsDirectory(folder));
        // Taken again so that the check after the block looks at the second folder.
        folder = stack.Folder();
        EXPECT_TRUE(FileSystem::IsDirectory(folder));
    }
    EXPECT_FALSE(FileSystem::IsDirectory(folder));
}

TEST(SliceStack, GivesBackASliceOfMoreThan64MiB)
{
    CSliceStack stack;
    // 8193 * 8192 bytes is 64 MiB plus one row of 8192, so the pixels alone pass the limit.
    cv::Mat slice(8193, 8192, CV_8UC1, cv::Scalar(0));
    slice.at<uchar>(8192, 8191) = 255;
    slice.at<uchar>(4000, 17) = 99;
    ASSERT_TRUE(stack.Store(slice, 0));
    ASSERT_GT(std::filesystem::file_size(stack.FileName(0)), 64u << 20);
    cv::Mat back;
    ASSERT_TRUE(stack.Load(0, back));
    ASSERT_EQ(back.size(), slice.size());
    EXPECT_EQ(cv::countNonZero(back != slice), 0);
}

TEST(SliceStack, RefusesAFileThatIsNoImage)
{
    CSliceStack stack;
    cv::Mat slice(3, 3, CV_8UC1, cv::Scalar(200));
    ASSERT_TRUE(stack.Store(slice, 0));
    // A FIFO in place of a parked slice is refused without blocking.
    FileSystem::RemoveFile(stack.FileName(0));
    // mkfifo fails on an existing name, hence the removal first; a plain blocking open for reading
    // would wait here for a writer.
    ASSERT_EQ(mkfifo(stack.FileName(0).c_str(), 0600), 0);
    cv::Mat out;
    EXPECT_FALSE(stack.Load(0, out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
