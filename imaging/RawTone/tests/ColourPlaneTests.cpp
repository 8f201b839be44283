// The table applied in a colour plane, against the steps of a whole-image
// conversion computed here from the textbook forms of HSV, HLS, CIE L*u*v*
// (D65, linear RGB) and PhotoYCC: the pixels are copied into a 16-bit RGB
// image A, converted into a 16-bit image B of the model, the plane copied
// out, mapped through the table and copied back, B converted back into A,
// and A shifted into the display range.
#include "RawToneWiring.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace {

using Table = std::vector<std::pair<int, int>>;

// Halves round up and the result is held to 16 bits: -0.3 gives 0, 2.5 gives 3, 70000 gives 65535.
// The conversions below lean on this clamp for colours that leave the range.
double Round16(double v) { return std::clamp(std::floor(v + 0.5), 0.0, 65535.0); }

// Expects a non-empty table with levels in rising order. Between two levels the value is
// interpolated, then rounded and clamped, so a table value above 65535 cannot leave the 16-bit
// range.
double Lookup(const Table& t, double v)
{
    // The range is half open: a sample at the last level keeps its own value, as does one above
    // it. In a table ending at 65535, white stays 65535 whatever the last value is; that value
    // only sets the slope of the last segment.
    if (v < t.front().first || v >= t.back().first)
        return v;
    // Two equal neighbouring levels can never enclose v, so the division never meets a zero width.
    for (size_t k = 0; k + 1 < t.size(); ++k)
        if (t[k].first <= v && v < t[k + 1].first)
            return Round16(t[k].second +
                           (v - t[k].first) * (t[k + 1].second - t[k].second) / double(t[k + 1].first - t[k].first));
    return v;
}

struct Rgb {
    double r, g, b;
};

// Python's colorsys, on 0..1.
void RgbToHsv(Rgb c, double* h, double* s, double* v)
{
    const double hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    *v = hi;
    *s = hi > 0 ? (hi - lo) / hi : 0;
    *h = 0;
    // Greys have no hue and keep 0; going on would divide by hi - lo, which is zero.
    if (hi == lo)
        return;
    const double rc = (hi - c.r) / (hi - lo), gc = (hi - c.g) / (hi - lo), bc = (hi - c.b) / (hi - lo);
    // On a tie for the maximum red wins over green and green over blue. Between magenta and red x
    // is negative, so a whole turn is added before fmod: x = -0.5 becomes -0.083, then 0.917.
    double x = c.r == hi ? bc - gc : c.g == hi ? 2.0 + rc - bc : 4.0 + gc - rc;
    *h = std::fmod(x / 6.0 + 1.0, 1.0);
}

Rgb HsvToRgb(double h, double s, double v)
{
    if (s == 0)
        return {v, v, v};
    // A hue just under 1 can round to 65535 in the 16-bit image and come back as exactly 1.0. Then
    // h * 6 is 6, and the remainder brings it to entry 0, red, instead of past the end of the
    // table.
    const int i = static_cast<int>(h * 6.0) % 6;
    const double f = h * 6.0 - std::floor(h * 6.0);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const Rgb table[] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    return table[i];
}

// Lightness comes out second, ahead of saturation, which is why PlaneOf picks channel 1 for this
// model.
void RgbToHls(Rgb c, double* h, double* l, double* s)
{
    const double hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    *l = (hi + lo) / 2;
    *h = *s = 0;
    // Besides greys in general, this keeps black and white from the saturation below, where hi +
    // lo or 2 - hi - lo would be zero.
    if (hi == lo)
        return;
    *s = *l <= 0.5 ? (hi - lo) / (hi + lo) : (hi - lo) / (2 - hi - lo);
    double unused;
    // The hue is the same in both models; the HSV saturation and value both land in the one
    // discarded variable.
    RgbToHsv(c, h, &unused, &unused);
}

