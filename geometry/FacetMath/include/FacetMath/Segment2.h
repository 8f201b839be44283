// Plane segment from a to b.
#pragma once

#include "FacetMath/Vector2.h"

namespace vel {

struct FACETMATH_API Segment2 {
    Vector2 a, b;

    Segment2() = default;
    Segment2(const Vector2& a_, const Vector2& b_) : a(a_), b(b_) {}

    Vector2 nearestPoint(const Vector2& q) const;
};

}  // namespace vel
