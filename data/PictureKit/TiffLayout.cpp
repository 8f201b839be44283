#include "TiffLayout.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

namespace PictureKit {

namespace {

enum Tag : unsigned {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kPlanarConfiguration = 284,
    kTileWidth = 322,
    kTileLength = 323,
};

class Reader {
public:
    Reader(const std::string& bytes, bool bigEndian) : m_bytes(bytes), m_big(bigEndian) {}
    bool Has(uint64_t at, uint64_t length) const { return at <= m_bytes.size() && length <= m_bytes.size() - at; }
    uint64_t Unsigned(uint64_t at, unsigned length) const
    {
        uint64_t value = 0;
        for (unsigned i = 0; i < length; ++i) {
            const uint64_t byte = static_cast<unsigned char>(m_bytes[size_t(at + (m_big ? i : length - 1 - i))]);
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    const std::string& m_bytes;
    bool m_big;
};

// The bytes of one value of a TIFF field type; 0 for a type no reader knows.
unsigned TypeBytes(unsigned type)
{
    switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
        return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
        return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
    case 13:  // IFD
        return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
    case 16:  // LONG8
    case 17:  // SLONG8
    case 18:  // IFD8
        return 8;
    default:
        return 0;
    }
}

// The reader takes sizes of any integer type; a negative one, read here as
// a huge unsigned number, is refused either way.
bool IsInteger(unsigned type)
{
    switch (type) {
    case 1:
    case 3:
    case 4:
    case 6:
    case 8:
    case 9:
    case 13:
    case 16:
    case 17:
    case 18:
        return true;
    default:
        return false;
    }
}

uint64_t Saturated(unsigned __int128 value) { return value > UINT64_MAX ? UINT64_MAX : uint64_t(value); }

// Bytes of `rows` rows of `width` pixels of `bits` bits, each row whole bytes.
uint64_t BlockBytes(uint64_t width, uint64_t rows, uint64_t bits)
{
    const unsigned __int128 rowBytes = (static_cast<unsigned __int128>(width) * bits + 7) / 8;
    return Saturated(rowBytes * rows);
}

// The bytes as a file for libtiff, read only.
struct MemoryFile {
    const std::string& bytes;
    toff_t at = 0;
};

tsize_t ReadMemory(thandle_t handle, tdata_t buffer, tsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    const toff_t left = file->at < file->bytes.size() ? file->bytes.size() - file->at : 0;
    const toff_t count = std::min<toff_t>(toff_t(size < 0 ? 0 : size), left);
    std::memcpy(buffer, file->bytes.data() + file->at, size_t(count));
    file->at += count;
    return tsize_t(count);
}

tsize_t WriteNothing(thandle_t, tdata_t, tsize_t) { return 0; }

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(handle);
    const toff_t base = whence == SEEK_CUR ? file->at : whence == SEEK_END ? toff_t(file->bytes.size()) : 0;
    file->at = base + offset;
    return file->at;
}

int CloseNothing(thandle_t) { return 0; }

toff_t MemorySize(thandle_t handle) { return toff_t(static_cast<MemoryFile*>(handle)->bytes.size()); }

int MapNothing(thandle_t, tdata_t*, toff_t*) { return 0; }

void UnmapNothing(thandle_t, tdata_t, toff_t) {}

}  // namespace

bool ReadTiffSampleLayout(const std::string& bytes, unsigned* bitsPerSample, unsigned* samplesPerPixel)
{
    MemoryFile file{bytes};
    TIFF* tiff = TIFFClientOpen("memory", "rm", &file, ReadMemory, WriteNothing, SeekMemory, CloseNothing, MemorySize,
                                MapNothing, UnmapNothing);
    if (tiff == nullptr)
        return false;
    uint16_t bits = 1, samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFClose(tiff);
    *bitsPerSample = bits;
    *samplesPerPixel = samples;
    return true;
}

bool MeasureTiffBlock(const std::string& bytes, TiffBlock* out)
{
    if (bytes.size() < 8 || !(bytes.compare(0, 2, "II") == 0 || bytes.compare(0, 2, "MM") == 0))
        return false;
    const Reader read(bytes, bytes[0] == 'M');
    const uint64_t version = read.Unsigned(2, 2);
    bool big = false;
    uint64_t directory = 0;
    if (version == 42) {
        directory = read.Unsigned(4, 4);
    } else if (version == 43) {
        if (bytes.size() < 16 || read.Unsigned(4, 2) != 8 || read.Unsigned(6, 2) != 0)
            return false;
        big = true;
        directory = read.Unsigned(8, 8);
    } else {
        return false;
    }
    const unsigned countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, valueBytes = big ? 8 : 4;
    if (!read.Has(directory, countBytes))
        return false;
    const uint64_t entries = read.Unsigned(directory, countBytes);
    // The whole table with its link to the next directory lies in the file;
    // that bounds what a reader allocates for it.
    if (entries == 0 || entries > (bytes.size() - directory) / entryBytes ||
        !read.Has(directory + countBytes, entries * entryBytes + valueBytes))
        return false;

    // A field given twice is taken at its larger value, whichever of the
    // two the reader keeps: the block is measured from above.
    uint64_t width = 0, length = 0, bits = 0, samples = 0, rowsPerStrip = 0, tileWidth = 0, tileLength = 0;
    bool bitsGiven = false, samplesGiven = false, rowsGiven = false, tiled = false, contiguous = false;
    bool planarGiven = false;
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t at = directory + countBytes + i * entryBytes;
        const unsigned tag = unsigned(read.Unsigned(at, 2));
        const unsigned type = unsigned(read.Unsigned(at + 2, 2));
        const uint64_t count = read.Unsigned(at + 4, valueBytes);
        const uint64_t valueAt = at + 4 + valueBytes;
        const unsigned size = TypeBytes(type);
        const bool measured = tag == kImageWidth || tag == kImageLength || tag == kBitsPerSample ||
                              tag == kSamplesPerPixel || tag == kRowsPerStrip || tag == kPlanarConfiguration ||
                              tag == kTileWidth || tag == kTileLength;
        if (!measured || size == 0 || count == 0 || !IsInteger(type))
            continue;
        // Values that do not fit the entry lie elsewhere in the file. Those
        // of other fields are the reader's to skip: it reads no more of
        // them than the file holds.
        uint64_t first = valueAt;
        if (count > valueBytes / size) {
            first = read.Unsigned(valueAt, valueBytes);
            if (!read.Has(first, size))
                return false;
        }
        const uint64_t value = read.Unsigned(first, size);
        switch (tag) {
        case kImageWidth:
            width = std::max(width, value);
            break;
        case kImageLength:
            length = std::max(length, value);
            break;
        case kBitsPerSample:
            bits = std::max(bits, value);
            bitsGiven = true;
            break;
        case kSamplesPerPixel:
            samples = std::max(samples, value);
            samplesGiven = true;
            break;
        case kRowsPerStrip:
            // 0 stands for the whole picture, as no rows at all would.
            rowsPerStrip = value == 0 ? UINT64_MAX : std::max(rowsPerStrip, value);
            rowsGiven = true;
            break;
        case kPlanarConfiguration:
            contiguous = contiguous || value != 2;
            planarGiven = true;
            break;
        case kTileWidth:
            tiled = true;
            tileWidth = std::max(tileWidth, value);
            break;
        case kTileLength:
            tiled = true;
            tileLength = std::max(tileLength, value);
            break;
        default:
            break;
        }
    }
    if (!bitsGiven)
        bits = 1;
    if (!samplesGiven)
        samples = 1;
    if (!rowsGiven)
        rowsPerStrip = UINT64_MAX;
    const bool planar = planarGiven && !contiguous;
    TiffBlock block;
    block.tiled = tiled;
    block.bitsPerPixel = planar ? bits : Saturated(static_cast<unsigned __int128>(bits) * samples);
    if (tiled) {
        block.width = tileWidth != 0 ? tileWidth : width;
        block.height = tileLength != 0 ? tileLength : length;
    } else {
        // A strip never holds more rows than the picture has.
        block.width = width;
        block.height = std::min(rowsPerStrip, length);
    }
    block.bytes = BlockBytes(block.width, block.height, block.bitsPerPixel);
    *out = block;
    return true;
}

}  // namespace PictureKit
