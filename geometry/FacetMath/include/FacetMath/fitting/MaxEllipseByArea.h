// Largest-area ellipse inside a convex polygon.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/fitting/EnclosingPolygons.h"

namespace vel {

// Only Area is offered (DefNotOffered otherwise). The polygon is convex and
// counter-clockwise; degenerate input gives DefUndefined.
FACETMATH_API Def<Ellipse2> maxEllipseInConvexPolygon(const PolygonRef& polygon, FigureProperty property);

}  // namespace vel
