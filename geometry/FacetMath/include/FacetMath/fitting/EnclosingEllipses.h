// The least-area ellipse around a point set. A defined result holds every point
// within a relative tolerance of 1e-9; otherwise the result is undefined.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/fitting/EnclosingPolygons.h"

namespace vel {

// Only Area is offered (DefNotOffered otherwise). Two distinct points give a = half
// their distance and b = 0; points on one line give that figure with DefUndefined.
FACETMATH_API Def<Ellipse2> minEllipseAroundPoints(const Vector2* p, unsigned n, FigureProperty prop);

}  // namespace vel
