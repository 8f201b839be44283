// The stereo microscope's state when a frame was recorded.
#pragma once

#include <cstdint>

namespace vk {
namespace server {

// Not all zero by default: SpinT and Magn start at 1, so zero-filling a record gives a different
// basis than default construction.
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

// Eight-byte fields surround the four 32-bit ones, which together fill 16 bytes, so the usual ABIs
// need no padding here.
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

}  // namespace server
}  // namespace vk
