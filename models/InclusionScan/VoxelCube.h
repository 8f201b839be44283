// The analysis's own voxel cube: always a full copy of another cube, then
// reshaped in place (slices overwritten, a zero border added) and emptied as
// soon as a stage no longer needs its voxels.
#pragma once

#include <InclusionScan/IVoxelCube.h>
#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>

#include <opencv2/core.hpp>

#include <vector>

namespace inclusionscan {

class CVoxelCube : public InclusionScan::IVoxelCube, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CVoxelCube)
public:
    // Copies every slice (in parallel) and the basis of the source.
    explicit CVoxelCube(InclusionScan::IVoxelCube& source);
    // A cube of zeros, with the identity basis unless one is given.
    CVoxelCube(std::size_t x, std::size_t y, std::size_t z, const double* basis = nullptr);
    virtual ~CVoxelCube() = default;

    int QueryInterface(const char* id, void** out) override;

    std::size_t GetVoxelsCount(std::size_t dimension) override;
    bool GetCubeLayer(std::size_t slice, std::uint8_t* out_buffer, std::size_t stride) override;
    bool GetVoxelCubeBasis(double* out_transform) override;
    std::uint8_t* GetVoxelPtr(std::int32_t x, std::int32_t y, std::int32_t z) override;
    void Clear() override;

    bool SetCubeLayer(std::size_t slice, const std::uint8_t* src, std::size_t stride);
    // Surrounds the cube with n zero voxels on all six sides; the basis stays.
    void AddPadding(unsigned n);

private:
    std::size_t m_count[3] = {0, 0, 0};
    std::vector<cv::Mat> m_slices;
    double m_basis[16] = {};
};

}  // namespace inclusionscan
