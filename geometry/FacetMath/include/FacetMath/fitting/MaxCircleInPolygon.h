// Largest circle inside a simple polygon that may have reflex vertices.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/VelPolygon.h"

namespace vel {

// The polygon must be counter-clockwise; clockwise, degenerate or very thin
// polygons (area below 1e-9 of the bounding box) give DefUndefined.
FACETMATH_API Def<Circle2> maxCircleInPolygon(const PolygonRef& polygon);

}  // namespace vel
