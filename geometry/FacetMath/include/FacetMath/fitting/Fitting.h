// Fitting of lines, planes, circles, spheres and solids to points, rods, polygons
// and polyhedra under the L1, L2 and maximum norms. Norms an overload does not offer
// give status DefNotOffered; too few or degenerate input gives DefUndefined. Every
// field of a failed result is unset.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/Line2.h"
#include "FacetMath/Line3.h"
#include "FacetMath/Plane3.h"
#include "FacetMath/Segment2.h"
#include "FacetMath/Segment3.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolyhedron.h"

namespace vel {

// Lines and planes. Weights are used unchanged (any sign).
FACETMATH_API Def<Line2> approximateLine(const Vector2* points, unsigned n, NormType t);
FACETMATH_API Def<Line2> approximateLine(const Vector2* points, double* weights, unsigned n, NormType t);
FACETMATH_API Def<Line2> approximateLine(const Segment2* segments, unsigned n, NormType t);
FACETMATH_API Def<Line3> approximateLine(const Vector3* points, unsigned n, NormType t);
FACETMATH_API Def<Line3> approximateLine(const Vector3* points, double* weights, unsigned n, NormType t);
FACETMATH_API Def<Line3> approximateLine(const Segment3* segments, unsigned n, NormType t);
FACETMATH_API Def<Plane3> approximatePlane(const Vector3* points, unsigned n, NormType t);
FACETMATH_API Def<Plane3> approximatePlane(const Vector3* points, double* weights, unsigned n, NormType t);
FACETMATH_API Def<Plane3> approximatePlane(const Segment3* segments, unsigned n, NormType t);

// Circles: algebraic least squares, and the L1 circle through three of the points
// (i < j < k receive their indices, written only when a circle is found).
FACETMATH_API Def<Circle2> approximateCircleNorm2Fast(const Vector2* points, unsigned n);
FACETMATH_API Def<Circle2> approximateCircleNorm1(const Vector2* points, unsigned n, unsigned& i, unsigned& j,
                                                  unsigned& k);
// Norm1 or Norm2 (geometric least squares).
FACETMATH_API Def<Circle2> approximateCircle(const Vector2* points, unsigned n, NormType t);
// The circle of the polygon's area about its centre of mass.
FACETMATH_API Def<Circle2> approximateCircle(const PolygonRef& polygon);

// The uniform ellipse and rectangle with the polygon's centre and second moments.
FACETMATH_API Def<Ellipse2> approximateEllipse(const PolygonRef& polygon);
FACETMATH_API Def<Rectangle2> approximateRectangle(const PolygonRef& polygon);

// Spheres (Norm2 only) and the solids of a polyhedron: the sphere of its volume about
// its centre of mass (negative radius for inward loops), and the uniform ellipsoid and
// box with its second moments.
FACETMATH_API Def<Sphere3> approximateSphere(const Vector3* points, unsigned n, NormType t);
FACETMATH_API Def<Sphere3> approximateSphere(const VelPolyhedron& polyhedron);
FACETMATH_API Def<Ellipsoid3> approximateEllipsoid(const VelPolyhedron& polyhedron);
FACETMATH_API Def<Parallelepiped3> approximateParallelepiped(const VelPolyhedron& polyhedron);

}  // namespace vel
