// The values the tracer takes from a user or from a saved state: the tracer
// divides by the refractive index, so 0, a negative or a non-finite value
// would wreck every frame.
#pragma once

#include <cmath>

namespace tracerpanel {

// What the tracer can trace at all, as the scene keeps it in single precision:
// a positive finite index and finite colour components.
inline bool IsTraceableRefractiveIndex(double value)
{
    const float narrowed = static_cast<float>(value);
    return std::isfinite(narrowed) && narrowed > 0.0f;
}

inline bool IsTraceableColorComponent(double value) { return std::isfinite(static_cast<float>(value)); }

}  // namespace tracerpanel
