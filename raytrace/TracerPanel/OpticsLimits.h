// The values the tracer takes from a user or from a saved state: a
// refractive index a stone can have (air to well above any gem) and colour
// components from 0 to 1. The tracer divides by the index, so 0, a negative
// or a non-finite value would wreck every frame.
#pragma once

#include <algorithm>
#include <cmath>

namespace tracerpanel {

constexpr double kMinRefractiveIndex = 1.0;
constexpr double kMaxRefractiveIndex = 4.0;

inline bool IsSaneRefractiveIndex(double value)
{
    return std::isfinite(value) && value >= kMinRefractiveIndex && value <= kMaxRefractiveIndex;
}

// False for a non-finite component; otherwise the component within 0 to 1.
inline bool BoundColorComponent(double& value)
{
    if (!std::isfinite(value))
        return false;
    value = std::clamp(value, 0.0, 1.0);
    return true;
}

}  // namespace tracerpanel
