// A polygon's vertexes (not owned) as the shape of the inner-object search.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/fitting/InnerObject.h"

namespace vel {

class FACETMATH_API InnerPolygon : public InnerObject {
public:
    InnerPolygon(const Vector2* p, unsigned n) : points(p), count(n) {}
    Vector2& supportPoint(Vector2& out, const Vector2& d) const override;
    int symmetryOrder() const override { return 1; }

    const Vector2* points;
    unsigned count;
};

// The similarity placing the largest turned and scaled copy of inner inside the convex
// outer polygon: an inner point p goes to the result's image of p.
FACETMATH_API Def<Conform2> maxPolygonInConvexPolygon(const PolygonRef& outer, const PolygonRef& inner);

}  // namespace vel
