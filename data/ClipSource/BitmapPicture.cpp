#include "BitmapPicture.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace BitmapPicture {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

uint32_t U32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct Header {
    unsigned char info[40];
    uint32_t infoSize = 0;
};

// The file header and the info header; false for anything but a bitmap with
// a 40- or 12-byte info header.
bool ReadHeader(const char* path, Header* header)
{
    if (path == nullptr)
        return false;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file)
        return false;
    unsigned char fileHeader[14];
    if (std::fread(fileHeader, 1, sizeof fileHeader, file.get()) != sizeof fileHeader)
        return false;
    if (U16(fileHeader) != 0x4D42)
        return false;
    if (std::fread(header->info, 1, 4, file.get()) != 4)
        return false;
    header->infoSize = U32(header->info);
    if (header->infoSize != 40 && header->infoSize != 12)
        return false;
    const size_t rest = header->infoSize - 4;
    return std::fread(header->info + 4, 1, rest, file.get()) == rest;
}

}  // namespace

bool CheckFormat(const char* path)
{
    Header header;
    return ReadHeader(path, &header);
}

bool GetImageInfo(const char* path, int* width, int* height, int* bitsPerPixel, int* channels)
{
    Header header;
    if (!ReadHeader(path, &header))
        return false;
    uint32_t w = 0, h = 0, bits = 0, bytesPerPixel = 0;
    if (header.infoSize == 40) {
        w = U32(header.info + 4);
        h = U32(header.info + 8);
        bits = U16(header.info + 14);
        const uint64_t pixels = static_cast<uint64_t>(w) * h;
        // The size is checked before it divides anything.
        if (pixels == 0)
            return false;
        bytesPerPixel = static_cast<uint32_t>(U32(header.info + 20) / pixels);
    } else {
        w = U16(header.info + 4);
        h = U16(header.info + 6);
        bits = U16(header.info + 10);
        if (static_cast<uint64_t>(w) * h == 0)
            return false;
        // A core header stores no image size: take the size its rows occupy
        // (padded to 4 bytes), so that equal layouts give equal figures in
        // both header forms.
        const uint64_t rowBytes = (static_cast<uint64_t>(w) * bits + 31) / 32 * 4;
        bytesPerPixel = static_cast<uint32_t>(rowBytes / w);
    }
    if (width == nullptr || height == nullptr || bitsPerPixel == nullptr || channels == nullptr)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    *bitsPerPixel = static_cast<int>(bits);
    *channels = static_cast<int>(bytesPerPixel);
    return true;
}

}  // namespace BitmapPicture
