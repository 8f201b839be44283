/*
 * Holds the window geometry and the course of a measurement that the matchers share.
 * MeasureDisparity runs the derived class's point measurement, once or over a grid of the area,
 * then CollectResult, then saves the windows and records the result. The methods ending in Rect
 * compute rectangles, and those starting with Get cut them from an image. WindowMode decides
 * whether windows are sized by params or levelParams around the point or follow the area.
 */
#include "Matcher.h"

#include "FileLog.h"

#include <algorithm>
#include <cmath>

namespace Correlator {
namespace {

int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// A rectangle wholly outside comes out empty rather than with a negative size: in an image 100
// wide, x 120 with width 20 gives x 100 and width 0.
cv::Rect Clip(const cv::Rect& r, const cv::Size& image)
{
    const int x0 = std::clamp(r.x, 0, image.width);
    const int y0 = std::clamp(r.y, 0, image.height);
    const int x1 = std::min(image.width, r.x + r.width);
    const int y1 = std::min(image.height, r.y + r.height);
    return cv::Rect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

}  // namespace

SPyramid::SPyramid(const SPyramid& other) : m_ownHeaders(true)
{
    for (int i = 0; i < 4; ++i)
        levels[i] = other.levels[i] != nullptr ? new cv::Mat(*other.levels[i]) : nullptr;
}

SPyramid& SPyramid::operator=(const SPyramid& other)
{
    if (this == &other)
        return *this;
    // The copy is made before anything is deleted, so a failed allocation leaves this object as it
    // was. Nulling the copy's pointers hands the headers over; otherwise both objects would delete
    // them.
    SPyramid copy(other);
    DeleteOwnHeaders();
    for (int i = 0; i < 4; ++i) {
        levels[i] = copy.levels[i];
        copy.levels[i] = nullptr;
    }
    m_ownHeaders = true;
    return *this;
}

SPyramid::~SPyramid() { DeleteOwnHeaders(); }

// The flag covers all four levels together: levels filled in from outside are left alone, while a
// pointer set by hand in a copy would be deleted with it.
void SPyramid::DeleteOwnHeaders()
{
    if (!m_ownHeaders)
        return;
    for (const cv::Mat*& level : levels) {
        delete level;
        level = nullptr;
    }
    m_ownHeaders = false;
}

// Exact comparison works because the four scales are powers of two, which a float holds exactly; a
// scale that picked up a rounding error would find no level.
const cv::Mat* SPyramid::Level(float scale) const
{
    if (scale == 1.0f)
        return levels[0];
    if (scale == 0.5f)
        return levels[1];
    if (scale == 0.25f)
        return levels[2];
    if (scale == 0.125f)
        return levels[3];
    return nullptr;
}

// A 640 by 480 image gives width 64, height 48 and margin 640 * 0.05 + 8 = 40.
SWindowParam::SWindowParam(const cv::Size& imageSize)
    : width(static_cast<int32_t>(static_cast<float>(imageSize.width) * 0.1f)),
      height(static_cast<int32_t>(static_cast<float>(imageSize.height) * 0.1f)),
      margin(static_cast<int32_t>(static_cast<float>(imageSize.width) * 0.05f + 8.0f))
{
}

// A template at x 100, 40 wide, with shift 80 gives columns 40 to 199 in a wide enough image: its
// centre 120 moved by 80 either way. The three output pointers may be null.
cv::Rect SearchWindow(const cv::Rect& templ, int shift, const cv::Size& image, bool* clippedLeft, bool* clippedRight,
                      int* shiftUsed)
{
    const int left = templ.x + templ.width / 2 - shift;
    const int right = templ.x + templ.width - templ.width / 2 + shift;
    const int x0 = std::max(0, left);
    const int x1 = std::min(image.width - 1, right);
    const int y0 = std::max(0, templ.y);
    const int y1 = std::min(image.height, templ.y + templ.height);
    if (clippedLeft)
        *clippedLeft = left < 0;
    if (clippedRight)
        *clippedRight = right >= image.width;
    if (shiftUsed)
        *shiftUsed = shift;
    return cv::Rect(x0, y0, x1 - x0, y1 - y0);
}

// Rounding the corners rather than the size keeps adjoining rectangles adjoining: x 1 with width 5
// at factor 0.5 spans 0 to 3, and a neighbour starting at 6 then starts at 3.
cv::Rect ScaleWindow(const cv::Rect& r, float factor)
{
    const int x0 = RoundEven(static_cast<double>(static_cast<float>(r.x) * factor));
    const int y0 = RoundEven(static_cast<double>(static_cast<float>(r.y) * factor));
    const int x1 = RoundEven(static_cast<double>(static_cast<float>(r.x + r.width) * factor));
    const int y1 = RoundEven(static_cast<double>(static_cast<float>(r.y + r.height) * factor));
    return cv::Rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
}

CMatcher::CMatcher(const cv::Size& fullSize, const cv::Size& levelSize) : params(fullSize), levelParams(levelSize) {}

int32_t CMatcher::MeasureDisparity(const SPyramid& first, const SPyramid& second, bool swap, const cv::Point& point)
{
    const int32_t r =
        useArea ? MeasureAreaDisparity(first, second, swap) : MeasurePointDisparity(first, second, swap, point);
    CollectResult();
    const cv::Mat* a = first.Level(scale);
    const cv::Mat* b = second.Level(scale);
    const bool level = scale != 1.0f;
    const cv::Point p(RoundEven(static_cast<double>(point.x * scale)), RoundEven(static_cast<double>(point.y * scale)));
    if (a && b) {
        // Inspection only: a window that falls outside its image is skipped.
        const cv::Point q(static_cast<int>(scale * static_cast<float>(r)) + p.x, p.y);
        const cv::Rect all(0, 0, b->cols, b->rows);
        const cv::Rect t = TemplateRect(a->size(), p, level);
        if ((t & cv::Rect(0, 0, a->cols, a->rows)) == t && !t.empty())
            SaveImage((*a)(t), "windowW.png");
        // Outside window mode SearchRect also sets searchRect, the clip flags and searchMargin, so
        // this call does more than serve the saved picture.
        const cv::Rect s = SearchRect(b->size(), p, level);
        if ((s & all) == s && !s.empty())
            SaveImage((*b)(s), "windowS.png");
        const cv::Rect c = WindowMode() ? TemplateRect(b->size(), q, level) : CenteredRect(q, level);
        if ((c & all) == c && !c.empty())
            SaveImage((*b)(c), "windowM.png");
    }
    history.push_back(static_cast<float>(r));
    if (history.size() > 100)
        history.erase(history.begin());
    return r;
}

int32_t CMatcher::MeasureAreaDisparity(const SPyramid& first, const SPyramid& second, bool swap)
{
    float total = 0.0f;
    int count = 0;
    for (int x = area.x; x < area.x + area.width; x += 100) {
        for (int y = area.y; y < area.y + area.height; y += 100)
            total += static_cast<float>(MeasurePointDisparity(first, second, swap, cv::Point(x, y)));
        // Counts the grid points of one column: a height of 250 has them at offsets 0, 100 and
        // 200, and 249 / 100 + 1 = 3.
        count += (area.height - 1) / 100 + 1;
    }
    // An empty area measures nothing: no shift.
    return count > 0 ? static_cast<int32_t>(total / static_cast<float>(count)) : 0;
}

cv::Rect CMatcher::TemplateRect(const cv::Size& image, const cv::Point& point, bool level) const
{
    if (!WindowMode())
        return level ? ScaleWindow(area, scale) : area;
    const SWindowParam& p = level ? levelParams : params;
    return Clip(cv::Rect(point.x - p.width / 2, point.y - p.height / 2, 2 * (p.width / 2), 2 * (p.height / 2)), image);
}

cv::Rect CMatcher::SearchRect(const cv::Size& image, const cv::Point& point, bool level)
{
    if (!WindowMode()) {
        const cv::Rect r = level ? ScaleWindow(area, scale) : area;
        // The search reaches twice the area's width either way. The rectangle is returned in level
        // pixels, while searchRect keeps it in full-resolution ones.
        const cv::Rect s = SearchWindow(r, 2 * r.width, image, &leftClipped, &rightClipped, &searchMargin);
        searchRect = level ? ScaleWindow(s, 1.0f / scale) : s;
        return s;
    }
    const SWindowParam& p = level ? levelParams : params;
    const int c = p.margin + p.width / 2;
    return Clip(cv::Rect(point.x - c, point.y - p.height / 2, 2 * c, 2 * (p.height / 2)), image);
}

cv::Rect CMatcher::CenteredRect(const cv::Point& point, bool level) const
{
    const cv::Rect r(point.x - area.width / 2, point.y - area.height / 2, 2 * (area.width / 2), 2 * (area.height / 2));
    return level ? ScaleWindow(r, scale) : r;
}

// Takes the disparity in level pixels. One of them spans 1 / scale full-resolution shifts, so the
// window is widened to cover them: at scale 0.25, disparity 7 is shift 28, lo is 26, hi is 30, and
// the width grows by 4.
cv::Rect CMatcher::CandidateRect(const cv::Point& point, int32_t disparity) const
{
    const double s = 1.0 / static_cast<double>(scale);
    const int d = static_cast<int>(disparity * s);
    const int lo = static_cast<int>(d - 0.5 * s);
    const int hi = static_cast<int>(d + 0.5 * s);
    const int w = WindowMode() ? params.width : area.width;
    const int h = WindowMode() ? params.height : area.height;
    return cv::Rect(point.x - w / 2 + lo, point.y - h / 2, w - lo + hi, h);
}

cv::Mat CMatcher::GetTemplateWindow(const cv::Mat& image, const cv::Point& point, bool level)
{
    return image(TemplateRect(image.size(), point, level));
}

cv::Mat CMatcher::GetSearchWindow(const cv::Mat& image, const cv::Point& point, bool level)
{
    return image(SearchRect(image.size(), point, level));
}

cv::Mat CMatcher::GetCenteredWindow(const cv::Mat& image, const cv::Point& point, bool level)
{
    return image(WindowMode() ? TemplateRect(image.size(), point, level) : CenteredRect(point, level));
}

// CandidateRect does not clip, and OpenCV throws for a rectangle that leaves the image.
cv::Mat CMatcher::GetCandidateWindow(const cv::Mat& image, const cv::Point& point, int32_t disparity)
{
    return image(CandidateRect(point, disparity));
}

}  // namespace Correlator
