/*
 * Finds the similarity transform between paired points by linear least squares. Both overloads end
 * in Fit, which mirrors the first list, centres both lists, scales them to a largest coordinate of
 * 1 and solves for scaled cosine and sine through an SVD. Angle, shifts and error then follow from
 * the unscaled centred points and the two centroids.
 */
#include "FitRotationAndShift.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

namespace EpipolarFit {
namespace {

constexpr int kSmallCount = 8;  // triangles and other small sets stay on the stack

// Means, scales and the fit are taken in single precision throughout, as the
// calibration has always computed them.
cv::Point2f Centroid(const cv::Point2f* points, int count)
{
    float sx = 0.0f, sy = 0.0f;
    for (int i = 0; i < count; ++i) {
        sx += points[i].x;
        sy += points[i].y;
    }
    return cv::Point2f(sx / count, sy / count);
}

// Taken over both axes together, so dividing by it keeps the shape and leaves angles unchanged.
float LargestMagnitude(const cv::Point2f* points, int count)
{
    float largest = 0.0f;
    for (int i = 0; i < count; ++i)
        largest = std::max({largest, std::fabs(points[i].x), std::fabs(points[i].y)});
    return largest;
}

bool AllFinite(const SRotationShiftFit& f)
{
    for (float v : {f.angle, f.shiftX, f.shiftY, f.centredShiftX, f.centredShiftY, f.meanError, f.scale})
        if (!std::isfinite(v))
            return false;
    return true;
}

// The arrays a and b are scratch space for count points each. The result is assigned only at the
// end, so a failure leaves the caller's values alone.
bool Fit(const cv::Point2f* first, const cv::Point2f* second, int count, int32_t mirrorX, int32_t mirrorY,
         int32_t width, int32_t height, cv::Point2f* a, cv::Point2f* b, SRotationShiftFit& result)
{
    const cv::Point2f mB = Centroid(second, count);
    for (int i = 0; i < count; ++i)
        b[i] = second[i] - mB;

    const float cx = width * 0.5f;
    const float cy = height * 0.5f;
    const float fx = static_cast<float>(mirrorX);
    const float fy = static_cast<float>(mirrorY);
    // A factor of -1 mirrors and 1 keeps the point: with width 100, x = 10 goes to 90 or stays at
    // 10.
    for (int i = 0; i < count; ++i)
        a[i] = cv::Point2f((first[i].x - cx) * fx + cx, (first[i].y - cy) * fy + cy);
    const cv::Point2f mA = Centroid(a, count);
    for (int i = 0; i < count; ++i)
        a[i] -= mA;

    // A list whose points all coincide has no direction to turn.
    const float scaleA = LargestMagnitude(a, count);
    // A single point equals its own centroid, so its scale is 0 and it fails here.
    const float scaleB = LargestMagnitude(b, count);
    if (!(scaleA > 0.0f) || !(scaleB > 0.0f) || !std::isfinite(scaleA) || !std::isfinite(scaleB))
        return false;

    // (u, v, w) with M (u, v, w) = 0, rows (Ax, Ay, -Bx) and (Ay, -Ax, -By):
    // the right singular vector of M's smallest singular value.
    cv::Mat1f m(2 * count, 3);
    for (int i = 0; i < count; ++i) {
        const float ax = a[i].x / scaleA, ay = a[i].y / scaleA;
        const float bx = b[i].x / scaleB, by = b[i].y / scaleB;
        float* r0 = m[2 * i];
        float* r1 = m[2 * i + 1];
        r0[0] = ax, r0[1] = ay, r0[2] = -bx;
        r1[0] = ay, r1[1] = -ax, r1[2] = -by;
    }
    cv::Mat1f singular, left, right;
    // At least two points get this far, so there are four or more rows and three singular values.
    // The right vectors are the rows of the last matrix.
    cv::SVD::compute(m, singular, left, right);
    int smallest = 0;
    for (int i = 1; i < singular.rows; ++i)
        if (singular(i) < singular(smallest))
            smallest = i;
    const float sigma = singular(smallest);
    const float p = right(smallest, 0), q = right(smallest, 1), r = right(smallest, 2);

    // With r near zero the division below would blow up.
    if (std::fabs(static_cast<double>(r)) < 1e-6)
        return false;
    // The SVD may return the vector with either sign; dividing by r cancels it, so the angle does
    // not flip by half a turn.
    const float u = p / r, v = q / r;
    const float norm = std::sqrt(u * u + v * v);
    if (!(norm > 0.0f))
        return false;
    // This is the length of the residual over all rows in scaled units, so it tends to grow with
    // the number of points.
    if (sigma > 0.25f)
        return false;
    const float c = u / norm;
    const float s = v / norm;

    float errorSum = 0.0f;
    for (int i = 0; i < count; ++i) {
        // With c = 0 and s = 1, (1, 0) turns to (0, -1), which is upwards on an image and matches
        // an angle of +pi/2.
        const cv::Point2f turned(c * a[i].x + s * a[i].y, c * a[i].y - s * a[i].x);
        const cv::Point2f residual = turned - b[i];
        errorSum += std::sqrt(residual.x * residual.x + residual.y * residual.y);
    }

    SRotationShiftFit fit;
    fit.angle = std::atan2(s, c);
    fit.shiftX = c * mA.x + s * mA.y - mB.x;
    fit.shiftY = c * mA.y - s * mA.x - mB.y;
    // For a pure rotation about the image centre these two are zero, while shiftX and shiftY
    // generally are not.
    fit.centredShiftX = c * (mA.x - cx) + s * (mA.y - cy) - (mB.x - cx);
    fit.centredShiftY = c * (mA.y - cy) - s * (mA.x - cx) - (mB.y - cy);
    fit.meanError = errorSum / count;
    // Undoes the separate scaling of the lists: if the second is twice as large, norm is 1 and the
    // scale is 2.
    fit.scale = norm * scaleB / scaleA;
    if (!AllFinite(fit))
        return false;
    result = fit;
    return true;
}

}  // namespace

bool FitRotationAndShift(const cv::Point2f* first, const cv::Point2f* second, int count, int32_t mirrorX,
                         int32_t mirrorY, int32_t width, int32_t height, SRotationShiftFit& fit)
{
    if (count <= 0 || !first || !second)
        return false;
    if (count <= kSmallCount) {
        cv::Point2f a[kSmallCount], b[kSmallCount];
        return Fit(first, second, count, mirrorX, mirrorY, width, height, a, b, fit);
    }
    std::vector<cv::Point2f> a(count), b(count);
    return Fit(first, second, count, mirrorX, mirrorY, width, height, a.data(), b.data(), fit);
}

// Empty lists pass this check and fail in the pointer overload, where count is 0.
bool FitRotationAndShift(const std::vector<cv::Point2f>& first, const std::vector<cv::Point2f>& second, int32_t mirrorX,
                         int32_t mirrorY, int32_t width, int32_t height, SRotationShiftFit& fit)
{
    if (first.size() != second.size() || first.size() > static_cast<size_t>(INT32_MAX))
        return false;
    return FitRotationAndShift(first.data(), second.data(), static_cast<int>(first.size()), mirrorX, mirrorY, width,
                               height, fit);
}

}  // namespace EpipolarFit
