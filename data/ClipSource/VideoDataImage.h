// A video whose frames are image files, one file per frame in natural name
// order: from one opened file every file of its format in its folder, from
// several files exactly those. The set checks that its files agree in
// format, resolution and channels, reads frames through the image file
// utilities and per-frame metadata through a metadata reader over the set.
#pragma once

#include "VideoData.h"

#include <vk/IMetadataFactory.h>

#include <mutex>
#include <string>
#include <vector>

namespace clipsource {

class CVideoDataImage : public CVideoData {
public:
    CVideoDataImage() = default;
    ~CVideoDataImage() override;

    // Fills the set once, right after construction: with one path, every
    // file of the format in its folder. 0, or -1 with errorText naming the
    // first file, in name order, that disagrees with those before it, or
    // the first file itself and why it cannot be read.
    int OpenFiles(const std::vector<std::string>& paths, std::string& errorText);

    int GetFrameCount() override;
    int GetFrameSize(int* width, int* height) override;
    int getColorDataInternal(unsigned index, qvl::IConstImage** out) override;
    int getRawDataInternal(unsigned index, qvl::IConstImage** out) override;
    int GetFrameMetadataInternal(unsigned index, qvl::ISimpleMap** out) override;
    int GetMetadata(qvl::ISimpleMap** out) override;
    int SetMetadata(qvl::ISimpleMap* map) override;
    int IsRaw(bool* out) override;
    int IsMultiFile(bool* out) override;
    int GetFileNames(qvl::ICollection** out) override;

    virtual const char* GetFileMask() = 0;
    virtual bool GetImageInfo(const std::string& path, int* width, int* height, int* bitsPerPixel, int* channels) = 0;
    virtual bool CheckFormat(const std::string& path) = 0;
    // Why the last CheckFormat refused the file, told after "File 'name' "
    // with no full stop.
    virtual std::string FormatRefusal() { return "cannot be read as a picture of its type"; }

    const std::vector<std::string>& Files() const { return m_files; }

protected:
    int CreateMetadataReader(const std::vector<std::string>& files);

private:
    // "" when the file agrees with the set so far, else the reason.
    std::string CheckFile(const std::string& path, bool first);

    std::vector<std::string> m_files;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
    int m_channels = 0;
    qvl::Ref<vk::IMetadataReader1> m_metadataReader;
    qvl::Ref<qvl::ISimpleMap> m_metadata;
    // Guards the metadata.
    std::mutex m_metadataMutex;
};

}  // namespace clipsource
