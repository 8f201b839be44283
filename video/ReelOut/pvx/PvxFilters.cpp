/*
 * Converts pvx images between pixel formats, resizes them and chains such steps. A filter reads
 * the source, calls Create on the destination for the new geometry and then walks both images row
 * by row through their row tables. The sample type is known only at run time, so most loops are
 * generic lambdas that ForSampleType instantiates for the matching C++ type. ChangeFormatFilter
 * picks a filter or a chain by its pair of formats, and ConvertFormat wraps it for in-place use.
 * In-place runs go through a temporary image, because creating the destination may free pixels
 * that are still to be read.
 */
#include "PvxFilters.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace pvx {

namespace {

// Runs body<T> with the sample type's C++ type; false for a type that the
// caller does not handle.
template <class Body>
bool ForSampleType(int sampleType, bool withInt32, Body&& body)
{
    // The value handed to body carries nothing but its type; the lambdas recover it with
    // decltype(sample).
    switch (sampleType) {
    case kUInt8:
        body(uint8_t{});
        return true;
    case kUInt16:
        body(uint16_t{});
        return true;
    case kInt32:
        // 32-bit integers are opt-in. FilterRGB2BGR passes true; the other callers here pass false
        // and get no call for that type.
        if (!withInt32)
            return false;
        body(int32_t{});
        return true;
    case kFloat32:
        body(float{});
        return true;
    case kFloat64:
        body(double{});
        return true;
    default:
        return false;
    }
}

// The row table holds byte pointers and nothing here checks T against the image, so T must be the
// type of image.sampleType, as it is inside ForSampleType.
template <class T>
T* Row(const Image& image, int y)
{
    return reinterpret_cast<T*>(image.rows[y]);
}

// An unknown format counts as 0 channels, which makes the per-channel loops of the kernels do
// nothing.
int Channels(int format)
{
    switch (format) {
    case kLuminance:
        return 1;
    case kRgb:
    case kBgr:
        return 3;
    case kRgba:
        return 4;
    default:
        return 0;
    }
}

// Keeps size, sample type, row order and gamma, and changes just the format. When the geometry
// differs, Create frees the old pixels, so source and destination must be different images. False
// means that there is no destination to write to.
bool CreateLike(const Image& source, Image& destination, int format)
{
    return destination.Create(source.width, source.height, format, source.sampleType, source.rowOrder, source.gamma);
}

// Integer types lose the fraction instead of being rounded, so 140.75 becomes 140. The value must
// already lie in the range of T.
template <class T>
T Truncated(double value)
{
    return static_cast<T>(value);
}

// Nearest neighbour: samples are copied whole pixels at a time.
void Nearest(const Image& source, Image& destination)
{
    const int W = source.width, H = source.height, w = destination.width, h = destination.height;
    const size_t pixel = static_cast<size_t>(BytesPerPixel(source.format, source.sampleType));
    const double d = double(w) / double(W);
    const double e = double(h) / double(H);
    // Enlarging on both axes works forwards from the source. If either axis shrinks, the stepping
    // code further down handles both.
    if (d >= 1.0 && e >= 1.0) {
        // The block is one pixel wider than the whole part of the scale, so that no gap opens
        // between neighbours. From 2 to 5 pixels d is 2.5 and bw is 3: pixel 0 fills 0 to 2 and
        // pixel 1 fills 2 to 4, overwriting the shared column 2. The test against w stops the last
        // block at the row's end.
        const int bw = static_cast<int>(d + 1.0);
        const int bh = static_cast<int>(e + 1.0);
        std::vector<uint8_t> buffer(static_cast<size_t>(w) * pixel);
        for (int i = 0; i < H; ++i) {
            for (int j = 0; j < W; ++j) {
                const int m = static_cast<int>(j * d);
                for (int k = m; k < m + bw && k < w; ++k)
                    std::memcpy(&buffer[static_cast<size_t>(k) * pixel], source.rows[i] + j * pixel, pixel);
            }
            // The finished row is written to each destination row of its block; as with columns, a
            // later source row overwrites the overlap.
            const int r = static_cast<int>(i * e);
            for (int k = r; k < r + bh && k < h; ++k)
                std::memcpy(destination.rows[k], buffer.data(), buffer.size());
        }
        return;
    }
    // Positions are 16.16 fixed point. The division rounds the step down, which keeps the last
    // index inside the source: from 100 to 30 pixels the step is 218453, and 29 steps shifted
    // right by 16 give column 96.
    const long long stepX = (static_cast<long long>(W) * 65536) / w;
    const long long stepY = (static_cast<long long>(H) * 65536) / h;
    long long py = 0;
    for (int y = 0; y < h; ++y, py += stepY) {
        const uint8_t* in = source.rows[py >> 16];
        uint8_t* out = destination.rows[y];
        long long px = 0;
        for (int x = 0; x < w; ++x, px += stepX)
            std::memcpy(out + x * pixel, in + (px >> 16) * pixel, pixel);
    }
}

// Bilinear with 15-bit fixed-point weights. 8-bit samples place the last
// destination pixel on the last source pixel; the wider samples divide the
// steps by the destination size.
template <class T>
void Bilinear(const Image& source, Image& destination, int channels)
{
    const int W = source.width, H = source.height, w = destination.width, h = destination.height;
    const bool bytes = sizeof(T) == 1;
    // From 3 to 5 pixels, 8-bit samples step by 65536 / 4 = 16384 and pixel 4 lands on source
    // column 2. Wider samples step by 65536 / 5 = 13107 and pixel 4 lands at about 1.6. The max
    // keeps a destination one pixel wide from dividing by zero.
    const long long stepX = (static_cast<long long>(W - 1) * 32768) / (bytes ? std::max(w - 1, 1) : w);
    const long long stepY = (static_cast<long long>(H - 1) * 32768) / (bytes ? std::max(h - 1, 1) : h);
    long long py = 0;
    for (int y = 0; y < h; ++y, py += stepY) {
        const int y0 = static_cast<int>(py >> 15);
        const int fy = static_cast<int>(py & 32767);
        // On the last row, and likewise on the last column below, the neighbour is the pixel
        // itself, so nothing past the edge is read.
        const int y1 = y0 < H - 1 ? y0 + 1 : y0;
        const T* top = Row<T>(source, y0);
        const T* bottom = Row<T>(source, y1);
        T* out = Row<T>(destination, y);
        long long px = 0;
        for (int x = 0; x < w; ++x, px += stepX) {
            const int x0 = static_cast<int>(px >> 15);
            const int fx = static_cast<int>(px & 32767);
            const int x1 = x0 < W - 1 ? x0 + 1 : x0;
            // Two weights are multiplied out and the other two are taken as remainders, so the
            // four add up to exactly 32768 whatever the shift drops. A flat area therefore keeps
            // its value. With fx and fy both 16384, each weight is 8192.
            const long long wTR = (static_cast<long long>(fx) * (32768 - fy)) >> 15;
            const long long wTL = 32768 - fy - wTR;
            const long long wBR = (static_cast<long long>(fx) * fy) >> 15;
            const long long wBL = fy - wBR;
            for (int c = 0; c < channels; ++c) {
                const T tl = top[x0 * channels + c], tr = top[x1 * channels + c];
                const T bl = bottom[x0 * channels + c], br = bottom[x1 * channels + c];
                if constexpr (std::is_floating_point_v<T>) {
                    const T sum = T(wTL) * tl + T(wTR) * tr + T(wBL) * bl + T(wBR) * br;
                    out[x * channels + c] = static_cast<T>(sum * T(1.0 / 32768.0));
                } else {
                    const long long sum = wTL * tl + wTR * tr + wBL * bl + wBR * br;
                    out[x * channels + c] = static_cast<T>(sum >> 15);
                }
            }
        }
    }
}

// Weight of a sample at distance x: 2/3 at 0, 1/6 at 1 on either side and 0 from 2 outwards. Even
// a position exactly on a pixel thus takes a third of its value, per axis, from the neighbours.
double CubicWeight(double x)
{
    const auto p = [](double t) { return t > 0.0 ? t * t * t : 0.0; };
    return 0.1666666666667 * (p(x + 2.0) - 4.0 * p(x + 1.0) + 6.0 * p(x) - 4.0 * p(x - 1.0));
}

// Cubic B-spline over rows padded with their edge pixels; smooths rather
// than interpolates.
template <class T>
void Cubic(const Image& source, Image& destination, int channels)
{
    const int W = source.width, H = source.height, w = destination.width, h = destination.height;
    if (W < 2 || H < 2 || w < 1 || h < 1)
        return;
    // One extra pixel on the left and two on the right, so source column c sits at index c + 1.
    // The four taps for x0 are then the indices x0 to x0 + 3, and for the last column x0 + 3 is W
    // + 2, the last padded pixel.
    const size_t padded = static_cast<size_t>(W + 3) * channels;
    std::vector<T> buffers[4];
    for (auto& buffer : buffers)
        buffer.resize(padded);
    auto fill = [&](std::vector<T>& buffer, int row) {
        const T* in = Row<T>(source, row);
        std::copy_n(in, channels, buffer.begin());
        std::copy_n(in, static_cast<size_t>(W) * channels, buffer.begin() + channels);
        for (int k = 0; k < 2; ++k)
            std::copy_n(in + static_cast<size_t>(W - 1) * channels, channels,
                        buffer.begin() + static_cast<size_t>(W + 1 + k) * channels);
    };
    // Source row for which the four buffers are currently filled. When enlarging, several
    // destination rows share one y0 and reuse them; a change of y0 refills all four.
    int filled = -1;
    for (int y = 0; y < h; ++y) {
        const double fy = double(y) * H / h;
        const int y0 = static_cast<int>(fy);
        const double ty = fy - y0;
        if (y0 != filled) {
            // Rows past the edge repeat the edge row. With H = 4, y0 = 2 uses rows 1, 2, 3, 3 and
            // y0 = 3 uses rows 2, 3, 3, 3.
            const int above = y0 < 1 ? 0 : y0 - 1;
            const int below = y0 == H - 1 ? y0 : y0 + 1;
            const int further = y0 >= H - 2 ? (y0 == H - 1 ? y0 : H - 1) : y0 + 2;
            fill(buffers[0], above);
            fill(buffers[1], y0);
            fill(buffers[2], below);
            fill(buffers[3], further);
            filled = y0;
        }
        double rowWeights[4];
        // Row m lies at distance m - ty from the wanted position. For ty = 0.25 the distances are
        // -1.25, -0.25, 0.75 and 1.75.
        for (int m = -1; m <= 2; ++m)
            rowWeights[m + 1] = CubicWeight(m - ty);
        T* out = Row<T>(destination, y);
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) * W / w;
            const int x0 = static_cast<int>(fx);
            const double tx = fx - x0;
            double columnWeights[4];
            for (int n = -1; n <= 2; ++n)
                columnWeights[n + 1] = CubicWeight(n - tx);
            for (int c = 0; c < channels; ++c) {
                double sum = 0.0;
                for (int m = 0; m < 4; ++m) {
                    double across = 0.0;
                    for (int n = 0; n < 4; ++n)
                        across += columnWeights[n] * double(buffers[m][static_cast<size_t>(x0 + n) * channels + c]);
                    sum += rowWeights[m] * across;
                }
                // The factor in CubicWeight is slightly more than 1/6, so a full-scale area can
                // sum to a hair above the maximum. Clamping before the cast keeps the conversion
                // in range; the cast then drops the fraction.
                if constexpr (std::is_same_v<T, uint8_t>)
                    out[x * channels + c] = static_cast<uint8_t>(std::clamp(sum, 0.0, 255.0));
                else if constexpr (std::is_same_v<T, uint16_t>)
                    out[x * channels + c] = static_cast<uint16_t>(std::clamp(sum, 0.0, 65535.0));
                else
                    out[x * channels + c] = static_cast<T>(sum);
            }
        }
    }
}

}  // namespace

