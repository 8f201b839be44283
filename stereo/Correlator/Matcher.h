// The common base of the disparity matchers: pyramid levels, window
// parameters, the area of interest and the four ways of cutting windows.
// Windows are headers over their image's pixels. A matcher's disparity is a
// horizontal shift in full-resolution pixels, positive when the first
// image's content lies further right in the second image.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace Correlator {

// The same image at scales 1, 0.5, 0.25 and 0.125. The levels belong to
// whoever filled them in; a copy has headers of its own over the same
// pixels, and deletes them when it goes.
struct SPyramid {
    SPyramid() = default;
    SPyramid(const SPyramid& other);
    SPyramid& operator=(const SPyramid& other);
    ~SPyramid();

    const cv::Mat* levels[4] = {nullptr, nullptr, nullptr, nullptr};

    // The level of a scale; null for any scale but the four above.
    const cv::Mat* Level(float scale) const;

private:
    void DeleteOwnHeaders();
    bool m_ownHeaders = false;
};

struct SWindowParam {
    SWindowParam() = default;
    explicit SWindowParam(const cv::Size& imageSize);
    virtual ~SWindowParam() = default;

    int32_t width = 0;
    int32_t height = 0;
    int32_t margin = 0;
};

// The range of the template's centre moved by up to shift either way, across
// the template's rows, cut to the image (on the right at its last column);
// the flags tell which end was cut, and shiftUsed receives the shift.
cv::Rect SearchWindow(const cv::Rect& templ, int shift, const cv::Size& image, bool* clippedLeft, bool* clippedRight,
                      int* shiftUsed);
// Both corners multiplied by factor and rounded (ties to even); the result
// spans the two corners, so its width and height are never negative.
cv::Rect ScaleWindow(const cv::Rect& r, float factor);

class CMatcher {
public:
    CMatcher(const cv::Size& fullSize, const cv::Size& levelSize);

    // One measurement at the point (or averaged over the area); the result
    // also goes into the history of the last 100 measurements, and the three
    // windows into the log folder for inspection.
    virtual int32_t MeasureDisparity(const SPyramid& first, const SPyramid& second, bool swap, const cv::Point& point);
    virtual int32_t MeasurePointDisparity(const SPyramid& first, const SPyramid& second, bool swap,
                                          const cv::Point& point) = 0;
    // The mean of the point disparities over a 100-pixel grid of the area;
    // 0 for an empty area.
    virtual int32_t MeasureAreaDisparity(const SPyramid& first, const SPyramid& second, bool swap);
    virtual void PrepareLevel(const SPyramid& first, const SPyramid& second) = 0;
    virtual void CollectResult() {}

    virtual cv::Mat GetTemplateWindow(const cv::Mat& image, const cv::Point& point, bool level);
    virtual cv::Mat GetSearchWindow(const cv::Mat& image, const cv::Point& point, bool level);
    virtual cv::Mat GetCenteredWindow(const cv::Mat& image, const cv::Point& point, bool level);
    virtual cv::Mat GetCandidateWindow(const cv::Mat& image, const cv::Point& point, int32_t disparity);

    // Rectangles behind the windows above, before they are cut from an image.
    cv::Rect TemplateRect(const cv::Size& image, const cv::Point& point, bool level) const;
    cv::Rect SearchRect(const cv::Size& image, const cv::Point& point, bool level);
    cv::Rect CenteredRect(const cv::Point& point, bool level) const;
    cv::Rect CandidateRect(const cv::Point& point, int32_t disparity) const;

    float scale = 1.0f;
    cv::Rect searchRect;
    bool useArea = false;
    bool useWindowParams = true;
    int32_t resultX = 0;
    int32_t resultY = 0;
    int32_t lastDisparity = 0;
    std::vector<float> history;
    std::vector<int32_t> results;
    int32_t status = 0;
    cv::Rect area;
    SWindowParam params;
    SWindowParam levelParams;
    bool leftClipped = false;
    bool rightClipped = false;
    int32_t searchMargin = 0;

protected:
    CMatcher() = default;
    // A matcher goes through its most-derived class, never through this base.
    ~CMatcher() = default;
    bool WindowMode() const { return useArea && useWindowParams; }
};

}  // namespace Correlator
