// The stereo microscope's state when a frame was recorded.
#pragma once

#include <qvl/interfaces/ISimpleMap.h>

#include <cstdint>
#include <string>

namespace vk {
namespace server {

struct HardwareBasis {
    double SpinT = 1.0;
    double SpinX = 0.0;
    double SpinY = 0.0;
    double SpinZ = 0.0;
    double TransX = 0.0;
    double TransY = 0.0;
    double TransZ = 0.0;
    double Magn = 1.0;
};

struct RecordedHardwareAttributes {
    uint64_t Reserved = 0;
    double Zoom = 0.0;
    double Aperture = 0.0;
    double ZPos = 0.0;
    int32_t LeftExpTime = 0;
    int32_t RightExpTime = 0;
    int32_t LeftGain = 0;
    int32_t RightGain = 0;
    double dX = 0.0;
    double dY = 0.0;
    double dRX = 0.0;
    double dRY = 0.0;
    HardwareBasis BasisLeft;
    HardwareBasis BasisRight;
};

int BasisToMap(qvl::ISimpleMap* map, const std::string& prefix, const HardwareBasis& basis);
int RecordedHardwareAttributesToMap(const RecordedHardwareAttributes* attributes, qvl::ISimpleMap* map);

}  // namespace server
}  // namespace vk