// The two default overloads call each other, so a subclass must override at least one of them or
// the calls never end. Those in this file override the two-image form.
void ImageFilter::Apply(Image& image)
{
    SimpleImage result;
    Apply(image, result);
    Assign(image, result);
}

void ImageFilter::Apply(const Image& source, Image& destination)
{
    Assign(destination, source);
    Apply(destination);
}

void FilterResize::Apply(const Image& source, Image& destination)
{
    if (targetWidth < 1 || targetHeight < 1)
        return;
    // Equal sizes are a plain copy, which also spares the image the smoothing that kernel 3 would
    // apply even at scale 1.
    if (targetWidth == source.width && targetHeight == source.height) {
        Assign(destination, source);
        return;
    }
    // The destination takes the source's format and sample type, so the kernels can index both
    // images with the same channel count and the same T.
    if (!destination.Create(targetWidth, targetHeight, source.format, source.sampleType, source.rowOrder, source.gamma))
        return;
    // No kernel takes 32-bit integer samples: such a destination is left as
    // created.
    if (source.sampleType == kInt32)
        return;
    const int channels = Channels(source.format);
    switch (kernel) {
    case 1:
        Nearest(source, destination);
        break;
    case 2:
        ForSampleType(source.sampleType, false,
                      [&](auto sample) { Bilinear<decltype(sample)>(source, destination, channels); });
        break;
    case 3:
        ForSampleType(source.sampleType, false,
                      [&](auto sample) { Cubic<decltype(sample)>(source, destination, channels); });
        break;
    default:
        break;
    }
}

