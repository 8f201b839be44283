#include "BitmapConverter.h"

#include "QvlException.h"
#include "TiffLayout.h"

#include <FileHeaders/PictureHeader.h>
#include <PictureKit/IPictureKit.h>
#include <PictureKit/PictureLimits.h>
#include <qvl/utils/FileSystem.h>

#include <cstring>
#include <utility>

namespace PictureKit {

namespace {

std::string Unreadable(const std::string& path) { return "Cannot read image from \"" + path + "\"."; }

int LoadFlags(FREE_IMAGE_FORMAT format) { return format == FIF_JPEG ? JPEG_FAST : 0; }

// A read-only FreeImage stream over bytes held by the caller.
class MemoryStream {
public:
    explicit MemoryStream(const std::string& bytes)
        : m_memory(FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), DWORD(bytes.size())))
    {
        if (m_memory == nullptr)
            throw std::bad_alloc();
    }
    ~MemoryStream() { FreeImage_CloseMemory(m_memory); }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    FIMEMORY* Get() const { return m_memory; }

private:
    FIMEMORY* m_memory;
};

}  // namespace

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
    // Bitmaps of fewer than 8 bits (palettes of 1 and 4 bits) have no
    // entry: they are not read.
}

// The bytes of one decoded sample of the bitmap type.
uint64_t CBitmapConverter::SampleBytes(FREE_IMAGE_TYPE type)
{
    switch (type) {
    case FIT_BITMAP:
        return 1;
    case FIT_UINT16:
    case FIT_INT16:
    case FIT_RGB16:
    case FIT_RGBA16:
        return 2;
    case FIT_DOUBLE:
    case FIT_COMPLEX:
        return 8;
    default:
        return 4;
    }
}

std::string CBitmapConverter::ReadFile(const std::string& path)
{
    std::string bytes;
    if (!FileSystem::ReadRegularFile(path, bytes, size_t(kMaxPictureFileBytes)))
        PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path));
    return bytes;
}

FREE_IMAGE_FORMAT CBitmapConverter::Probe(const std::string& bytes, const std::string& path, uint64_t* pixels)
{
    if (bytes.empty() || bytes.size() > kMaxPictureFileBytes)
        PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path));
    fileheaders::MemorySource source(bytes);
    const FREE_IMAGE_FORMAT format = fileheaders::PictureFormat(source, path);
    if (format == FIF_UNKNOWN)
        PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path));
    if (!FreeImage_FIFSupportsReading(format) || !FreeImage_FIFSupportsNoPixels(format))
        PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path));
    // A picture's size against the limits, with the reason when it is refused.
    const auto checkSize = [&path](uint64_t width, uint64_t height, uint64_t bits, uint64_t sampleBytes) {
        if (width * height > kMaxPicturePixels)
            PK_RAISE(PK_UNREADABLE_IMAGE, "Cannot read image from \"" + path + "\": its " + std::to_string(width) +
                                              " x " + std::to_string(height) + " pixels are more than the limit of " +
                                              std::to_string(kMaxPicturePixels) + ".");
        const uint64_t road = PictureRoadBytes(width, height, bits, sampleBytes);
        if (road > kMaxPictureRoadBytes)
            PK_RAISE(PK_UNREADABLE_IMAGE, "Cannot read image from \"" + path + "\": its " + std::to_string(width) +
                                              " x " + std::to_string(height) + " pixels of " + std::to_string(bits) +
                                              " bits would take " + std::to_string(road >> 20) +
                                              " MiB to read and show, more than the limit of " +
                                              std::to_string(kMaxPictureRoadBytes >> 20) + " MiB.");
    };
    if (format == FIF_JPEG) {
        // Checked from the frame header, read from the bytes before the JPEG
        // library sees them: even a header-only load starts its
        // decompressor, which allocates for the whole frame. A JPEG whose
        // frame header cannot be found by its segments is no picture.
        fileheaders::PictureSize frame;
        if (fileheaders::ReadJpegFrame(source, &frame) != fileheaders::HeaderRead::Sized)
            PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path));
        checkSize(frame.width, frame.height, frame.components * 8, 1);
    }
    MemoryStream memory(bytes);
    Bitmap header;
    header.handle = FreeImage_LoadFromMemory(format, memory.Get(), LoadFlags(format) | FIF_LOAD_NOPIXELS);
    if (header.handle == nullptr)
        PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path));
    const uint64_t width = FreeImage_GetWidth(header.handle);
    const uint64_t height = FreeImage_GetHeight(header.handle);
    if (width == 0 || height == 0)
        PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path));
    const uint64_t bits = FreeImage_GetBPP(header.handle);
    const uint64_t sampleBytes = SampleBytes(FreeImage_GetImageType(header.handle));
    checkSize(width, height, bits, sampleBytes);
    if (format == FIF_TIFF) {
        // The TIFF reader allocates a whole tile or strip of the size that
        // the directory declares before it reads one, whatever the picture's
        // own size: that block is one more copy on the road.
        TiffBlock block;
        if (!MeasureTiffBlock(bytes, &block))
            PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path));
        // A picture of one bit per sample has one sample a pixel: on some
        // that declare more the image reader aborts the program. The layout
        // is the one libtiff reads for it, ignored fields taking defaults.
        unsigned sampleBits = 0, samples = 0;
        if (ReadTiffSampleLayout(bytes, &sampleBits, &samples) && sampleBits == 1 && samples > 1)
            PK_RAISE(PK_UNREADABLE_IMAGE, "Cannot read image from \"" + path +
                                              "\": a picture of one bit per sample has no " + std::to_string(samples) +
                                              " samples per pixel.");
        const uint64_t road = PictureRoadBytes(width, height, bits, sampleBytes);
        if (block.bytes > kMaxPictureRoadBytes - road)
            PK_RAISE(PK_UNREADABLE_IMAGE,
                     "Cannot read image from \"" + path + "\": " + (block.tiled ? "a tile" : "a strip") + " of " +
                         std::to_string(block.width) + " x " + std::to_string(block.height) + " pixels of " +
                         std::to_string(block.bitsPerPixel) + " bits would take " + std::to_string(block.bytes >> 20) +
                         " MiB to read, more than its picture of " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels leaves of the limit of " +
                         std::to_string(kMaxPictureRoadBytes >> 20) + " MiB.");
    }
    if (pixels != nullptr)
        *pixels = width * height;
    return format;
}

void CBitmapConverter::LoadAndConvert(const std::string& path, int requestedFormat, Bitmap* out) const
{
    const std::string bytes = ReadFile(path);
    Decode(bytes, Probe(bytes, path), requestedFormat, path, out);
}

void CBitmapConverter::Decode(const std::string& bytes, FREE_IMAGE_FORMAT format, int requestedFormat,
                              const std::string& path, Bitmap* out) const
{
    const std::string unreadable = Unreadable(path);
    {
        MemoryStream memory(bytes);
        out->handle = FreeImage_LoadFromMemory(format, memory.Get(), LoadFlags(format));
    }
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