// One channel as a function of hue: it rises from m1 to m2 over the first sixth, holds m2 up to a
// half, falls back by two thirds and stays at m1. HlsToRgb shifts the hue by a third for red and
// blue.
double HlsPart(double m1, double m2, double hue)
{
    // The blue call can pass a hue down to -1/3, and fmod keeps the sign of its argument, so 1 is
    // added first.
    hue = std::fmod(hue + 1.0, 1.0);
    if (hue < 1.0 / 6)
        return m1 + (m2 - m1) * hue * 6;
    if (hue < 0.5)
        return m2;
    if (hue < 2.0 / 3)
        return m1 + (m2 - m1) * (2.0 / 3 - hue) * 6;
    return m1;
}

Rgb HlsToRgb(double h, double l, double s)
{
    if (s == 0)
        return {l, l, l};
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s, m1 = 2 * l - m2;
    return {HlsPart(m1, m2, h + 1.0 / 3), HlsPart(m1, m2, h), HlsPart(m1, m2, h - 1.0 / 3)};
}

// Filled row by row: X, Y, Z from linear red, green, blue. The middle row sums to 1, so white has
// Y = 1 and L* = 100.
const Eigen::Matrix3d kXyz =
    (Eigen::Matrix3d() << 0.412453, 0.357580, 0.180423, 0.212671, 0.715160, 0.072169, 0.019334, 0.119193, 0.950227)
        .finished();
// u' and v' of the D65 white point (x 0.312713, y 0.329016).
const double kWhiteU = 4 * 0.312713 / (-2 * 0.312713 + 12 * 0.329016 + 3);
const double kWhiteV = 9 * 0.329016 / (-2 * 0.312713 + 12 * 0.329016 + 3);

void RgbToLuv(Rgb c, double* l, double* u, double* v)
{
    const Eigen::Vector3d xyz = kXyz * Eigen::Vector3d(c.r, c.g, c.b);
    const double y = xyz.y();
    *l = y > 0.008856 ? 116 * std::cbrt(y) - 16 : 903.3 * y;
    // Zero only for black among the inputs used here; the two chroma values are then set to 0
    // rather than divided by it.
    const double d = xyz.x() + 15 * y + 3 * xyz.z();
    *u = d > 0 ? 13 * *l * (4 * xyz.x() / d - kWhiteU) : 0;
    *v = d > 0 ? 13 * *l * (9 * y / d - kWhiteV) : 0;
}

Rgb LuvToRgb(double l, double u, double v)
{
    // Black is answered early because the next step divides by 13 * l.
    if (l <= 0)
        return {0, 0, 0};
    const double up = u / (13 * l) + kWhiteU, vp = v / (13 * l) + kWhiteV;
    // The switch at 8 mirrors the one at 0.008856 in RgbToLuv, as 903.3 * 0.008856 is about 8.
    const double y = l > 8 ? std::pow((l + 16) / 116, 3) : l / 903.3;
    // A changed L* with the old u and v may describe a colour outside 0..1; FromModel clips it
    // when rounding.
    const Eigen::Vector3d xyz(y * 9 * up / (4 * vp), y, y * (12 - 3 * up - 20 * vp) / (4 * vp));
    const Eigen::Vector3d rgb = kXyz.inverse() * xyz;
    return {rgb.x(), rgb.y(), rgb.z()};
}

const Eigen::Matrix3d kYcc = (Eigen::Matrix3d() << 0.213267, 0.418688, 0.0813124, -0.130621, -0.256437, 0.387058,
                              0.372876, -0.312237, -0.0606389)
                                 .finished();
const Eigen::Vector3d kYccOffset(0, 40092.5, 35209.5);

// One pixel of A (16-bit red, green, blue) as the 16-bit pixel of B in the
// model, and back.
using Pixel16 = std::array<double, 3>;

Pixel16 ToModel(int space, const Pixel16& a)
{
    const double f = 65535.0;
    const Rgb n{a[0] / f, a[1] / f, a[2] / f};
    double x, y, z;
    switch (space) {
    case rawtone::CS_HSV:
        RgbToHsv(n, &x, &y, &z);
        return {Round16(x * f), Round16(y * f), Round16(z * f)};
    case rawtone::CS_HSL:
        RgbToHls(n, &x, &y, &z);
        return {Round16(x * f), Round16(y * f), Round16(z * f)};
    // Both codes take the L*u*v* steps here and in FromModel. L* runs 0..100, hence 655.35; u and
    // v can be negative and are shifted before scaling to 16 bits.
    case rawtone::CS_LAB:
    case rawtone::CS_LUV:
        RgbToLuv(n, &x, &y, &z);
        return {Round16(x * 655.35), Round16((y + 134) * f / 354), Round16((z + 140) * f / 262)};
    default: {
        // Unlike the other models, this one works on the 16-bit samples directly, since the
        // offsets are in that scale.
        const Eigen::Vector3d ycc = kYcc * Eigen::Vector3d(a[0], a[1], a[2]) + kYccOffset;
        return {Round16(ycc.x()), Round16(ycc.y()), Round16(ycc.z())};
    }
    }
}

