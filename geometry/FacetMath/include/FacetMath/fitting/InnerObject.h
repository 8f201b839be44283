// A shape given in its own frame whose largest similar copy inside a convex polygon is
// sought by a cutting-plane search over similarities.
#pragma once

#include "FacetMath/Conform2.h"
#include "FacetMath/VelPolygon.h"

namespace vel {

class FACETMATH_API InnerObject {
public:
    // A point of the shape extreme in direction d.
    virtual Vector2& supportPoint(Vector2& out, const Vector2& d) const = 0;
    // Order of the shape's rotational symmetry about its origin.
    virtual int symmetryOrder() const = 0;
    // The largest similar copy inside a convex counter-clockwise polygon, within 1e-7 of
    // the polygon's larger extent; out is written only on success.
    bool maxInConvexPolygon(const PolygonRef& polygon, Conform2& out) const;

protected:
    // Shapes live on their caller's stack and are destroyed through their own type, so
    // the table of virtual operations holds the two above and nothing else.
    ~InnerObject() = default;
};

}  // namespace vel
