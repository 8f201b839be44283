/*
 * Connects the image sets of CVideoDataImage to the picture readers that probe a file and read its
 * size. The BMP and PNG classes hand the path on at each call and keep nothing between calls. The
 * JPG class keeps a JpegPicture that CheckFormat fills and that GetImageInfo and FormatRefusal
 * then read, so CheckFormat has to run first for the same file.
 */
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

// The probe takes only a file of "BM" with an info header of 40 or 12 bytes.
std::string CVideoDataImageBMP::FormatRefusal()
{
    return "cannot be read as a BMP picture: it holds no Windows bitmap header of 40 or 12 bytes";
}

int CVideoDataImageBMP::GetFrameMetadataInternal(unsigned, qvl::ISimpleMap**) { return qvl::STATUS_NOT_SUPPORTED; }

// The path is ignored: a call without a CheckFormat for this very file would answer for whichever
// file was opened last.
bool CVideoDataImageJPG::GetImageInfo(const std::string&, int* width, int* height, int* bitsPerPixel, int* channels)
{
    return m_jpegInfo.GetInfo(width, height, bitsPerPixel, channels);
}

bool CVideoDataImageJPG::CheckFormat(const std::string& path) { return m_jpegInfo.Open(path.c_str()); }

std::string CVideoDataImageJPG::FormatRefusal()
{
    const std::string& why = m_jpegInfo.Refusal();
    // The parentheses are needed because + binds tighter than ?:. With an empty reason the text
    // ends after "picture", with no colon left hanging.
    return "cannot be read as a JPEG picture" + (why.empty() ? std::string() : ": " + why);
}

bool CVideoDataImagePNG::GetImageInfo(const std::string& path, int* width, int* height, int* bitsPerPixel,
                                      int* channels)
{
    return PortableNetworkGraphics::GetImageInfo(path.c_str(), width, height, bitsPerPixel, channels);
}

bool CVideoDataImagePNG::CheckFormat(const std::string& path)
{
    return PortableNetworkGraphics::CheckFormat(path.c_str());
}

// The probe takes a file that it opens by its first eight bytes alone.
std::string CVideoDataImagePNG::FormatRefusal()
{
    return "cannot be read as a PNG picture: it does not start with the PNG signature";
}

}  // namespace clipsource
