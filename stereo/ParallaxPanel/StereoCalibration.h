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

// Largest rotation, centre shift (as a share of the frame side) and mean error
// that a single measurement may report and still be written.
constexpr double kMaxCorrectionDegrees = 5.0;
constexpr double kMaxCorrectionShareOfFrame = 0.1;
constexpr double kMaxCorrectionShiftPixels = 100.0;  // when the frame size is unknown
constexpr double kMaxCalibrationMeanError = 3.0;

// True when the measured correction is plausible; otherwise `why` (when
// given) says which value is out of bounds.
bool IsPlausibleCorrection(const SCalibrationParameters& measured, int frameWidth, int frameHeight, QString* why);

// The correction after one step: half of the measured rotation and centre
// shift added to the current one.
SStereoCorrection NextCorrection(const SStereoCorrection& current, const SCalibrationParameters& measured);

}  // namespace parallax
