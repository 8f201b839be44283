// Binarisation and morphology of cubes made here, checked against their
// definitions voxel by voxel.
#include "VolumeMorphology.h"
#include "ScanFixtures.h"
#include "VoxelCube.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using inclusionscan::CVoxelCube;
using scanfixtures::Cube;

qvl::Ref<InclusionScan::IVoxelCube> Binarized(CVoxelCube& source, unsigned low, unsigned high, bool fill)
{
    InclusionScan::IVoxelCube* out = nullptr;
    EXPECT_TRUE(inclusionscan::BinarizeVoxelCube(source, false, &out, low, high, fill));
    return qvl::Ref<InclusionScan::IVoxelCube>::Adopt(out);
}

// One slice of 64 x 64: a square ring of 180 from (0,0) to (20,20), two voxels
// thick, round a hole of 15; elsewhere 15 with one far pixel of 200.
qvl::Ref<CVoxelCube> RingInTheCorner()
{
    auto cube = Cube(64, 64, 1);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool ring = x <= 20 && y <= 20 && (x < 2 || y < 2 || x > 18 || y > 18);
            *cube->GetVoxelPtr(x, y, 0) = ring ? 180 : 15;
        }
    *cube->GetVoxelPtr(50, 50, 0) = 200;
    return cube;
}

TEST(Binarize, KeepsTheBandAndFillsHolesOfAStoneInTheCorner)
{
    struct Case {
        unsigned low, high;
        bool fill;
        int ring, hole, far, background;
    };
    for (const Case& c : {Case{128, 255, false, 255, 0, 255, 0}, Case{128, 255, true, 255, 255, 255, 0},
                          Case{0, 20, false, 0, 255, 0, 255}, Case{190, 255, false, 0, 0, 255, 0},
                          Case{200, 100, true, 0, 0, 0, 0}, Case{static_cast<unsigned>(-1), 255, false, 0, 0, 0, 0}}) {
        auto source = RingInTheCorner();
        auto result = Binarized(*source, c.low, c.high, c.fill);
        const std::string name = std::to_string(c.low) + "-" + std::to_string(c.high) + (c.fill ? " filled" : "");
        EXPECT_EQ(c.ring, *result->GetVoxelPtr(0, 0, 0)) << name;
        EXPECT_EQ(c.hole, *result->GetVoxelPtr(10, 10, 0)) << name;
        EXPECT_EQ(c.far, *result->GetVoxelPtr(50, 50, 0)) << name;
        EXPECT_EQ(c.background, *result->GetVoxelPtr(40, 5, 0)) << name;
    }
    InclusionScan::IVoxelCube** none = nullptr;
    EXPECT_FALSE(inclusionscan::BinarizeVoxelCube(*RingInTheCorner(), false, none, 128, 255, true));
}

// The ball morphology by its definition, with voxels beyond the cube ignored.
std::uint8_t BallReference(CVoxelCube& cube, bool erode, int r, int x, int y, int z)
{
    const int n[3] = {static_cast<int>(cube.GetVoxelsCount(0)), static_cast<int>(cube.GetVoxelsCount(1)),
                      static_cast<int>(cube.GetVoxelsCount(2))};
    for (int dz = -r; dz <= r; ++dz)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const int xx = x + dx, yy = y + dy, zz = z + dz;
                if (dx * dx + dy * dy + dz * dz > r * r || xx < 0 || yy < 0 || zz < 0 || xx >= n[0] || yy >= n[1] ||
                    zz >= n[2])
                    continue;
                const bool set = *cube.GetVoxelPtr(xx, yy, zz) != 0;
                if (erode && !set)
                    return 0;
                if (!erode && set)
                    return 255;
            }
    return erode ? 255 : 0;
}

TEST(SphereMorphology, IsTheBallOperationUpToTheCubesFaces)
{
    std::mt19937 random(7);
    for (bool erode : {false, true})
        for (int r : {1, 2}) {
            auto source = Cube(12, 11, 10);
            for (int z = 0; z < 10; ++z)
                for (int y = 0; y < 11; ++y)
                    for (int x = 0; x < 12; ++x)
                        *source->GetVoxelPtr(x, y, z) =
                            random() % (erode ? 9 : 40) == 0 ? (erode ? 0 : 255) : (erode ? 255 : 0);
            auto destination = Cube(12, 11, 10);
            ::testing::internal::CaptureStdout();
            inclusionscan::SphereMorphology(*source, erode, r, *destination);
            ::testing::internal::GetCapturedStdout();
            int wrong = 0;
            for (int z = 0; z < 10; ++z)
                for (int y = 0; y < 11; ++y)
                    for (int x = 0; x < 12; ++x)
                        wrong += *destination->GetVoxelPtr(x, y, z) != BallReference(*source, erode, r, x, y, z);
            EXPECT_EQ(0, wrong) << (erode ? "erode r=" : "dilate r=") << r;
        }
}

TEST(NearestVoxelDistance, SearchesTheCubeAroundThePointInsideTheVolume)
{
    std::vector<cv::Mat> slices(3, cv::Mat::zeros(4, 5, CV_8UC1));
    for (auto& slice : slices)
        slice = slice.clone();
    EXPECT_EQ(-1, inclusionscan::NearestVoxelDistance(slices, 2, 2, 1, 3));
    slices[0].at<std::uint8_t>(0, 4) = 255;
    EXPECT_DOUBLE_EQ(std::sqrt(1.0 + 4 + 4), inclusionscan::NearestVoxelDistance(slices, 2, 2, 1, 2));
    EXPECT_EQ(-1, inclusionscan::NearestVoxelDistance(slices, 2, 2, 1, 1));
    EXPECT_EQ(0, inclusionscan::NearestVoxelDistance(slices, 4, 0, 0, 1));
}

// Against every voxel of the cube around each point: sparse and dense random
// volumes, points at the volume's sides, radii reaching past them.
TEST(NearestVoxelDistance, IsTheNearestVoxelOfTheWholeCube)
{
    std::mt19937 random(7);
    for (const double density : {0.0005, 0.01, 0.3}) {
        std::vector<cv::Mat> slices(9);
        for (auto& slice : slices) {
            slice = cv::Mat::zeros(11, 13, CV_8UC1);
            for (int y = 0; y < slice.rows; ++y)
                for (int x = 0; x < slice.cols; ++x)
                    if (std::uniform_real_distribution<double>(0, 1)(random) < density)
                        slice.at<std::uint8_t>(y, x) = 255;
        }
        for (int radius : {0, 1, 3, 6, 14})
            for (int z = 0; z < 9; z += 2)
                for (int y = 0; y < 11; y += 3)
                    for (int x = 0; x < 13; x += 3) {
                        int best = -1;
                        for (int k = 0; k < 9; ++k)
                            for (int j = 0; j < 11; ++j)
                                for (int i = 0; i < 13; ++i) {
                                    const int d = (k - z) * (k - z) + (j - y) * (j - y) + (i - x) * (i - x);
                                    if (std::abs(k - z) <= radius && std::abs(j - y) <= radius &&
                                        std::abs(i - x) <= radius && slices[k].at<std::uint8_t>(j, i) != 0 &&
                                        (best < 0 || d < best))
                                        best = d;
                                }
                        const double want = best < 0 ? -1.0 : std::sqrt(static_cast<double>(best));
                        ASSERT_EQ(want, inclusionscan::NearestVoxelDistance(slices, x, y, z, radius))
                            << density << " r=" << radius << " at " << x << "," << y << "," << z;
                    }
    }
}

}  // namespace
