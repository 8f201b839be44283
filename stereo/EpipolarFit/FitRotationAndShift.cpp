#include "FitRotationAndShift.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>

namespace EpipolarFit {
namespace {

constexpr int kSmallCount = 8;  // triangles and other small sets stay on the stack

cv::Point2f Centroid(const cv::Point2f* points, int count)
{
    double sx = 0.0, sy = 0.0;
    for (int i = 0; i < count; ++i) {
        sx += points[i].x;
        sy += points[i].y;
    }
    return cv::Point2f(static_cast<float>(sx / count), static_cast<float>(sy / count));
}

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
    for (int i = 0; i < count; ++i)
        a[i] = cv::Point2f((first[i].x - cx) * fx + cx, (first[i].y - cy) * fy + cy);
    const cv::Point2f mA = Centroid(a, count);
    for (int i = 0; i < count; ++i)
        a[i] -= mA;

    // A list whose points all coincide has no direction to turn.
    const float scaleA = LargestMagnitude(a, count);
    const float scaleB = LargestMagnitude(b, count);
    if (!(scaleA > 0.0f) || !(scaleB > 0.0f) || !std::isfinite(scaleA) || !std::isfinite(scaleB))
        return false;

    // The null vector (u, v, w) of M, rows (Ax, Ay, -Bx) and (Ay, -Ax, -By),
    // is the right singular vector of its smallest singular value, that is the
    // eigenvector of the smallest eigenvalue of M^T M. A 3 x 3 eigenproblem in
    // double keeps this cheap enough for the triangle search.
    Eigen::Matrix3d normal = Eigen::Matrix3d::Zero();
    for (int i = 0; i < count; ++i) {
        const double ax = a[i].x / scaleA, ay = a[i].y / scaleA;
        const double bx = b[i].x / scaleB, by = b[i].y / scaleB;
        const Eigen::Vector3d r0(ax, ay, -bx);
        const Eigen::Vector3d r1(ay, -ax, -by);
        normal.noalias() += r0 * r0.transpose() + r1 * r1.transpose();
    }
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(normal);
    if (solver.info() != Eigen::Success)
        return false;
    // Eigen sorts the eigenvalues ascending.
    const double sigma = std::sqrt(std::max(0.0, solver.eigenvalues()(0)));
    const Eigen::Vector3d nullVector = solver.eigenvectors().col(0);
    const double p = nullVector(0), q = nullVector(1), r = nullVector(2);

    if (std::fabs(r) < 1e-6)
        return false;
    const double u = p / r, v = q / r;
    const double norm = std::sqrt(u * u + v * v);
    if (!(norm > 0.0))
        return false;
    if (sigma > 0.25)
        return false;
    const float c = static_cast<float>(u / norm);
    const float s = static_cast<float>(v / norm);
    const float k = static_cast<float>(norm * scaleB / scaleA);

    double errorSum = 0.0;
    for (int i = 0; i < count; ++i) {
        const cv::Point2f turned(c * a[i].x + s * a[i].y, c * a[i].y - s * a[i].x);
        const cv::Point2f residual = turned - b[i];
        errorSum += std::sqrt(residual.x * residual.x + residual.y * residual.y);
    }

    SRotationShiftFit fit;
    fit.angle = std::atan2(s, c);
    fit.shiftX = c * mA.x + s * mA.y - mB.x;
    fit.shiftY = c * mA.y - s * mA.x - mB.y;
    fit.centredShiftX = c * (mA.x - cx) + s * (mA.y - cy) - (mB.x - cx);
    fit.centredShiftY = c * (mA.y - cy) - s * (mA.x - cx) - (mB.y - cy);
    fit.meanError = static_cast<float>(errorSum / count);
    fit.scale = k;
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

bool FitRotationAndShift(const std::vector<cv::Point2f>& first, const std::vector<cv::Point2f>& second, int32_t mirrorX,
                         int32_t mirrorY, int32_t width, int32_t height, SRotationShiftFit& fit)
{
    if (first.size() != second.size() || first.size() > static_cast<size_t>(INT32_MAX))
        return false;
    return FitRotationAndShift(first.data(), second.data(), static_cast<int>(first.size()), mirrorX, mirrorY, width,
                               height, fit);
}

}  // namespace EpipolarFit
