// Repair of a polyhedron's surface: the half-edges of all faces are paired, holes are
// closed with triangles cut from their boundaries, edges split on one side only are
// stitched by putting the missing vertexes into the other side's loop, and the surface
// is rebuilt through the linked solid (faces back to back dissolved, slivers absorbed
// into coplanar neighbours, vertexes between two collinear edges dropped). Indices are
// 32-bit throughout, so no size limit applies beyond memory.
#pragma once

#include "FacetMath/VelPolyhedron.h"

namespace vel {

// out is replaced by the repaired polyhedron (out may be in). Vertexes closer than
// 1e-9 in every coordinate are welded first; loop entries not below the vertex count
// are dropped from their loops; two faces running round the same cycle in opposite
// directions both go. Vertexes no edge meets are left out. An input without faces
// comes out unchanged.
FACETMATH_API void doctorPolyhedron(const VelPolyhedron& in, VelPolyhedron& out);

}  // namespace vel
