// The solid common to two closed polyhedra.
#pragma once

#include "FacetMath/VelPolyhedron.h"

namespace vel {

// out receives the intersection of a and b (possibly empty: all counts 0) with its
// edge table built; out may be one of the inputs. Both inputs must be closed, with
// outward normals, current planes and edge tables. Indices are 32-bit throughout, so
// no size limit applies beyond memory.
FACETMATH_API bool intersectPolyhedrons(const VelPolyhedron& a, const VelPolyhedron& b, VelPolyhedron& out);

}  // namespace vel
