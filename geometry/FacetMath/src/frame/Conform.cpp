// Similarity transforms of the plane and of space.
#include "FacetMath/Conform2.h"
#include "FacetMath/Conform3.h"
#include "FacetMath/Similar3.h"

namespace vel {

// A line holds the points where norm * p + dist is 0. Turning keeps lengths, so dist is scaled and
// loses the shift's part along the turned normal: dist -3, scale 2 and n * shift 1 give -7.
Line2 Conform2::operator()(const Line2& l) const
{
    Vector2 n = spin(l.norm);
    return Line2(n, scale * l.dist - n * shift);
}

Vector3 Conform3::operator()(const Vector3& p) const { return spin(p) * scale + shift; }

Plane3 Conform3::operator()(const Plane3& p) const
{
    Vector3 n = spin(p.norm);
    return Plane3(n, scale * p.dist - n * shift);
}

Similar3::Similar3() : scale(cUnset)
{
    // A default transform holds cUnset in scale and in the extra entries, not the identity.
    for (double& e : extra)
        e = cUnset;
}

Vector3 Similar3::operator()(const Vector3& p) const { return rot(p) * scale + shift; }

Plane3 Similar3::operator()(const Plane3& p) const
{
    Vector3 n = rot(p.norm);
    return Plane3(n, scale * p.dist - n * shift);
}

}  // namespace vel
