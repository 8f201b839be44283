// A number read as a double and kept as a float: the nearest float, as the
// conversion rounds it. A number whose nearest float is no finite one, or no
// number at all, no float holds: converting it has no defined result, and a
// float that came out infinite would be stored where no reader takes it back
// (JSON has no number for it). Such a number, read from a file or a peer, is
// bad input, which its reader refuses.
#pragma once

#include <cfloat>
#include <cmath>

namespace qvl {
namespace utils {

// Half a step of the largest float past it, 2^128 - 2^103: the nearest float
// of a number this large (the tie rounds to even, away from the largest
// float) is an infinity.
constexpr double kFloatOverflow = 0x1.ffffffp127;

// `out` is left as it was when the value is refused.
inline bool NarrowToFloat(double value, float* out)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < kFloatOverflow))
        return false;
    // Past the largest float yet nearer to it than to an infinity: the
    // conversion itself is defined only within the float's range.
    if (magnitude > FLT_MAX)
        *out = value > 0 ? FLT_MAX : -FLT_MAX;
    else
        *out = static_cast<float>(value);
    return true;
}

}  // namespace utils
}  // namespace qvl
