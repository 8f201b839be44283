// Block matching along one image row: a template window of the first image
// slid across a wider search window of the second. Results are positive when
// the first image's content lies further right in the second image.
#pragma once

#include "Matcher.h"

#include <cstdint>
#include <vector>

namespace Correlator {

struct SCorrelationRecord {
    std::vector<float> costs;
    std::vector<float> secondCosts;
    int32_t resultX = 0;
    int32_t resultY = 0;

    void Reset()
    {
        costs.clear();
        secondCosts.clear();
    }
};

// Sum over the pixels of the channel-summed absolute differences (squared
// when squared is set) of two 8-bit images of 1, 3 or 4 channels. The sum is
// kept in 64 bits and saturates at INT32_MAX, so that large windows still
// rank correctly. INT32_MAX when the sizes or channel counts differ.
int32_t BlockCost(const cv::Mat& a, const cv::Mat& b, bool squared);

// Edge strength of an 8-bit image: blurred, summed Sobel responses of four
// kernel sizes, stretched to 0..255.
cv::Mat ComputeEdgeImage(cv::Mat image);

class CCorrelator : public virtual CMatcher {
public:
    CCorrelator(const cv::Size& fullSize, const cv::Size& levelSize) : CMatcher(fullSize, levelSize) {}

    // Disparity in pixels of these images at the point (the best shift of the
    // template within the search window, from the template's own position);
    // 0 when no shift could be tested.
    int32_t CorrelateRow(const cv::Mat& first, const cv::Mat& second, const cv::Point& point, bool level);

    int32_t MeasurePointDisparity(const SPyramid& first, const SPyramid& second, bool swap,
                                  const cv::Point& point) override;
    void PrepareLevel(const SPyramid&, const SPyramid&) override {}
    void CollectResult() override;

    int32_t costSquared = 1;
    SCorrelationRecord coarseRecord;
    SCorrelationRecord levelRecord;

protected:
    CCorrelator() = default;
};

}  // namespace Correlator
