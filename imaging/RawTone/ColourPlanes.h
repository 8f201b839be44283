// Colour planes of 16-bit RGB pixels: each plane gives the one value of a
// pixel that a tone table reshapes (V of HSV, L of HLS, L* of CIE L*u*v*, Y
// of PhotoYCC) and rebuilds the pixel from the reshaped value, keeping the
// pixel's other components. Samples are 0..65535; the plane value is on the
// same scale (L* x 655.35 for L*u*v*). Everything is inline: the mapping
// calls these once or twice per pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rawtone {

struct Rgb {
    double r, g, b;
};

// PhotoYCC's luma reaches only 0.713 of full range: it is brought to the
// full range before the table and back after it, in 1/1024 steps.
constexpr int kYccExpand = 1436;
constexpr int kYccShrink = 730;

namespace planes {

constexpr double kFull = 65535.0;

// CIE XYZ of linear RGB with the D65 white, and its inverse.
constexpr double kXyz[3][3] = {
    {0.412453, 0.357580, 0.180423}, {0.212671, 0.715160, 0.072169}, {0.019334, 0.119193, 0.950227}};
constexpr double kWhiteU = 0.19793943;
constexpr double kWhiteV = 0.46831096;

struct Matrix3 {
    double m[3][3];
};

inline Matrix3 Inverse(const double a[3][3])
{
    Matrix3 r;
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            r.m[i][j] = (a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1]) / det;
        }
    return r;
}

inline const Matrix3& RgbOfXyz()
{
    static const Matrix3 inverse = Inverse(kXyz);
    return inverse;
}

// PhotoYCC of 16-bit RGB: luma and two chroma components; their offsets
// cancel out, since the chroma is kept as computed.
constexpr double kYcc[3][3] = {
    {0.213267, 0.418688, 0.0813124}, {-0.130621, -0.256437, 0.387058}, {0.372876, -0.312237, -0.0606389}};

inline const Matrix3& RgbOfYcc()
{
    static const Matrix3 inverse = Inverse(kYcc);
    return inverse;
}

inline Rgb Apply(const Matrix3& m, double a, double b, double c)
{
    return {m.m[0][0] * a + m.m[0][1] * b + m.m[0][2] * c, m.m[1][0] * a + m.m[1][1] * b + m.m[1][2] * c,
            m.m[2][0] * a + m.m[2][1] * b + m.m[2][2] * c};
}

inline double Max3(Rgb p) { return std::max({p.r, p.g, p.b}); }
inline double Min3(Rgb p) { return std::min({p.r, p.g, p.b}); }

// Hue as a position 0..6 on the colour hexagon; 0 for greys.
inline double Hue(Rgb p)
{
    const double hi = Max3(p), lo = Min3(p), d = hi - lo;
    if (d <= 0.0)
        return 0.0;
    double h;
    if (hi == p.r)
        h = (p.g - p.b) / d;
    else if (hi == p.g)
        h = 2.0 + (p.b - p.r) / d;
    else
        h = 4.0 + (p.r - p.g) / d;
    return h < 0.0 ? h + 6.0 : h;
}

// The pixel of hue h whose largest component is hi and smallest lo.
inline Rgb FromHue(double h, double hi, double lo)
{
    const double d = hi - lo;
    const int sector = static_cast<int>(std::floor(h)) % 6;
    const double f = h - std::floor(h);
    const double rising = lo + d * f, falling = hi - d * f;
    switch (sector) {
    case 0:
        return {hi, rising, lo};
    case 1:
        return {falling, hi, lo};
    case 2:
        return {lo, hi, rising};
    case 3:
        return {lo, falling, hi};
    case 4:
        return {rising, lo, hi};
    default:
        return {hi, lo, falling};
    }
}

}  // namespace planes

// The plane value of a pixel and the rebuilt pixel for a new plane value;
// `Rebuild` gets the original pixel too, since the components kept are
// derived from it. Results are not rounded or clamped.
inline double HsvValue(Rgb p) { return planes::Max3(p); }

// With hue and saturation kept, every component scales with the value.
inline Rgb HsvRebuild(Rgb p, double value)
{
    const double hi = planes::Max3(p);
    if (hi <= 0.0)
        return {value, value, value};
    const double scale = value / hi;
    return {p.r * scale, p.g * scale, p.b * scale};
}

inline double HlsLightness(Rgb p) { return (planes::Max3(p) + planes::Min3(p)) / 2.0; }

