#include "BitmapConverter.h"

#include "QvlException.h"

#include <PictureKit/IPictureKit.h>

#include <sys/stat.h>

#include <cstring>
#include <utility>

namespace PictureKit {

void CBitmapConverter::Build()
{
    using qvl::IF_BGR;
    using qvl::IF_RGB;
    using qvl::IF_RGBA;
    using qvl::IR_16U;
    using qvl::IR_8U;
    // FreeImage keeps 8-bit colour as blue, green, red (alpha) in memory and
    // 16-bit colour as red, green, blue (alpha). An 8-bit bitmap, grey or
    // with a palette, expands to blue-first pixels like every other 8-bit
    // bitmap: it needs the exchange for the red-first formats too.
    m_table = {
        {{FIT_BITMAP, 8, IF_RGB}, {TO_24, true, IR_8U}},        {{FIT_BITMAP, 16, IF_RGB}, {TO_24, true, IR_8U}},
        {{FIT_BITMAP, 24, IF_RGB}, {KEEP, true, IR_8U}},        {{FIT_BITMAP, 32, IF_RGB}, {TO_24, true, IR_8U}},
        {{FIT_RGB16, 48, IF_RGB}, {KEEP, false, IR_16U}},       {{FIT_UINT16, 16, IF_RGB}, {TO_RGB16, false, IR_16U}},
        {{FIT_RGBA16, 64, IF_RGB}, {TO_RGB16, false, IR_16U}},  {{FIT_BITMAP, 8, IF_BGR}, {TO_24, false, IR_8U}},
        {{FIT_BITMAP, 16, IF_BGR}, {TO_24, false, IR_8U}},      {{FIT_BITMAP, 24, IF_BGR}, {KEEP, false, IR_8U}},
        {{FIT_BITMAP, 32, IF_BGR}, {TO_24, false, IR_8U}},      {{FIT_RGB16, 48, IF_BGR}, {KEEP, true, IR_16U}},
        {{FIT_UINT16, 16, IF_BGR}, {TO_RGB16, false, IR_16U}},  {{FIT_RGBA16, 64, IF_BGR}, {TO_RGB16, true, IR_16U}},
        {{FIT_BITMAP, 8, IF_RGBA}, {TO_32, true, IR_8U}},       {{FIT_BITMAP, 16, IF_RGBA}, {TO_32, true, IR_8U}},
        {{FIT_BITMAP, 24, IF_RGBA}, {TO_32, true, IR_8U}},      {{FIT_BITMAP, 32, IF_RGBA}, {KEEP, true, IR_8U}},
        {{FIT_RGB16, 48, IF_RGBA}, {TO_RGBA16, false, IR_16U}}, {{FIT_UINT16, 16, IF_RGBA}, {TO_RGBA16, false, IR_16U}},
        {{FIT_RGBA16, 64, IF_RGBA}, {KEEP, false, IR_16U}},
    };
}

FREE_IMAGE_FORMAT CBitmapConverter::FindFormat(const std::string& path)
{
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(path.c_str());
    return format;
}

void CBitmapConverter::LoadAndConvert(const std::string& path, FREE_IMAGE_FORMAT format, int requestedFormat,
                                      Bitmap* out) const
{
    const std::string unreadable = "Cannot read image from \"" + path + "\".";
    // Only regular files: a pipe or a device would block or never end.
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        PK_RAISE(PK_UNREADABLE_IMAGE, unreadable);
    if (format == FIF_UNKNOWN)
        format = FindFormat(path);
    if (format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format))
        out->handle = FreeImage_Load(format, path.c_str(), format == FIF_JPEG ? JPEG_FAST : 0);
    if (out->handle == nullptr)
        PK_RAISE(PK_UNREADABLE_IMAGE, unreadable);
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(out->handle);
    const unsigned bits = FreeImage_GetBPP(out->handle);
    auto found = m_table.find(Key(type, bits, requestedFormat));
    if (found == m_table.end())
        PK_RAISE(PK_UNREADABLE_IMAGE, unreadable);
    const Entry& entry = found->second;
    FIBITMAP* converted = nullptr;
    switch (entry.conversion) {
    case KEEP:
        break;
    case TO_24:
        converted = FreeImage_ConvertTo24Bits(out->handle);
        break;
    case TO_32:
        converted = FreeImage_ConvertTo32Bits(out->handle);
        break;
    case TO_RGB16:
        converted = FreeImage_ConvertToRGB16(out->handle);
        break;
    case TO_RGBA16:
        converted = FreeImage_ConvertToRGBA16(out->handle);
        break;
    }
    if (entry.conversion != KEEP) {
        if (converted == nullptr)
            PK_RAISE(PK_UNREADABLE_IMAGE, unreadable);
        FreeImage_Unload(out->handle);
        out->handle = converted;
    }
    if (entry.exchange) {
        const unsigned height = FreeImage_GetHeight(out->handle);
        const unsigned pixelBytes = FreeImage_GetBPP(out->handle) / 8;
        const unsigned lineBytes = FreeImage_GetLine(out->handle);
        for (unsigned y = 0; y < height; ++y) {
            BYTE* row = FreeImage_GetScanLine(out->handle, int(y));
            for (unsigned at = 0; at + pixelBytes <= lineBytes; at += pixelBytes) {
                if (entry.repres == qvl::IR_8U) {
                    std::swap(row[at], row[at + 2]);
                } else {
                    uint16_t* words = reinterpret_cast<uint16_t*>(row + at);
                    std::swap(words[0], words[2]);
                }
            }
        }
    }
    out->repres = entry.repres;
}

void CBitmapConverter::CopyRows(FIBITMAP* bitmap, void* buffer, int stride, int bitsPerPixel, bool topDown)
{
    // FreeImage keeps the bottom row first. Rows are copied as they are: the
    // bitmap's layout already matches the image's.
    const unsigned height = FreeImage_GetHeight(bitmap);
    const size_t rowBytes = size_t(FreeImage_GetWidth(bitmap)) * unsigned(bitsPerPixel) / 8;
    uint8_t* to = static_cast<uint8_t*>(buffer);
    for (unsigned y = 0; y < height; ++y) {
        const unsigned source = topDown ? height - 1 - y : y;
        std::memcpy(to + size_t(y) * size_t(stride), FreeImage_GetScanLine(bitmap, int(source)), rowBytes);
    }
}

}  // namespace PictureKit
