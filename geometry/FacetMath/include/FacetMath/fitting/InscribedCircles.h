// Largest circles inside convex polygons. Lines carry unit normals pointing out of
// the polygon, counter-clockwise in order; polygons are counter-clockwise.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/Line2.h"
#include "FacetMath/VelPolygon.h"

namespace vel {

// Edge elimination with a heap of radii, O(n log n).
FACETMATH_API Def<Circle2> maxCircleInConvexPolygon_NlogN(const Line2* lines, unsigned n);
FACETMATH_API Def<Circle2> maxCircleInConvexPolygon_NlogN(const PolygonRef& polygon);
// Pruning between two lines; first < third < second receive the touching lines.
FACETMATH_API Def<Circle2> maxCircleInConvexPolygon(const Line2* lines, unsigned n, unsigned& first,
                                                    unsigned& second, unsigned& third);
FACETMATH_API Def<Circle2> maxCircleInConvexPolygon(const PolygonRef& polygon);

}  // namespace vel
