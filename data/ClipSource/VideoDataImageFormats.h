// The image-set sources of the five formats: they differ only in their file
// mask and in the probes that check a file's format and read its size. jps
// and pns (stereo pairs side by side) are jpg and png under another mask.
#pragma once

#include "JpegPicture.h"
#include "VideoDataImage.h"

namespace clipsource {

class CVideoDataImageBMP : public CVideoDataImage {
public:
    const char* GetFileMask() override { return "*.bmp"; }
    bool GetImageInfo(const std::string& path, int* width, int* height, int* bitsPerPixel, int* channels) override;
    bool CheckFormat(const std::string& path) override;
    std::string FormatRefusal() override;
    // Bitmaps carry no metadata.
    int GetFrameMetadataInternal(unsigned index, qvl::ISimpleMap** out) override;
};

class CVideoDataImageJPG : public CVideoDataImage {
public:
    const char* GetFileMask() override { return "*.jpg"; }
    // The values of the preceding CheckFormat; the file is not read again.
    bool GetImageInfo(const std::string& path, int* width, int* height, int* bitsPerPixel, int* channels) override;
    bool CheckFormat(const std::string& path) override;
    // libjpeg's own text of why.
    std::string FormatRefusal() override;

private:
    JpegPicture m_jpegInfo;
};

class CVideoDataImagePNG : public CVideoDataImage {
public:
    const char* GetFileMask() override { return "*.png"; }
    bool GetImageInfo(const std::string& path, int* width, int* height, int* bitsPerPixel, int* channels) override;
    bool CheckFormat(const std::string& path) override;
    std::string FormatRefusal() override;
};

class CVideoDataImageJPS : public CVideoDataImageJPG {
public:
    const char* GetFileMask() override { return "*.jps"; }
};

class CVideoDataImagePNS : public CVideoDataImagePNG {
public:
    const char* GetFileMask() override { return "*.pns"; }
};

}  // namespace clipsource
