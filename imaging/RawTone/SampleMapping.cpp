/*
 * Turns 16-bit samples into display samples, either through a tone table or by a plain right
 * shift. Expand first flattens a sparse table into 65536-entry look-ups, so that mapping a sample
 * later costs one array read. MapThroughTable then picks a path by colour space: RGB reads the
 * already shifted entries, the others convert each pixel, map one plane and convert back.
 * MapByShift needs no table. Both mappers walk the region through ForRows, which may run rows on
 * several threads, so no row may depend on what another writes.
 */
#include "SampleMapping.h"

#include "ColourPlanes.h"

#include <qvl/interfaces/IImage.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rawtone {

namespace {

// Rows per task: small regions stay on the calling thread.
constexpr int kRowsPerTask = 64;

// fn must allow calls for different rows at the same time and in any order. Zero or negative rows
// take the first branch and do nothing.
template <class RowFn>
void ForRows(int rows, RowFn fn)
{
    if (rows <= kRowsPerTask) {
        for (int y = 0; y < rows; ++y)
            fn(y);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int>(0, rows, kRowsPerTask), [&](const tbb::blocked_range<int>& range) {
        for (int y = range.begin(); y != range.end(); ++y)
            fn(y);
    });
}

// The stride counts bytes, so the step is taken on a byte pointer. Widening y first keeps the
// product from overflowing int in large images.
const uint16_t* SourceRow(const SampleRegion& r, int y)
{
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(r.source) +
                                             static_cast<ptrdiff_t>(y) * r.sourceStride);
}

uint16_t* DestinationRow(const SampleRegion& r, int y)
{
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(r.destination) +
                                       static_cast<ptrdiff_t>(y) * r.destinationStride);
}

uint16_t Display(uint32_t sample16, int shift) { return static_cast<uint16_t>(sample16 >> shift); }

// Scales in 1/1024 steps, to the nearest integer, limited to 65535.
uint16_t Scale1024(uint32_t v, int factor)
{
    // Adding 512, half of 1024, before the shift does the rounding: v 3 with factor 512 is 1536 +
    // 512 = 2048, which gives 2.
    return static_cast<uint16_t>(std::min<uint32_t>((v * static_cast<uint32_t>(factor) + 512) >> 10, 65535));
}

// The plane path of one pixel after another: its red, green and blue
// samples into the model, the plane through the table, the model back into
// red, green and blue, each step rounded to 16 bits as the images of a
// whole-image conversion hold it, then the shift to the display range.
template <class Model, bool ycc>
void MapPlaneRows(const DenseTable& t, const SampleRegion& r)
{
    const int c = r.channels;
    const int pixels = r.rowSamples / c;
    // Order of the red, green and blue samples inside a pixel.
    const int red = r.format == qvl::IF_BGR ? 2 : 0;
    const int blue = c == 1 ? 0 : 2 - red;
    const int green = c == 1 ? 0 : 1;
    ForRows(r.rows, [&](int y) {
        const uint16_t* in = SourceRow(r, y);
        uint16_t* out = DestinationRow(r, y);
        for (int x = 0; x < pixels; ++x, in += c, out += c) {
            // A grey pixel feeds its one sample to all three inputs. The channel count is tested
            // again for red because red is 2 for a BGR format even with one channel.
            Samples3 model = Model::Forward(in[c == 1 ? 0 : red], in[green], in[blue]);
            // A reference into model, so the table result lands there and Back joins it with the
            // two untouched planes.
            uint16_t& plane = model.c[Model::kPlane];
            if (ycc)
                plane = Scale1024(t.mapped[Scale1024(plane, kYccExpand)], kYccShrink);
            else
                plane = t.mapped[plane];
            const Samples3 rgb = Model::Back(model);
            if (c == 1) {
                out[0] = Display(rgb.c[0], t.shift);
                continue;
            }
            out[red] = Display(rgb.c[0], t.shift);
            out[green] = Display(rgb.c[1], t.shift);
            out[blue] = Display(rgb.c[2], t.shift);
            // A fourth channel is passed through, shifted like the others.
            for (int extra = 3; extra < c; ++extra)
                out[extra] = Display(in[extra], t.shift);
        }
    });
}

}  // namespace

