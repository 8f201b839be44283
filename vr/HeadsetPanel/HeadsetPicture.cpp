/*
 * Turns an image into a picture of 8-bit samples in three or four channels with rows packed
 * tightly. Format and sample size are checked first, then the pixels and the stride, and the pixel
 * pointer is set only once all of these pass. A picture already in that form is handed on by
 * pointer; others are rewritten row by row into the picture's own buffer, without the row padding.
 */
#include "HeadsetPicture.h"

#include <cstdint>
#include <cstring>

namespace {

// Sample bytes by data type code; 0 for those the headset cannot take.
int SampleBytes(int dataType)
{
    switch (dataType) {
    case qvl::IR_8U:
        return 1;
    case qvl::IR_16U:
        return 2;
    default:
        return 0;
    }
}

}  // namespace

int PrepareHeadsetPicture(qvl::IConstImage* image, HeadsetPicture& out)
{
    // Clearing first drops any earlier picture, so a refused image leaves the pixel pointer null.
    out = HeadsetPicture();
    if (image == nullptr)
        return -4;
    const int format = image->GetFormat();
    const int sample = SampleBytes(image->GetRepres());
    int channels = 0;
    switch (format) {
    case qvl::IF_GRAY:
        channels = 1;
        out.format = GL_RGB;
        break;
    case qvl::IF_RGB:
        channels = 3;
        out.format = GL_RGB;
        break;
    case qvl::IF_BGR:
        channels = 3;
        out.format = GL_BGR;
        break;
    case qvl::IF_RGBA:
        channels = 4;
        out.format = GL_RGBA;
        break;
    default:
        return -11;
    }
    if (sample == 0)
        return -11;
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const auto* data = static_cast<const unsigned char*>(image->GetData());
    if (data == nullptr || width <= 0 || height <= 0)
        return -4;
    // A 16-bit RGB row of 10 pixels needs 10 * 3 * 2 = 60 bytes; whatever the stride adds beyond
    // that is padding.
    const size_t rowBytes = static_cast<size_t>(width) * channels * sample;
    const size_t stride = static_cast<size_t>(image->GetStride());
    if (stride < rowBytes)
        return -7;
    out.width = width;
    out.height = height;
    if (channels > 1 && sample == 1 && stride == rowBytes) {
        // Nothing is copied here, so the picture is usable only as long as the image keeps these
        // pixels.
        out.pixels = data;
        return 0;
    }

    const int outChannels = channels == 1 ? 3 : channels;
    out.converted.resize(static_cast<size_t>(width) * height * outChannels);
    unsigned char* to = out.converted.data();
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + stride * y;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                unsigned char value;
                if (sample == 2) {
                    uint16_t wide;
                    // Copying the bytes avoids any need for an aligned address. The shift then
                    // keeps the high byte: 0x12F0 becomes 0x12.
                    std::memcpy(&wide, row + (static_cast<size_t>(x) * channels + c) * 2, sizeof wide);
                    value = static_cast<unsigned char>(wide >> 8);
                } else {
                    value = row[static_cast<size_t>(x) * channels + c];
                }
                if (channels == 1) {
                    to[0] = to[1] = to[2] = value;
                    to += 3;
                } else {
                    *to++ = value;
                }
            }
    }
    out.pixels = out.converted.data();
    return 0;
}
