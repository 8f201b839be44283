// Least triangles, rectangles and parallelograms around convex polygons, polygons
// and point sets. The convex forms expect a convex counter-clockwise polygon; the
// others take its convex hull first.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/VelPolygon.h"

namespace vel {

// The measure an extremal figure makes least or greatest.
enum FigureProperty : int { Perimeter = 0, Area = 1, Volume = 2 };

// Triangles and parallelograms accept Area only (false otherwise); out receives 3 or 4
// vertexes.
FACETMATH_API bool minTriangleAroundConvexPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop);
FACETMATH_API bool minTriangleAroundPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop);
FACETMATH_API bool minTriangleAroundPoints(const Vector2* p, unsigned n, Vector2* out, FigureProperty prop);

// Rectangles of least Perimeter or Area; other measures give DefNotOffered.
FACETMATH_API Def<Rectangle2> minRectangleAroundConvexPolygon(const PolygonRef& poly, FigureProperty prop);
FACETMATH_API Def<Rectangle2> minRectangleAroundPolygon(const PolygonRef& poly, FigureProperty prop);
FACETMATH_API Def<Rectangle2> minRectangleAroundPoints(const Vector2* p, unsigned n, FigureProperty prop);

FACETMATH_API bool minParallelogramAroundConvexPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop);
FACETMATH_API bool minParallelogramAroundPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop);
FACETMATH_API bool minParallelogramAroundPoints(const Vector2* p, unsigned n, Vector2* out, FigureProperty prop);

}  // namespace vel
