// Lines, segments and planes: construction, nearest points, projections, reflections.
#include "FacetMath/Line2.h"
#include "FacetMath/Line3.h"
#include "FacetMath/Plane3.h"
#include "FacetMath/Segment2.h"
#include "FacetMath/Segment3.h"

#include <algorithm>

namespace vel {

namespace {

// Works with t, the projection of q - a on d scaled by the squared length, so both ends are
// settled without a division. For a = (0,0), b = (4,0), q = (1,3): t = 4, len = 16, and the result
// is a + d * 0.25 = (1,0).
template <class V>
V nearestOnSegment(const V& a, const V& b, const V& q)
{
    V d = b - a;
    double t = (q - a) * d;
    // A zero-length segment gives t = 0 and leaves here, so len is not 0 in the division below.
    if (t <= 0)
        return a;
    double len = d * d;
    if (t >= len)
        return b;
    return a + d * (t / len);
}

}  // namespace

Line2::Line2(const Vector2& p1, const Vector2& p2)
{
    Vector2 d = p2 - p1;
    // The direction turned a quarter clockwise: points to the left of p1 -> p2 get a negative norm
    // * q + dist.
    norm = Vector2(d.y, -d.x);
    double len = norm.length();
    // Coincident points have no direction; the line then becomes the vertical one through p1.
    if (len != 0)
        norm /= len;
    else
        norm = Vector2(1, 0);
    dist = -(norm * p1);
}

Vector2 Segment2::nearestPoint(const Vector2& q) const { return nearestOnSegment(a, b, q); }
Vector3 Segment3::nearestPoint(const Vector3& q) const { return nearestOnSegment(a, b, q); }

Vector3 Line3::project(const Vector3& q) const
{
    double len = dir * dir;
    // dir need not have unit length, as len divides it out. With a zero dir, q comes back
    // unchanged.
    if (len > 0)
        return origin + dir * ((dir * (q - origin)) / len);
    return q;
}

Plane3::Plane3(const Vector3& a, const Vector3& b, const Vector3& c) : dist(cUnset)
{
    Vector3 u = a - b, v = b - c, w = c - a;
    double lu = u * u, lv = v * v, lw = w * w;
    Vector3 n = u % v;
    if (n.x == 0 && n.y == 0 && n.z == 0) {
        // Collinear or coincident points: any normal of the longest edge will do.
        const Vector3* e;
        if (lu < lv)
            e = lv >= lw ? &v : &w;
        else
            e = lu < lw ? &w : &u;
        n = e->perpendicular();
    } else {
        // Take out what rounding left of the edge directions.
        for (const Vector3* e : {&u, &v, &w}) {
            double le = *e * *e;
            if (le > 0)
                n -= *e * ((n * *e) / le);
        }
        n.normalize(1.0);
    }
    norm = n;
    double pa = n * a, pb = n * b, pc = n * c;
    // Halfway between the extreme projections, which balances the rounding error: projections 1.0,
    // 1.0 and 1.2 give dist = -1.1, leaving no point further off than 0.1.
    dist = -(std::min({pa, pb, pc}) + std::max({pa, pb, pc})) / 2;
}

Vector3 Plane3::project(const Vector3& q) const
{
    double len = norm * norm;
    if (!(len > 0))
        return q;
    return q - norm * ((norm * q + dist) / len);
}

Vector3 Plane3::reflect(const Vector3& q) const
{
    double len = norm * norm;
    if (!(len > 0))
        return q;
    return q - norm * (2 * ((norm * q + dist) / len));
}

Plane3 Plane3::reflect(const Plane3& p) const
{
    double len = norm * norm;
    if (len == 0)
        return p;
    // Follows from putting the mirrored point into p's equation. Mirror x = 1 (dist -1) and plane
    // x = 3 (dist -3) give t = 2, norm (-1,0,0) and dist -1, which is the plane x = -1.
    double t = 2 * (p.norm * norm) / len;
    return Plane3(p.norm - norm * t, p.dist - t * dist);
}

}  // namespace vel
