// Section of a closed polyhedron by a plane: the closed contours where the plane meets
// its surface.
#pragma once

#include "FacetMath/VelPolygonArray.h"
#include "FacetMath/VelPolyhedron.h"

namespace vel {

// Replaces contours by the closed section contours and returns true. Each contour turns
// counter-clockwise about the plane normal (it outlines the cap of the negative part);
// the contours do not depend on the order of the faces.
//
// False, with contours untouched, for a polyhedron without vertexes, a zero normal,
// a face whose crossings cannot be paired, or when the crossings do not close: an
// open surface (an edge with one face) leaves open chains, which this form reports as
// a failure rather than dropping them.
FACETMATH_API bool intersectPolyhedronPlane(const VelPolyhedron& polyhedron, const Plane3& plane,
                                            VelPolygon3Array& contours);
// The same, but open chains do not fail the call: they come back in openChains as
// polylines (every point in chain order, the last end included).
FACETMATH_API bool intersectPolyhedronPlane(const VelPolyhedron& polyhedron, const Plane3& plane,
                                            VelPolygon3Array& contours, VelPolygon3Array& openChains);

}  // namespace vel
