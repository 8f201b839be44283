/*
 * Computes the sparse tone tables of the converters and translates between two numberings of
 * colour spaces. Each table builder takes the top input level from MaxLevel and the top output
 * from OutputTop, then fills pairs of level and value over the input range. Levels are spaced
 * either quadratically or evenly. Values are cut to whole numbers by SaturateValue. Expand later
 * interpolates between the pairs.
 */
#include "ToneCurves.h"

#include "CubicSpline.h"

#include <algorithm>
#include <cmath>

namespace rawtone {

const char* ColorSpaceName(int internalCode)
{
    // Indexed by the internal code, like the table in PublicColorSpace, so a change to the order
    // of the codes must be made in both.
    static const char* const names[] = {nullptr, "HSV", "HSL", "Lab", "YCbCr", "RGB", "Luv"};
    return internalCode >= CS_HSV && internalCode <= CS_LUV ? names[internalCode] : nullptr;
}

int PublicColorSpace(int internalCode)
{
    static const int codes[] = {-1, 2, 3, 1, 4, 0, 5};
    return internalCode >= CS_HSV && internalCode <= CS_LUV ? codes[internalCode] : -1;
}

int InternalColorSpace(int publicCode)
{
    // The inverse of PublicColorSpace: public 0 gives CS_RGB, whose entry there is 0 again.
    static const int codes[] = {CS_RGB, CS_LAB, CS_HSV, CS_HSL, CS_YCBCR, CS_LUV};
    return publicCode >= 0 && publicCode <= 5 ? codes[publicCode] : -1;
}

int64_t MaxLevel(int bits, int colorSpace)
{
    const double top = std::pow(2.0, bits) - 1.0;
    int64_t m = static_cast<int64_t>(top);
    if (colorSpace == CS_LUV) {
        // For Luv the top is the lightness of that level, scaled so that 100 becomes 65535. At 12
        // bits, 4095 / 65535 gives a lightness of about 30.03 and a top of about 19680.
        const float l = std::pow(static_cast<float>(m) / 65535.0f, 0.33333334f) * 116.0f - 16.0f;
        m = static_cast<int64_t>(l * 655.35f);
    }
    return m;
}

int32_t SaturateValue(double value)
{
    // Written as a negated test so that NaN, which fails every comparison, also ends as 0 and
    // never reaches the cast.
    if (!(value > 0.0))
        return 0;
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

bool ValidLevels(int levels) { return levels >= 2 && levels <= kMaxLevels; }
// At 31 bits the top level is 2^31 - 1, the largest an int32_t holds.
bool ValidBits(int bits) { return bits >= 1 && bits <= 31; }

namespace {

// Without a colour space the table itself ends at 255; otherwise output and input share one top.
int64_t OutputTop(const ToneParams& p, int64_t m) { return p.colorSpace != CS_NONE ? m : 255; }

ToneTable Sized(int levels)
{
    ToneTable t;
    // At least two entries, because the builders divide by n - 1.
    const size_t n = static_cast<size_t>(std::max(levels, 2));
    t.levels.assign(n, 0);
    t.values.assign(n, 0);
    return t;
}

int32_t Level(double value) { return static_cast<int32_t>(std::min<double>(value, INT32_MAX)); }

// Even spacing, i * M / (n - 1) in integers.
int32_t EvenLevel(size_t i, size_t n, int64_t m)
{
    // Multiplying before dividing, in 64 bits, makes the last entry exactly m. With n 200 and m
    // 4095, entry 1 is 4095 / 199 = 20.
    return Level(static_cast<double>(static_cast<uint64_t>(i) * static_cast<uint64_t>(m) / (n - 1)));
}

}  // namespace

ToneTable GammaTable(const ToneParams& p)
{
    ToneTable t = Sized(p.levels);
    const int64_t m = MaxLevel(p.bits, p.colorSpace);
    const double o = static_cast<double>(OutputTop(p, m));
    const double k = 1.0 / p.gamma;
    const size_t n = t.levels.size();
    for (size_t i = 0; i < n; ++i) {
        const double s = static_cast<double>(i) / static_cast<double>(n - 1);
        // Squaring packs the levels towards the dark end, where a gamma curve is steepest. With
        // 200 levels at 12 bits, entries 0 to 3 all truncate to level 0 and entry 4 to level 1;
        // Expand steps over such repeats.
        const double h = s * s;
        t.levels[i] = Level(std::trunc(static_cast<double>(m) * h));
        const double v = std::clamp((h - p.blackPoint) / (p.whitePoint - p.blackPoint), 0.0, 1.0);
        // With a gamma of 0 or below the power of v would leave [0, 1]; the
        // ramp then stays at its top.
        t.values[i] = SaturateValue(std::min(std::pow(v, k), 1.0) * o);
    }
    return t;
}

ToneTable SrgbTable(const ToneParams& p)
{
    ToneTable t = Sized(p.levels);
    const int64_t m = MaxLevel(p.bits, p.colorSpace);
    const double top = static_cast<double>(OutputTop(p, m));
    const size_t n = t.levels.size();
    for (size_t i = 0; i < n; ++i) {
        const double s = static_cast<double>(i) / static_cast<double>(n - 1);
        const double x = s * s;
        t.levels[i] = Level(std::trunc(static_cast<double>(m) * x));
        const double v = (x - p.blackPoint) / (p.whitePoint - p.blackPoint);
        // Near black the curve is a straight line, since the power alone would start infinitely
        // steep. At the joint 12.92 * 0.0031308 is about 0.0404, and with gamma 2.4 the power
        // piece starts there as well. Above 1 the result stays at 1.055 - 0.055 = 1.
        double c;
        if (v < 0.0)
            c = 0.0;
        else if (v > 1.0)
            c = 1.055 * std::pow(1.0, 1.0 / p.gamma) - 0.055;
        else if (v < 0.0031308)
            c = 12.92 * v;
        else
            c = 1.055 * std::pow(v, 1.0 / p.gamma) - 0.055;
        t.values[i] = SaturateValue(top * c);
    }
    return t;
}

ToneTable ContrastTable(const ToneParams& p)
{
    ToneTable t = Sized(p.levels);
    const int64_t m = MaxLevel(p.bits, p.colorSpace);
    const double o = static_cast<double>(OutputTop(p, m));
    CubicSpline curve;
    curve.AddPoint(0.0, 0.0);
    curve.AddPoint(1.0, 1.0);
    // A contrast of 0.05 moves 0.1 down to 0.05 and, on the next line, 0.9 up to 0.95; the limits
    // keep both points within 0 to 1.
    curve.AddPoint(0.1, std::max(0.1 - p.contrast, 0.0));
    curve.AddPoint(0.9, std::min(0.9 + p.contrast, 1.0));
    const double e = p.blackPoint;
    const double k = 1.0 / p.gamma;
    // The last input is 1 - e, so dividing by this power brings a straight curve back to o at the
    // top: with gamma 1 and e 0.2, 0.8 / 0.8 = 1.
    const double norm = std::pow(1.0 - e, k);
    const size_t n = t.levels.size();
    for (size_t i = 0; i < n; ++i) {
        t.levels[i] = EvenLevel(i, n, m);
        const double u = std::max(static_cast<double>(i) / static_cast<double>(n - 1) - e, 0.0);
        // Should the spline dip below 0, a fractional power of it is NaN, which SaturateValue
        // turns into 0.
        t.values[i] = SaturateValue(std::pow(curve.Evaluate(u), k) * o / norm);
    }
    return t;
}

ToneTable CurvesTable(const ToneParams& p)
{
    ToneTable t = Sized(p.levels);
    const int64_t m = MaxLevel(p.bits, p.colorSpace);
    const double o = static_cast<double>(OutputTop(p, m));
    CubicSpline curve;
    curve.AddPoint(0.0, 0.0);
    curve.AddPoint(1.0, 1.0);
    // The three settings are offsets from the diagonal: shadows 0.1 lifts the point at 0.25 to
    // 0.35, and 0 leaves it on the line.
    curve.AddPoint(0.25, 0.25 + p.shadows);
    curve.AddPoint(0.5, 0.5 + p.midtones);
    curve.AddPoint(0.75, 0.75 + p.highlights);
    const double b = p.blackPoint;
    const double power = 1.0 / p.gamma;
    // Scales the top back up after the black point is subtracted, as norm does in ContrastTable.
    // The white point plays no part in either.
    const double k = std::pow(1.0 - b, power);
    const size_t n = t.levels.size();
    for (size_t i = 0; i < n; ++i) {
        t.levels[i] = EvenLevel(i, n, m);
        const double v = std::max(static_cast<double>(i) / static_cast<double>(n - 1) - b, 0.0);
        t.values[i] = SaturateValue(std::pow(curve.Evaluate(v), power) * o / k);
    }
    return t;
}

}  // namespace rawtone
