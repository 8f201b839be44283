#include "BitmapConverter.h"

#include "QvlException.h"
#include "TiffLayout.h"

#include <FileHeaders/PictureHeader.h>
#include <FileHeaders/RawHeader.h>
#include <PictureKit/IPictureKit.h>
#include <PictureKit/PictureLimits.h>
#include <qvl/utils/FileSystem.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace PictureKit {

namespace {

std::string Unreadable(const std::string& path) { return "Cannot read image from \"" + path + "\"."; }
std::string Unreadable(const std::string& path, const std::string& reason)
{
    return "Cannot read image from \"" + path + "\": " + reason + ".";
}

// Why a name is no file that a picture is read from, told from what the
// read's errno and the name's status say.
std::string WhyUnread(const std::string& path, int error)
{
    struct stat status;
    const bool known = ::stat(path.c_str(), &status) == 0;
    if (error == EFBIG) {
        const uint64_t mib = known ? (uint64_t(status.st_size) + (1u << 20) - 1) >> 20 : 0;
        return (known ? "its " + std::to_string(mib) + " MiB are" : "it is") + " more than a picture file may hold (" +
               std::to_string(kMaxPictureFileBytes >> 20) + " MiB)";
    }
    if (error == EINVAL && known && !S_ISREG(status.st_mode)) {
        const char* kind = S_ISDIR(status.st_mode)                              ? "a folder"
                           : S_ISFIFO(status.st_mode)                           ? "a FIFO"
                           : S_ISSOCK(status.st_mode)                           ? "a socket"
                           : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "a device"
                                                                                : "no file";
        return std::string("it is not a regular file but ") + kind;
    }
    if (error == ENOENT || error == ENOTDIR)
        return "it does not exist";
    if (error == EACCES || error == EPERM)
        return "it may not be read";
    return std::string("it cannot be read (") + std::strerror(error) + ")";
}

int LoadFlags(FREE_IMAGE_FORMAT format) { return format == FIF_JPEG ? JPEG_FAST : 0; }

// A bitmap read by the image library from the bytes, as its reader for the
// format reads them; a TIFF with its thumbnails hidden, which that reader
// would decode beside the picture.
FIBITMAP* LoadBitmap(const std::string& bytes, FREE_IMAGE_FORMAT format, int flags)
{
    fileheaders::MemorySource memory(bytes);
    fileheaders::TiffWithoutThumbnails hidden(memory);
    FreeImageIO io = fileheaders::ImageLibraryCalls();
    fileheaders::ImageLibraryStream stream{format == FIF_TIFF ? static_cast<fileheaders::ByteSource*>(&hidden)
                                                              : static_cast<fileheaders::ByteSource*>(&memory)};
    return FreeImage_LoadFromHandle(format, &io, &stream, flags);
}

// A picture's size against the limits, with the reason when it is refused.
void CheckSize(const std::string& path, uint64_t width, uint64_t height, uint64_t bits, uint64_t sampleBytes)
{
    if (width * height > kMaxPicturePixels)
        PK_RAISE(PK_UNREADABLE_IMAGE,
                 Unreadable(path, "its " + std::to_string(width) + " x " + std::to_string(height) +
                                      " pixels are more than the limit of " + std::to_string(kMaxPicturePixels)));
    const uint64_t road = PictureRoadBytes(width, height, bits, sampleBytes);
    if (road > kMaxPictureRoadBytes)
        PK_RAISE(PK_UNREADABLE_IMAGE,
                 Unreadable(path, "its " + std::to_string(width) + " x " + std::to_string(height) + " pixels of " +
                                      std::to_string(bits) + " bits would take " + std::to_string(road >> 20) +
                                      " MiB to read and show, more than the limit of " +
                                      std::to_string(kMaxPictureRoadBytes >> 20) + " MiB"));
}

// A camera raw file's picture as LibRaw decodes it, 16-bit colour, against
// the limits, and beside it the embedded preview that the image library's
// raw reader reads for its metadata: LibRaw's copy of its bytes and the one
// it hands out, and for a preview in a file of its own, what the library's
// header read of that file allocates. A header read of a JPEG starts its
// decompressor, which allocates for the whole frame; one of a PNG or a BMP
// reads its header alone. The library reads the other formats in full, or
// with their thumbnails: the file is refused. The preview is unpacked here
// only where its bytes fit. The decoded picture's pixels.
uint64_t CheckRaw(const std::string& path, fileheaders::ByteSource& source)
{
    fileheaders::RawShape raw;
    if (fileheaders::ReadRawShape(source, &raw) != fileheaders::HeaderRead::Sized)
        PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path));
    CheckSize(path, raw.width, raw.height, 48, 2);
    const uint64_t left = kMaxPictureRoadBytes - PictureRoadBytes(raw.width, raw.height, 48, 2);
    uint64_t preview = 2 * raw.previewBytes;
    uint64_t width = raw.previewWidth, height = raw.previewHeight;
    fileheaders::RawShape unpacked;
    if (raw.previewBytes > 0 && preview <= left &&
        fileheaders::ReadRawShape(source, &unpacked, fileheaders::RawPreview::Read) == fileheaders::HeaderRead::Sized &&
        !unpacked.previewIsBitmap && !unpacked.preview.empty()) {
        fileheaders::MemorySource bytes(unpacked.preview);
        FreeImageIO io = fileheaders::ImageLibraryCalls();
        fileheaders::ImageLibraryStream stream{&bytes};
        const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, &stream, 0);
        fileheaders::PictureSize frame;
        if (format == FIF_JPEG && fileheaders::ReadJpegFrame(bytes, &frame) == fileheaders::HeaderRead::Sized) {
            width = frame.width;
            height = frame.height;
            preview += PictureRoadBytes(frame.width, frame.height, frame.components * 8, 1);
        } else if (format != FIF_UNKNOWN && format != FIF_JPEG && format != FIF_PNG && format != FIF_BMP) {
            PK_RAISE(PK_UNREADABLE_IMAGE,
                     Unreadable(path,
                                "its embedded preview is a picture file of a kind that would be read in full "
                                "beside it"));
        }
    }
    if (preview > left)
        PK_RAISE(PK_UNREADABLE_IMAGE,
                 Unreadable(path, "its embedded preview of " + std::to_string(width) + " x " + std::to_string(height) +
                                      " pixels would take " + std::to_string(preview >> 20) +
                                      " MiB to read beside it, more than its picture of " + std::to_string(raw.width) +
                                      " x " + std::to_string(raw.height) + " pixels leaves of the limit of " +
                                      std::to_string(kMaxPictureRoadBytes >> 20) + " MiB"));
    return raw.width * raw.height;
}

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
        PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path, WhyUnread(path, errno)));
    return bytes;
}

