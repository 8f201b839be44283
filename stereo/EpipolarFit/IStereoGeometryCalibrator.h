// Calibrator of the geometry between the two images of a stereo pair.
#pragma once

#include "IPvxExport.h"

#include <cstdint>

namespace EpipolarFit {

class IStereoGeometryCalibrator : public IPvxExport {
public:
    // Homography (nine doubles, row order) mapping the first 8-bit grey image
    // onto the second; positions are taken with pixel centres at +0.5. The
    // match error (pixels, 1000 when no triangle matched) is written whenever
    // the matching stage ran, also when the call then fails.
    virtual bool CalibrateFromImages(const uint8_t* firstImage, const uint8_t* secondImage, int32_t width,
                                     int32_t height, int32_t stride, double* homography, float* matchError) = 0;

    // Rotation and shifts of the second point set against the first, which is
    // mirrored about the image centre by the two factors first. Points are
    // pairCount (x, y) pairs each. The six outputs are written only on success.
    virtual bool CalibrateFromPointPairs(const int32_t* firstPoints, const int32_t* secondPoints, int32_t pairCount,
                                         int32_t mirrorX, int32_t mirrorY, int32_t width, int32_t height, float* angle,
                                         float* shiftX, float* shiftY, float* centredShiftX, float* centredShiftY,
                                         float* meanError) = 0;
};

}  // namespace EpipolarFit