Pixel16 FromModel(int space, const Pixel16& b)
{
    const double f = 65535.0;
    Rgb q{};
    switch (space) {
    case rawtone::CS_HSV:
        q = HsvToRgb(b[0] / f, b[1] / f, b[2] / f);
        break;
    case rawtone::CS_HSL:
        q = HlsToRgb(b[0] / f, b[1] / f, b[2] / f);
        break;
    case rawtone::CS_LAB:
    case rawtone::CS_LUV:
        q = LuvToRgb(b[0] / 655.35, b[1] * 354 / f - 134, b[2] * 262 / f - 140);
        break;
    default: {
        const Eigen::Vector3d rgb = kYcc.inverse() * (Eigen::Vector3d(b[0], b[1], b[2]) - kYccOffset);
        return {Round16(rgb.x()), Round16(rgb.y()), Round16(rgb.z())};
    }
    }
    return {Round16(q.r * f), Round16(q.g * f), Round16(q.b * f)};
}

// The channel of B that the table reshapes.
int PlaneOf(int space) { return space == rawtone::CS_HSV ? 2 : space == rawtone::CS_HSL ? 1 : 0; }

// The pixels (red, green, blue) through the plane of an internal colour
// space, image by image, into the display range.
std::vector<Pixel16> TwoImagePath(int space, const std::vector<Pixel16>& pixels, const Table& t)
{
    std::vector<Pixel16> a = pixels, b(pixels.size());
    std::vector<double> p(pixels.size());
    const int plane = PlaneOf(space);
    for (size_t i = 0; i < a.size(); ++i)
        b[i] = ToModel(space, a[i]);
    for (size_t i = 0; i < b.size(); ++i)
        p[i] = b[i][plane];
    // White has a luma of only about 46744, as the first matrix row sums to 0.713. The plane is
    // stretched to the full range before the table: 46744 * 1436 / 1024 is about 65551, limited to
    // 65535.
    if (space == rawtone::CS_YCBCR)
        for (double& v : p)
            v = std::min(65535.0, std::floor(v * 1436 / 1024 + 0.5));
    for (double& v : p)
        v = Lookup(t, v);
    // The stretch is undone after the table, before the plane returns to B. It is not an exact
    // inverse: 65535 comes back as 46719, not 46744, and the expected pixels include that loss.
    if (space == rawtone::CS_YCBCR)
        for (double& v : p)
            v = std::min(65535.0, std::floor(v * 730 / 1024 + 0.5));
    // Only the mapped channel is replaced; the other two keep the rounded values from ToModel.
    for (size_t i = 0; i < b.size(); ++i)
        b[i][plane] = p[i];
    for (size_t i = 0; i < b.size(); ++i)
        a[i] = FromModel(space, b[i]);
    for (Pixel16& pixel : a)
        for (double& v : pixel)
            v = std::min(255.0, std::floor(v / 256));
    return a;
}

