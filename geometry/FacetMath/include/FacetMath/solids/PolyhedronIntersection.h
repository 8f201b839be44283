// The solid common to two closed polyhedra.
#pragma once

#include "FacetMath/VelPolyhedron.h"

namespace vel {

// out receives the intersection of a and b (possibly empty: all counts 0) with its
// edge table built; out may be one of the inputs. Both inputs must be closed, with
// outward normals, current planes and edge tables. True when the work is done, out empty
// exactly when the solids do not overlap. The work goes through 16-bit indices: inputs of
// more than 65,536 vertexes or faces, and results of more than 65,535 vertexes, edges or
// faces, give an empty out and false.
FACETMATH_API bool intersectPolyhedrons(const VelPolyhedron& a, const VelPolyhedron& b, VelPolyhedron& out);

}  // namespace vel
