// A layer's shift as its state keeps it: a float, saved in whole canvas
// units as a 32-bit integer cut toward zero. A value that no such integer
// holds, also once narrowed to the float, or no number at all, is bad input
// (a stored file's or a peer's), which a state refuses.
#pragma once

namespace vk {

// `out` is left as it was when the value is refused.
inline bool ToLayerShift(double value, float* out)
{
    if (!(value >= -2147483648.0 && value < 2147483648.0))
        return false;
    const float shift = static_cast<float>(value);
    if (!(shift < 2147483648.0f))
        return false;
    *out = shift;
    return true;
}

}  // namespace vk
