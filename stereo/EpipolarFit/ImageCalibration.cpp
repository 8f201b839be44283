/*
 * Turns two grey images of equal size into a homography from the first to the second. Each image
 * goes through contrast normalisation, blob detection and SortBlobs as a task of its own. The
 * small blobs then feed an exhaustive triangle search, and the coarse mirror, rotation and shift
 * it finds let PairKeypoints pair small and large blobs for the final estimate. A stage that fails
 * hands on empty lists, which give no triangles, no pairs and at last a false result. The best
 * candidate and the console output are shared between tasks, each behind its own mutex.
 */
#include "ImageCalibration.h"

#include "ContrastNormalizer.h"
#include "DisplayProbe.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/highgui.hpp>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <tuple>

namespace EpipolarFit {
namespace {

const float kNormalisationDivisor = 25.0f;
const float kMaxAnisotropy = 2.0f;
const float kMinResponse = 10.0f;
// A blob of scale s corresponds to a disc of radius sqrt(2) * s, so this gives the diameter: scale
// 5 becomes size 14.1. The code below treats KeyPoint::size as a diameter.
const float kSizePerScale = 2.0f * 1.41421356f;
const float kLargeRunBright = 0.75f;
const float kLargeRunDark = 0.8f;
const double kMaxAngle = 0.7853981633974483;
// Compared with twice the triangle's area after both axes are scaled to at most 1, so it does not
// depend on the image size.
const double kDegenerateDeterminant = 0.0025;
const float kPairDistance = 5.0f;
const float kPairSizeDifference = 0.25f;
const double kHomographyThreshold = 3.0;

// Both limits are strict: anisotropy 2 or response 10 is already dropped. The order of the records
// is kept, because RemoveOverlaps and LeadingSize count on the strongest coming first.
std::vector<cv::KeyPoint> ToKeypoints(const std::vector<SBlobRecord>& records)
{
    std::vector<cv::KeyPoint> keypoints;
    for (const SBlobRecord& r : records)
        if (r.anisotropy < kMaxAnisotropy && r.response > kMinResponse)
            keypoints.emplace_back(cv::Point2f(r.x, r.y), kSizePerScale * r.scale, -1.0f, r.response, 0, -1);
    return keypoints;
}

// Greedy suppression in list order: an earlier keypoint removes the later ones that overlap it, so
// with the strongest first the stronger of two survives.
void RemoveOverlaps(std::vector<cv::KeyPoint>& keypoints)
{
    for (size_t i = 0; i < keypoints.size(); ++i) {
        for (size_t k = i + 1; k < keypoints.size();) {
            const cv::KeyPoint& a = keypoints[i];
            const cv::KeyPoint& b = keypoints[k];
            // A later blob more than twice as large is kept, so a strong small blob does not wipe
            // out the large one around it.
            if (b.size <= 2.0f * a.size) {
                // Half the sum of two diameters is the sum of the radii: sizes 10 and 14 give c =
                // 12, so centres up to 12 pixels apart count as overlapping. The box test below
                // only saves the squares for distant pairs.
                const float c = (a.size + b.size) * 0.5f;
                const float dx = b.pt.x - a.pt.x, dy = b.pt.y - a.pt.y;
                if (std::fabs(dx) <= c && std::fabs(dy) <= c && dx * dx + dy * dy <= c * c) {
                    // The next keypoint moves into slot k, so k must not advance here.
                    keypoints.erase(keypoints.begin() + static_cast<std::ptrdiff_t>(k));
                    continue;
                }
            }
            ++k;
        }
    }
}

// Mean size of the leading run whose responses exceed the given fraction of the first one. With
// responses 100, 90, 70 and fraction 0.75 the limit is 75 and two sizes are averaged. The run ends
// at the first weaker entry, so the list must be sorted by falling response.
float LeadingSize(const std::vector<cv::KeyPoint>& keypoints, float fraction)
{
    if (keypoints.empty())
        return 0.0f;
    const float limit = fraction * keypoints.front().response;
    double sum = 0.0;
    size_t count = 0;
    while (count < keypoints.size() && keypoints[count].response > limit)
        sum += keypoints[count++].size;
    return count ? static_cast<float>(sum / count) : 0.0f;
}

// The large and then the small blobs drawn over the normalised image, each view
// waiting for a key press.
void ShowKeypoints(const cv::Mat1f& normalised, const SBlobLists& lists)
{
    if (!DisplayOpens())
        return;
    cv::Mat gray, colour;
    normalised.convertTo(gray, CV_8U);
    for (const auto* list : {&lists.large, &lists.small}) {
        cv::drawKeypoints(gray, *list, colour, cv::Scalar(0, 255, 0), cv::DrawMatchesFlags::DRAW_RICH_KEYPOINTS);
        cv::imshow("Image View", colour);
        // Blocks the calling task until a key is pressed, so the calibration does not go on before
        // both views are dismissed.
        cv::waitKey(0);
    }
}

void ReportDetectionTime(std::time_t start, std::time_t end)
{
    // One mutex for all calls, since both images may finish detection at the same moment and their
    // lines must not mix.
    static std::mutex outputMutex;
    const std::lock_guard<std::mutex> lock(outputMutex);
    std::cout << "It took " << std::difftime(end, start) << " second(s)." << std::endl;
}

// One fit together with its place in the search. Comparing by error and then by place gives the
// same winner however the triangles are split among threads.
struct SCandidate {
    SRotationShiftFit fit;
    int32_t mirrorX = 1;
    int32_t mirrorY = 1;
    // Position in the sequential search order, which settles ties.
    std::tuple<size_t, size_t, size_t, size_t, int> order{SIZE_MAX, 0, 0, 0, 0};
    bool valid = false;

