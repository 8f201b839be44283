/*
 * Fits a polygon into a convex one by giving the cutting-plane search its support point, the
 * vertex farthest along d.
 */
#include "FacetMath/fitting/InnerPolygon.h"

#include "FacetMath/fitting/EnclosingEllipses.h"
#include "FacetMath/planar/Extents.h"

namespace vel {

Vector2& InnerPolygon::supportPoint(Vector2& out, const Vector2& d) const
{
    unsigned best = 0;
    for (unsigned i = 1; i < count; ++i)
        if (d * points[i] > d * points[best])
            best = i;
    out = count ? points[best] : Vector2(0, 0);
    return out;
}

Def<Conform2> maxPolygonInConvexPolygon(const PolygonRef& outer, const PolygonRef& inner)
{
    VelPolygon copy(inner);
    Def<Conform2> S = toStandardPosition(copy);
    if (!S)
        return Def<Conform2>();
    Conform2 T;
    if (!InnerPolygon(copy.points, copy.count).maxInConvexPolygon(outer, T))
        return Def<Conform2>();
    // T places the copy moved by S, so both are combined to act on the caller's polygon.
    return Def<Conform2>(T * S.value);
}

}  // namespace vel
