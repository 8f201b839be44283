// Smallest solids around point sets: the least-volume ellipsoid (a cutting-plane
// search, within 1e-4 of its form) and the cylinder on the maximum-norm line.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/fitting/EnclosingPolygons.h"

namespace vel {

// Volume only (DefNotOffered otherwise).
FACETMATH_API Def<Ellipsoid3> minEllipsoidAroundPoints(const Vector3* points, unsigned count, FigureProperty prop);
FACETMATH_API Def<Cylinder3> minCylinderAroundPoints(const Vector3* points, unsigned count);

}  // namespace vel
