// Whether the microscope state recorded in a frame's metadata moved far enough
// from the previous frame's to make a disparity result stale.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ISimpleMap.h>

namespace parallax {

// Tolerance of a metadata value by the last part of its key; -1 for values
// that are not compared.
double GetStateValueTolerance(const char* lastKeyPart);

// True when some compared value of the previous map differs from the current
// map's by more than its tolerance, or is missing from the current map.
bool HasMicroscopeStateChanged(qvl::Ref<qvl::ISimpleMap> previous, qvl::Ref<qvl::ISimpleMap> current);

bool IsMetadataEmpty(qvl::Ref<qvl::ISimpleMap> map);

}  // namespace parallax
