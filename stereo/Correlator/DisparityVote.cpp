/*
 * Reduces the matches of one block to a single whole-pixel displacement by voting, and counts the
 * matches that support a given displacement. Both functions subtract the right key point from the
 * left one, so queryIdx must index the left list and trainIdx the right one. Neither keeps state
 * between calls.
 */
#include "DisparityVote.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Correlator {

int DisparityFromMatches(const std::vector<cv::DMatch>& matches, const std::vector<cv::KeyPoint>& left,
                         const std::vector<cv::KeyPoint>& right, float* dx, float* dy)
{
    if (!dx || !dy)
        return -4;
    *dx = 0.0f;
    *dy = 0.0f;
    // An empty block succeeds with displacement 0, 0. Going on would leave the INT_MAX and INT_MIN
    // start values in place, and the width below would overflow.
    if (matches.empty())
        return 0;
    std::vector<cv::Point> bins;
    bins.reserve(matches.size());
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (const cv::DMatch& m : matches) {
        const cv::Point2f d = left[m.queryIdx].pt - right[m.trainIdx].pt;
        const cv::Point h(static_cast<int>(d.x), static_cast<int>(d.y));
        bins.push_back(h);
        minX = std::min(minX, h.x);
        maxX = std::max(maxX, h.x);
        minY = std::min(minY, h.y);
        maxY = std::max(maxY, h.y);
    }
    const int width = maxX - minX + 1;
    const int height = maxY - minY + 1;
    std::vector<int> histogram(static_cast<size_t>(width) * height, 0);
    for (cv::Point& b : bins) {
        b -= cv::Point(minX, minY);
        ++histogram[static_cast<size_t>(b.y) * width + b.x];
    }
    int bestVote = -1;
    cv::Point best;
    // Voting needs the finished histogram, hence a second pass. In one direction, differences 5,
    // 5, 6, 9 become bins 0, 0, 1, 4 with votes 3, 3, 3, 1; the strict comparison keeps the first
    // bin, and adding the minimum back gives 5.
    for (const cv::Point& b : bins) {
        int vote = 0;
        for (int y = std::max(b.y - 1, 0); y <= std::min(b.y + 1, height - 1); ++y)
            for (int x = std::max(b.x - 1, 0); x <= std::min(b.x + 1, width - 1); ++x)
                vote += histogram[static_cast<size_t>(y) * width + x];
        if (vote > bestVote) {
            bestVote = vote;
            best = b;
        }
    }
    *dx = static_cast<float>(minX + best.x);
    *dy = static_cast<float>(minY + best.y);
    return 0;
}

int CountAgreeing(const std::vector<cv::DMatch>& matches, const std::vector<cv::KeyPoint>& left,
                  const std::vector<cv::KeyPoint>& right, float dx, float dy, const std::function<bool()>& stopped)
{
    int count = 0;
    for (const cv::DMatch& m : matches) {
        // The -1 lets a caller tell a stopped count from one where nothing agreed, which gives 0.
        if (stopped && stopped())
            return -1;
        const cv::Point2f d = left[m.queryIdx].pt - right[m.trainIdx].pt;
        if (std::fabs(d.x - dx) <= 1.0f && std::fabs(d.y - dy) <= 1.0f)
            ++count;
    }
    return count;
}

}  // namespace Correlator
