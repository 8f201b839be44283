// Affine map of space, p -> M * p + shift.
#pragma once

#include "FacetMath/LinTran3.h"

namespace vel {

struct FACETMATH_API Affin3 {
    LinTran3 lin;
    Vector3 shift;

    Affin3() = default;
    Affin3(const LinTran3& l, const Vector3& s) : lin(l), shift(s) {}

    Vector3 operator()(const Vector3& p) const;
    Plane3 operator()(const Plane3& p) const;
    Ellipsoid3 operator()(const Sphere3& s) const;
    Ellipsoid3 operator()(const Ellipsoid3& e) const;
    // The inverse map; every member 1e300 when M is singular.
    Affin3 operator~() const;
};

// The composition that applies b first, then a.
FACETMATH_API Affin3 operator*(const Affin3& a, const Affin3& b);

}  // namespace vel
