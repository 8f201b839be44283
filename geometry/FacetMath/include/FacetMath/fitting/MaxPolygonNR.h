// Largest unturned copy of a convex polygon inside a simple polygon.
#pragma once

#include "FacetMath/Conform2.h"
#include "FacetMath/Def.h"
#include "FacetMath/VelPolygon.h"

namespace vel {

// Both polygons counter-clockwise. The result maps an inner point p to
// scale * p + shift (spin (1, 0)); DefUndefined for degenerate or clockwise input.
FACETMATH_API Def<Conform2> maxConvexPolygonInPolygonNR(const PolygonRef& outer, const PolygonRef& inner);

}  // namespace vel
