// Synthetic stereo pairs with known geometry for the calibration tests and the
// benchmark: band-limited noise with bright discs that hold small dark discs,
// the second image warped from the first by a known rotation, shift and mirror.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace EpipolarFitTesting {

struct SPairSpec {
    cv::Size size{640, 480};
    int targets = 10;
    float discRadius = 18.0f;
    float dotRadius = 5.0f;
    double angle = 0.0;  // radians, counter-clockwise on the image
    cv::Point2d shift{0.0, 0.0};
    bool mirrorX = false;     // mirror about x = W/2 (pixel centres at +0.5) before turning
    double imageNoise = 2.0;  // grey levels, independent in each image
    uint64_t seed = 1;
};

struct SStereoPair {
    cv::Mat1b first;
    cv::Mat1b second;
    // Maps first-image positions onto the second with pixel centres at +0.5,
    // the convention of the calibration library.
    cv::Matx33d truth;
    std::vector<cv::Point2f> targetCentres;  // in the first image, pixel centres at +0.5
};

SStereoPair MakeStereoPair(const SPairSpec& spec);

// Largest distance between where truth and estimate put the given points.
double MaxMappingError(const cv::Matx33d& truth, const cv::Matx33d& estimate, const std::vector<cv::Point2f>& points);

}  // namespace EpipolarFitTesting
