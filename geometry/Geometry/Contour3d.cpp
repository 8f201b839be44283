/*
 * Handles 3D contours that lie in a plane, and projects points onto a plane along a given
 * direction. Area and centre are found by fitting a plane, expressing the points in two axes
 * within it and letting CContour2d do the measuring; the centre is then carried back into space.
 */
#include "Contour3d.h"

#include "ErrorLine.h"
#include "PlaneFit.h"

#include <cmath>

namespace {

const char kUnit[] = "Contour3d.cpp";

}  // namespace

// Fails for fewer than three points or when one lies more than 1e-4 off the fitted plane. A 2D
// result (x, y) maps back to origin + uAxis * x + vAxis * y.
bool Contour3d::FitPlanarContour(CContour2d& out, VECTOR& origin, VECTOR& uAxis, VECTOR& vAxis) const
{
    const int n = static_cast<int>(m_points.size());
    VECTOR centre, normal;
    if (n < 3 || !FitPlane(n, m_points.data(), normal, centre) || normal.abs() < 1e-10)
        return false;
    normal = normal / normal.abs();
    for (const VECTOR& p : m_points)
        if (std::fabs(normal | (p - centre)) > 1e-4)
            return false;
    origin = centre;
    supplement_reper(normal, uAxis, vAxis);
    if (uAxis.abs() < 1e-10 || vAxis.abs() < 1e-10)
        return false;
    uAxis = uAxis / uAxis.abs();
    vAxis = vAxis / vAxis.abs();
    out.Resize(n);
    for (int i = 0; i < n; ++i) {
        const VECTOR d = m_points[i] - origin;
        *out.GetPoint(i) = VECTOR2(d | uAxis, d | vAxis);
    }
    return true;
}

// One point is its own centre and two give their midpoint, as neither fixes a plane. On failure
// out is zero.
bool Contour3d::GetCenter(VECTOR& out) const
{
    out = VECTOR(0, 0, 0);
    if (m_points.empty())
        return false;
    if (m_points.size() == 1) {
        out = m_points[0];
        return true;
    }
    if (m_points.size() == 2) {
        out = (m_points[0] + m_points[1]) / 2;
        return true;
    }
    CContour2d planar;
    VECTOR origin, u, v;
    if (!FitPlanarContour(planar, origin, u, v)) {
        GeometryErrorLine(kUnit, 68);
        return false;
    }
    const VECTOR2 c = planar.GetCenter(true);
    out = origin + u * c.x + v * c.y;
    return true;
}

double Contour3d::GetArea() const
{
    if (m_points.size() < 3)
        return 0;
    CContour2d planar;
    VECTOR origin, u, v;
    if (!FitPlanarContour(planar, origin, u, v)) {
        GeometryErrorLine(kUnit, 141);
        return 0;
    }
    return planar.GetArea();
}

bool ProjectPointAlongDirection(const PLANE& plane, const VECTOR& direction, VECTOR& point)
{
    const double denom = plane.normal | direction;
    if (std::fabs(denom) < 1e-10) {
        GeometryErrorLine(kUnit, 125);
        return false;
    }
    // The direction need not be a unit vector, since its length cancels out. For the plane z = 2
    // (d = -2), the point (0, 0, 5) and the direction (1, 0, -1), the factor is 3 and the point
    // lands on (3, 0, 2).
    point = point + direction * (-(plane.d + (plane.normal | point)) / denom);
    return true;
}

// Scales the caller's plane to a unit normal in place. The divisor depends only on plane and
// direction, so a parallel direction fails at the first point, before any has moved.
bool ProjectOntoPlane(std::vector<VECTOR>& points, PLANE& plane, const VECTOR& direction)
{
    const double length = plane.normal.abs();
    if (length < 1e-10) {
        GeometryErrorLine(kUnit, 80);
        return false;
    }
    plane.normal = plane.normal / length;
    plane.d /= length;
    for (VECTOR& p : points)
        if (!ProjectPointAlongDirection(plane, direction, p)) {
            GeometryErrorLine(kUnit, 85);
            return false;
        }
    return true;
}

bool GetContourCenter(const std::vector<VECTOR>& points, VECTOR& out) { return Contour3d(points).GetCenter(out); }

void Translate(std::vector<VECTOR>& points, const VECTOR& offset)
{
    for (VECTOR& p : points)
        p += offset;
}

std::vector<VECTOR> FromPoint(const VECTOR& point) { return {point}; }
