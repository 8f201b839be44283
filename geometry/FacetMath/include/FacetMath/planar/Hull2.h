// Convex hulls of plane point sets and simple polygons. Hulls run counter-clockwise
// and hold only strict corners.
#pragma once

#include "FacetMath/Vector2.h"
#include "FacetMath/VelArray.h"

namespace vel {

class PolygonRef;
class VelPolygon;

// Monotone chains over the points sorted by x, then y. The hull starts at the point
// with the smallest x (smallest y among those); indices refer to the input.
FACETMATH_API VelArray<unsigned>& convexHull_NlogN(const Vector2* points, unsigned n, VelArray<unsigned>& out);
FACETMATH_API VelPolygon& convexHull_NlogN(const Vector2* points, unsigned n, VelPolygon& out);

// Gift wrapping in place: the polygon is reordered and cut to its hull, starting at
// its lowest point (the larger x among equals).
FACETMATH_API VelPolygon& convexHull_MN(VelPolygon& polygon);

// Linear hull of a simple counter-clockwise polygon.
FACETMATH_API VelArray<unsigned>& convexHull(const PolygonRef& polygon, VelArray<unsigned>& out);
FACETMATH_API VelPolygon& convexHull(const PolygonRef& polygon, VelPolygon& out);

}  // namespace vel
