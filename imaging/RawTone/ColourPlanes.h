// Colour models of 16-bit RGB pixels as the image library converts whole
// 16-bit images into them and back: HSV, HLS, CIE L*u*v* (D65 white, linear
// RGB) and PhotoYCC. Each model gives a pixel's three components, every one
// on the 16-bit scale and taken to the nearest integer as a 16-bit image
// holds it, and the 16-bit RGB pixel of three such components. A tone table
// reshapes one component (the plane) in between, so that a pixel takes the
// same roundings as in an image converted there and back. Everything is
// inline: the mapping calls these once per pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rawtone {

// Three 16-bit samples: red, green and blue, or the components of a model.
struct Samples3 {
    uint16_t c[3];
};

// PhotoYCC's luma reaches only 0.713 of full range: it is brought to the
// full range before the table and back after it, in 1/1024 steps.
constexpr int kYccExpand = 1436;
constexpr int kYccShrink = 730;

namespace planes {

constexpr double kFull = 65535.0;

// To the nearest integer (halves up), limited to 0..65535.
inline uint16_t Round16(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= kFull)
        return 65535;
    return static_cast<uint16_t>(v + 0.5);
}

inline Samples3 Rounded(double a, double b, double c) { return {{Round16(a), Round16(b), Round16(c)}}; }

// 16-bit samples as fractions of the full scale.
inline void ToUnit(double* r, double* g, double* b)
{
    *r /= kFull;
    *g /= kFull;
    *b /= kFull;
}

// CIE XYZ of linear RGB with the D65 white, and its inverse.
constexpr double kXyz[3][3] = {
    {0.412453, 0.357580, 0.180423}, {0.212671, 0.715160, 0.072169}, {0.019334, 0.119193, 0.950227}};
// u' and v' of the D65 white, from its chromaticity.
constexpr double kWhiteX = 0.312713, kWhiteY = 0.329016;
constexpr double kWhiteU = 4.0 * kWhiteX / (-2.0 * kWhiteX + 12.0 * kWhiteY + 3.0);
constexpr double kWhiteV = 9.0 * kWhiteY / (-2.0 * kWhiteX + 12.0 * kWhiteY + 3.0);
// The ranges of u* and v* that the 16-bit scale spans.
constexpr double kULow = -134.0, kURange = 354.0;
constexpr double kVLow = -140.0, kVRange = 262.0;

// PhotoYCC of 16-bit RGB: luma and two chroma components with their offsets.
constexpr double kYcc[3][3] = {
    {0.213267, 0.418688, 0.0813124}, {-0.130621, -0.256437, 0.387058}, {0.372876, -0.312237, -0.0606389}};
constexpr double kYccOffset[3] = {0.0, 40092.5, 35209.5};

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

inline const Matrix3& RgbOfYcc()
{
    static const Matrix3 inverse = Inverse(kYcc);
    return inverse;
}

inline double Row(const double m[3], double a, double b, double c) { return m[0] * a + m[1] * b + m[2] * c; }

// Hue in degrees, 0 up to 360, of a pixel whose largest component is hi and
// smallest lo (hi > lo).
inline double Hue(double r, double g, double b, double hi, double lo)
{
    const double d = hi - lo;
    const double cr = (hi - r) / d, cg = (hi - g) / d, cb = (hi - b) / d;
    double h;
    if (r == hi)
        h = cb - cg;
    else if (g == hi)
        h = 2.0 + cr - cb;
    else
        h = 4.0 + cg - cr;
    h *= 60.0;
    return h < 0.0 ? h + 360.0 : h;
}

inline double HueOf16(uint16_t h) { return h * 360.0 / kFull; }

// One component of HLS to RGB, for the hue moved by a third of a turn.
inline double HlsComponent(double m1, double m2, double h)
{
    if (h > 360.0)
        h -= 360.0;
    if (h < 0.0)
        h += 360.0;
    if (h < 60.0)
        return m1 + (m2 - m1) * h / 60.0;
    if (h < 180.0)
        return m2;
    if (h < 240.0)
        return m1 + (m2 - m1) * (240.0 - h) / 60.0;
    return m1;
}

inline double Lightness(double y) { return y > 0.008856 ? 116.0 * std::cbrt(y) - 16.0 : 903.3 * y; }

}  // namespace planes

// HSV: hue (0..360 degrees), saturation (0..1), value, each on the 16-bit
// scale; the plane is V, channel 2.
struct Hsv {
    static constexpr int kPlane = 2;
    static Samples3 Forward(double r, double g, double b)
    {
        const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
        const double s = hi > 0.0 ? (hi - lo) / hi : 0.0;
        const double h = hi > lo ? planes::Hue(r, g, b, hi, lo) : 0.0;
        return planes::Rounded(h * planes::kFull / 360.0, s * planes::kFull, hi);
    }
    static Samples3 Back(Samples3 hsv)
    {
        const double v = hsv.c[2], s = hsv.c[1] / planes::kFull;
        if (hsv.c[1] == 0)
            return planes::Rounded(v, v, v);
        const double hue = planes::HueOf16(hsv.c[0]);
        const double h = hue >= 360.0 ? 0.0 : hue / 60.0;
        const double sector = std::floor(h), f = h - sector;
        const double m = v * (1.0 - s), n = v * (1.0 - s * f), k = v * (1.0 - s * (1.0 - f));
        switch (static_cast<int>(sector)) {
        case 0:
            return planes::Rounded(v, k, m);
        case 1:
            return planes::Rounded(n, v, m);
        case 2:
            return planes::Rounded(m, v, k);
        case 3:
            return planes::Rounded(m, n, v);
        case 4:
            return planes::Rounded(k, m, v);
        default:
            return planes::Rounded(v, m, n);
        }
    }
};

