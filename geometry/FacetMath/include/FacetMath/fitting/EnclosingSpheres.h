// Smallest spheres around points and spheres, and meeting every line or plane of a
// set. A defined sphere around lines meets every line, its radius the largest
// distance from its centre.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/Line3.h"
#include "FacetMath/Plane3.h"

namespace vel {

FACETMATH_API Def<Sphere3> minSphereAroundPoints(const Vector3* points, unsigned count);
FACETMATH_API Def<Sphere3> minSphereAroundSpheres(const Sphere3* spheres, unsigned count);
// Line directions are taken as unit vectors.
FACETMATH_API Def<Sphere3> minSphereAroundLines(const Line3* lines, unsigned count);
// Plane normals are taken as unit vectors.
FACETMATH_API Def<Sphere3> minSphereAroundPlanes(const Plane3* planes, unsigned count);

}  // namespace vel