    bool Beats(const SCandidate& other) const
    {
        if (!valid)
            return false;
        // The search starts from a match of error 1000: a fit has to do better.
        if (!other.valid)
            return fit.meanError < kNoMatchError;
        if (fit.meanError != other.fit.meanError)
            return fit.meanError < other.fit.meanError;
        // Compared from left to right: triangle index, then the three indices into the second
        // list, then the mirror combination.
        return order < other.order;
    }
};

// Index of the closest point by squared distance, or -1 for an empty list. The strict comparison
// keeps the first of equally close points.
int NearestIndex(const cv::Point2f& p, const std::vector<cv::Point2f>& points)
{
    int best = -1;
    float bestDistance = 0.0f;
    for (size_t j = 0; j < points.size(); ++j) {
        const cv::Point2f d = points[j] - p;
        const float distance = d.x * d.x + d.y * d.y;
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(j);
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

SBlobLists SortBlobs(const std::vector<SBlobRecord>& dark, const std::vector<SBlobRecord>& bright)
{
    std::vector<cv::KeyPoint> d = ToKeypoints(dark);
    std::vector<cv::KeyPoint> l = ToKeypoints(bright);
    RemoveOverlaps(d);
    RemoveOverlaps(l);

    SBlobLists lists;
    // The polarity whose strongest blobs are larger on average supplies the large list. On a tie,
    // as when both lists are empty, the dark blobs count as large.
    if (LeadingSize(l, kLargeRunBright) > LeadingSize(d, kLargeRunDark)) {
        lists.large = std::move(l);
        lists.small = std::move(d);
    } else {
        lists.large = std::move(d);
        lists.small = std::move(l);
    }

    std::vector<cv::KeyPoint> inside;
    for (const cv::KeyPoint& s : lists.small) {
        for (const cv::KeyPoint& b : lists.large) {
            const cv::Point2f d2 = b.pt - s.pt;
            // The centre of the larger blob must lie within the small blob's own radius: size 8
            // allows a distance below 4, a squared distance below 16.
            if (b.size > s.size && d2.x * d2.x + d2.y * d2.y < 0.25f * s.size * s.size) {
                inside.push_back(s);
                // One enclosing blob is enough; going on would add the same small blob again for
                // each further match.
                break;
            }
        }
    }
    lists.small = std::move(inside);
    return lists;
}

SBlobLists ExtractBlobLists(const uint8_t* data, int32_t width, int32_t height, int32_t stride)
{
    // Exceptions end here, inside the task, so a failure in one image does not cancel the work on
    // the other.
    try {
        pvx::CImage32f image, normalised;
        if (!pvx::CImage32f::FromGray8(data, width, height, stride, image))
            return {};
        // The window parameter follows the shorter side: 640 x 480 gives 480 / 25 = 19.2.
        if (!NormalizeLocalContrast(image, std::min(width, height) / kNormalisationDivisor, normalised))
            return {};

        std::vector<SBlobRecord> dark, bright;
        const std::time_t start = std::time(nullptr);
        if (!DetectBlobKeypoints(normalised, dark, bright))
            return {};
        ReportDetectionTime(start, std::time(nullptr));

        SBlobLists lists = SortBlobs(dark, bright);
        ShowKeypoints(normalised.Pixels(), lists);
        return lists;
    } catch (const std::exception&) {
        return {};
    }
}

bool IsDegenerateTriangle(const cv::Point2f& p0, const cv::Point2f& p1, const cv::Point2f& p2)
{
    // Each axis is divided by its largest absolute coordinate. The corners (0,0), (100,0), (0,100)
    // become (0,0), (1,0), (0,1) with determinant 1.
    const double a = std::max({std::fabs(p0.x), std::fabs(p1.x), std::fabs(p2.x)});
    const double b = std::max({std::fabs(p0.y), std::fabs(p1.y), std::fabs(p2.y)});
    const double x0 = p0.x / a, x1 = p1.x / a, x2 = p2.x / a;
    const double y0 = p0.y / b, y1 = p1.y / b, y2 = p2.y / b;
    // Rows (1, x, y).
    const double det = (x1 * y2 - x2 * y1) - (x0 * y2 - x2 * y0) + (x0 * y1 - x1 * y0);
    // Written as a negation so that NaN counts as degenerate too; it arises from 0 / 0 when all x
    // or all y are zero.
    return !(std::fabs(det) > kDegenerateDeterminant);
}

// Triangles of the first list are taken once each, those of the second in every corner order, so
// each assignment of corners is tried. The cost grows with the cube of both list lengths: 10 blobs
// in each give 120 * 720 * 4 = 345600 combinations before the degenerate ones are skipped.
SBestMatch MatchTriangles(const std::vector<cv::KeyPoint>& first, const std::vector<cv::KeyPoint>& second,
                          int32_t width, int32_t height)
{
    std::vector<std::array<size_t, 3>> triangles;
    for (size_t i = 0; i < first.size(); ++i)
        for (size_t m = i + 1; m < first.size(); ++m)
            for (size_t k = m + 1; k < first.size(); ++k)
                triangles.push_back({i, m, k});

    SCandidate best;
    std::mutex bestMutex;
    const size_t n = second.size();
    tbb::parallel_for(tbb::blocked_range<size_t>(0, triangles.size()), [&](const tbb::blocked_range<size_t>& range) {
        // Each range keeps its own best and takes the lock once at the end, not for each fit.
        SCandidate local;
        for (size_t t = range.begin(); t < range.end(); ++t) {
            const auto& tri = triangles[t];
            const cv::Point2f a[3] = {first[tri[0]].pt, first[tri[1]].pt, first[tri[2]].pt};
            if (IsDegenerateTriangle(a[0], a[1], a[2]))
                continue;
            for (size_t j = 0; j < n; ++j)
                for (size_t l = 0; l < n; ++l) {
                    if (l == j)
                        continue;
                    for (size_t q = 0; q < n; ++q) {
                        if (q == j || q == l)
                            continue;
                        const cv::Point2f b[3] = {second[j].pt, second[l].pt, second[q].pt};
                        if (IsDegenerateTriangle(b[0], b[1], b[2]))
                            continue;
                        // Numbers the four mirror combinations 0 to 3. Rejected ones advance it as
                        // well, so a combination has the same number in every triple.
                        int mirrorIndex = 0;
                        for (int32_t mirrorX : {-1, 1})
                            for (int32_t mirrorY : {-1, 1}) {
                                SCandidate candidate;
                                if (!FitRotationAndShift(a, b, 3, mirrorX, mirrorY, width, height, candidate.fit) ||
                                    std::fabs(candidate.fit.angle) > kMaxAngle) {
                                    ++mirrorIndex;
                                    continue;
                                }
                                candidate.valid = true;
                                candidate.mirrorX = mirrorX;
                                candidate.mirrorY = mirrorY;
                                candidate.order = std::make_tuple(t, j, l, q, mirrorIndex++);
                                if (candidate.Beats(local))
                                    local = candidate;
                            }
                    }
                }
        }
        const std::lock_guard<std::mutex> lock(bestMutex);
        if (local.Beats(best))
            best = local;
    });

    // Without a valid candidate the defaults stay: error 1000 and a transform that moves nothing.
    SBestMatch match;
    if (best.valid) {
        match.meanError = best.fit.meanError;
        match.angle = best.fit.angle;
        match.mirrorX = best.mirrorX;
        match.mirrorY = best.mirrorY;
        match.shiftX = best.fit.shiftX;
        match.shiftY = best.fit.shiftY;
        match.centredShiftX = best.fit.centredShiftX;
        match.centredShiftY = best.fit.centredShiftY;
    }
    return match;
}

void PairKeypoints(const std::vector<cv::KeyPoint>& first, const std::vector<cv::KeyPoint>& second,
                   const SBestMatch& match, int32_t width, int32_t height, std::vector<cv::Point2f>& firstPoints,
                   std::vector<cv::Point2f>& secondPoints)
{
    firstPoints.clear();
    secondPoints.clear();
    const float cx = width * 0.5f, cy = height * 0.5f;
    const float c = std::cos(match.angle), s = std::sin(match.angle);
    std::vector<cv::Point2f> moved, targets;
    for (const cv::KeyPoint& k : first) {
        // Mirrors about the image centre: with width 640 and mirrorX -1, x = 100 goes to 540.
        const float x = (k.pt.x - cx) * match.mirrorX + cx;
        const float y = (k.pt.y - cy) * match.mirrorY + cy;
        // The rotation is about pixel (0, 0), not the centre, and the shift is subtracted
        // afterwards; shiftX and shiftY fit this order, the centred shifts do not.
        moved.emplace_back(c * x + s * y - match.shiftX, c * y - s * x - match.shiftY);
    }
    for (const cv::KeyPoint& k : second)
        targets.push_back(k.pt);

    for (size_t i = 0; i < moved.size(); ++i) {
        const int j = NearestIndex(moved[i], targets);
        // Both points must choose each other, so no keypoint ends up in two pairs.
        if (j < 0 || NearestIndex(targets[j], moved) != static_cast<int>(i))
            continue;
        const cv::Point2f d = targets[j] - moved[i];
        // Relative to the first keypoint: sizes 20 and 24 differ by 0.2 and pass, 20 and 25 reach
        // 0.25 and fail.
        const float sizeDifference = std::fabs(first[i].size - second[j].size) / first[i].size;
        if (std::sqrt(d.x * d.x + d.y * d.y) < kPairDistance && sizeDifference < kPairSizeDifference) {
            // The unmoved position is stored, so the homography covers the whole mapping and not
            // just what the coarse transform left over.
            firstPoints.push_back(first[i].pt);
            secondPoints.push_back(second[j].pt);
        }
    }
}

bool EstimateHomography(const std::vector<cv::Point2f>& firstPoints, const std::vector<cv::Point2f>& secondPoints,
                        double* homography)
{
    if (firstPoints.size() < 4 || firstPoints.size() != secondPoints.size())
        return false;
    // The least-median method copes with wrong pairs as long as more than half are right.
    const cv::Mat estimate = cv::findHomography(firstPoints, secondPoints, cv::LMEDS, kHomographyThreshold);
    if (estimate.rows != 3 || estimate.cols != 3 || estimate.type() != CV_64F)
        return false;
    // A failed estimate comes back empty or zero; neither maps anything.
    if (cv::countNonZero(estimate) == 0 || !cv::checkRange(estimate))
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            homography[r * 3 + c] = estimate.at<double>(r, c);
    return true;
}

bool CalibrateImagePair(const uint8_t* firstImage, const uint8_t* secondImage, int32_t width, int32_t height,
                        int32_t stride, double* homography, float* matchError)
{
    if (!firstImage || !secondImage || !homography || !matchError)
        return false;
    // Sizes that describe no image are not read: nothing matches.
    if (width <= 0 || height <= 0 || stride < width) {
        *matchError = kNoMatchError;
        return false;
    }

    SBlobLists lists[2];
    // Each task writes only its own element of lists, so no lock is needed.
    tbb::parallel_invoke([&] { lists[0] = ExtractBlobLists(firstImage, width, height, stride); },
                         [&] { lists[1] = ExtractBlobLists(secondImage, width, height, stride); });

    // Only the small blobs enter the costly search; the large ones come in again for the pairing
    // below.
    const SBestMatch match = MatchTriangles(lists[0].small, lists[1].small, width, height);
    *matchError = match.meanError;

    std::vector<cv::KeyPoint> all[2];
    for (int i = 0; i < 2; ++i) {
        all[i] = lists[i].small;
        all[i].insert(all[i].end(), lists[i].large.begin(), lists[i].large.end());
    }
    std::vector<cv::Point2f> firstPoints, secondPoints;
    PairKeypoints(all[0], all[1], match, width, height, firstPoints, secondPoints);
    return EstimateHomography(firstPoints, secondPoints, homography);
}

}  // namespace EpipolarFit
