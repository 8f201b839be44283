// Linear map of space, p -> M * p, stored row by row.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/Plane3.h"

namespace vel {

struct FACETMATH_API LinTran3 {
    double m11, m12, m13, m21, m22, m23, m31, m32, m33;

    LinTran3();
    LinTran3(double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32,
             double a33);

    static LinTran3 identity();
    // first * second.
    static LinTran3 multiply3x3(const LinTran3& first, const LinTran3& second);

    // The inverse matrix; status -2 for a singular one.
    Def<LinTran3> operator~() const;
    Vector3 operator()(const Vector3& p) const;
    Plane3 operator()(const Plane3& p) const;
    Ellipsoid3 operator()(const Sphere3& s) const;
    Ellipsoid3 operator()(const Ellipsoid3& e) const;
};

}  // namespace vel
