/*
 * Answers two questions about a file on disk: whether it carries the PNG signature, and what size
 * and pixel layout its header declares. Both entry points open and close the file themselves and
 * share the signature check; the second then hands the same open stream to libpng, which carries
 * on where the check stopped reading.
 */
#include "PortableNetworkGraphics.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace PortableNetworkGraphics {

namespace {

const unsigned char kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

bool HasSignature(FILE* file)
{
    unsigned char bytes[8];
    return std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes && std::memcmp(bytes, kSignature, 8) == 0;
}

struct Info {
    png_uint_32 width;
    png_uint_32 height;
    int depth;
    int channels;
};

// Plain C-style on purpose: libpng leaves through longjmp on an error, which
// must not skip a destructor, so nothing here has one.
bool ReadInfo(FILE* file, Info* info)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop pngInfo = png_create_info_struct(png);
    if (pngInfo == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // An error in a later libpng call jumps back here with a nonzero value, so a damaged header
    // ends in this branch, which frees both structs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &pngInfo, nullptr);
        return false;
    }
    png_init_io(png, file);
    // HasSignature has already consumed these 8 bytes; without this call libpng would look for the
    // signature after them and fail.
    png_set_sig_bytes(png, 8);
    png_read_info(png, pngInfo);
    info->width = png_get_image_width(png, pngInfo);
    info->height = png_get_image_height(png, pngInfo);
    // No transformation is requested, so depth and channels are as stored: 8-bit RGBA gives 8 and
    // 4, hence 32 bits per pixel; an 8-bit palette image gives 1 channel and 8 bits.
    info->depth = png_get_bit_depth(png, pngInfo);
    info->channels = png_get_channels(png, pngInfo);
    png_destroy_read_struct(&png, &pngInfo, nullptr);
    return true;
}

}  // namespace

bool CheckFormat(const char* path)
{
    if (path == nullptr)
        return false;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    const bool matches = HasSignature(file);
    std::fclose(file);
    return matches;
}

bool GetImageInfo(const char* path, int* width, int* height, int* bitsPerPixel, int* channels)
{
    if (path == nullptr || width == nullptr || height == nullptr || bitsPerPixel == nullptr || channels == nullptr)
        return false;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    Info info{};
    const bool read = HasSignature(file) && ReadInfo(file, &info);
    std::fclose(file);
    if (!read)
        return false;
    *width = static_cast<int>(info.width);
    *height = static_cast<int>(info.height);
    *bitsPerPixel = info.depth * info.channels;
    *channels = info.channels;
    return true;
}

}  // namespace PortableNetworkGraphics
