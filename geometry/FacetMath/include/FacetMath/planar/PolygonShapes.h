// Thinning of closed contours to a tolerance, and generated polygons: random simple
// or convex ones, the polygon of a rectangle and regular polygons.
#pragma once

#include "FacetMath/Figures.h"
#include "FacetMath/VelArray.h"

namespace vel {

class PolygonRef;
class VelPolygon;

// Removes, one at a time, the vertex whose removal moves the contour least, while
// that move stays below tol. The polygon form writes the remaining points, the index
// form their indices, in contour order from the vertex that would go next.
FACETMATH_API VelPolygon& simplifyPolygon(const PolygonRef& polygon, double tol, VelPolygon& out);
FACETMATH_API VelArray<unsigned>& simplifyPolygon(const PolygonRef& polygon, double tol, VelArray<unsigned>& out);

// Random polygons from points in [-1, 1)^2. Each generator keeps one sequence for all
// its callers, so calls from several threads must be serialised by the caller. A
// generator that cannot produce n vertices leaves the polygon empty.
FACETMATH_API VelPolygon& makeRandomConvexPolygon(VelPolygon& polygon, unsigned n);
// A simple counter-clockwise polygon of n vertices.
FACETMATH_API VelPolygon& makeRandomPolygon(VelPolygon& polygon, unsigned n);
FACETMATH_API VelPolygon& makeRandomPolygon(VelPolygon& polygon, unsigned n, bool convex);

// The rectangle's corners (a, b), (-a, b), (-a, -b), (a, -b), turned and moved.
FACETMATH_API VelPolygon& makeRectanglePolygon(const Rectangle2& rectangle, VelPolygon& polygon);
// Regular n-gon of circumradius r, first vertex (0, r), counter-clockwise.
FACETMATH_API VelPolygon& makeRegularPolygon(VelPolygon& polygon, unsigned n, double r);

}  // namespace vel
