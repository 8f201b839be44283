#include "StereoCalibration.h"

#include <cmath>

namespace parallax {

namespace {

double ShiftLimit(int frameSide)
{
    return frameSide > 0 ? frameSide * kMaxCorrectionShareOfFrame : kMaxCorrectionShiftPixels;
}

}  // namespace

bool IsPlausibleCorrection(const SCalibrationParameters& measured, int frameWidth, int frameHeight, QString* why)
{
    QString reason;
    const double degrees = measured.angle * 180.0 / M_PI;
    if (!std::isfinite(measured.angle) || !std::isfinite(measured.centreShiftX) ||
        !std::isfinite(measured.centreShiftY) || !std::isfinite(measured.meanError))
        reason = "The measured transform is not a number";
    else if (std::fabs(degrees) > kMaxCorrectionDegrees)
        reason = QString("The measured rotation of %1 degrees exceeds %2 degrees")
                     .arg(degrees, 0, 'f', 2)
                     .arg(kMaxCorrectionDegrees);
    else if (std::fabs(measured.centreShiftX) > ShiftLimit(frameWidth))
        reason = QString("The measured horizontal shift of %1 px exceeds %2 px")
                     .arg(measured.centreShiftX, 0, 'f', 1)
                     .arg(ShiftLimit(frameWidth));
    else if (std::fabs(measured.centreShiftY) > ShiftLimit(frameHeight))
        reason = QString("The measured vertical shift of %1 px exceeds %2 px")
                     .arg(measured.centreShiftY, 0, 'f', 1)
                     .arg(ShiftLimit(frameHeight));
    else if (measured.meanError > kMaxCalibrationMeanError)
        reason = QString("The mean error of the fit, %1 px, exceeds %2 px")
                     .arg(measured.meanError, 0, 'f', 2)
                     .arg(kMaxCalibrationMeanError);
    if (why)
        *why = reason;
    return reason.isEmpty();
}

SStereoCorrection NextCorrection(const SStereoCorrection& current, const SCalibrationParameters& measured)
{
    SStereoCorrection next;
    next.shiftX = static_cast<double>(measured.centreShiftX * 0.5f) + current.shiftX;
    next.shiftY = static_cast<double>(measured.centreShiftY * 0.5f) + current.shiftY;
    next.rotationDegrees = current.rotationDegrees - (measured.angle / M_PI) * 0.5 * 180.0;
    return next;
}

}  // namespace parallax
