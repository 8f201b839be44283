#include "VolumeMorphology.h"

#include "DistanceField.h"
#include "LowPriorityArena.h"
#include "VoxelCube.h"

#include <opencv2/imgproc.hpp>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    const int z = static_cast<int>(source.GetVoxelsCount(2));
    std::vector<cv::Mat> slices(z);
    for (int k = 0; k < z; ++k)
        slices[k] = ReadSlice(source, k);
    if (z == 0)
        return;
    // A voxel changes where the nearest voxel of the other kind (a set one for
    // dilation, a clear one for erosion) lies within the ball; voxels beyond
    // the cube count for neither, so the field is over the cube alone. No
    // squared distance inside the cube exceeds its diagonal's, which bounds
    // the reach of a ball larger than the cube.
    const std::int64_t X = slices[0].cols, Y = slices[0].rows, Z = z;
    const std::int64_t diagonal = (X - 1) * (X - 1) + (Y - 1) * (Y - 1) + (Z - 1) * (Z - 1);
    const std::int64_t ball = r < 0 ? 0 : std::min(static_cast<std::int64_t>(r) * r, diagonal);
    const CDistanceField field(slices, erode, static_cast<std::uint32_t>(ball));
    const std::uint8_t changed = erode ? 0 : 255;
    RunOnSlices(0, z, [&](int k) {
        cv::Mat shaped = slices[k].clone();
        if (r >= 0)
            for (int row = 0; row < shaped.rows; ++row) {
                std::uint8_t* voxels = shaped.ptr<std::uint8_t>(row);
                for (int col = 0; col < shaped.cols; ++col)
                    if ((voxels[col] != 0) == erode && field.At(col, row, k) <= field.Reach())
                        voxels[col] = changed;
            }
        WriteSlice(destination, k, shaped);
        std::ostringstream line;
        line << "Slice " << k << " processed!\n";
        std::cout << line.str() << std::flush;
    });
}

namespace {

// The smallest squared distance from the point to a non-zero voxel of shells
// first..last of the cube around it (shell c: the voxels c away along some
// axis and at most c along the others), or `best` when none is nearer. Every
// voxel of shell c lies at least c away, so the search stops at the first
// shell that cannot hold a nearer one.
int ShellSearch(const std::vector<cv::Mat>& slices, int column, int row, int slice, int first, int last, int best)
{
    const int z = static_cast<int>(slices.size()), rows = slices[0].rows, columns = slices[0].cols;
    auto look = [&](int dx, int dy, int dz) {
        const int zz = slice + dz, yy = row + dy, xx = column + dx;
        if (zz < 0 || zz >= z || yy < 0 || yy >= rows || xx < 0 || xx >= columns)
            return;
        if (slices[zz].at<std::uint8_t>(yy, xx) != 0)
            best = std::min(best, dz * dz + dy * dy + dx * dx);
    };
    for (int r = first; r <= last && r * r <= best; ++r) {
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
    return best;
}

double AsDistance(int squared)
{
    return squared == std::numeric_limits<int>::max() ? -1.0 : std::sqrt(static_cast<double>(squared));
}

// The reach of a cube of the given radius: no voxel of it is farther than
// its corners, nor than the volume's diagonal.
std::uint32_t CubeReach(const std::vector<cv::Mat>& slices, int radius)
{
    if (slices.empty() || radius < 0)
        return 0;
    const std::int64_t X = slices[0].cols, Y = slices[0].rows, Z = static_cast<std::int64_t>(slices.size());
    const std::int64_t diagonal = (X - 1) * (X - 1) + (Y - 1) * (Y - 1) + (Z - 1) * (Z - 1);
    return static_cast<std::uint32_t>(std::min(3 * static_cast<std::int64_t>(radius) * radius, diagonal));
}

}  // namespace

double NearestVoxelDistance(const std::vector<cv::Mat>& slices, int column, int row, int slice, int radius)
{
    if (slices.empty())
        return -1;
    return AsDistance(ShellSearch(slices, column, row, slice, 0, radius, std::numeric_limits<int>::max()));
}

CNearestVoxelSearch::CNearestVoxelSearch(const std::vector<cv::Mat>& slices, int radius)
    : m_slices(slices), m_radius(radius), m_field(slices, false, CubeReach(slices, radius))
{
}

double CNearestVoxelSearch::Distance(int column, int row, int slice) const
{
    if (m_slices.empty() || m_radius < 0)
        return -1;
    if (column < 0 || row < 0 || slice < 0 || column >= m_slices[0].cols || row >= m_slices[0].rows ||
        slice >= static_cast<int>(m_slices.size()))
        return NearestVoxelDistance(m_slices, column, row, slice, m_radius);
    // The nearest voxel of the whole volume, g away: within the radius it is
    // inside the cube too; beyond the cube's corners the cube holds none.
    const std::uint32_t g = m_field.At(column, row, slice);
    if (g > m_field.Reach())
        return -1;
    if (static_cast<std::int64_t>(g) <= static_cast<std::int64_t>(m_radius) * m_radius)
        return std::sqrt(static_cast<double>(g));
    // In between, the nearest voxel of the cube may lie farther than g; the
    // shells nearer than sqrt(g / 3) hold no voxel at all.
    int first = static_cast<int>(std::sqrt(g / 3.0));
    while (first > 0 && 3 * static_cast<std::int64_t>(first - 1) * (first - 1) >= g)
        --first;
    while (3 * static_cast<std::int64_t>(first) * first < g)
        ++first;
    return AsDistance(ShellSearch(m_slices, column, row, slice, first, m_radius, std::numeric_limits<int>::max()));
}

}  // namespace inclusionscan
