// Smallest solids around point sets: the least-volume ellipsoid (a cutting-plane
// search, within 1e-4 of its form) and the cylinder on the maximum-norm line.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/VelPolyhedron.h"
#include "FacetMath/fitting/EnclosingPolygons.h"

namespace vel {

// Volume only (DefNotOffered otherwise).
FACETMATH_API Def<Ellipsoid3> minEllipsoidAroundPoints(const Vector3* points, unsigned count, FigureProperty prop);
FACETMATH_API Def<Cylinder3> minCylinderAroundPoints(const Vector3* points, unsigned count);
// The rectangular box of least Volume or least Area (surface) around a convex
// polyhedron with its edge table and face planes; one box axis is a face normal or
// meets two edges.
FACETMATH_API Def<Parallelepiped3> minParallelepipedAroundConvexPolyhedron(const VelPolyhedron& solid,
                                                                           FigureProperty prop);

}  // namespace vel
