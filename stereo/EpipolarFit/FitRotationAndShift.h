// Fit of a rotation, a uniform scale and a shift between two corresponding
// point lists: B - mB ~ k * R * (A - mA), R with rows (c, s) and (-s, c).
#pragma once

#include <opencv2/core/types.hpp>

#include <cstdint>
#include <vector>

namespace EpipolarFit {

struct SRotationShiftFit {
    float angle = 0.0f;   // radians, counter-clockwise as seen on the image
    float shiftX = 0.0f;  // R * mA - mB
    float shiftY = 0.0f;
    float centredShiftX = 0.0f;  // the same with both centroids taken from the image centre
    float centredShiftY = 0.0f;
    // Mean distance between R * (A - mA) and B - mB: the scale is left out,
    // so a pair of lists that differ in scale keeps an error.
    float meanError = 0.0f;
    float scale = 1.0f;  // the fitted k
};

// Fails when the lists are empty or differ in length, when either list has all
// its points in one place, when no rotation explains the pairs, and whenever a
// result would not be a finite number.
bool FitRotationAndShift(const cv::Point2f* first, const cv::Point2f* second, int count, int32_t mirrorX,
                         int32_t mirrorY, int32_t width, int32_t height, SRotationShiftFit& fit);

bool FitRotationAndShift(const std::vector<cv::Point2f>& first, const std::vector<cv::Point2f>& second, int32_t mirrorX,
                         int32_t mirrorY, int32_t width, int32_t height, SRotationShiftFit& fit);

}  // namespace EpipolarFit