FREE_IMAGE_FORMAT CBitmapConverter::Probe(const std::string& bytes, const std::string& path, uint64_t* pixels)
{
    if (bytes.empty())
        PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path, "it is empty"));
    if (bytes.size() > kMaxPictureFileBytes)
        PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path, WhyUnread(path, EFBIG)));
    fileheaders::MemorySource source(bytes);
    const FREE_IMAGE_FORMAT format = fileheaders::PictureFormat(source, path);
    if (format == FIF_UNKNOWN)
        PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path));
    if (!FreeImage_FIFSupportsReading(format) || !FreeImage_FIFSupportsNoPixels(format))
        PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path));
    if (format == FIF_JPEG) {
        // Checked from the frame header, read from the bytes before the JPEG
        // library sees them: even a header-only load starts its
        // decompressor, which allocates for the whole frame. A JPEG whose
        // frame header cannot be found by its segments is no picture.
        fileheaders::PictureSize frame;
        if (fileheaders::ReadJpegFrame(source, &frame) != fileheaders::HeaderRead::Sized)
            PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path));
        CheckSize(path, frame.width, frame.height, frame.components * 8, 1);
    }
    if (format == FIF_RAW) {
        // The picture that LibRaw gives, stretched and turned as the header
        // says, read from LibRaw itself: the library's own header read would
        // unpack the embedded preview and read it as well.
        const uint64_t decoded = CheckRaw(path, source);
        if (pixels != nullptr)
            *pixels = decoded;
        return format;
    }
    Bitmap header;
    header.handle = LoadBitmap(bytes, format, LoadFlags(format) | FIF_LOAD_NOPIXELS);
    if (header.handle == nullptr)
        PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path));
    const uint64_t width = FreeImage_GetWidth(header.handle);
    const uint64_t height = FreeImage_GetHeight(header.handle);
    if (width == 0 || height == 0)
        PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path));
    const uint64_t bits = FreeImage_GetBPP(header.handle);
    const uint64_t sampleBytes = SampleBytes(FreeImage_GetImageType(header.handle));
    CheckSize(path, width, height, bits, sampleBytes);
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
            PK_RAISE(PK_UNREADABLE_IMAGE, Unreadable(path, "a picture of one bit per sample has no " +
                                                               std::to_string(samples) + " samples per pixel"));
        const uint64_t road = PictureRoadBytes(width, height, bits, sampleBytes);
        if (block.bytes > kMaxPictureRoadBytes - road)
            PK_RAISE(PK_UNREADABLE_IMAGE,
                     Unreadable(path, std::string(block.tiled ? "a tile" : "a strip") + " of " +
                                          std::to_string(block.width) + " x " + std::to_string(block.height) +
                                          " pixels of " + std::to_string(block.bitsPerPixel) + " bits would take " +
                                          std::to_string(block.bytes >> 20) +
                                          " MiB to read, more than its picture of " + std::to_string(width) + " x " +
                                          std::to_string(height) + " pixels leaves of the limit of " +
                                          std::to_string(kMaxPictureRoadBytes >> 20) + " MiB"));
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
    out->handle = LoadBitmap(bytes, format, LoadFlags(format));
    if (out->handle == nullptr)
        PK_RAISE(PK_UNREADABLE_IMAGE, unreadable);
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(out->handle);
    const unsigned bits = FreeImage_GetBPP(out->handle);
    // The picture decoded against the limits, whatever its header said: a
    // decoder may give a picture of another size than its header's.
    CheckSize(path, FreeImage_GetWidth(out->handle), FreeImage_GetHeight(out->handle), bits, SampleBytes(type));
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
