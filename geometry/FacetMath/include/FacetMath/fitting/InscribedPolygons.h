// Large figures inside a convex counter-clockwise polygon. Rectangles, rhombi and
// parallelograms are affine images of a unit figure found by a cutting-plane search
// (within 1e-5 of the polygon's larger extent); triangles and quadrilaterals are the
// largest among the polygon's own vertexes. An unsupported property returns false
// with out untouched.
#pragma once

#include "FacetMath/VelPolygon.h"
#include "FacetMath/fitting/EnclosingPolygons.h"

namespace vel {

// Area only.
FACETMATH_API bool maxRectangleInConvexPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop);
// Perimeter or Area.
FACETMATH_API bool maxRhombusInConvexPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop);
// Area only.
FACETMATH_API bool maxParallelogramInConvexPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop);
FACETMATH_API bool maxTriangleInConvexPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop);
FACETMATH_API bool maxQuadInConvexPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop);

}  // namespace vel
