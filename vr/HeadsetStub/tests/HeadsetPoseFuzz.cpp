// The poses file reader takes any text: every pose it keeps is finite and
// its rotation has unit length.
#include "PoseFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<ovrPosef> poses = ParsePoses(std::string(reinterpret_cast<const char*>(data), size));
    for (const ovrPosef& pose : poses) {
        const ovrQuatf& q = pose.Orientation;
        const double length = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
        if (!(std::fabs(length - 1.0) < 1e-3) || !std::isfinite(pose.Position.x) || !std::isfinite(pose.Position.y) ||
            !std::isfinite(pose.Position.z))
            std::abort();
    }
    return 0;
}
