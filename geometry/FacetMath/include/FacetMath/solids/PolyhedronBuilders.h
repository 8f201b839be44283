// Builders of standard and random solids, whole-solid transforms and the split into
// edge-connected parts. Built solids have counter-clockwise loops seen from outside,
// face planes set and the edge table built; every builder clears its output first.
#pragma once

#include "FacetMath/Affin3.h"
#include "FacetMath/Conform3.h"
#include "FacetMath/Figures.h"
#include "FacetMath/Random.h"
#include "FacetMath/VelPolyhedron.h"

namespace vel {

FACETMATH_API VelPolyhedron& makeEmpty(VelPolyhedron& p);
// Empty for x <= 0.
FACETMATH_API VelPolyhedron& makeTetrahedron(VelPolyhedron& p, double x);
FACETMATH_API VelPolyhedron& makeOctahedron(VelPolyhedron& p, double x);
// Box of half-sides a, b, c about the origin; empty when one of them is <= 0.
FACETMATH_API VelPolyhedron& makeParallelepiped(VelPolyhedron& p, double a, double b, double c);
FACETMATH_API VelPolyhedron& makeParallelepiped(VelPolyhedron& p, const Parallelepiped3& box);
// Convex hull of n unit vectors from gen scaled by (a, b, c).
FACETMATH_API VelPolyhedron& makeEllipsoid(VelPolyhedron& p, unsigned n, double a, double b, double c,
                                           RandVector3& gen);
FACETMATH_API VelPolyhedron& makeEllipsoid(VelPolyhedron& p, unsigned n, double a, double b, double c);
// Convex hull of vectors from gen, grown until it has n vertexes.
FACETMATH_API VelPolyhedron& makeRandomConvexPolyhedron(VelPolyhedron& p, unsigned n, RandVector3& gen);

// Vertexes and planes move; loops and edge table stay.
FACETMATH_API VelPolyhedron& transform(VelPolyhedron& p, const Conform3& t);
FACETMATH_API VelPolyhedron& transform(VelPolyhedron& p, const Affin3& t);
FACETMATH_API VelPolyhedron& translate(VelPolyhedron& p, const Vector3& s);

// One polyhedron per edge-connected group of faces; false (output empty) for fewer
// than two groups.
FACETMATH_API bool splitPolyhedron(const VelPolyhedron& p, VelPolyhedronArray& out);

}  // namespace vel
