// Smallest circles around points, around circles, and reaching a set of lines.
// A defined result encloses (reaches) every input element within a relative
// tolerance of 1e-10; otherwise the result is undefined.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/Line2.h"

namespace vel {

FACETMATH_API Def<Circle2> minCircleAroundPoints(const Vector2* p, unsigned n);
FACETMATH_API Def<Circle2> minCircleAroundCircles(const Circle2* c, unsigned n);
// The point whose largest distance from the lines is least, with that distance.
FACETMATH_API Def<Circle2> minCircleAroundLines(const Line2* l, unsigned n);

}  // namespace vel
