// Exact signs of orientation determinants. The hulls decide visibility and turning
// with these instead of with fitted planes and tolerances: a thin or nearly collinear
// point set otherwise rounds some decisions the wrong way and leaves reflex corners or
// loses extreme points. CGAL's filtered predicates answer from doubles almost always
// and fall back to exact arithmetic only when rounding could flip the sign.
#pragma once

#include "FacetMath/Vector2.h"
#include "FacetMath/Vector3.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

namespace vel {
namespace exact {

// 1 when c lies strictly left of the directed line a -> b, -1 when strictly right,
// 0 when the three points are collinear.
inline int orient2(const Vector2& a, const Vector2& b, const Vector2& c)
{
    using P = CGAL::Epick::Point_2;
    return int(CGAL::orientation(P(a.x, a.y), P(b.x, b.y), P(c.x, c.y)));
}

// 1 when d lies strictly on the side of the triangle a, b, c from which the triangle
// runs counter-clockwise, -1 on the other side, 0 when the four points are coplanar:
// the sign of ((b - a) x (c - a)) . (d - a).
inline int orient3(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d)
{
    using P = CGAL::Epick::Point_3;
    return int(CGAL::orientation(P(a.x, a.y, a.z), P(b.x, b.y, b.z), P(c.x, c.y, c.z), P(d.x, d.y, d.z)));
}

}  // namespace exact
}  // namespace vel
