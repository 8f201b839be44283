// Convex hull of points in space.
#pragma once

#include "FacetMath/VelArray.h"
#include "FacetMath/VelPolyhedron.h"

namespace vel {

// What a hull came to: HullBuilt, or why there is none.
enum HullResult : int {
    HullBuilt = 0,
    // Fewer than four points, or points that are coincident, collinear or coplanar within
    // 1e-12 of their largest distance from the origin: no solid hull.
    HullDegenerate = -1,
    // A coordinate is NaN or infinite: the points are refused, nothing is built.
    HullNotFinite = -2
};

// Replaces out by the hull of the n points: its vertexes (copies of the hull points,
// in the order of their insertion), outward triangles with their planes, and the edge
// table. The hull is exact: every point lies inside it or on it, every edge turns
// outward or lies flat, and every vertex is a corner (a point inside a face or an edge
// of the hull is none), at any scale the coordinates can take. out is cleared when
// no solid hull exists (fewer than four points, or points that are coincident,
// collinear or coplanar within 1e-12 of their extent) and when a coordinate is not
// finite; result, where given, says which. points must not be out's own vertex array.
FACETMATH_API VelPolyhedron& convexHull(const Vector3* points, unsigned n, VelPolyhedron& out);
FACETMATH_API VelPolyhedron& convexHull(const Vector3* points, unsigned n, VelPolyhedron& out, HullResult& result);
// The planes of the hull's triangles; count 0 on failure.
FACETMATH_API VelArray<Plane3>& convexHull(const Vector3* points, unsigned n, VelArray<Plane3>& out);
FACETMATH_API VelArray<Plane3>& convexHull(const Vector3* points, unsigned n, VelArray<Plane3>& out,
                                           HullResult& result);
// The hull of in's vertexes with in's faces kept whole where they are hull faces;
// in itself when it is already convex that way; cleared when no hull exists.
FACETMATH_API VelPolyhedron& convexHull(const VelPolyhedron& in, VelPolyhedron& out);
FACETMATH_API VelPolyhedron& convexHull(const VelPolyhedron& in, VelPolyhedron& out, HullResult& result);
// The hull rebuilt as a box cut by its distinct face planes (closer than 1e-4 and
// 0.01 degrees count as one), faces below 1e-6 in area dropped; out cleared on
// failure. The first starts from the hull of the polyhedron (returned as it is when
// it has in's vertex and face counts), the second from the hull's triangles.
FACETMATH_API VelPolyhedron& convexHull_Simplified(const VelPolyhedron& in, VelPolyhedron& out);
FACETMATH_API VelPolyhedron& convexHullTri_Simplified(const VelPolyhedron& in, VelPolyhedron& out);
// Whether every edge turns outward or lies flat, by the exact orientation of the
// vertexes: no corner of the face on one side of an edge lies above the plane that the
// other face's corner beside the edge spans with it (the corner farthest from the
// edge's line, for a face of more than three). True without edges; false for an index
// out of range.
FACETMATH_API bool isConvex(const VelPolyhedron& p);

}  // namespace vel
