// The least-area ellipse around a point set. A defined result holds every point
// within a relative tolerance of 1e-9; otherwise the result is undefined.
#pragma once

#include "FacetMath/Conform2.h"
#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/fitting/EnclosingPolygons.h"

namespace vel {

// Only Area is offered (DefNotOffered otherwise). Two distinct points give a = half
// their distance and b = 0; points on one line give that figure with DefUndefined.
FACETMATH_API Def<Ellipse2> minEllipseAroundPoints(const Vector2* p, unsigned n, FigureProperty prop);
// The smallest ellipse with a / b = ratio, ratio in [1e-6, 0.99], by a cutting-plane
// search over similarities; within 1e-8 of the points' larger extent.
FACETMATH_API Def<Ellipse2> minEllipseAroundPoints(const Vector2* p, unsigned n, double ratio);

// The transform that applies g first, then f.
FACETMATH_API Conform2 operator*(const Conform2& f, const Conform2& g);

}  // namespace vel
