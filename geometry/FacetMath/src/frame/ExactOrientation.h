// Exact signs of orientation determinants. The hulls decide visibility and turning
// with these instead of with fitted planes and tolerances: a thin or nearly collinear
// point set otherwise rounds some decisions the wrong way and leaves reflex corners or
// loses extreme points. CGAL's filtered predicates answer from doubles almost always
// and fall back to exact arithmetic only when rounding could flip the sign.
#pragma once

#include "FacetMath/Vector2.h"
#include "FacetMath/Vector3.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <cmath>

namespace vel {
namespace exact {

// Both predicates first evaluate the determinant in doubles with Shewchuk's error
// bound of that evaluation (J. R. Shewchuk, Adaptive precision floating-point arithmetic
// and fast robust geometric predicates, 1997); only when the value is within the bound
// of zero, or so small that the bound could underflow, CGAL decides exactly.
constexpr double kHalfUlp = 1.1102230246251565e-16;  // 2^-53
constexpr double kOrient2Bound = (3.0 + 16.0 * kHalfUlp) * kHalfUlp;
constexpr double kOrient3Bound = (7.0 + 56.0 * kHalfUlp) * kHalfUlp;
constexpr double kSmallest = 1e-200;

// 1 when c lies strictly left of the directed line a -> b, -1 when strictly right,
// 0 when the three points are collinear.
inline int orient2(const Vector2& a, const Vector2& b, const Vector2& c)
{
    const double left = (a.x - c.x) * (b.y - c.y), right = (a.y - c.y) * (b.x - c.x);
    const double det = left - right, bound = kOrient2Bound * (std::fabs(left) + std::fabs(right));
    if (bound > kSmallest && std::fabs(det) > bound)
        return det > 0 ? 1 : -1;
    using P = CGAL::Epick::Point_2;
    return int(CGAL::orientation(P(a.x, a.y), P(b.x, b.y), P(c.x, c.y)));
}

// 1 when d lies strictly on the side of the triangle a, b, c from which the triangle
// runs counter-clockwise, -1 on the other side, 0 when the four points are coplanar:
// the sign of ((b - a) x (c - a)) . (d - a).
inline int orient3(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d)
{
    const double adx = a.x - d.x, bdx = b.x - d.x, cdx = c.x - d.x;
    const double ady = a.y - d.y, bdy = b.y - d.y, cdy = c.y - d.y;
    const double adz = a.z - d.z, bdz = b.z - d.z, cdz = c.z - d.z;
    const double bc = bdx * cdy, cb = cdx * bdy, ca = cdx * ady, ac = adx * cdy, ab = adx * bdy, ba = bdx * ady;
    // The determinant of the rows a - d, b - d, c - d, which has the opposite sign.
    const double det = adz * (bc - cb) + bdz * (ca - ac) + cdz * (ab - ba);
    const double permanent = (std::fabs(bc) + std::fabs(cb)) * std::fabs(adz) +
                             (std::fabs(ca) + std::fabs(ac)) * std::fabs(bdz) +
                             (std::fabs(ab) + std::fabs(ba)) * std::fabs(cdz);
    const double bound = kOrient3Bound * permanent;
    if (bound > kSmallest && std::fabs(det) > bound)
        return det < 0 ? 1 : -1;
    using P = CGAL::Epick::Point_3;
    return int(CGAL::orientation(P(a.x, a.y, a.z), P(b.x, b.y, b.z), P(c.x, c.y, c.z), P(d.x, d.y, d.z)));
}

}  // namespace exact
}  // namespace vel
