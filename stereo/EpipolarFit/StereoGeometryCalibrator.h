/*
 * Combines the calibrator interface with the shared reference count. AddRef and Release forward to
 * SmartObject, and its virtual destructor lets the last Release destroy the complete object.
 */
#pragma once

#include "IStereoGeometryCalibrator.h"
#include "SmartObject.h"

namespace EpipolarFit {

// Keeps no state between calls, so one calibrator serves any number of threads.
class CStereoGeometryCalibrator : public IStereoGeometryCalibrator, public pvx::SmartObject {
public:
    ~CStereoGeometryCalibrator() override;
    int32_t AddRef() override;
    int32_t Release() override;
    // homography receives nine doubles, row by row, and only when the result is true; matchError
    // can be set on false as well.
    bool CalibrateFromImages(const uint8_t* firstImage, const uint8_t* secondImage, int32_t width, int32_t height,
                             int32_t stride, double* homography, float* matchError) override;
    bool CalibrateFromPointPairs(const int32_t* firstPoints, const int32_t* secondPoints, int32_t pairCount,
                                 int32_t mirrorX, int32_t mirrorY, int32_t width, int32_t height, float* angle,
                                 float* shiftX, float* shiftY, float* centredShiftX, float* centredShiftY,
                                 float* meanError) override;
};

}  // namespace EpipolarFit
