// The values the tracer's scene keeps from a user or from a saved state. The
// scene holds them in single precision, and a value beyond it becomes infinite
// there: the next save of the view would write it as a number that JSON cannot
// hold, and the saved view would not open again.
#pragma once

#include <cmath>

namespace tracerpanel {

// A refractive index or a colour component that stays a finite number once the
// scene has narrowed it to single precision.
inline bool KeepsInSinglePrecision(double value) { return std::isfinite(static_cast<float>(value)); }

}  // namespace tracerpanel
