// Binarisation and morphology of cubes made here, checked against their
// definitions voxel by voxel.
#include "DistanceField.h"
#include "VolumeMorphology.h"
#include "ScanFixtures.h"
#include "VoxelCube.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using inclusionscan::CVoxelCube;
using scanfixtures::Cube;

qvl::Ref<InclusionScan::IVoxelCube> Binarized(CVoxelCube& source, unsigned low, unsigned high, bool fill)
{
    InclusionScan::IVoxelCube* out = nullptr;
    // A fatal ASSERT cannot stand in a function that returns a value, because it expands to a
    // plain return. The non-fatal check records a failure and lets the test go on.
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
            // The ring covers 21 x 21 pixels and its hole is the 17 x 17 pixels from 2 to 18 on
            // both axes. At y = 10, x = 1 and x = 19 are ring, while x = 2 and x = 18 are hole.
            // The ring lies on the image edges x = 0 and y = 0, so filling is tried on a shape
            // without background on those sides.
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
        // Expected results at one probe each: (0,0) on the ring, (10,10) in the hole, (50,50) on
        // the lone bright pixel and (40,5) in the open background.
        int ring, hole, far, background;
    };
    // With 128-255 the values 180 and 200 become 255 and 15 becomes 0; filling then changes the
    // hole but not the background, which no ring encloses. With 0-20 the picture is reversed, and
    // 190-255 keeps the 200 alone. A band of 200-100 holds no value, so there is nothing to fill.
    // The last low bound is 4294967295 as an unsigned number, above every voxel value, so it must
    // select nothing rather than act as -1 and select everything.
    for (const Case& c : {Case{128, 255, false, 255, 0, 255, 0}, Case{128, 255, true, 255, 255, 255, 0},
                          Case{0, 20, false, 0, 255, 0, 255}, Case{190, 255, false, 0, 0, 255, 0},
                          Case{200, 100, true, 0, 0, 0, 0}, Case{static_cast<unsigned>(-1), 255, false, 0, 0, 0, 0}}) {
        // The source is built anew for each case, so no case depends on what an earlier call did
        // to it.
        auto source = RingInTheCorner();
        auto result = Binarized(*source, c.low, c.high, c.fill);
        const std::string name = std::to_string(c.low) + "-" + std::to_string(c.high) + (c.fill ? " filled" : "");
        EXPECT_EQ(c.ring, *result->GetVoxelPtr(0, 0, 0)) << name;
        EXPECT_EQ(c.hole, *result->GetVoxelPtr(10, 10, 0)) << name;
        EXPECT_EQ(c.far, *result->GetVoxelPtr(50, 50, 0)) << name;
        EXPECT_EQ(c.background, *result->GetVoxelPtr(40, 5, 0)) << name;
    }
    // A null place for the result must be answered with false.
    InclusionScan::IVoxelCube** none = nullptr;
    EXPECT_FALSE(inclusionscan::BinarizeVoxelCube(*RingInTheCorner(), false, none, 128, 255, true));
}

// The ball morphology by its definition, with voxels beyond the cube ignored.
std::uint8_t BallReference(CVoxelCube& cube, bool erode, int r, int x, int y, int z)
{
    const int n[3] = {static_cast<int>(cube.GetVoxelsCount(0)), static_cast<int>(cube.GetVoxelsCount(1)),
                      static_cast<int>(cube.GetVoxelsCount(2))};
    // The offsets run over the cube around the voxel and the test below cuts it down to the ball.
    // Offset (0,0,0) is among them, so a voxel always counts in its own ball.
    for (int dz = -r; dz <= r; ++dz)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const int xx = x + dx, yy = y + dy, zz = z + dz;
                // The border belongs to the ball: for r = 2 the offset (2,0,0) with square 4
                // counts, and (2,1,0) with square 5 does not. Skipping positions outside the cube,
                // rather than reading them as zero, means erosion does not eat inwards from the
                // faces.
                if (dx * dx + dy * dy + dz * dz > r * r || xx < 0 || yy < 0 || zz < 0 || xx >= n[0] || yy >= n[1] ||
                    zz >= n[2])
                    continue;
                const bool set = *cube.GetVoxelPtr(xx, yy, zz) != 0;
                if (erode && !set)
                    return 0;
                if (!erode && set)
                    return 255;
            }
    // No voxel of the ball decided the result earlier: under erosion all were set, under dilation
    // none was.
    return erode ? 255 : 0;
}

