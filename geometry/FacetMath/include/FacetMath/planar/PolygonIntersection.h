// The common part of two simple polygons given as point loops. A counter-clockwise
// loop bounds its inside; a clockwise loop stands for the complement of its inside.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Vector2.h"

namespace vel {

class PolygonRef;
class VelPolygonArray;

// Replaces result by the pieces of the common part. False when the crossings of the
// two boundaries cannot be brought into an alternating order or no inner point of the
// smaller polygon is found; true otherwise, also for an empty intersection.
FACETMATH_API bool intersectPolygons(const PolygonRef& a, const PolygonRef& b, VelPolygonArray& result);

}  // namespace vel
