// Repair of a polyhedron's surface: the half-edges of all faces are paired, holes are
// closed with triangles cut from their boundaries, edges split on one side only are
// stitched by putting the missing vertexes into the other side's loop, and the surface
// is rebuilt through the linked solid (faces back to back dissolved, slivers absorbed
// into coplanar neighbours, vertexes between two collinear edges dropped). The work goes
// through the compact record of 16-bit indices.
#pragma once

#include "FacetMath/VelPolyhedron.h"

namespace vel {

// out is replaced by the repaired polyhedron (out may be in). Vertexes at equal points
// are welded first; a loop ends where its first entry recurs; loop entries not below
// the vertex count are dropped from their loops; vertexes no edge meets are left out.
// An input without faces comes out with its vertexes and its edge numbers cut to 16
// bits. Faces over more than 65,535 vertexes, or a result of more than 65,535
// vertexes, edges or faces, give an empty polyhedron.
FACETMATH_API void doctorPolyhedron(const VelPolyhedron& in, VelPolyhedron& out);

}  // namespace vel
