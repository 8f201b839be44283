/*
 * Parks slices as numbered image files and reads them back by index. StoreCube fills the stack
 * through Store from parallel calls, and Load later serves single slices. They share the folder
 * and an atomic count of stores, which bounds the indices Load accepts.
 */
#include "SliceStack.h"

#include "MeshSimplifier.h"
#include "ScanError.h"
#include "VolumeMorphology.h"

#include <qvl/utils/FileSystem.h>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <limits>

namespace inclusionscan {

namespace {

qvl::Ref<CSelfDestructingTempDir> MakePrivateFolder()
{
    qvl::Ref<CSelfDestructingTempDir> folder(new CSelfDestructingTempDir);
    // An empty path is how the folder object shows that creation failed.
    if (folder->GetPath().empty())
        INCLUSIONSCAN_THROW("CSliceStack - cannot create a temporary folder");
    return folder;
}

}  // namespace

CSliceStack::CSliceStack() : m_folder(MakePrivateFolder()) {}

// The folder goes, with its files, with the last reference to it.
CSliceStack::~CSliceStack() = default;

std::string CSliceStack::Folder() const { return m_folder->GetPath(); }

void CSliceStack::Reset()
{
    // The new folder is made before the old one is let go, so a throw here leaves the old folder
    // and count in place. No Store or Load may run meanwhile, as the folder reference is not
    // locked.
    m_folder = MakePrivateFolder();
    m_count.exchange(0);
}

std::string CSliceStack::FileName(int index) const
{
    char name[32];
    // Index 7 gives "/photo0007.bmp"; indices above 9999 simply take more digits, and any int fits
    // the buffer.
    std::snprintf(name, sizeof name, "/photo%04d.bmp", index);
    return Folder() + name;
}

bool CSliceStack::Store(const cv::Mat& slice, int index)
{
    const std::string name = FileName(index);
    // Counts attempts, not the highest index: Load reaches every slice only if indices 0 to n - 1
    // are each stored.
    ++m_count;
    return cv::imwrite(name, slice);
}

bool CSliceStack::Load(int index, cv::Mat& slice) const
{
    if (index < 0 || index >= m_count.load())
        return false;
    // A stored slice is an 8-bit BMP, which the image library writes only
    // while the whole file's size fits in a signed 32-bit number.
    std::string bytes;
    const std::size_t cap = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (!FileSystem::ReadRegularFile(FileName(index), bytes, cap))
        return false;
    // Wraps the bytes without copying them, so they must outlive the decoding. The caller's image
    // is assigned only after that succeeds.
    cv::Mat raw(1, static_cast<int>(bytes.size()), CV_8UC1, bytes.data());
    cv::Mat decoded = cv::imdecode(raw, cv::IMREAD_GRAYSCALE);
    if (decoded.empty())
        return false;
    slice = decoded;
    return true;
}

void CSliceStack::StoreCube(InclusionScan::IVoxelCube& cube)
{
    if (m_count.load() != 0)
        Reset();
    const int rows = static_cast<int>(cube.GetVoxelsCount(1));
    const int columns = static_cast<int>(cube.GetVoxelsCount(0));
    // Slices are written concurrently, so a failure is only flagged there and thrown once, after
    // RunOnSlices returns.
    std::atomic<bool> failed{false};
    RunOnSlices(0, static_cast<int>(cube.GetVoxelsCount(2)), [&](int z) {
        cv::Mat slice(rows, columns, CV_8UC1);
        cube.GetCubeLayer(static_cast<std::size_t>(z), slice.data, slice.step);
        if (!Store(slice, z))
            failed = true;
    });
    if (failed)
        INCLUSIONSCAN_THROW("CSliceStack::StoreCube - a slice cannot be written");
}

}  // namespace inclusionscan
