/*
 * Measures one horizontal shift by finding where the centre of the first image's window lies in
 * the second. MeasurePointDisparity cuts a window from each image, MatchFiltered fills the key
 * points and m_goodMatches from them, and FindCorrespondence thins the matches before
 * InterpolateCorrespondence and WeightedResult turn them into a position. A match holds indices
 * into m_keypointsLeft and m_keypointsRight, so the matches and both lists must come from the same
 * run.
 */
#include "KeypointMatcher.h"

#include "BriefExtractor.h"
#include "DenseDetector.h"
#include "FileLog.h"

#include <opencv2/flann.hpp>

#include <algorithm>
#include <cmath>

namespace Correlator {
namespace {

float Distance(const cv::Point2f& a, const cv::Point2f& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// Half the product of two sides and the sine between them: (0, 0), (4, 0), (0, 3) has sides 4 and
// 3, cosine 0 and area 6.
float TriangleArea(const cv::Point2f& a, const cv::Point2f& b, const cv::Point2f& c)
{
    const cv::Point2f ab = b - a;
    const cv::Point2f ac = c - a;
    const float lab = std::sqrt(ab.dot(ab));
    const float lac = std::sqrt(ac.dot(ac));
    // A triangle with a side of no length, or one so flat that rounding puts
    // the cosine beyond 1, comes out as 0 or not a number: no barycentric
    // test passes with it.
    const float cosine = ab.dot(ac) / (lab * lac);
    return 0.5f * lab * lac * std::sqrt(1.0f - cosine * cosine);
}

cv::Point2f Truncated(const cv::Point2f& p)
{
    return cv::Point2f(static_cast<float>(static_cast<int>(p.x)), static_cast<float>(static_cast<int>(p.y)));
}

}  // namespace

CKeypointMatcher::CKeypointMatcher(const cv::Size& fullSize, const cv::Size& levelSize) : CMatcher(fullSize, levelSize)
{
    // Debian's OpenCV has no STAR detector and no FREAK extractor (both are
    // in the contributed modules it leaves out), and OpenCV 4 no grid- or
    // pyramid-adapted detector; BRIEF is the library's own. No caller selects
    // any but the defaults.
    m_detectors["DENSE"] = CDenseDetector::create();
    m_detectors["MSER"] = cv::MSER::create(5, 60, 14400, 0.25, 0.2, 200, 1.01, 0.003, 5);
    m_detectors["FAST"] = cv::FastFeatureDetector::create(10, true);
    m_detectors["GFTT"] = MakeGood(1000, 0.01);
    m_detectors["ORB"] = cv::ORB::create(500, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31);
    m_detectors["GOOD"] = MakeGood(1000, 0.01);
    m_extractors["ORB"] = cv::ORB::create(500, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31);
    m_extractors["BRIEF"] = CBriefExtractor::create();
    // Both extractors give binary strings, each bit one comparison: Hamming
    // is their distance. L2 over the bytes would weigh a descriptor's high
    // bit 128 times its low bit.
    m_matchers["BF"] = cv::BFMatcher::create(cv::NORM_HAMMING, false);
    // A k-d tree over float descriptors; binary ones it refuses.
    m_matchers["FLANN"] = cv::makePtr<cv::FlannBasedMatcher>(cv::makePtr<cv::flann::KDTreeIndexParams>(4),
                                                             cv::makePtr<cv::flann::SearchParams>(32, 0.0f, true));
    // The selections come after the tables are filled: a name not yet in its table would be
    // ignored, leaving a null pointer that Detect and the match methods dereference.
    SelectDetector("GOOD");
    SelectExtractor("BRIEF");
    SelectMatcher("BF");
    m_keypointsLeft.resize(static_cast<size_t>(levelSize.area()));
    m_keypointsRight.resize(static_cast<size_t>(levelSize.area()));
}

cv::Ptr<cv::Feature2D> CKeypointMatcher::MakeGood(int maxCorners, double quality) const
{
    // A count of 0 (a window of fewer than 80 pixels) sets no limit.
    return cv::GFTTDetector::create(maxCorners, quality, 1.0, 3, false, 0.04);
}

void CKeypointMatcher::SelectDetector(const std::string& name)
{
    auto found = m_detectors.find(name);
    if (found != m_detectors.end() && found->second) {
        m_detector = found->second;
        m_detectorName = name;
    }
}

void CKeypointMatcher::SelectExtractor(const std::string& name)
{
    auto found = m_extractors.find(name);
    if (found != m_extractors.end() && found->second)
        m_extractor = found->second;
}

void CKeypointMatcher::SelectMatcher(const std::string& name)
{
    auto found = m_matchers.find(name);
    if (found != m_matchers.end() && found->second)
        m_matcher = found->second;
}

// Clearing the key point lists makes the indices in m_matches and m_goodMatches stale until the
// caller has rebuilt them; both callers do so once the descriptors are computed.
void CKeypointMatcher::Detect(const cv::Mat& left, const cv::Mat& right)
{
    StartStopwatch();
    m_keypointsLeft.clear();
    m_keypointsRight.clear();
    m_detector->detect(left, m_keypointsLeft);
    m_detector->detect(right, m_keypointsRight);
    StopStopwatch();
    WriteText(WriteCount(WriteText(BeginLogStatement(kLogInfo), "m_keypointsLeft number: "), m_keypointsLeft.size()),
              "\n");
    WriteText(WriteCount(WriteText(BeginLogStatement(kLogInfo), "m_keypointsRight number: "), m_keypointsRight.size()),
              "\n");
    WriteText(WriteElapsed(WriteText(BeginLogStatement(kLogInfo), "detection time: ")), "\n");
}

void CKeypointMatcher::MatchAll(const cv::Mat& left, const cv::Mat& right)
{
    Detect(left, right);
    cv::Mat leftDescriptors, rightDescriptors;
    // compute may remove key points it cannot describe, so the lists are tested for emptiness only
    // after it, and match indices refer to the shortened lists.
    m_extractor->compute(left, m_keypointsLeft, leftDescriptors);
    m_extractor->compute(right, m_keypointsRight, rightDescriptors);
    m_matches.clear();
    if (!m_keypointsLeft.empty() && !m_keypointsRight.empty())
        m_matcher->match(leftDescriptors, rightDescriptors, m_matches);
    m_goodMatches = m_matches;
}

void CKeypointMatcher::MatchFiltered(const cv::Mat& left, const cv::Mat& right)
{
    Detect(left, right);
    cv::Mat leftDescriptors, rightDescriptors;
    StartStopwatch();
    m_extractor->compute(left, m_keypointsLeft, leftDescriptors);
    m_extractor->compute(right, m_keypointsRight, rightDescriptors);
    StopStopwatch();
    WriteText(WriteElapsed(WriteText(BeginLogStatement(kLogInfo), "computing descriptors time: ")), "\n");
    StartStopwatch();
    m_matches.clear();
    if (!m_keypointsLeft.empty() && !m_keypointsRight.empty())
        m_matcher->match(leftDescriptors, rightDescriptors, m_matches);
    StopStopwatch();
    WriteText(WriteElapsed(WriteText(BeginLogStatement(kLogInfo), "matching time: ")), "\n");
    m_goodMatches.clear();
    const float maxDx = static_cast<float>(left.cols / 4);
    for (const cv::DMatch& m : m_matches) {
        const cv::Point2f& l = m_keypointsLeft[m.queryIdx].pt;
        const cv::Point2f& r = m_keypointsRight[m.trainIdx].pt;
        if (std::fabs(l.y - r.y) < 15.0f && std::fabs(l.x - r.x) < maxDx)
            m_goodMatches.push_back(m);
    }
}

// Reaches two widths and heights beyond the area on each side, so an unclipped window is five
// times the area each way and shares its centre: an area at x 400, 100 wide, gives columns 200 to
// 699 with the centre at 450. Near a border the window is cut.
cv::Mat CKeypointMatcher::GetKeypointSearchWindow(const cv::Mat& image, bool level) const
{
    const cv::Rect r = level ? ScaleWindow(area, scale) : area;
    const int x0 = std::max(0, r.x - 2 * r.width);
    const int x1 = std::min(image.cols - 1, r.x + 3 * r.width);
    const int y0 = std::max(0, r.y - 2 * r.height);
    const int y1 = std::min(image.rows - 1, r.y + 3 * r.height);
    // An area beyond the image gives no window: OpenCV refuses the region.
    return image(cv::Rect(x0, y0, x1 - x0, y1 - y0));
}

int32_t CKeypointMatcher::MeasurePointDisparity(const SPyramid& first, const SPyramid& second, bool swap,
                                                const cv::Point&)
{
    const cv::Mat* a = first.Level(scale);
    const cv::Mat* b = second.Level(scale);
    if (!a || !b)
        return 0;
    const bool level = scale != 1.0f;
    const cv::Mat wa = GetKeypointSearchWindow(*a, level);
    const cv::Mat wb = GetKeypointSearchWindow(*b, level);
    // Compared before the table entry is replaced: afterwards the old pointer would match nothing,
    // and the measurement would go on with the previous window's corner limit. Another selected
    // detector stays selected.
    const bool goodSelected = m_detector == m_detectors["GOOD"];
    // One corner for about 79 pixels of the first window: 400 by 300 gives a limit of 1512. The
    // quality is a tenth of the constructor's, which lets weaker corners through.
    m_detectors["GOOD"] = MakeGood(static_cast<int>(wa.cols * wa.rows * 0.012605042f), 0.001);
    if (goodSelected)
        m_detector = m_detectors["GOOD"];
    // With swap the second image takes the left role, so the centre is looked up in the first
    // image and the shift of the same pair changes its sign.
    if (swap)
        MatchFiltered(wb, wa);
    else
        MatchFiltered(wa, wb);
    bool found = false;
    cv::Point position(0, 0);
    status = FindCorrespondence(cv::Point(wa.cols / 2, wa.rows / 2), wa.cols, &found, &position);
    // Without a correspondence the position stays (0, 0): the disparity is
    // then minus half the window, and the status tells why.
    lastDisparity = position.x - wa.cols / 2;
    // Back to full resolution: 7 pixels at scale 0.25 become 28, so a coarse level can only give
    // multiples of 1 / scale.
    lastDisparity = static_cast<int32_t>(static_cast<float>(lastDisparity) / scale);
    results.assign(1, lastDisparity);
    return lastDisparity;
}

// Narrows m_goodMatches to those near p, then to those that agree on a shift, and stops with a
// status of its own once fewer than three are left, since a triangle needs three. All positions
// are in window pixels.
int CKeypointMatcher::FindCorrespondence(const cv::Point& p, int radius, bool* found, cv::Point* position)
{
    *found = false;
    *position = cv::Point(0, 0);
    const cv::Point2f centre(static_cast<float>(p.x), static_cast<float>(p.y));
    const float r2 = static_cast<float>(radius) * static_cast<float>(radius);
    std::vector<cv::DMatch> near;
    for (const cv::DMatch& m : m_goodMatches) {
        const cv::Point2f d = m_keypointsLeft[m.queryIdx].pt - centre;
        if (d.dot(d) < r2)
            near.push_back(m);
    }
    if (near.empty())
        return NoNearMatch;
    if (near.size() < 3)
        return TooFewNearMatches;
    // dx runs parallel to near, index for index, which the filter below relies on. It is left
    // minus right, the opposite sign of the reported disparity.
    std::vector<float> dx;
    for (const cv::DMatch& m : near)
        dx.push_back(m_keypointsLeft[m.queryIdx].pt.x - m_keypointsRight[m.trainIdx].pt.x);
    WriteText(BeginLogStatement(kLogInfo), "disp:\n");
    float dominant = 0.0f;
    DominantDisparity(dx, &dominant);
    std::vector<cv::DMatch> kept;
    for (size_t i = 0; i < near.size(); ++i) {
        if (std::fabs(dx[i] - dominant) <= 10.0f)
            kept.push_back(near[i]);
    }
    if (kept.size() < 3)
        return TooFewAgreeing;
    *found = InterpolateCorrespondence(kept, p, position);
    return *found ? Found : NoTriangle;
}

bool CKeypointMatcher::InterpolateCorrespondence(const std::vector<cv::DMatch>& matches, const cv::Point& p,
                                                 cv::Point* position) const
{
    *position = cv::Point(0, 0);
    const float spacing = static_cast<float>(area.width) / 10.0f;
    // Greedy thinning: a match is kept when it lies further than the spacing from each one kept so
    // far, so the order of the matches decides which survive. With a spacing of 10 and points at
    // 0, 8 and 12 on one row, 8 is dropped and 12 stays.
    std::vector<cv::DMatch> spaced;
    for (const cv::DMatch& m : matches) {
        const cv::Point2f& l = m_keypointsLeft[m.queryIdx].pt;
        bool apart = true;
        for (const cv::DMatch& k : spaced) {
            const cv::Point2f& o = m_keypointsLeft[k.queryIdx].pt;
            const int dx = static_cast<int>(l.x - o.x);
            const int dy = static_cast<int>(l.y - o.y);
            apart = apart && std::sqrt(static_cast<float>(dx * dx + dy * dy)) > spacing;
        }
        if (apart)
            spaced.push_back(m);
    }
    StartStopwatch();
    if (spaced.size() < 3)
        return false;
    const cv::Point2f pf(static_cast<float>(p.x), static_cast<float>(p.y));
    std::vector<SCandidate> candidates;
    const size_t n = spaced.size();
    // Ordered triples, so a triangle turns up once for every order of its corners: 6 passes for 3
    // points, 720 for 10. The thinning above keeps this cubic growth down.
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            for (size_t k = 0; k < n; ++k) {
                if (i == j || j == k || i == k)
                    continue;
                const cv::Point2f l1 = Truncated(m_keypointsLeft[spaced[i].queryIdx].pt);
                const cv::Point2f l2 = Truncated(m_keypointsLeft[spaced[j].queryIdx].pt);
                const cv::Point2f l3 = Truncated(m_keypointsLeft[spaced[k].queryIdx].pt);
                const cv::Point2f r1 = Truncated(m_keypointsRight[spaced[i].trainIdx].pt);
                const cv::Point2f r2 = Truncated(m_keypointsRight[spaced[j].trainIdx].pt);
                const cv::Point2f r3 = Truncated(m_keypointsRight[spaced[k].trainIdx].pt);
                const float minX = std::min({l1.x, l2.x, l3.x}), maxX = std::max({l1.x, l2.x, l3.x});
                const float minY = std::min({l1.y, l2.y, l3.y}), maxY = std::max({l1.y, l2.y, l3.y});
                if (!(minX < pf.x && pf.x < maxX && minY < pf.y && pf.y < maxY))
                    continue;
                // The three part areas add up to the whole only when the point is inside. For
                // corners (0, 0), (10, 0), (0, 10) the point (2, 3) gives 0.5 + 0.2 + 0.3 = 1,
                // while (8, 8) gives 0.6 + 0.8 + 0.8 = 2.2 and is refused.
                const float whole = TriangleArea(l1, l2, l3);
                const float w1 = TriangleArea(pf, l2, l3) / whole;
                const float w2 = TriangleArea(pf, l1, l3) / whole;
                const float w3 = TriangleArea(pf, l1, l2) / whole;
                // Written as a negation so that a sum that is not a number, from a flat triangle,
                // is skipped too.
                if (!(w1 + w2 + w3 - 1.0f < 0.001f))
                    continue;
                auto round = [](float v) { return static_cast<int>(std::nearbyint(v)); };
                // The weights carry over to the right image's corners. With those of the example
                // moved 4 columns, to (4, 0), (14, 0), (4, 10), x is 2 + 3 + 1 = 6 and y is 3: the
                // point moved by 4. Corners further from the point give the candidate more weight.
                candidates.push_back({round(w1 * r1.x) + round(w2 * r2.x) + round(w3 * r3.x),
                                      round(w1 * r1.y) + round(w2 * r2.y) + round(w3 * r3.y),
                                      (Distance(pf, l1) + Distance(pf, l2) + Distance(pf, l3)) / 1000.0f});
            }
        }
    }
    StopStopwatch();
    WriteText(WriteElapsed(WriteText(BeginLogStatement(kLogInfo), "Finding Correspondance time: ")), "\n");
    WriteText(WriteCount(WriteText(BeginLogStatement(kLogInfo), "potential result size: "), candidates.size()), "\n");
    if (candidates.empty())
        return false;
    *position = WeightedResult(candidates);
    return true;
}

// Weighted mean of the candidates: x 100 with weight 0.03 and x 110 with 0.01 give 102.5, cut to
// 102. The list must not be empty, or the weights sum to 0 and the quotient is not a number; the
// caller returns before that.
cv::Point CKeypointMatcher::WeightedResult(const std::vector<SCandidate>& candidates)
{
    // The products are summed unrounded: weights are a few hundredths, and
    // rounding each product would throw most of the position away.
    double s = 0.0, x = 0.0, y = 0.0;
    for (const SCandidate& c : candidates) {
        s += c.weight;
        x += static_cast<double>(c.x) * c.weight;
        y += static_cast<double>(c.y) * c.weight;
    }
    WriteText(BeginLogStatement(kLogInfo), "WeightedResult\n");
    auto pair = [](const char* label, double a, double b) {
        WriteText(
            WriteFloat(WriteText(WriteFloat(WriteText(BeginLogStatement(kLogInfo), label), static_cast<float>(a)), " "),
                       static_cast<float>(b)),
            "\n");
    };
    pair("weighted: ", x, y);
    pair("weighted / sum: ", x / s, y / s);
    return cv::Point(static_cast<int>(x / s), static_cast<int>(y / s));
}

}  // namespace Correlator
