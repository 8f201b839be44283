// Whether the microscope state recorded in a frame's metadata moved since the
// previous frame, by the sharpness panel's own tolerances: it follows focus,
// zoom, aperture, exposure and gain, not the stereo transform.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ISimpleMap.h>

namespace FocusGauge {

// Tolerance of a metadata value by the last part of its key (exact,
// case-sensitive); -1 for values that the sharpness panel does not compare.
double GetStateValueTolerance(const char* lastKeyPart);

// True when a compared value of the previous map moved by more than its
// tolerance or is missing from the current map.
bool HasMicroscopeStateChanged(qvl::Ref<qvl::ISimpleMap> previous, qvl::Ref<qvl::ISimpleMap> current);

}  // namespace FocusGauge