std::shared_ptr<const DenseTable> Expand(const ToneTable& table, int bits)
{
    const size_t n = std::min(table.levels.size(), table.values.size());
    if (n < 2)
        return nullptr;
    auto dense = std::make_shared<DenseTable>();
    dense->shift = std::clamp(bits - 8, 0, 31);
    dense->mapped.resize(65536);
    dense->display.resize(65536);
    size_t k = 0;
    for (uint32_t v = 0; v < 65536; ++v) {
        int64_t out = v;
        const int64_t sv = v;
        if (sv >= table.levels[0] && sv < table.levels[n - 1]) {
            // v only rises, so k never moves back and the fill is one pass. Levels must ascend;
            // equal neighbours form an empty interval that is stepped over, which keeps span from
            // being 0. With levels 0, 100, 300 and values 0, 50, 250, v 200 stops at k = 1 and
            // gives 50 + 100 * 1 = 150.
            while (k + 2 < n && !(table.levels[k] <= sv && sv < table.levels[k + 1]))
                ++k;
            const double span = static_cast<double>(table.levels[k + 1]) - table.levels[k];
            const double slope = (static_cast<double>(table.values[k + 1]) - table.values[k]) / span;
            out = static_cast<int64_t>(std::floor(table.values[k] + (sv - table.levels[k]) * slope + 0.5));
        }
        const uint16_t mapped = static_cast<uint16_t>(std::clamp<int64_t>(out, 0, 65535));
        dense->mapped[v] = mapped;
        dense->display[v] = Display(mapped, dense->shift);
    }
    return dense;
}

std::vector<uint16_t> BuildProcessorCurve(const DenseTable* table, int64_t top)
{
    constexpr int size = 16384;
    std::vector<uint16_t> curve(size);
    for (int i = 0; i < size; ++i) {
        // The factor spreads 16384 steps over 16 bits: i 1 gives 4 and i 8192 gives 32769. Without
        // a table the ramp itself is the curve.
        const auto ramp = static_cast<uint16_t>(static_cast<float>(i) * 4.0001831f);
        curve[i] = table != nullptr ? table->mapped[ramp] : ramp;
    }
    curve[0] = 0;
    curve[size - 1] = 65535;
    // Runs after the ends are pinned; the cap holds the last entry at 65535 when top is smaller.
    // With top 4095 an entry of 2048 becomes 32775. A top of 0 or less skips the division.
    if (top != 65535 && top > 0)
        for (uint16_t& entry : curve)
            entry = static_cast<uint16_t>(std::min(65535.0, entry * (65535.0 / static_cast<double>(top))));
    return curve;
}

int MapThroughTable(const DenseTable& t, int colorSpace, const SampleRegion& r)
{
    if (r.channels != 1 && r.channels != 3 && r.channels != 4)
        return -1;
    switch (colorSpace) {
    case CS_RGB:
        // Here a fourth channel goes through the table too, unlike in MapPlaneRows, which only
        // shifts it.
        ForRows(r.rows, [&](int y) {
            const uint16_t* in = SourceRow(r, y);
            uint16_t* out = DestinationRow(r, y);
            for (int x = 0; x < r.rowSamples; ++x)
                out[x] = t.display[in[x]];
        });
        return 0;
    case CS_HSV:
        MapPlaneRows<Hsv, false>(t, r);
        return 0;
    case CS_HSL:
        MapPlaneRows<Hls, false>(t, r);
        return 0;
    case CS_LAB:
    case CS_LUV:
        MapPlaneRows<Luv, false>(t, r);
        return 0;
    case CS_YCBCR:
        MapPlaneRows<Ycc, true>(t, r);
        return 0;
    default:
        return -1;
    }
}

int MapByShift(int bits, const SampleRegion& r)
{
    if (r.channels < 1)
        return -1;
    // 12 bits shift by 4, so 4095 becomes 255. The limit of 31 matters because shifting a 32-bit
    // value by 32 or more is undefined.
    const int shift = bits >= 9 ? std::min(bits - 8, 31) : 0;
    ForRows(r.rows, [&](int y) {
        const uint16_t* in = SourceRow(r, y);
        uint16_t* out = DestinationRow(r, y);
        for (int x = 0; x < r.rowSamples; ++x)
            out[x] = Display(in[x], shift);
    });
    return 0;
}

}  // namespace rawtone