void CompoundFilter::Apply(const Image& source, Image& destination)
{
    if (filters.empty()) {
        Assign(destination, source);
        return;
    }
    if (filters.size() == 1) {
        filters.front()->Apply(source, destination);
        return;
    }
    // The two temporaries take turns as input and output, however long the chain is. With three
    // filters the first writes to first, the second reads first and writes second, and the last
    // reads second and writes the destination. The source is not written to.
    SimpleImage first, second;
    Image* latest = &first;
    Image* spare = &second;
    filters.front()->Apply(source, *latest);
    for (size_t i = 1; i + 1 < filters.size(); ++i) {
        filters[i]->Apply(*latest, *spare);
        std::swap(latest, spare);
    }
    filters.back()->Apply(*latest, destination);
}

ChangeFormatFilter::ChangeFormatFilter(int from, int to) : fromFormat(from), toFormat(to)
{
    // Filters run in the order a, then b. Each chain below goes through RGB, so a new format needs
    // one filter to RGB and one from it.
    const auto compound = [](ImageFilter* a, ImageFilter* b) {
        auto* filter = new CompoundFilter;
        filter->AddFilter(a);
        filter->AddFilter(b);
        return filter;
    };
    // Covers the twelve pairs of different formats. A pair of equal formats has no entry, so
    // CanConvert is false for it and Apply leaves the destination alone.
    converters[{kRgb, kRgba}] = new FilterRGB2RGBA;
    converters[{kRgb, kBgr}] = new FilterRGB2BGR;
    converters[{kRgb, kLuminance}] = new FilterGrayscale;
    converters[{kBgr, kRgb}] = new FilterRGB2BGR;
    converters[{kBgr, kRgba}] = compound(new FilterRGB2BGR, new FilterRGB2RGBA);
    converters[{kBgr, kLuminance}] = compound(new FilterRGB2BGR, new FilterGrayscale);
    converters[{kRgba, kRgb}] = new FilterRGBA2RGB;
    converters[{kRgba, kBgr}] = compound(new FilterRGBA2RGB, new FilterRGB2BGR);
    converters[{kRgba, kLuminance}] = compound(new FilterRGBA2RGB, new FilterGrayscale);
    converters[{kLuminance, kRgb}] = new FilterLum2RGB;
    converters[{kLuminance, kRgba}] = compound(new FilterLum2RGB, new FilterRGB2RGBA);
    converters[{kLuminance, kBgr}] = compound(new FilterLum2RGB, new FilterRGB2BGR);
}

