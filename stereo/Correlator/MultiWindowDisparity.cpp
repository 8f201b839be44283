/*
 * Finds the shift of one point from four windows that meet at it, one in each quadrant. Each
 * window gets its own size from the texture under it and yields a cost for every shift in the
 * range; the four curves are added index by index, and the shift with the lowest sum wins.
 */
#include "MultiWindowDisparity.h"

#include "WindowCorrelator.h"

#include <opencv2/imgproc.hpp>

namespace Correlator {
namespace {

const SOrientation kOrientations[] = {{false, false}, {true, false}, {true, true}, {false, true}};

// The point belongs to the right and lower side: at x 100 with w 20, the left window covers 80 to
// 99 and the right one 100 to 119, so the four do not overlap.
cv::Rect OrientedRect(const cv::Point& point, int w, int h, SOrientation orientation)
{
    return cv::Rect(orientation.towardsLeft ? point.x - w : point.x, orientation.towardsUp ? point.y - h : point.y, w,
                    h);
}

}  // namespace

void WindowTexture(const cv::Mat& image, const cv::Point& point, int n, SOrientation orientation, float* a, float* b)
{
    cv::Mat window = image(OrientedRect(point, n, n, orientation));
    cv::Mat grey;
    if (window.channels() == 1)
        grey = window;
    else
        cv::cvtColor(window, grey, window.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    cv::Scalar mean, deviation;
    cv::meanStdDev(grey, mean, deviation);
    *a = static_cast<float>(deviation[0]);
    cv::Mat difference;
    cv::absdiff(grey.colRange(1, grey.cols), grey.colRange(0, grey.cols - 1), difference);
    *b = static_cast<float>(cv::mean(difference)[0]);
}

// Grows the window while both texture measures stay below a limit that falls with the area (3.6 at
// n = 20) and neither increases. n is raised before the test, so the result is one more than the
// last size measured, from 21 to 30.
int SelectWindowSize(const cv::Mat& image, const cv::Point& point, SOrientation orientation)
{
    int n = 20;
    float previousA = 2147483648.0f, previousB = 2147483648.0f;
    while (true) {
        const float t = 1440.0f / static_cast<float>(n * n);
        float a = 0.0f, b = 0.0f;
        WindowTexture(image, point, n, orientation, &a, &b);
        ++n;
        if (t > a && t > b && previousB >= b && previousA >= a && n < 30) {
            previousA = a;
            previousB = b;
            continue;
        }
        return n;
    }
}

void OrientedCostCurve(const cv::Mat& left, const cv::Mat& right, const cv::Point& point, int w, int h,
                       SOrientation orientation, std::vector<float>* curve)
{
    const cv::Rect t = OrientedRect(point, w, h, orientation);
    const cv::Mat templ = left(t);
    // The strip reaches the range beyond the template on both sides, so entry i of the curve
    // stands for shift i - kMultiWindowRange.
    const cv::Mat search = right(cv::Rect(t.x - kMultiWindowRange, t.y, w + 2 * kMultiWindowRange, h));
    curve->clear();
    for (int i = 0; i <= search.cols - templ.cols; ++i)
        curve->push_back(static_cast<float>(BlockCost(templ, search(cv::Rect(i, 0, w, h)), true)));
}

void MultiWindowDisparity(cv::Mat left, cv::Mat right, int x, int y, int* out)
{
    *out = 0;
    // The border must hold a window of up to 30 pixels and, in columns, the search range beyond
    // it; a point nearer the edge gives 0.
    if (!(60 < x && x < left.cols - 60 && 30 < y && y < left.rows - 30))
        return;
    const cv::Point point(x, y);
    std::vector<float> total;
    for (const SOrientation& orientation : kOrientations) {
        const int n = SelectWindowSize(left, point, orientation);
        std::vector<float> curve;
        OrientedCostCurve(left, right, point, n, n, orientation, &curve);
        if (total.empty())
            total.assign(curve.size(), 0.0f);
        for (size_t i = 0; i < total.size() && i < curve.size(); ++i)
            total[i] += curve[i];
    }
    float best = 2147483648.0f;
    int index = 0;
    for (size_t i = 0; i < total.size(); ++i) {
        // Strictly less: among equal sums the lowest index, the leftmost shift, wins.
        if (total[i] < best) {
            best = total[i];
            index = static_cast<int>(i);
        }
    }
    *out = index - kMultiWindowRange;
}

}  // namespace Correlator
