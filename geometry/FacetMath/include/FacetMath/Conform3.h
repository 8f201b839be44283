// Similarity of space, p -> scale * R * p + shift.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Plane3.h"
#include "FacetMath/Spin3.h"

namespace vel {

struct FACETMATH_API Conform3 {
    Spin3 spin;
    Vector3 shift;
    double scale;

    Conform3() : scale(cUnset) {}
    Conform3(const Spin3& sp, const Vector3& sh, double sc) : spin(sp), shift(sh), scale(sc) {}

    Vector3 operator()(const Vector3& p) const;
    Plane3 operator()(const Plane3& p) const;
    // q -> R^-1 (q - shift) / scale; undefined for a zero scale.
    // Defined with the numeric kernel (src/numeric).
    Def<Conform3> inverse() const;
};

}  // namespace vel