void ChangeFormatFilter::Apply(const Image& source, Image& destination)
{
    const auto found = converters.find({fromFormat, toFormat});
    if (found != converters.end())
        found->second->Apply(source, destination);
}

void FilterGrayscale::Apply(const Image& source, Image& destination)
{
    if (!CreateLike(source, destination, kLuminance))
        return;
    const int step = source.format == kRgba ? 4 : 3;
    // Red is sample 2 in BGR and sample 0 otherwise; blue is the opposite end, and green is sample
    // 1 in each case.
    const int red = source.format == kBgr ? 2 : 0;
    const int blue = 2 - red;
    ForSampleType(source.sampleType, false, [&](auto sample) {
        using T = decltype(sample);
        for (int y = 0; y < source.height; ++y) {
            const T* in = Row<T>(source, y);
            T* out = Row<T>(destination, y);
            for (int x = 0; x < source.width; ++x, in += step) {
                // For red 100, green 150 and blue 200 this is 88.05 + 29.9 + 22.8 = 140.75, stored
                // as 140 in an integer image.
                const double sum = double(in[1]) * 0.587 + double(in[red]) * 0.299 + double(in[blue]) * 0.114;
                out[x] = Truncated<T>(sum);
            }
        }
    });
}

void FilterLum2RGB::Apply(const Image& source, Image& destination)
{
    if (!CreateLike(source, destination, kRgb))
        return;
    // The step follows the source's own channel count, so a source with several channels also
    // works and gives its first one.
    const int step = Channels(source.format);
    ForSampleType(source.sampleType, false, [&](auto sample) {
        using T = decltype(sample);
        for (int y = 0; y < source.height; ++y) {
            const T* in = Row<T>(source, y);
            T* out = Row<T>(destination, y);
            for (int x = 0; x < source.width; ++x, in += step, out += 3)
                out[0] = out[1] = out[2] = in[0];
        }
    });
}

