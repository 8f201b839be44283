/*
 * Matches a requested identifier against the known ones and makes a new object per match, which
 * outlives the station's release.
 */
#include "SurfaceStation.h"

#include "SurfaceDebugger.h"
#include "SurfaceDistance.h"

#include <cstring>
#include <new>

namespace {

bool sameId(const SurfaceGuid* a, const SurfaceGuid& b) { return std::memcmp(a, &b, sizeof b) == 0; }

}  // namespace

int Surface_station::AddRef() { return 1; }

// No references are counted, so one call destroys the station however often AddRef ran.
void Surface_station::Release() { delete this; }

bool Surface_station::Query(const SurfaceGuid* iid, void** out)
{
    if (!iid || !out)
        return false;
    // Cast to the interface before becoming void*, because callers cast straight back to it.
    if (sameId(iid, kSurfaceDistanceId) || sameId(iid, kSurfaceDistanceIdB) || sameId(iid, kSurfaceDistanceIdC)) {
        *out = static_cast<ISurfaceDistance64*>(new (std::nothrow) Surface_distance);
        return true;
    }
    if (sameId(iid, kSurfaceDebuggerId)) {
        *out = static_cast<ISurfaceDebuggerSSE*>(new (std::nothrow) Surface_debugger);
        return true;
    }
    // An unknown identifier leaves *out untouched.
    return false;
}