TEST(SphereMorphology, IsTheBallOperationUpToTheCubesFaces)
{
    // The fixed seed gives the same voxels on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (bool erode : {false, true})
        for (int r : {1, 2}) {
            auto source = Cube(12, 11, 10);
            // Erosion starts from mostly set voxels with about one in nine zero, dilation from
            // mostly zero voxels with about one in forty set. Either way the rarer kind is the one
            // that spreads, and voxels of both kinds can remain to be compared.
            for (int z = 0; z < 10; ++z)
                for (int y = 0; y < 11; ++y)
                    for (int x = 0; x < 12; ++x)
                        *source->GetVoxelPtr(x, y, z) =
                            random() % (erode ? 9 : 40) == 0 ? (erode ? 0 : 255) : (erode ? 255 : 0);
            auto destination = Cube(12, 11, 10);
            ::testing::internal::CaptureStdout();
            inclusionscan::SphereMorphology(*source, erode, r, *destination);
            ::testing::internal::GetCapturedStdout();
            // Mismatches are counted and checked once, so a broken operation gives one message
            // instead of up to 1320.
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
    // The vector was filled with copies of one matrix header, and these share their pixels.
    // Without a clone for each slice, the voxel set below in slice 0 would appear in all three
    // slices.
    for (auto& slice : slices)
        slice = slice.clone();
    EXPECT_EQ(-1, inclusionscan::NearestVoxelDistance(slices, 2, 2, 1, 3));
    // The matrix is indexed by row and then column, so this is the voxel x = 4, y = 0, z = 0.
    slices[0].at<std::uint8_t>(0, 4) = 255;
    // From (2,2,1) the voxel is 2, 2 and 1 away along the axes, a distance of 3. It is found with
    // radius 2 because the radius limits each axis separately, not the distance; with radius 1 it
    // is out of reach.
    EXPECT_DOUBLE_EQ(std::sqrt(1.0 + 4 + 4), inclusionscan::NearestVoxelDistance(slices, 2, 2, 1, 2));
    EXPECT_EQ(-1, inclusionscan::NearestVoxelDistance(slices, 2, 2, 1, 1));
    EXPECT_EQ(0, inclusionscan::NearestVoxelDistance(slices, 4, 0, 0, 1));
}

// Against every voxel of the cube around each point: sparse and dense random
// volumes, points at the volume's sides, radii reaching past them.
TEST(NearestVoxelDistance, IsTheNearestVoxelOfTheWholeCube)
{
    std::mt19937 random(7);
    // The volume has 1287 voxels, so the densities give on average fewer than one, about 13 and
    // about 386 set voxels.
    for (const double density : {0.0005, 0.01, 0.3}) {
        std::vector<cv::Mat> slices(9);
        for (auto& slice : slices) {
            slice = cv::Mat::zeros(11, 13, CV_8UC1);
            for (int y = 0; y < slice.rows; ++y)
                for (int x = 0; x < slice.cols; ++x)
                    if (std::uniform_real_distribution<double>(0, 1)(random) < density)
                        slice.at<std::uint8_t>(y, x) = 255;
        }
        // Radius 0 looks at the point's own voxel alone. Radius 14 exceeds the largest possible
        // offset, 12 along x, so it takes in the whole volume.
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
                        // The minimum is kept as an integer and its root taken once, which allows
                        // the exact comparison below without a tolerance.
                        const double want = best < 0 ? -1.0 : std::sqrt(static_cast<double>(best));
                        ASSERT_EQ(want, inclusionscan::NearestVoxelDistance(slices, x, y, z, radius))
                            << density << " r=" << radius << " at " << x << "," << y << "," << z;
                    }
    }
}

// A random volume of the given size where a voxel is non-zero with the given
// probability; the non-zero values vary, as only non-zero counts.
std::vector<cv::Mat> RandomSlices(int x, int y, int z, double density, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const std::uint8_t values[3] = {255, 7, 128};
    std::vector<cv::Mat> slices(z);
    for (auto& slice : slices) {
        // OpenCV takes rows before columns, hence y before x.
        slice = cv::Mat::zeros(y, x, CV_8UC1);
        // Draws lie in [0, 1), so density 0 sets no voxel and density 1 sets every one.
        for (int j = 0; j < y; ++j)
            for (int i = 0; i < x; ++i)
                if (unit(random) < density)
                    slice.at<std::uint8_t>(j, i) = values[random() % 3];
    }
    return slices;
}

struct VoxelSite {
    int x, y, z;
};

std::vector<VoxelSite> SitesOf(const std::vector<cv::Mat>& slices, bool zeroSites)
{
    std::vector<VoxelSite> sites;
    // With zeroSites the zero voxels are collected, otherwise the non-zero ones.
    for (int k = 0; k < static_cast<int>(slices.size()); ++k)
        for (int j = 0; j < slices[k].rows; ++j)
            for (int i = 0; i < slices[k].cols; ++i)
                if ((slices[k].at<std::uint8_t>(j, i) == 0) == zeroSites)
                    sites.push_back({i, j, k});
    return sites;
}

