// Smallest solids around point sets: the least-volume ellipsoid (a cutting-plane
// search, within 1e-4 of its form) and the cylinder on the maximum-norm line.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/VelPolyhedron.h"
#include "FacetMath/fitting/EnclosingPolygons.h"
#include "FacetMath/numeric/MathFunc.h"

namespace vel {

// Half the surface of a box whose base has the sides w and h and whose depth is d: the
// cost by which the box of least area picks its base.
class FACETMATH_API MathFuncA : public Func2::MathFunc2<double, double, double> {
public:
    explicit MathFuncA(double depth) : d(depth) {}
    double operator()(double w, double h) const override { return (w + h) * d + w * h; }

    double d;
};

// Volume only (DefNotOffered otherwise).
FACETMATH_API Def<Ellipsoid3> minEllipsoidAroundPoints(const Vector3* points, unsigned count, FigureProperty prop);
FACETMATH_API Def<Cylinder3> minCylinderAroundPoints(const Vector3* points, unsigned count);
// The rectangular box of least Volume or least Area (surface) around a convex
// polyhedron with its edge table and face planes; one box axis is a face normal or
// meets two edges.
FACETMATH_API Def<Parallelepiped3> minParallelepipedAroundConvexPolyhedron(const VelPolyhedron& solid,
                                                                           FigureProperty prop);

}  // namespace vel
