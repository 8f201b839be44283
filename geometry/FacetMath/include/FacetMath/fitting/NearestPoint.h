// The point nearest to a set of lines, points or planes: least largest distance
// (NormInf), least sum of distances (Norm1) or least sum of squares (Norm2). Line and
// plane coefficients are used as given, so unscaled normals weight their element.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Line2.h"
#include "FacetMath/Line3.h"
#include "FacetMath/Plane3.h"

namespace vel {

FACETMATH_API Def<Vector2> nearestPoint(const Line2* lines, unsigned n, NormType t);
FACETMATH_API Def<Vector2> nearestPoint(const Vector2* points, unsigned n, NormType t);
FACETMATH_API Def<Vector3> nearestPoint(const Plane3* planes, unsigned n, NormType t);
FACETMATH_API Def<Vector3> nearestPoint(const Line3* lines, unsigned n, NormType t);

// L1 point of lines; first and second receive the two lines through it.
FACETMATH_API Def<Vector2> nearestPointNorm1(const Line2* lines, unsigned n, unsigned& first, unsigned& second);
// Geometric median; eps is the shortest step worth trying.
FACETMATH_API Def<Vector2> nearestPointNorm1(const Vector2* points, unsigned n, double eps);
// L1 point of planes; i, j, k receive the three planes through it.
FACETMATH_API Def<Vector3> nearestPointNorm1(const Plane3* planes, unsigned n, unsigned& i, unsigned& j, unsigned& k);

}  // namespace vel