// The smallest squared distance from the point to a site, in 64 bits; with a
// radius, only sites within the cube of that radius count. -1 for none.
std::int64_t NearestSiteSquared(const std::vector<VoxelSite>& sites, int x, int y, int z, int radius = -1)
{
    std::int64_t best = -1;
    for (const VoxelSite& s : sites) {
        const std::int64_t dx = s.x - x, dy = s.y - y, dz = s.z - z;
        // A negative radius means no limit here, unlike in the searches under test, where it finds
        // nothing.
        if (radius >= 0 && (std::abs(dx) > radius || std::abs(dy) > radius || std::abs(dz) > radius))
            continue;
        const std::int64_t d = dx * dx + dy * dy + dz * dz;
        if (best < 0 || d < best)
            best = d;
        // No site can be nearer than the point itself, so the scan may stop.
        if (best == 0)
            break;
    }
    return best;
}

struct VolumeCase {
    int x, y, z;
    double density;
};

// Thin and flat volumes as well as boxy ones; none, few, many and all voxels set.
const VolumeCase kVolumeCases[] = {{13, 11, 9, 0.0},  {13, 11, 9, 0.002},  {13, 11, 9, 0.05}, {13, 11, 9, 0.5},
                                   {13, 11, 9, 1.0},  {1, 1, 40, 0.05},    {40, 1, 1, 0.05},  {1, 33, 1, 0.1},
                                   {24, 1, 19, 0.01}, {30, 28, 26, 0.0005}};

TEST(DistanceField, IsTheSquaredDistanceToTheNearestSiteUpToItsReach)
{
    unsigned seed = 1;
    for (const VolumeCase& c : kVolumeCases) {
        const std::vector<cv::Mat> slices = RandomSlices(c.x, c.y, c.z, c.density, seed++);
        for (bool zeroSites : {false, true}) {
            const std::vector<VoxelSite> sites = SitesOf(slices, zeroSites);
            // The distances do not depend on the reach, so they are computed once for all four.
            // The counter n below must walk z, y, x in this same order.
            std::vector<std::int64_t> nearest;
            for (int k = 0; k < c.z; ++k)
                for (int j = 0; j < c.y; ++j)
                    for (int i = 0; i < c.x; ++i)
                        nearest.push_back(NearestSiteSquared(sites, i, j, k));
            for (std::uint32_t reach : {0u, 3u, 50u, inclusionscan::CDistanceField::Farthest()}) {
                const inclusionscan::CDistanceField field(slices, zeroSites, reach);
                ASSERT_EQ(reach, field.Reach());
                int wrong = 0;
                for (int k = 0, n = 0; k < c.z; ++k)
                    for (int j = 0; j < c.y; ++j)
                        for (int i = 0; i < c.x; ++i, ++n) {
                            const std::int64_t d = nearest[n];
                            // The reach is a squared distance, and anything farther, or no site at
                            // all, reads as reach + 1. With reach 50, a square of 50 stays 50,
                            // while 54 gives 51. The sum is formed in 64 bits because reach + 1
                            // could wrap in 32 bits at the largest reach.
                            const std::int64_t want = d < 0 || d > reach ? std::int64_t{reach} + 1 : d;
                            wrong += field.At(i, j, k) != want;
                        }
                EXPECT_EQ(0, wrong) << c.x << "x" << c.y << "x" << c.z << " density " << c.density
                                    << (zeroSites ? " zero sites" : " non-zero sites") << " reach " << reach;
            }
        }
    }
}

