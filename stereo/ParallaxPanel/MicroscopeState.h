// Whether the microscope state recorded in a frame's metadata moved far enough
// from the previous frame's to make a disparity result stale.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ISimpleMap.h>

#include <cstddef>

namespace parallax {

// One row of a panel's tolerance table.
struct StateTolerance {
    const char* lastKeyPart;
    double tolerance;
};

// The tolerance of the row whose name equals `lastKeyPart` exactly, -1 when
// no row does.
double ToleranceIn(const StateTolerance* table, size_t rows, const char* lastKeyPart);
template <size_t N>
double ToleranceIn(const StateTolerance (&table)[N], const char* lastKeyPart)
{
    return ToleranceIn(table, N, lastKeyPart);
}

// Tolerance of a metadata value by the last part of its key; -1 for values
// that are not compared.
double GetStateValueTolerance(const char* lastKeyPart);

// A panel's tolerance table: the tolerance of a value by the last part of its
// key, -1 for values that the panel does not compare.
using StateToleranceTable = double (*)(const char* lastKeyPart);

// True when some compared value of the previous map differs from the current
// map's by more than its tolerance, or is missing from the current map.
bool HasMicroscopeStateChanged(qvl::Ref<qvl::ISimpleMap> previous, qvl::Ref<qvl::ISimpleMap> current);
// The same comparison with another panel's tolerances.
bool HasMicroscopeStateChanged(qvl::Ref<qvl::ISimpleMap> previous, qvl::Ref<qvl::ISimpleMap> current,
                               StateToleranceTable tolerances);

bool IsMetadataEmpty(qvl::Ref<qvl::ISimpleMap> map);

}  // namespace parallax
