/*
 * Connects the calibrator interface to the calibration code: one call goes from two images to a
 * homography, the other fits a rotation and shift to given point pairs. Both turn a std::exception
 * into false, and the reference calls go straight to SmartObject.
 */
#include "StereoGeometryCalibrator.h"

#include "FitRotationAndShift.h"
#include "ImageCalibration.h"

#include <exception>
#include <vector>

namespace EpipolarFit {

CStereoGeometryCalibrator::~CStereoGeometryCalibrator() = default;

int32_t CStereoGeometryCalibrator::AddRef() { return IncrementReference(); }

int32_t CStereoGeometryCalibrator::Release() { return DecrementReference(); }

bool CStereoGeometryCalibrator::CalibrateFromImages(const uint8_t* firstImage, const uint8_t* secondImage,
                                                    int32_t width, int32_t height, int32_t stride, double* homography,
                                                    float* matchError)
{
    // Nothing may leave through the C interface as an exception.
    try {
        // An exception after the triangle search leaves matchError already written although the
        // result is false.
        return CalibrateImagePair(firstImage, secondImage, width, height, stride, homography, matchError);
    } catch (const std::exception&) {
        return false;
    }
}

// Each point array holds x and y in turn, 2 * pairCount integers: pair 3 is at indices 6 and 7.
// The six outputs are written only after a successful fit.
bool CStereoGeometryCalibrator::CalibrateFromPointPairs(const int32_t* firstPoints, const int32_t* secondPoints,
                                                        int32_t pairCount, int32_t mirrorX, int32_t mirrorY,
                                                        int32_t width, int32_t height, float* angle, float* shiftX,
                                                        float* shiftY, float* centredShiftX, float* centredShiftY,
                                                        float* meanError)
{
    // pairCount is checked before it becomes a vector size, where a negative value would turn into
    // a huge one.
    if (!firstPoints || !secondPoints || pairCount <= 0 || !angle || !shiftX || !shiftY || !centredShiftX ||
        !centredShiftY || !meanError)
        return false;
    try {
        // Allocated inside the try block, because a large pairCount can make this throw.
        std::vector<cv::Point2f> first(pairCount), second(pairCount);
        for (int32_t i = 0; i < pairCount; ++i) {
            first[i] = cv::Point2f(static_cast<float>(firstPoints[2 * i]), static_cast<float>(firstPoints[2 * i + 1]));
            second[i] =
                cv::Point2f(static_cast<float>(secondPoints[2 * i]), static_cast<float>(secondPoints[2 * i + 1]));
        }
        SRotationShiftFit fit;
        if (!FitRotationAndShift(first, second, mirrorX, mirrorY, width, height, fit))
            return false;
        *angle = fit.angle;
        *shiftX = fit.shiftX;
        *shiftY = fit.shiftY;
        *centredShiftX = fit.centredShiftX;
        *centredShiftY = fit.centredShiftY;
        *meanError = fit.meanError;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace EpipolarFit