inline Rgb HlsRebuild(Rgb p, double lightness)
{
    const double hi = planes::Max3(p) / planes::kFull, lo = planes::Min3(p) / planes::kFull;
    const double l = (hi + lo) / 2.0;
    double s = 0.0;
    if (hi > lo)
        s = l <= 0.5 ? (hi - lo) / (hi + lo) : (hi - lo) / (2.0 - hi - lo);
    const double nl = lightness / planes::kFull;
    const double top = nl <= 0.5 ? nl * (1.0 + s) : nl + s - nl * s;
    const double bottom = 2.0 * nl - top;
    return planes::FromHue(planes::Hue(p), top * planes::kFull, bottom * planes::kFull);
}

inline double ExactLightness(double y) { return y > 0.008856 ? 116.0 * std::cbrt(y) - 16.0 : 903.3 * y; }

// L* of the relative luminance y (0..1), interpolated in a table over the
// 16-bit steps of y: a cube root per pixel would cost more than the rest of
// the plane's work, and the table is exact to a millionth of a unit of L*.
inline double Lightness(double y)
{
    static const std::vector<double> table = [] {
        std::vector<double> t(65537);
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = ExactLightness(static_cast<double>(i) / planes::kFull);
        return t;
    }();
    const double at = std::clamp(y, 0.0, 1.0) * planes::kFull;
    const size_t i = static_cast<size_t>(at);
    if (i >= 65535 || y > 1.0)
        return ExactLightness(y);
    return table[i] + (table[i + 1] - table[i]) * (at - static_cast<double>(i));
}

inline double LuvLightness(Rgb p)
{
    const double y = (planes::kXyz[1][0] * p.r + planes::kXyz[1][1] * p.g + planes::kXyz[1][2] * p.b) / planes::kFull;
    return Lightness(y) * 655.35;
}

// u* = 13 L* (u' - u'n) and v* likewise stay, so the chromaticity moves
// towards the white's by the ratio of the old L* to the new one.
inline Rgb LuvRebuild(Rgb p, double lightness)
{
    const double x = (planes::kXyz[0][0] * p.r + planes::kXyz[0][1] * p.g + planes::kXyz[0][2] * p.b) / planes::kFull;
    const double y = (planes::kXyz[1][0] * p.r + planes::kXyz[1][1] * p.g + planes::kXyz[1][2] * p.b) / planes::kFull;
    const double z = (planes::kXyz[2][0] * p.r + planes::kXyz[2][1] * p.g + planes::kXyz[2][2] * p.b) / planes::kFull;
    const double nl = lightness / 655.35;
    if (nl <= 0.0)
        return {0.0, 0.0, 0.0};
    const double sum = x + 15.0 * y + 3.0 * z;
    const double ratio = Lightness(y) / nl;
    const double uPrime = sum > 0.0 ? ratio * (4.0 * x / sum - planes::kWhiteU) + planes::kWhiteU : planes::kWhiteU;
    const double vPrime = sum > 0.0 ? ratio * (9.0 * y / sum - planes::kWhiteV) + planes::kWhiteV : planes::kWhiteV;
    if (vPrime <= 0.0)
        return {0.0, 0.0, 0.0};
    const double t = (nl + 16.0) / 116.0;
    const double ny = nl > 8.0 ? t * t * t : nl / 903.3;
    const double nx = ny * 9.0 * uPrime / (4.0 * vPrime);
    const double nz = ny * (12.0 - 3.0 * uPrime - 20.0 * vPrime) / (4.0 * vPrime);
    const Rgb rgb = planes::Apply(planes::RgbOfXyz(), nx, ny, nz);
    return {rgb.r * planes::kFull, rgb.g * planes::kFull, rgb.b * planes::kFull};
}

inline double YccLuma(Rgb p) { return planes::kYcc[0][0] * p.r + planes::kYcc[0][1] * p.g + planes::kYcc[0][2] * p.b; }

// With both chroma components kept, the pixel moves along the luma column
// of the inverse transform.
inline Rgb YccRebuild(Rgb p, double luma)
{
    const planes::Matrix3& inverse = planes::RgbOfYcc();
    const double d = luma - YccLuma(p);
    return {p.r + inverse.m[0][0] * d, p.g + inverse.m[1][0] * d, p.b + inverse.m[2][0] * d};
}

}  // namespace rawtone
