// Convex hull of points in space.
#pragma once

#include "FacetMath/VelArray.h"
#include "FacetMath/VelPolyhedron.h"

namespace vel {

// Replaces out by the hull of the n points: its vertexes (copies of the hull points,
// in the order of their insertion), outward triangles with their planes, and the edge
// table. A point less than 1e-12 of the extent outside the hull may be left out of it.
// out is cleared when no solid hull exists (fewer than four points, or points that are
// coincident, collinear or coplanar within 1e-12 of their extent). points must not be
// out's own vertex array.
FACETMATH_API VelPolyhedron& convexHull(const Vector3* points, unsigned n, VelPolyhedron& out);
// The planes of the hull's triangles; count 0 on failure.
FACETMATH_API VelArray<Plane3>& convexHull(const Vector3* points, unsigned n, VelArray<Plane3>& out);
// The hull of in's vertexes with in's faces kept whole where they are hull faces;
// in itself when it is already convex that way; cleared when no hull exists.
FACETMATH_API VelPolyhedron& convexHull(const VelPolyhedron& in, VelPolyhedron& out);
// The hull rebuilt as a box cut by its distinct face planes (closer than 1e-4 and
// 0.01 degrees count as one), faces below 1e-6 in area dropped; out cleared on
// failure. The first starts from the hull of the polyhedron (returned as it is when
// it has in's vertex and face counts), the second from the hull's triangles.
FACETMATH_API VelPolyhedron& convexHull_Simplified(const VelPolyhedron& in, VelPolyhedron& out);
FACETMATH_API VelPolyhedron& convexHullTri_Simplified(const VelPolyhedron& in, VelPolyhedron& out);
// Whether every edge turns outward: for each edge the cross product of its two face
// normals points along it. True without edges; false for an index out of range.
FACETMATH_API bool isConvex(const VelPolyhedron& p);

}  // namespace vel
