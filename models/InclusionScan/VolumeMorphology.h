// Whole-cube tools over slice images: binarisation to a band with optional
// hole filling, erosion and dilation with a box or a ball, and the distance to
// the nearest set voxel. Binary cubes hold 0 and 255.
#pragma once

#include "DistanceField.h"

#include <InclusionScan/IVoxelCube.h>

#include <opencv2/core.hpp>

#include <functional>
#include <vector>

namespace inclusionscan {

class CVoxelCube;

// Slice z of a cube as a Y x X image, and an image written back as slice z.
cv::Mat ReadSlice(InclusionScan::IVoxelCube& cube, int z);
void WriteSlice(CVoxelCube& cube, int z, const cv::Mat& slice);

// body(z) for first <= z < last, spread over the scan arena; waits for all.
void RunOnSlices(int first, int last, const std::function<void(int)>& body);

// A new cube of the source's size and basis: 255 where low <= value <= high,
// else 0; optionally median-smoothed, and with the holes of every slice filled
// (0-regions that no path through 0-voxels joins to the slice's border). With a
// null out the work is done, nothing is kept and the result is false.
bool BinarizeVoxelCube(InclusionScan::IVoxelCube& source, bool median, InclusionScan::IVoxelCube** out, unsigned low,
                       unsigned high, bool fillHoles);

// The destination's slices become the source eroded or dilated by a box of
// (2r+1)^3 voxels, or by the ball of radius r. Voxels beyond the cube neither
// erode nor dilate. The two cubes have the same size.
void BoxMorphology(InclusionScan::IVoxelCube& source, bool erode, int r, CVoxelCube& destination);
void SphereMorphology(InclusionScan::IVoxelCube& source, bool erode, int r, CVoxelCube& destination);

// The distance from (column, row, slice) to the nearest non-zero voxel within
// the cube of the given radius around it; -1 when there is none.
double NearestVoxelDistance(const std::vector<cv::Mat>& slices, int column, int row, int slice, int radius);

// The same search for many points of one slice vector and radius: the
// distance field of the whole volume, made once, answers most points alone,
// and the others need only the shells of the cube that can hold their voxel.
// The slices are kept by reference and must not change.
class CNearestVoxelSearch {
public:
    CNearestVoxelSearch(const std::vector<cv::Mat>& slices, int radius);
    double Distance(int column, int row, int slice) const;

private:
    const std::vector<cv::Mat>& m_slices;
    int m_radius;
    CDistanceField m_field;
};

}  // namespace inclusionscan
