// The values the tracer takes from a user or from a saved state. The user is
// held to a refractive index a stone can have (air to well above any gem);
// a saved or shared state only to what can be traced: the tracer divides by
// the index, so 0, a negative or a non-finite value would wreck every frame.
#pragma once

#include <cmath>

namespace tracerpanel {

constexpr double kMinRefractiveIndex = 1.0;
constexpr double kMaxRefractiveIndex = 4.0;

inline bool IsSaneRefractiveIndex(double value)
{
    return std::isfinite(value) && value >= kMinRefractiveIndex && value <= kMaxRefractiveIndex;
}

// What the tracer can trace at all, as the scene keeps it in single precision:
// a positive finite index and finite colour components. A saved or shared
// state is taken as it is within these; the settings form holds the user to
// the range above.
inline bool IsTraceableRefractiveIndex(double value)
{
    const float narrowed = static_cast<float>(value);
    return std::isfinite(narrowed) && narrowed > 0.0f;
}

inline bool IsTraceableColorComponent(double value) { return std::isfinite(static_cast<float>(value)); }

}  // namespace tracerpanel
