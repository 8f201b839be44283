#include "PoseFile.h"

#include <cmath>
#include <sstream>

std::vector<ovrPosef> ParsePoses(const std::string& text)
{
    std::vector<ovrPosef> poses;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        ovrPosef pose{};
        ovrQuatf& q = pose.Orientation;
        ovrVector3f& p = pose.Position;
        if (!(fields >> q.x >> q.y >> q.z >> q.w >> p.x >> p.y >> p.z))
            continue;
        const double n = std::sqrt(static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                                   static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w);
        if (!(n > 0.0) || !std::isfinite(n) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            continue;
        q = {static_cast<float>(q.x / n), static_cast<float>(q.y / n), static_cast<float>(q.z / n),
             static_cast<float>(q.w / n)};
        poses.push_back(pose);
    }
    return poses;
}
