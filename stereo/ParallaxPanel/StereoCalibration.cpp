/*
 * Adds half the measured centre shift to the current correction and takes half the measured angle,
 * in degrees, off its rotation: 0.1 radians take off about 2.86.
 */
#include "StereoCalibration.h"

#include <cmath>

namespace parallax {

SStereoCorrection NextCorrection(const SStereoCorrection& current, const SCalibrationParameters& measured)
{
    SStereoCorrection next;
    next.shiftX = static_cast<double>(measured.centreShiftX * 0.5f) + current.shiftX;
    next.shiftY = static_cast<double>(measured.centreShiftY * 0.5f) + current.shiftY;
    next.rotationDegrees = current.rotationDegrees - (measured.angle / M_PI) * 0.5 * 180.0;
    return next;
}

}  // namespace parallax
