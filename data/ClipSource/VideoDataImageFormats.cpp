#include "VideoDataImageFormats.h"

#include "BitmapPicture.h"
#include "PortableNetworkGraphics.h"

#include <qvl/Result.h>

namespace clipsource {

bool CVideoDataImageBMP::GetImageInfo(const std::string& path, int* width, int* height, int* bitsPerPixel,
                                      int* channels)
{
    return BitmapPicture::GetImageInfo(path.c_str(), width, height, bitsPerPixel, channels);
}

bool CVideoDataImageBMP::CheckFormat(const std::string& path) { return BitmapPicture::CheckFormat(path.c_str()); }

int CVideoDataImageBMP::GetFrameMetadataInternal(unsigned, qvl::ISimpleMap**) { return qvl::STATUS_NOT_SUPPORTED; }

bool CVideoDataImageJPG::GetImageInfo(const std::string&, int* width, int* height, int* bitsPerPixel, int* channels)
{
    return m_jpegInfo.GetInfo(width, height, bitsPerPixel, channels);
}

bool CVideoDataImageJPG::CheckFormat(const std::string& path) { return m_jpegInfo.Open(path.c_str()); }

bool CVideoDataImagePNG::GetImageInfo(const std::string& path, int* width, int* height, int* bitsPerPixel,
                                      int* channels)
{
    return PortableNetworkGraphics::GetImageInfo(path.c_str(), width, height, bitsPerPixel, channels);
}

bool CVideoDataImagePNG::CheckFormat(const std::string& path)
{
    return PortableNetworkGraphics::CheckFormat(path.c_str());
}

}  // namespace clipsource
