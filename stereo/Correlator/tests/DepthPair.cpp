/*
 * Makes repeatable test images: smoothed noise with spots drawn on it, and a second view sampled
 * from the first through a per-pixel map. The known offsets in that map are what the tests later
 * expect to measure.
 */
#include "DepthPair.h"

#include <opencv2/imgproc.hpp>

namespace correlatortest {

cv::Mat1b MakeTexture(const cv::Size& size, uint64_t seed)
{
    cv::RNG rng(seed);
    cv::Mat1f noise(size);
    rng.fill(noise, cv::RNG::UNIFORM, 0.0, 255.0);
    cv::GaussianBlur(noise, noise, cv::Size(), 1.5);
    cv::normalize(noise, noise, 20, 235, cv::NORM_MINMAX);
    cv::Mat1b texture;
    noise.convertTo(texture, CV_8U);
    // One spot for every 400 pixels, so 768 at 640x480; they give corners that survive the
    // smoothing.
    for (int i = 0; i < size.area() / 400; ++i) {
        const cv::Point centre(rng.uniform(0, size.width), rng.uniform(0, size.height));
        cv::circle(texture, centre, rng.uniform(2, 6), cv::Scalar(rng.uniform(0, 2) ? 250 : 5), cv::FILLED);
    }
    return texture;
}

cv::Mat1b MakeRightImage(const cv::Mat1b& left, float background, const std::vector<SDepthRegion>& regions)
{
    // right(x, y) = left(x + dx, y + dy): content at left x sits at x - dx.
    cv::Mat1f mapX(left.size()), mapY(left.size());
    for (int y = 0; y < left.rows; ++y) {
        for (int x = 0; x < left.cols; ++x) {
            float dx = background, dy = 0.0f;
            // Areas are in right image coordinates, and where regions overlap the last one in the
            // list wins.
            for (const SDepthRegion& region : regions) {
                if (region.area.contains(cv::Point(x, y))) {
                    dx = region.disparity;
                    dy = region.vertical;
                }
            }
            mapX(y, x) = static_cast<float>(x) + dx;
            mapY(y, x) = static_cast<float>(y) + dy;
        }
    }
    cv::Mat1b right;
    cv::remap(left, right, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
    return right;
}

}  // namespace correlatortest
