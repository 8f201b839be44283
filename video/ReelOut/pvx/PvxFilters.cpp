#include "PvxFilters.h"

#include <algorithm>

namespace pvx {

namespace {

int Channels(int format) { return BytesPerPixel(format, kUInt8); }

void Bilinear(const Image& source, Image& destination, int channels)
{
    const int W = source.width;
    const int H = source.height;
    const int w = destination.width;
    const int h = destination.height;
    const long long stepX = (static_cast<long long>(W - 1) * 32768) / std::max(w - 1, 1);
    const long long stepY = (static_cast<long long>(H - 1) * 32768) / std::max(h - 1, 1);
    long long py = 0;
    for (int y = 0; y < h; ++y, py += stepY) {
        const int y0 = static_cast<int>(py >> 15);
        const int fy = static_cast<int>(py & 32767);
        const int y1 = y0 < H - 1 ? y0 + 1 : y0;
        const uint8_t* top = source.rows[y0];
        const uint8_t* bottom = source.rows[y1];
        uint8_t* out = destination.rows[y];
        long long px = 0;
        for (int x = 0; x < w; ++x, px += stepX) {
            const int x0 = static_cast<int>(px >> 15);
            const int fx = static_cast<int>(px & 32767);
            const int x1 = x0 < W - 1 ? x0 + 1 : x0;
            const int wTR = (fx * (32768 - fy)) >> 15;
            const int wTL = 32768 - fy - wTR;
            const int wBR = static_cast<int>((static_cast<long long>(fx) * fy) >> 15);
            const int wBL = fy - wBR;
            for (int c = 0; c < channels; ++c) {
                const long long sum = static_cast<long long>(wTL) * top[x0 * channels + c] +
                                      static_cast<long long>(wTR) * top[x1 * channels + c] +
                                      static_cast<long long>(wBL) * bottom[x0 * channels + c] +
                                      static_cast<long long>(wBR) * bottom[x1 * channels + c];
                out[x * channels + c] = static_cast<uint8_t>(sum >> 15);
            }
        }
    }
}

void Nearest(const Image& source, Image& destination, int channels)
{
    const long long stepX = (static_cast<long long>(source.width) << 16) / destination.width;
    const long long stepY = (static_cast<long long>(source.height) << 16) / destination.height;
    long long py = 0;
    for (int y = 0; y < destination.height; ++y, py += stepY) {
        const uint8_t* in = source.rows[py >> 16];
        uint8_t* out = destination.rows[y];
        long long px = 0;
        for (int x = 0; x < destination.width; ++x, px += stepX)
            std::copy_n(in + (px >> 16) * channels, channels, out + x * channels);
    }
}

}  // namespace

bool CanConvert(int from, int to)
{
    const bool threeChannel = (from == kRgb && to == kBgr) || (from == kBgr && to == kRgb);
    const bool fromGrey = from == kLuminance && (to == kRgb || to == kBgr);
    return threeChannel || fromGrey;
}

bool ConvertFormat(Image& image, int format)
{
    if (!image.valid || image.sampleType != kUInt8 || !CanConvert(image.format, format))
        return false;
    if (image.format != kLuminance) {
        for (int y = 0; y < image.height; ++y) {
            uint8_t* row = image.rows[y];
            for (int x = 0; x < image.width; ++x)
                std::swap(row[x * 3], row[x * 3 + 2]);
        }
        image.format = format;
        return true;
    }
    SimpleImage grey;
    if (!CopyFrom(grey, image) ||
        !image.Create(image.width, image.height, format, image.sampleType, image.rowOrder, image.gamma))
        return false;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x)
            std::fill_n(image.rows[y] + x * 3, 3, grey.rows[y][x]);
    }
    return true;
}

bool FilterResize::Apply(const Image& source, Image& destination) const
{
    if (m_width < 1 || m_height < 1 || !source.valid || source.sampleType != kUInt8)
        return false;
    if (m_width == source.width && m_height == source.height)
        return &source == &destination || CopyFrom(destination, source);
    if (&source == &destination)
        return false;
    if (!destination.Create(m_width, m_height, source.format, source.sampleType, source.rowOrder, source.gamma))
        return false;
    const int channels = Channels(source.format);
    if (m_kernel == 1)
        Nearest(source, destination, channels);
    else if (m_kernel == 2)
        Bilinear(source, destination, channels);
    else
        return false;
    return true;
}

}  // namespace pvx