void FilterRGB2BGR::Apply(const Image& source, Image& destination)
{
    if (!CreateLike(source, destination, source.format == kBgr ? kRgb : kBgr))
        return;
    const int step = Channels(source.format);
    ForSampleType(source.sampleType, true, [&](auto sample) {
        using T = decltype(sample);
        for (int y = 0; y < source.height; ++y) {
            const T* in = Row<T>(source, y);
            T* out = Row<T>(destination, y);
            for (int x = 0; x < source.width; ++x, in += step, out += step) {
                // All three samples are read before one is written, so the swap still holds if
                // both images lie over the same buffer.
                const T first = in[0], second = in[1], third = in[2];
                out[0] = third;
                out[1] = second;
                out[2] = first;
            }
        }
    });
}

void FilterRGB2RGBA::Apply(const Image& source, Image& destination)
{
    if (!CreateLike(source, destination, kRgba))
        return;
    ForSampleType(source.sampleType, false, [&](auto sample) {
        using T = decltype(sample);
        for (int y = 0; y < source.height; ++y) {
            const T* in = Row<T>(source, y);
            T* out = Row<T>(destination, y);
            for (int x = 0; x < source.width; ++x, in += 3, out += 4) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                // The key must match exactly in all three samples. With the default key and 8-bit
                // samples, 255, 255, 255 becomes transparent while 255, 255, 254 stays opaque.
                const bool keyed =
                    useKey && in[0] == T(keyColour[0]) && in[1] == T(keyColour[1]) && in[2] == T(keyColour[2]);
                out[3] = keyed ? T(0) : T(255);
            }
        }
    });
}

void FilterRGBA2RGB::Apply(const Image& source, Image& destination)
{
    if (!CreateLike(source, destination, kRgb))
        return;
    ForSampleType(source.sampleType, false, [&](auto sample) {
        using T = decltype(sample);
        for (int y = 0; y < source.height; ++y) {
            const T* in = Row<T>(source, y);
            T* out = Row<T>(destination, y);
            for (int x = 0; x < source.width; ++x, in += 4, out += 3)
                std::copy_n(in, 3, out);
        }
    });
}

void ApplyFilter(Image& destination, const Image& source, ImageFilter& filter)
{
    filter.Apply(source, destination);
    destination.valid = true;
}

bool ConvertFormat(Image& image, int format)
{
    if (image.format == format)
        return true;
    ChangeFormatFilter filter(image.format, format);
    if (!filter.CanConvert())
        return false;
    filter.Apply(image);
    // Apply returns nothing, so the format tells whether it worked: a wrapper that refuses the new
    // pixel size keeps its old format.
    return image.format == format;
}

}  // namespace pvx
