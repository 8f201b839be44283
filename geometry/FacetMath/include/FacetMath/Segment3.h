// Space segment from a to b.
#pragma once

#include "FacetMath/Vector3.h"

namespace vel {

struct FACETMATH_API Segment3 {
    Vector3 a, b;

    Segment3() = default;
    Segment3(const Vector3& a_, const Vector3& b_) : a(a_), b(b_) {}

    Vector3 nearestPoint(const Vector3& q) const;
};

}  // namespace vel
