// Rotation matrix, stored row by row.
#pragma once

#include "FacetMath/Plane3.h"
#include "FacetMath/Spin3.h"

namespace vel {

struct FACETMATH_API Ortho3 {
    double m11, m12, m13, m21, m22, m23, m31, m32, m33;

    Ortho3();
    // Rotation by angle (radians) about axis; the identity for a zero axis.
    Ortho3(Vector3 axis, double angle);
    explicit Ortho3(const Spin3& spin);

    static Ortho3 identity();

    Ortho3 operator~() const;  // transposed: the inverse rotation
    Vector3 operator()(const Vector3& p) const;
    Plane3 operator()(const Plane3& p) const;
};

}  // namespace vel
