// Cutting a closed polyhedron by a plane: the part on the negative side (n.x + d <= 0),
// closed by cap faces in the plane, with its edge table built.
#pragma once

#include "FacetMath/VelArray.h"
#include "FacetMath/VelPolyhedron.h"
#include "FacetMath/solids/CutBuffer.h"

namespace vel {

// index receives the first cap face of the result, or cNoIndex when there is none or
// the call fails. The bool and the face array take no part; result must be another
// object than polyhedron. Its vertex array is reallocated only when its size changes.
// A failed call returns false; with a zero normal, the same object, crossings that
// cannot be paired or a buffer with a wrong tag it leaves result untouched, with a
// loop through a dropped vertex it leaves result rewritten and not valid. A null
// buffer uses private scratch storage.
FACETMATH_API bool cutPolyhedron(const VelPolyhedron& polyhedron, const Plane3& plane, VelPolyhedron& result,
                                 bool flag);
FACETMATH_API bool cutPolyhedron(const VelPolyhedron& polyhedron, const Plane3& plane, VelPolyhedron& result,
                                 unsigned& index, bool flag);
FACETMATH_API bool cutPolyhedron(const VelPolyhedron& polyhedron, const Plane3& plane, VelPolyhedron& result,
                                 unsigned& index, bool flag, CutBuffer* buffer);
FACETMATH_API bool cutPolyhedron(const VelPolyhedron& polyhedron, const Plane3& plane, VelPolyhedron& result,
                                 unsigned& index, VelArray<Face>& faces, CutBuffer* buffer);

// Clips polyhedron by the face planes of convex (outward normals), one cut per face.
// Either operand with fewer than 4 faces clears result and returns true; a failed cut
// returns false with result untouched.
FACETMATH_API bool intersectPolyhedronConvexPolyhedron(const VelPolyhedron& polyhedron, const VelPolyhedron& convex,
                                                       VelPolyhedron& result, bool flag);

}  // namespace vel
