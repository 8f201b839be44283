#include "VolumeMorphology.h"

#include "LowPriorityArena.h"
#include "VoxelCube.h"

#include <opencv2/imgproc.hpp>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>

namespace inclusionscan {

cv::Mat ReadSlice(InclusionScan::IVoxelCube& cube, int z)
{
    cv::Mat slice(static_cast<int>(cube.GetVoxelsCount(1)), static_cast<int>(cube.GetVoxelsCount(0)), CV_8UC1);
    cube.GetCubeLayer(static_cast<std::size_t>(z), slice.data, slice.step);
    return slice;
}

void WriteSlice(CVoxelCube& cube, int z, const cv::Mat& slice)
{
    cube.SetCubeLayer(static_cast<std::size_t>(z), slice.data, slice.step);
}

namespace {

// The holes of a mask: 0-regions not joined through 0-pixels to its border.
// The fill starts in a zero frame around the slice, so every border pixel is a seed.
cv::Mat FillHoles(const cv::Mat& mask)
{
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7), cv::Point(3, 3));
    cv::Mat grown;
    cv::dilate(mask, grown, kernel);
    cv::Mat framed;
    cv::copyMakeBorder(grown, framed, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::floodFill(framed, cv::Point(0, 0), cv::Scalar(255), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
    cv::Mat outside = framed(cv::Rect(1, 1, mask.cols, mask.rows));
    cv::Mat holes = grown | ~outside;
    cv::erode(holes, holes, kernel);
    return mask | holes;
}

}  // namespace

void RunOnSlices(int first, int last, const std::function<void(int)>& body)
{
    if (first >= last)
        return;
    RunInScanArena([&] { tbb::parallel_for(first, last, [&](int z) { body(z); }); });
}

bool BinarizeVoxelCube(InclusionScan::IVoxelCube& source, bool median, InclusionScan::IVoxelCube** out, unsigned low,
                       unsigned high, bool fillHoles)
{
    qvl::Ref<CVoxelCube> result(new CVoxelCube(source));
    RunOnSlices(0, static_cast<int>(result->GetVoxelsCount(2)), [&](int z) {
        cv::Mat slice = ReadSlice(*result, z);
        cv::Mat above, below;
        // OpenCV turns thresholds into int, so bounds beyond a byte are clamped first.
        cv::threshold(slice, above, std::min(low, 256u) - 1.0, 255, cv::THRESH_BINARY);
        cv::threshold(slice, below, std::min(high, 255u), 255, cv::THRESH_BINARY_INV);
        cv::Mat band = above & below;
        if (median)
            cv::medianBlur(band, band, 9);
        if (fillHoles)
            band = FillHoles(band);
        WriteSlice(*result, z, band);
    });
    if (out == nullptr)
        return false;
    *out = result.Detach();
    return true;
}

void BoxMorphology(InclusionScan::IVoxelCube& source, bool erode, int r, CVoxelCube& destination)
{
    const int x = static_cast<int>(source.GetVoxelsCount(0)), y = static_cast<int>(source.GetVoxelsCount(1));
    const int z = static_cast<int>(source.GetVoxelsCount(2));
    if (z == 0)
        return;
    const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * r + 1, 2 * r + 1), cv::Point(r, r));
    const cv::Mat column = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(1, 2 * r + 1));
    cv::Mat work(z, x * y, CV_8UC1);
    for (int k = 0; k < z; ++k) {
        cv::Mat slice = ReadSlice(source, k), shaped;
        if (erode)
            cv::erode(slice, shaped, square);
        else
            cv::dilate(slice, shaped, square);
        shaped.reshape(1, 1).copyTo(work.row(k));
    }
    if (erode)
        cv::erode(work, work, column);
    else
        cv::dilate(work, work, column);
    for (int k = 0; k < z; ++k)
        WriteSlice(destination, k, work.row(k).clone().reshape(1, y));
}

void SphereMorphology(InclusionScan::IVoxelCube& source, bool erode, int r, CVoxelCube& destination)
{
    BoxMorphology(source, erode, r, destination);
    const int z = static_cast<int>(source.GetVoxelsCount(2));
    std::vector<cv::Mat> slices(z);
    for (int k = 0; k < z; ++k)
        slices[k] = ReadSlice(source, k);
    if (z == 0)
        return;
    const int rows = slices[0].rows, columns = slices[0].cols;
    // The ball's offsets; the box result already says where the ball can change anything.
    std::vector<cv::Point3i> ball;
    for (int dz = -r; dz <= r; ++dz)
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy)
                if (dz * dz + dy * dy + dx * dx <= r * r)
                    ball.emplace_back(dx, dy, dz);
    // Nearest offsets first: a voxel that changes is most often decided by a
    // neighbour close by, and the search stops at the first one.
    std::stable_sort(ball.begin(), ball.end(),
                     [](const cv::Point3i& a, const cv::Point3i& b) { return a.dot(a) < b.dot(b); });
    RunOnSlices(0, z, [&](int k) {
        cv::Mat box = ReadSlice(destination, k);
        cv::Mat shaped = slices[k].clone();
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < columns; ++col) {
                const bool set = slices[k].at<std::uint8_t>(row, col) != 0;
                const bool boxSet = box.at<std::uint8_t>(row, col) != 0;
                if (set == boxSet || set != erode)
                    continue;
                // Dilation looks for a set voxel, erosion for a clear one; voxels
                // beyond the cube count for neither.
                for (const cv::Point3i& o : ball) {
                    const int zz = k + o.z, yy = row + o.y, xx = col + o.x;
                    if (zz < 0 || zz >= z || yy < 0 || yy >= rows || xx < 0 || xx >= columns)
                        continue;
                    if ((slices[zz].at<std::uint8_t>(yy, xx) != 0) != erode) {
                        shaped.at<std::uint8_t>(row, col) = erode ? 0 : 255;
                        break;
                    }
                }
            }
        WriteSlice(destination, k, shaped);
        std::ostringstream line;
        line << "Slice " << k << " processed!\n";
        std::cout << line.str() << std::flush;
    });
}

double NearestVoxelDistance(const std::vector<cv::Mat>& slices, int column, int row, int slice, int radius)
{
    if (slices.empty())
        return -1;
    const int z = static_cast<int>(slices.size()), rows = slices[0].rows, columns = slices[0].cols;
    int best = std::numeric_limits<int>::max();
    auto look = [&](int dx, int dy, int dz) {
        const int zz = slice + dz, yy = row + dy, xx = column + dx;
        if (zz < 0 || zz >= z || yy < 0 || yy >= rows || xx < 0 || xx >= columns)
            return;
        if (slices[zz].at<std::uint8_t>(yy, xx) != 0)
            best = std::min(best, dz * dz + dy * dy + dx * dx);
    };
    // The cube is searched shell by shell from the point outwards; every voxel
    // of shell r lies at least r away, so once a nearer one is found, the rest
    // of the cube cannot hold a nearer one.
    for (int r = 0; r <= radius && r * r <= best; ++r) {
        for (int dz = -r; dz <= r; ++dz)
            for (int dy = -r; dy <= r; ++dy) {
                if (dz == -r || dz == r || dy == -r || dy == r) {
                    for (int dx = -r; dx <= r; ++dx)
                        look(dx, dy, dz);
                } else {
                    look(-r, dy, dz);
                    if (r > 0)
                        look(r, dy, dz);
                }
            }
    }
    return best == std::numeric_limits<int>::max() ? -1.0 : std::sqrt(static_cast<double>(best));
}

}  // namespace inclusionscan
