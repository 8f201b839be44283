// Feeds arbitrary bytes to the image-file road as the loaders take it: the
// header probe under each accepted extension, then the decode and the
// conversion into every requested layout, with the limits of every read.
#include "BitmapConverter.h"
#include "QvlException.h"

#include <PictureKit/IPictureKit.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace {

PictureKit::CBitmapConverter& Converter()
{
    static PictureKit::CBitmapConverter converter = [] {
        FreeImage_SetOutputMessage([](FREE_IMAGE_FORMAT, const char*) {});
        PictureKit::CBitmapConverter built;
        built.Build();
        return built;
    }();
    return converter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the name the bytes come under and the layout asked for.
    static const char* const kNames[] = {"a.jpg", "a.jps", "a.tif", "a.png", "a.pns", "a.bmp", "a.dng", "a.gif"};
    static const int kFormats[] = {qvl::IF_RGB, qvl::IF_BGR, qvl::IF_RGBA};
    const std::string name = kNames[data[0] % 8];
    const int requested = kFormats[(data[0] / 8) % 3];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        uint64_t pixels = 0;
        const FREE_IMAGE_FORMAT format = PictureKit::CBitmapConverter::Probe(bytes, name, &pixels);
        // Pictures up to the limit only cost time and memory here; their
        // decodes take the same paths as small ones.
        if (pixels > (1u << 20))
            return 0;
        PictureKit::CBitmapConverter::Bitmap bitmap;
        Converter().Decode(bytes, format, requested, name, &bitmap);
        const unsigned width = FreeImage_GetWidth(bitmap.handle);
        const unsigned height = FreeImage_GetHeight(bitmap.handle);
        const int bits =
            qvl::GetImageRepresentationBytes(bitmap.repres) * qvl::GetImageFormatChannelsCount(requested) * 8;
        const size_t stride = size_t(width) * size_t(bits / 8);
        // Exactly the rows the image would hold, so that the sanitizer sees
        // any copy past them.
        std::vector<uint8_t> buffer(stride * height);
        PictureKit::CBitmapConverter::CopyRows(bitmap.handle, buffer.data(), int(stride), bits, true);
    } catch (const PictureKit::CQvlException&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
