/*
 * Finds how far a point's surroundings have shifted along the row between two images.
 * MeasurePointDisparity picks the scaled level if the window fits there, otherwise full
 * resolution, and CorrelateRow slides the template over the search strip and keeps the cheapest
 * position by BlockCost. The costs of the latest search stay in the record of the resolution used.
 * ComputeEdgeImage stands apart and prepares an edge picture.
 */
#include "WindowCorrelator.h"

#include <opencv2/imgproc.hpp>

#include <climits>
#include <cmath>

namespace Correlator {

int32_t BlockCost(const cv::Mat& a, const cv::Mat& b, bool squared)
{
    // The highest cost means that a mismatched block can never beat a real candidate.
    if (a.rows != b.rows || a.cols != b.cols || a.type() != b.type() || a.depth() != CV_8U)
        return INT32_MAX;
    if (a.rows == 0)
        return 0;
    const int channels = a.channels();
    const int rowBytes = a.cols * channels;
    int64_t sum = 0;
    for (int y = 0; y < a.rows; ++y) {
        const uint8_t* pa = a.ptr<uint8_t>(y);
        const uint8_t* pb = b.ptr<uint8_t>(y);
        int64_t rowSum = 0;
        for (int i = 0; i < rowBytes; i += channels) {
            // Channels are summed before squaring: differences of 3 and 4 cost 49, not 25.
            int d = 0;
            for (int c = 0; c < channels; ++c)
                d += std::abs(static_cast<int>(pa[i + c]) - static_cast<int>(pb[i + c]));
            rowSum += squared ? static_cast<int64_t>(d) * d : d;
        }
        sum += rowSum;
        // Costs never go down, so once the limit is reached the remaining rows cannot matter.
        if (sum >= INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(sum);
}

cv::Mat ComputeEdgeImage(cv::Mat image)
{
    cv::Mat blurred;
    cv::blur(image, blurred, cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    cv::Mat sum = cv::Mat::zeros(image.size(), image.type());
    for (int k : {1, 3, 5, 7}) {
        cv::Mat sobel;
        cv::Sobel(blurred, sobel, image.depth(), 1, 1, k, 1.0, 0.0, cv::BORDER_REFLECT_101);
        cv::add(sum, sobel, sum);
    }
    cv::Mat absolute;
    cv::convertScaleAbs(sum, absolute, 1.0, 0.0);
    cv::Mat result;
    cv::normalize(absolute, result, 0, 255, cv::NORM_MINMAX, image.depth());
    return result;
}

int32_t CCorrelator::CorrelateRow(const cv::Mat& first, const cv::Mat& second, const cv::Point& point, bool level)
{
    // Each rectangle is in its own image's coordinates. With the template at x 80, the search
    // window at 60 and the best step 25, the result is 60 + 25 - 80 = 5.
    const cv::Rect tRect = TemplateRect(first.size(), point, level);
    const cv::Rect sRect = SearchRect(second.size(), point, level);
    const cv::Mat t = first(tRect);
    const cv::Mat s = second(sRect);
    SCorrelationRecord& record = level ? levelRecord : coarseRecord;
    record.Reset();
    int32_t bestCost = INT32_MAX;
    int best = 0;
    // A search strip as wide as the template gives one candidate, a narrower one none. The strip
    // must be at least as tall as the template.
    for (int i = 0; i <= s.cols - t.cols; ++i) {
        const cv::Mat candidate = s(cv::Rect(i, 0, t.cols, t.rows));
        const int32_t cost = BlockCost(t, candidate, costSquared != 0);
        record.costs.push_back(static_cast<float>(cost));
        // Strictly less, so among equal costs the leftmost position wins.
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    // Measured from the template's own position, so that a search window cut
    // at the image border does not shift the result.
    return record.costs.empty() ? 0 : sRect.x + best - tRect.x;
}

int32_t CCorrelator::MeasurePointDisparity(const SPyramid& first, const SPyramid& second, bool swap,
                                           const cv::Point& point)
{
    const int W = WindowMode() ? levelParams.width : static_cast<int>(area.width * scale);
    const int H = WindowMode() ? levelParams.height : static_cast<int>(area.height * scale);
    const cv::Mat* full = first.levels[0];
    const int rows = full ? full->rows : 0;
    const int cols = full ? full->cols : 0;
    const int levelRows = static_cast<int>(rows * scale);
    const int levelCols = static_cast<int>(cols * scale);
    // Halves round to the even neighbour in the default rounding mode: 5 * 0.5 = 2.5 becomes 2.
    const cv::Point lp(static_cast<int>(std::nearbyint(static_cast<double>(point.x * scale))),
                       static_cast<int>(std::nearbyint(static_cast<double>(point.y * scale))));
    auto fits = [&](const cv::Point& p, int c, int r) {
        return W / 2 <= p.x && p.x <= c - W / 2 && H / 2 <= p.y && p.y <= r - H / 2;
    };
    const cv::Mat* a = first.Level(scale);
    const cv::Mat* b = second.Level(scale);
    if (a && b && fits(lp, levelCols, levelRows)) {
        // Swapping cuts the template from the second image, which reverses the direction of the
        // result.
        const int32_t s = swap ? CorrelateRow(*b, *a, lp, true) : CorrelateRow(*a, *b, lp, true);
        // Back to full-size pixels: a shift of 3 at scale 0.25 is 12, so results here come in
        // steps of 4.
        const int32_t d = static_cast<int32_t>(static_cast<float>(s) / scale);
        results.assign(1, d);
        return d;
    }
    if (full && second.levels[0] && fits(point, cols, rows)) {
        return swap ? CorrelateRow(*second.levels[0], *full, point, false)
                    : CorrelateRow(*full, *second.levels[0], point, false);
    }
    // Neither on the level nor at full resolution does the window fit.
    return 0;
}

void CCorrelator::CollectResult()
{
    resultX = levelRecord.resultX;
    resultY = levelRecord.resultY;
}

}  // namespace Correlator
