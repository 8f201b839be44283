/*
 * Holds a byte volume as one cv::Mat per z, each with y rows and x columns, beside three counts
 * and a basis of sixteen doubles. The counts, not the images, decide which slice numbers are
 * accepted and how much of a row is copied, so code that changes the number or size of the slices
 * must change the counts with them. Layers go in and out as copies, while GetVoxelPtr hands out
 * the cube's own memory.
 */
#include "VoxelCube.h"

#include "LowPriorityArena.h"
#include "ScanError.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>

namespace inclusionscan {

CVoxelCube::CVoxelCube(InclusionScan::IVoxelCube& source)
{
    for (std::size_t d = 0; d < 3; ++d)
        m_count[d] = source.GetVoxelsCount(d);
    m_slices.resize(m_count[2]);
    const int rows = static_cast<int>(m_count[1]), columns = static_cast<int>(m_count[0]);
    RunInScanArena([&] {
        // The vector already has its final size and each task assigns only its own element, so no
        // lock is needed. A fresh Mat has no gap between rows, which lets the plain column count
        // serve as the stride.
        tbb::parallel_for(std::size_t(0), m_count[2], [&](std::size_t z) {
            cv::Mat slice(rows, columns, CV_8UC1);
            source.GetCubeLayer(z, slice.data, m_count[0]);
            m_slices[z] = slice;
        });
    });
    std::fill(std::begin(m_basis), std::end(m_basis), 0.0);
    source.GetVoxelCubeBasis(m_basis);
}

CVoxelCube::CVoxelCube(std::size_t x, std::size_t y, std::size_t z, const double* basis) : m_count{x, y, z}
{
    for (std::size_t i = 0; i < z; ++i)
        m_slices.push_back(cv::Mat::zeros(static_cast<int>(y), static_cast<int>(x), CV_8UC1));
    // Indices 0, 5, 10 and 15 form the diagonal of a 4 x 4 matrix.
    for (int i = 0; i < 16; ++i)
        m_basis[i] = basis != nullptr ? basis[i] : (i % 5 == 0 ? 1.0 : 0.0);
}

int CVoxelCube::QueryInterface(const char* id, void** out)
{
    using I = InclusionScan::IVoxelCube;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<I>(I::IID(), this), qvl::QueryPart<I>(qvl::IObject::IID(), this),
                                qvl::QueryPart<I>(qvl::IObjectBase::IID(), this)});
}

std::size_t CVoxelCube::GetVoxelsCount(std::size_t dimension)
{
    if (dimension > 2)
        INCLUSIONSCAN_THROW("CVoxelCube::GetVoxelsCount(size_t) - wrong dimension");
    return m_count[dimension];
}

bool CVoxelCube::GetCubeLayer(std::size_t slice, std::uint8_t* out_buffer, std::size_t stride)
{
    if (slice >= m_count[2])
        INCLUSIONSCAN_THROW("CVoxelCube::GetCubeLayer - slice number is out of range");
    if (out_buffer == nullptr)
        INCLUSIONSCAN_THROW("CVoxelCube::GetCubeLayer - null pointer for out_buffer passed");
    const cv::Mat& layer = m_slices[slice];
    for (std::size_t r = 0; r < m_count[1]; ++r)
        std::memcpy(out_buffer + r * stride, layer.ptr(static_cast<int>(r)), m_count[0]);
    return true;
}

bool CVoxelCube::GetVoxelCubeBasis(double* out_transform)
{
    if (out_transform == nullptr)
        INCLUSIONSCAN_THROW("CVoxelCube::GetVoxelCubeBasis - null pointer for out_transform passed");
    std::copy(std::begin(m_basis), std::end(m_basis), out_transform);
    return true;
}

// The pointer reaches into the slice's image, so SetCubeLayer on that slice, AddPadding or Clear
// ends its use. x, y and z must lie within the counts.
std::uint8_t* CVoxelCube::GetVoxelPtr(std::int32_t x, std::int32_t y, std::int32_t z)
{
    return m_slices[static_cast<std::size_t>(z)].ptr(y) + x;
}

void CVoxelCube::Clear()
{
    m_slices.clear();
    m_count[0] = m_count[1] = m_count[2] = 0;
}

bool CVoxelCube::SetCubeLayer(std::size_t slice, const std::uint8_t* src, std::size_t stride)
{
    if (slice >= m_count[2])
        INCLUSIONSCAN_THROW("CVoxelCube::SetCubeLayer - slice number is out of range");
    // The copy goes into a new image that then replaces the old one, so calls for different slices
    // touch different elements and may run side by side.
    cv::Mat layer(static_cast<int>(m_count[1]), static_cast<int>(m_count[0]), CV_8UC1);
    for (std::size_t r = 0; r < m_count[1]; ++r)
        std::memcpy(layer.ptr(static_cast<int>(r)), src + r * stride, m_count[0]);
    m_slices[slice] = layer;
    return true;
}

void CVoxelCube::AddPadding(unsigned n)
{
    for (auto& count : m_count)
        count += 2 * n;
    // The counts have already grown here: a 4 x 3 x 2 cube with n = 1 becomes 6 x 5 x 4, its two
    // bordered slices between two blank ones.
    const int rows = static_cast<int>(m_count[1]), columns = static_cast<int>(m_count[0]);
    std::vector<cv::Mat> padded;
    padded.reserve(m_count[2]);
    for (unsigned i = 0; i < n; ++i)
        padded.push_back(cv::Mat::zeros(rows, columns, CV_8UC1));
    for (const cv::Mat& slice : m_slices) {
        cv::Mat bordered;
        cv::copyMakeBorder(slice, bordered, static_cast<int>(n), static_cast<int>(n), static_cast<int>(n),
                           static_cast<int>(n), cv::BORDER_CONSTANT, cv::Scalar(0));
        padded.push_back(bordered);
    }
    for (unsigned i = 0; i < n; ++i)
        padded.push_back(cv::Mat::zeros(rows, columns, CV_8UC1));
    m_slices.swap(padded);
    if (m_slices.size() != m_count[2])
        INCLUSIONSCAN_THROW("Inconsistent padding!");
}

}  // namespace inclusionscan
