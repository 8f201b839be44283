// Horizontal disparity at one point that holds at depth edges: four windows,
// each with the point at one corner and sized to its texture, are correlated
// over shifts -30..+30 and their cost curves summed. Positive when the left
// image's content lies further right in the right image.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace Correlator {

struct SOrientation {
    bool towardsLeft;
    bool towardsUp;
};

constexpr int kMultiWindowRange = 30;

// Disparity of the point, or 0 when the point lies within 60 columns or 30
// rows of the border.
void MultiWindowDisparity(cv::Mat left, cv::Mat right, int x, int y, int* out);
// The side (21..30) of the square window for the orientation: it grows while
// the window stays poorly textured.
int SelectWindowSize(const cv::Mat& image, const cv::Point& point, SOrientation orientation);
// Squared-difference costs of the oriented window over the 61 shifts.
void OrientedCostCurve(const cv::Mat& left, const cv::Mat& right, const cv::Point& point, int w, int h,
                       SOrientation orientation, std::vector<float>* curve);
// Two texture measures of the n-by-n oriented window: the standard deviation
// of its grey levels and the mean absolute difference of horizontal
// neighbours.
void WindowTexture(const cv::Mat& image, const cv::Point& point, int n, SOrientation orientation, float* a, float* b);

}  // namespace Correlator
