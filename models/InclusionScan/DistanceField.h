// The exact squared Euclidean distance from every voxel of a slice vector to
// the nearest site voxel, for the ball morphology and the nearest-voxel
// search, which otherwise search a ball or a cube around each voxel. Built
// by three separable passes, one per axis, each the lower envelope of the
// parabolas of a line's sites, in integers throughout.
#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace inclusionscan {

class CDistanceField {
public:
    // Sites are the non-zero voxels of the slices, or with `zeroSites` the
    // zero ones. Squared distances up to `reach` are exact; every larger one,
    // and every one of a volume without sites, reads as reach + 1, which
    // keeps the field in 32 bits whatever the volume's size. `reach` is at
    // most Farthest(). The slices have one size; the passes run on the scan
    // arena.
    CDistanceField(const std::vector<cv::Mat>& slices, bool zeroSites, std::uint32_t reach);

    static constexpr std::uint32_t Farthest() { return 0xfffffffeu; }

    std::uint32_t Reach() const { return m_reach; }
    std::uint32_t At(int column, int row, int slice) const
    {
        return m_squared[(static_cast<std::size_t>(slice) * m_rows + static_cast<std::size_t>(row)) * m_columns +
                         static_cast<std::size_t>(column)];
    }

private:
    int m_columns = 0, m_rows = 0, m_slices = 0;
    std::uint32_t m_reach;
    // Every entry is written by the first pass, so none is cleared first.
    std::unique_ptr<std::uint32_t[]> m_squared;
};

}  // namespace inclusionscan
