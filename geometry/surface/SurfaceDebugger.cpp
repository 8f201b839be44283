#include "SurfaceDebugger.h"

#include "SurfaceDistance.h"

#include <qvl/utils/StringUtils.h>

#include <cmath>
#include <cstdio>

namespace {

// The longest line: three %g values of 13 characters (the last one without a sign) and
// the terminating zero.
constexpr std::size_t kLineBytes = 77;

}  // namespace

int Surface_debugger::AddRef() { return 1; }

bool Surface_debugger::FormatError(char* buffer, int, const double* reference, int, ISurfaceDistance64* distance)
{
    // Only objects of this library know their last distance.
    const auto* own = dynamic_cast<Surface_distance*>(distance);
    if (!buffer || !reference || !own)
        return false;
    const double last = own->LastDistance();
    const qvl::utils::CLocaleScope numbers;
    std::snprintf(buffer, kLineBytes, "ErrDist Min type %d Dist %g  Base %g Delta %g", 1, last, *reference,
                  std::fabs(std::fabs(last) - std::fabs(*reference)));
    return true;
}

bool Surface_debugger::Reserved2() { return true; }

bool Surface_debugger::Reserved3() { return true; }

void Surface_debugger::Release() { delete this; }
