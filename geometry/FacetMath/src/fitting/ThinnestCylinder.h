// The thinnest infinite cylinder around 3D points, for the maximum-norm line fit.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Line3.h"

namespace vel {

// Axis (unit direction, origin on it) of the line whose largest distance to the points
// is least; on success that distance is written to *radius. A support search that
// ends without a cylinder gives no result; one that ends with a cylinder is polished
// to the thinnest (a scan of directions, descents, and Newton's method on the
// optimality conditions of the points that hold it).
Def<Line3> minCylinderAxisAroundPoints(const Vector3* points, unsigned n, double* radius);

}  // namespace vel