// The ball morphology against its definition on random volumes, thin ones and
// balls larger than the volume among them: a voxel keeps its value unless the
// ball around it holds a voxel of the other kind. Every slice is reported.
TEST(SphereMorphology, IsTheBallOperationOnRandomVolumesOfAnySize)
{
    struct Case {
        int x, y, z;
        double density;
    };
    unsigned seed = 100;
    for (const Case& c : {Case{21, 17, 15, 0.004}, Case{21, 17, 15, 0.9}, Case{20, 18, 1, 0.02}, Case{1, 12, 25, 0.1},
                          Case{9, 8, 7, 0.5}})
        for (bool erode : {false, true})
            for (int r : {0, 1, 3, 5, 10, 30}) {
                const std::vector<cv::Mat> slices = RandomSlices(c.x, c.y, c.z, c.density, seed++);
                auto source = Cube(c.x, c.y, c.z);
                for (int k = 0; k < c.z; ++k)
                    inclusionscan::WriteSlice(*source, k, slices[k]);
                auto destination = Cube(c.x, c.y, c.z);
                ::testing::internal::CaptureStdout();
                inclusionscan::SphereMorphology(*source, erode, r, *destination);
                const std::string printed = ::testing::internal::GetCapturedStdout();
                const std::string name = std::to_string(c.x) + "x" + std::to_string(c.y) + "x" + std::to_string(c.z) +
                                         (erode ? " erode r=" : " dilate r=") + std::to_string(r);
                int wrong = 0;
                for (int k = 0; k < c.z; ++k)
                    for (int j = 0; j < c.y; ++j)
                        for (int i = 0; i < c.x; ++i) {
                            const std::uint8_t value = *source->GetVoxelPtr(i, j, k);
                            const std::uint8_t changed = erode ? 0 : 255;
                            // Erosion can only change non-zero voxels, dilation only zero ones.
                            const bool candidate = (value != 0) == erode;
                            // The reference answers just 0 or 255, so it decides whether a voxel
                            // changes, not what a kept one holds. A voxel of 7 that survives
                            // erosion must still be 7, though the reference says 255. With r = 0
                            // the ball is the voxel itself and nothing changes.
                            const std::uint8_t want =
                                candidate && BallReference(*source, erode, r, i, j, k) == changed ? changed : value;
                            wrong += *destination->GetVoxelPtr(i, j, k) != want;
                        }
                EXPECT_EQ(0, wrong) << name;
                for (int k = 0; k < c.z; ++k) {
                    const std::string line = "Slice " + std::to_string(k) + " processed!\n";
                    const std::size_t at = printed.find(line);
                    // The line must occur exactly once; the order of the slices is left open.
                    // Together with the count of line ends below, this rules out any further
                    // lines.
                    EXPECT_TRUE(at != std::string::npos && printed.find(line, at + 1) == std::string::npos)
                        << name << ": " << line;
                }
                EXPECT_EQ(static_cast<std::size_t>(c.z),
                          static_cast<std::size_t>(std::count(printed.begin(), printed.end(), '\n')))
                    << name;
            }
}

// The search for many points answers as the whole cube around each point
// does: every point of each volume, and points beyond its sides, with radii
// from none to past the volume. The sparse volumes put many nearest voxels
// between the cube's faces and its corners, where the field alone cannot tell.
TEST(NearestVoxelSearch, IsTheNearestVoxelOfTheWholeCube)
{
    unsigned seed = 200;
    int beyondTheFaces = 0;
    for (const VolumeCase& c : kVolumeCases) {
        const std::vector<cv::Mat> slices = RandomSlices(c.x, c.y, c.z, c.density, seed++);
        const std::vector<VoxelSite> sites = SitesOf(slices, false);
        for (int radius : {-1, 0, 1, 2, 3, 6, 14}) {
            const inclusionscan::CNearestVoxelSearch search(slices, radius);
            // Only the volume of 30 x 28 x 26 voxels exceeds the limit and is sampled at every
            // third position; the others are checked at every point.
            const int step = c.x * c.y * c.z > 5000 ? 3 : 1;
            // Steps are single before the volume and from its last index on, so the points outside
            // are covered more closely. For 30 voxels with step 3 the positions are -2, -1, 0, 3,
            // ... 27, 30, 31.
            for (int k = -2; k < c.z + 2; k += (k < 0 || k >= c.z - 1) ? 1 : step)
                for (int j = -2; j < c.y + 2; j += (j < 0 || j >= c.y - 1) ? 1 : step)
                    for (int i = -2; i < c.x + 2; i += (i < 0 || i >= c.x - 1) ? 1 : step) {
                        // Radius -1 must be caught here, since the reference would take it as
                        // unlimited.
                        const std::int64_t d = radius < 0 ? -1 : NearestSiteSquared(sites, i, j, k, radius);
                        const double want = d < 0 ? -1.0 : std::sqrt(static_cast<double>(d));
                        // Such a site lies inside the cube but outside the ball of the same
                        // radius: with radius 3, the offset (3,2,0) has square 13, above 9.
                        if (d > static_cast<std::int64_t>(radius) * radius)
                            ++beyondTheFaces;
                        ASSERT_EQ(want, search.Distance(i, j, k))
                            << c.x << "x" << c.y << "x" << c.z << " density " << c.density << " radius " << radius
                            << " at " << i << "," << j << "," << k;
                        // The search for a single point must give the same answer as the one
                        // prepared for many.
                        ASSERT_EQ(want, inclusionscan::NearestVoxelDistance(slices, i, j, k, radius));
                    }
        }
    }
    // This guards the test itself: if the random volumes hardly produced such sites, the
    // comparisons above could pass without trying that case.
    EXPECT_GT(beyondTheFaces, 1000);
}

}  // namespace
