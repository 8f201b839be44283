// Repair of a polyhedron's surface: the half-edges of all faces are paired, edges split
// on one side only are stitched, faces lying back to back are removed and holes are
// closed with new faces. Indices are 32-bit throughout.
#pragma once

#include "FacetMath/VelPolyhedron.h"

namespace vel {

// out is replaced by the repaired polyhedron (out may be in). Vertexes closer than
// 1e-9 in every coordinate are welded; loop entries not below the vertex count are
// dropped from their loops; faces left with fewer than three distinct vertexes go.
FACETMATH_API void doctorPolyhedron(const VelPolyhedron& in, VelPolyhedron& out);

}  // namespace vel
