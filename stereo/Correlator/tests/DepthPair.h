// Synthetic stereo pairs with piecewise depth: a textured image and a right
// image in which each region's content is moved by its own disparity (left
// position minus right position), plus blurred copies for the sharpness
// checks.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace correlatortest {

// Band-limited grey texture with sharp bright and dark spots, so that both
// block matching and corner detection find structure everywhere.
cv::Mat1b MakeTexture(const cv::Size& size, uint64_t seed = 7);

struct SDepthRegion {
    cv::Rect area;
    float disparity;        // left x minus right x, pixels
    float vertical = 0.0f;  // left y minus right y, pixels
};

// The right image of the texture: outside every region the content moves by
// background disparity; inside a region by the region's.
cv::Mat1b MakeRightImage(const cv::Mat1b& left, float background, const std::vector<SDepthRegion>& regions);

}  // namespace correlatortest
