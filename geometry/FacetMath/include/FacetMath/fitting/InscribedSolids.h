// Largest figures inside a convex polyhedron whose face planes are computed (unit
// normals pointing out). The fixed-ratio searches take the ratio of half-length,
// half-height or polar semi-axis to the radius; a ratio that is not a positive finite
// number gives DefUndefined. The FigureProperty forms search all ratios for the largest
// Volume (DefNotOffered for other properties).
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/VelPolyhedron.h"
#include "FacetMath/fitting/EnclosingPolygons.h"

namespace vel {

FACETMATH_API Def<Sphere3> maxSphereInConvexPolyhedron(const VelPolyhedron& solid);
FACETMATH_API Def<Cylinder3> maxCylinderInConvexPolyhedron(const VelPolyhedron& solid, double ratio);
FACETMATH_API Def<Cone3> maxConeInConvexPolyhedron(const VelPolyhedron& solid, double ratio);
FACETMATH_API Def<Ellipsoid3> maxSpheroidInConvexPolyhedron(const VelPolyhedron& solid, double ratio);
FACETMATH_API Def<Cylinder3> maxCylinderInConvexPolyhedron(const VelPolyhedron& solid, FigureProperty prop);
FACETMATH_API Def<Cone3> maxConeInConvexPolyhedron(const VelPolyhedron& solid, FigureProperty prop);
FACETMATH_API Def<Ellipsoid3> maxSpheroidInConvexPolyhedron(const VelPolyhedron& solid, FigureProperty prop);

}  // namespace vel
