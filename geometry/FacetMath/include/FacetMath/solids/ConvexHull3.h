// Convex hull of points in space.
#pragma once

#include "FacetMath/VelArray.h"
#include "FacetMath/VelPolyhedron.h"

namespace vel {

// Replaces out by the hull of the n points: its vertexes (copies of the hull points,
// in the order of their insertion), outward triangles with their planes, and the edge
// table. out is cleared when no solid hull exists (fewer than four points, or points
// that are coincident, collinear or coplanar within 1e-12 of their extent). points
// must not be out's own vertex array.
FACETMATH_API VelPolyhedron& convexHull(const Vector3* points, unsigned n, VelPolyhedron& out);
// The planes of the hull's triangles; count 0 on failure.
FACETMATH_API VelArray<Plane3>& convexHull(const Vector3* points, unsigned n, VelArray<Plane3>& out);
// Whether every vertex lies on the inner side of every face plane (within 1e-9 of
// the solid's extent); false for a polyhedron without faces.
FACETMATH_API bool isConvex(const VelPolyhedron& p);

}  // namespace vel
