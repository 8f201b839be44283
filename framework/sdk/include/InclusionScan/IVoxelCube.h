// An X-ray volume: z slices of y rows of x unsigned 8-bit voxels, with the
// basis (a row-major 4x4 matrix on column vectors) from voxel to model units.
#pragma once

#include <qvl/interfaces/IObject.h>

#include <cstddef>
#include <cstdint>

namespace InclusionScan {

struct IVoxelCube : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IVoxelCube/1.0")
    // 0 x, 1 y, 2 z.
    virtual std::size_t GetVoxelsCount(std::size_t dimension) = 0;
    // Copies the slice into y rows of x bytes, row r at out_buffer + r * stride.
    virtual bool GetCubeLayer(std::size_t slice, std::uint8_t* out_buffer, std::size_t stride) = 0;
    virtual bool GetVoxelCubeBasis(double* out_transform) = 0;
    virtual std::uint8_t* GetVoxelPtr(std::int32_t x, std::int32_t y, std::int32_t z) = 0;
    virtual void Clear() = 0;

protected:
    ~IVoxelCube() = default;
};

}  // namespace InclusionScan
