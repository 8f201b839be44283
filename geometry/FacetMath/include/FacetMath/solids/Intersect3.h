// Closed-form intersections of planes, lines, segments, spheres and ellipsoids, the
// cut of a segment by a plane and the point-in-polyhedron test. Undefined results
// hold 1e300 with status -2 unless noted.
#pragma once

#include "FacetMath/Affin3.h"
#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/Line3.h"
#include "FacetMath/Plane3.h"
#include "FacetMath/Segment3.h"
#include "FacetMath/VelPolyhedron.h"

namespace vel {

FACETMATH_API Def<Line3> intersectPlanes(const Plane3& p1, const Plane3& p2);
// Status -1 for a singular system.
FACETMATH_API Def<Vector3> intersectPlanes(const Plane3& p1, const Plane3& p2, const Plane3& p3);
FACETMATH_API Def<Vector3> intersectPlaneLine(const Plane3& plane, const Line3& line);
FACETMATH_API Def<Vector3> intersectPlaneSegment(const Plane3& plane, const Segment3& segment);
// The part on the negative side; status -1 (coordinates kept) when nothing is there.
FACETMATH_API Def<Segment3> cutSegment(const Segment3& segment, const Plane3& plane);
// True when the segment really crosses the plane: removed is the non-negative part.
FACETMATH_API bool cutSegment(const Segment3& segment, const Plane3& plane, Segment3& removed, Segment3& kept);
FACETMATH_API Def<Segment3> intersectSphereLine(const Sphere3& sphere, const Line3& line);
FACETMATH_API Def<Segment3> intersectSphereSegment(const Sphere3& sphere, const Segment3& segment);
FACETMATH_API Def<Segment3> intersectEllipsoidLine(const Ellipsoid3& ellipsoid, const Line3& line);
FACETMATH_API Def<Segment3> intersectEllipsoidSegment(const Ellipsoid3& ellipsoid, const Segment3& segment);
// Inside or on the surface; false for a polyhedron without edges.
FACETMATH_API bool isInside(const VelPolyhedron& polyhedron, const Vector3& point);
// The affine map of the unit sphere onto the ellipsoid.
Affin3 toAffin3(const Ellipsoid3& ellipsoid);

}  // namespace vel
