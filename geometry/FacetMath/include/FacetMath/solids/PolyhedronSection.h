// Section of a closed polyhedron by a plane: the closed contours where the plane meets
// its surface.
#pragma once

#include "FacetMath/VelPolygonArray.h"
#include "FacetMath/VelPolyhedron.h"

namespace vel {

// Replaces contours by the closed section contours and returns true. Each contour turns
// counter-clockwise about the plane normal (it outlines the cap of the negative part);
// the contours do not depend on the order of the faces. Chains that do not close (an
// edge with one face) are dropped; true with no contour means the plane misses or only
// touches the solid.
//
// False, with contours untouched, for a polyhedron without vertexes, a zero normal or
// a face cut more than once whose crossings give no direction.
FACETMATH_API bool intersectPolyhedronPlane(const VelPolyhedron& polyhedron, const Plane3& plane,
                                            VelPolygon3Array& contours);

}  // namespace vel
