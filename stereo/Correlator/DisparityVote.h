// The displacement that most key point matches of a block agree on.
// Disparities are left position minus right position.
#pragma once

#include <opencv2/features2d.hpp>

#include <functional>
#include <vector>

namespace Correlator {

// Each match votes with the 3x3 neighbourhood of its bin in a 2-D histogram
// of (dx, dy), a difference truncated toward zero; the first match with the
// most votes gives the block's disparity. 0, and -4 for a null output.
int DisparityFromMatches(const std::vector<cv::DMatch>& matches, const std::vector<cv::KeyPoint>& left,
                         const std::vector<cv::KeyPoint>& right, float* dx, float* dy);

// Matches whose disparity lies within one pixel of (dx, dy) in both
// directions. stopped is asked before each match; -1 when it says so.
int CountAgreeing(const std::vector<cv::DMatch>& matches, const std::vector<cv::KeyPoint>& left,
                  const std::vector<cv::KeyPoint>& right, float dx, float dy,
                  const std::function<bool()>& stopped = {});

}  // namespace Correlator
