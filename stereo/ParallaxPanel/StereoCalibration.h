// One step of the stereo geometry calibration: from the rotation and shift
// measured between the two images to the next correction of the microscope,
// and the bounds a measured correction must keep before it is written.
#pragma once

#include <QString>

namespace parallax {

// As the disparity measurer gives them: rotation in radians, shifts in
// pixels, mean error of the fit in pixels.
struct SCalibrationParameters {
    float angle = 0.0f;
    float shiftX = 0.0f;
    float shiftY = 0.0f;
    float centreShiftX = 0.0f;
    float centreShiftY = 0.0f;
    float meanError = 0.0f;
};

// The microscope's stereo correction: rotation in degrees, shifts in pixels.
struct SStereoCorrection {
    double rotationDegrees = 0.0;
    double shiftX = 0.0;
    double shiftY = 0.0;
};

// The correction after one step: half of the measured rotation and centre
// shift added to the current one.
SStereoCorrection NextCorrection(const SStereoCorrection& current, const SCalibrationParameters& measured);

}  // namespace parallax
