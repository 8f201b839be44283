// A cube parked on disk as one 8-bit BMP image per slice in a private
// temporary folder, so that only the cubes in use stay in memory. The folder
// and its files go with the stack.
#pragma once

#include <InclusionScan/IVoxelCube.h>
#include <opencv2/core.hpp>
#include <qvl/helpers/Ref.h>

#include <atomic>
#include <string>

namespace inclusionscan {

class CSelfDestructingTempDir;

class CSliceStack {
public:
    // Throws (the analysis's exception) when no private folder can be made.
    CSliceStack();
    ~CSliceStack();
    CSliceStack(const CSliceStack&) = delete;
    CSliceStack& operator=(const CSliceStack&) = delete;

    // A fresh empty folder in place of the old one.
    void Reset();
    // False when the image cannot be written.
    bool Store(const cv::Mat& slice, int index);
    // False, image untouched, for an index at or above the count of stores or
    // a file that cannot be read back as an image.
    bool Load(int index, cv::Mat& slice) const;
    // Every slice of the cube, in parallel; throws when one cannot be stored.
    void StoreCube(InclusionScan::IVoxelCube& cube);

    std::string FileName(int index) const;
    std::string Folder() const;

private:
    qvl::Ref<CSelfDestructingTempDir> m_folder;
    std::atomic<int> m_count{0};
};

}  // namespace inclusionscan