TEST(ColourPlanes, MatchTheSixteenBitImagePathInEveryPlane)
{
    std::mt19937 random(30);
    std::uniform_int_distribution<int> sample(0, 65535);
    const int width = 4096;
    std::vector<uint16_t> rgb(width * 3);
    for (auto& s : rgb)
        s = static_cast<uint16_t>(sample(random));
    // Greys, black, white and pure primaries as well.
    const std::vector<uint16_t> special = {0, 0, 0,     65535, 65535, 65535, 30000, 30000, 30000, 65535, 0,
                                           0, 0, 65535, 0,     0,     0,     65535, 1,     2,     3};
    // Overwrites the first seven random pixels, so that the branches for equal channels and for
    // black are reached.
    std::copy(special.begin(), special.end(), rgb.begin());
    std::vector<uint16_t> bgr(rgb.size());
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            bgr[x * 3 + c] = rgb[x * 3 + 2 - c];
    std::vector<uint16_t> grey(width);
    for (auto& s : grey)
        s = static_cast<uint16_t>(sample(random));

    for (int code : {vk::RAW_COLORSPACE_RGB, vk::RAW_COLORSPACE_LAB, vk::RAW_COLORSPACE_HSV, vk::RAW_COLORSPACE_HSL,
                     vk::RAW_COLORSPACE_YCBCR, vk::RAW_COLORSPACE_LUV}) {
        auto gamma = rawtonetest::Make<rawtone::CGammaRawConverterAlgorithm>();
        ASSERT_EQ(0, gamma->SetTargetColorSpace(code));
        const int space = rawtone::InternalColorSpace(code);
        // Read after the colour space is set, because the table's top level can depend on it.
        const Table table = rawtonetest::TableOf(gamma.Get());
        for (int format : {qvl::IF_RGB, qvl::IF_BGR, qvl::IF_GRAY}) {
            const std::vector<uint16_t>& in = format == qvl::IF_RGB ? rgb : format == qvl::IF_BGR ? bgr : grey;
            qvl::Ref<qvl::IConstImage> out;
            ASSERT_EQ(0, gamma->Convert(rawtonetest::Image16(width, 1, format, in).Get(), out.OutParam()));
            const std::vector<uint8_t> shown = rawtonetest::Samples8(out.Get());
            // Red first into A, whatever the order in memory; a grey sample
            // into all three channels.
            std::vector<Pixel16> pixels(width);
            for (int x = 0; x < width; ++x) {
                if (format == qvl::IF_GRAY)
                    pixels[x] = {double(in[x]), double(in[x]), double(in[x])};
                else if (format == qvl::IF_RGB)
                    pixels[x] = {double(in[x * 3]), double(in[x * 3 + 1]), double(in[x * 3 + 2])};
                else
                    pixels[x] = {double(in[x * 3 + 2]), double(in[x * 3 + 1]), double(in[x * 3])};
            }
            std::vector<Pixel16> expected = pixels;
            // RGB has no single plane: each channel goes through the table by itself, with no
            // model rounding in between.
            if (space == rawtone::CS_RGB) {
                for (Pixel16& pixel : expected)
                    for (double& v : pixel)
                        v = std::min(255.0, std::floor(Lookup(table, v) / 256));
            } else {
                expected = TwoImagePath(space, pixels, table);
            }
            int differing = 0;
            for (int x = 0; x < width; ++x) {
                const Pixel16& e = expected[x];
                if (format == qvl::IF_GRAY) {
                    differing += e[0] != shown[x];
                    continue;
                }
                // The index of red in memory; 2 - red is then blue, and green is in the middle for
                // both orders.
                const int red = format == qvl::IF_RGB ? 0 : 2;
                differing += e[0] != shown[x * 3 + red] || e[1] != shown[x * 3 + 1] || e[2] != shown[x * 3 + 2 - red];
            }
            // Mismatches are counted so that a failure gives one message per colour space and
            // format; no tolerance is allowed.
            EXPECT_EQ(differing, 0) << rawtone::ColorSpaceName(space) << " format " << format;
        }
    }
}

TEST(ColourPlanes, AFourthChannelPassesThroughShifted)
{
    auto gamma = rawtonetest::Make<rawtone::CGammaRawConverterAlgorithm>();
    gamma->SetTargetColorSpace(vk::RAW_COLORSPACE_HSV);
    qvl::Ref<qvl::IConstImage> out;
    ASSERT_EQ(0, gamma->Convert(rawtonetest::Image16(1, 1, qvl::IF_RGBA, {20000, 40000, 60000, 51200}).Get(),
                                out.OutParam()));
    // 51200 / 256 is 200: the fourth sample is shifted but not mapped.
    EXPECT_EQ(200, rawtonetest::Samples8(out.Get())[3]);
}

}  // namespace