// HLS: hue, lightness, saturation on the 16-bit scale; the plane is L,
// channel 1.
struct Hls {
    static constexpr int kPlane = 1;
    static Samples3 Forward(double r, double g, double b)
    {
        planes::ToUnit(&r, &g, &b);
        const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
        const double l = (hi + lo) / 2.0;
        if (hi == lo)
            return planes::Rounded(0.0, l * planes::kFull, 0.0);
        const double s = l <= 0.5 ? (hi - lo) / (hi + lo) : (hi - lo) / (2.0 - hi - lo);
        return planes::Rounded(planes::Hue(r, g, b, hi, lo) * planes::kFull / 360.0, l * planes::kFull,
                               s * planes::kFull);
    }
    static Samples3 Back(Samples3 hls)
    {
        const double l = hls.c[1] / planes::kFull, s = hls.c[2] / planes::kFull;
        if (hls.c[2] == 0)
            return planes::Rounded(hls.c[1], hls.c[1], hls.c[1]);
        const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
        const double m1 = 2.0 * l - m2;
        const double h = planes::HueOf16(hls.c[0]);
        return planes::Rounded(planes::HlsComponent(m1, m2, h + 120.0) * planes::kFull,
                               planes::HlsComponent(m1, m2, h) * planes::kFull,
                               planes::HlsComponent(m1, m2, h - 120.0) * planes::kFull);
    }
};

// CIE L*u*v*: L* 0..100, u* -134..220 and v* -140..122, each spanning the
// 16-bit scale; the plane is L*, channel 0.
struct Luv {
    static constexpr int kPlane = 0;
    static Samples3 Forward(double r, double g, double b)
    {
        planes::ToUnit(&r, &g, &b);
        const double x = planes::Row(planes::kXyz[0], r, g, b);
        const double y = planes::Row(planes::kXyz[1], r, g, b);
        const double z = planes::Row(planes::kXyz[2], r, g, b);
        const double l = planes::Lightness(y);
        const double sum = x + 15.0 * y + 3.0 * z;
        const double u = sum > 0.0 ? 13.0 * l * (4.0 * x / sum - planes::kWhiteU) : 0.0;
        const double v = sum > 0.0 ? 13.0 * l * (9.0 * y / sum - planes::kWhiteV) : 0.0;
        return planes::Rounded(l * planes::kFull / 100.0, (u - planes::kULow) * planes::kFull / planes::kURange,
                               (v - planes::kVLow) * planes::kFull / planes::kVRange);
    }
    static Samples3 Back(Samples3 luv)
    {
        const double l = luv.c[0] * 100.0 / planes::kFull;
        if (l <= 0.0)
            return planes::Rounded(0.0, 0.0, 0.0);
        const double u = luv.c[1] * planes::kURange / planes::kFull + planes::kULow;
        const double v = luv.c[2] * planes::kVRange / planes::kFull + planes::kVLow;
        const double uPrime = u / (13.0 * l) + planes::kWhiteU, vPrime = v / (13.0 * l) + planes::kWhiteV;
        if (vPrime <= 0.0)
            return planes::Rounded(0.0, 0.0, 0.0);
        const double t = (l + 16.0) / 116.0;
        const double y = l > 8.0 ? t * t * t : l / 903.3;
        const double x = y * 9.0 * uPrime / (4.0 * vPrime);
        const double z = y * (12.0 - 3.0 * uPrime - 20.0 * vPrime) / (4.0 * vPrime);
        const planes::Matrix3& m = planes::RgbOfXyz();
        return planes::Rounded(planes::Row(m.m[0], x, y, z) * planes::kFull,
                               planes::Row(m.m[1], x, y, z) * planes::kFull,
                               planes::Row(m.m[2], x, y, z) * planes::kFull);
    }
};

// PhotoYCC: luma and two chroma components on the 16-bit scale; the plane
// is Y, channel 0.
struct Ycc {
    static constexpr int kPlane = 0;
    static Samples3 Forward(double r, double g, double b)
    {
        return planes::Rounded(planes::Row(planes::kYcc[0], r, g, b) + planes::kYccOffset[0],
                               planes::Row(planes::kYcc[1], r, g, b) + planes::kYccOffset[1],
                               planes::Row(planes::kYcc[2], r, g, b) + planes::kYccOffset[2]);
    }
    static Samples3 Back(Samples3 ycc)
    {
        const double y = ycc.c[0] - planes::kYccOffset[0], c1 = ycc.c[1] - planes::kYccOffset[1],
                     c2 = ycc.c[2] - planes::kYccOffset[2];
        const planes::Matrix3& m = planes::RgbOfYcc();
        return planes::Rounded(planes::Row(m.m[0], y, c1, c2), planes::Row(m.m[1], y, c1, c2),
                               planes::Row(m.m[2], y, c1, c2));
    }
};

}  // namespace rawtone
