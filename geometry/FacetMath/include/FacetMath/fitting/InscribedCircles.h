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
FACETMATH_API Def<Circle2> maxCircleInConvexPolygon(const Line2* lines, unsigned n, unsigned& first, unsigned& second,
                                                    unsigned& third);
FACETMATH_API Def<Circle2> maxCircleInConvexPolygon(const PolygonRef& polygon);

// The largest ellipse with a / b = ratio, ratio in [1e-6, 0.99] (DefUndefined
// otherwise), within 1e-7 of the polygon's larger extent.
FACETMATH_API Def<Ellipse2> maxEllipseInConvexPolygon(const PolygonRef& polygon, double ratio);

}  // namespace vel
