// Line in the plane: the points p with norm * p + dist == 0.
#pragma once

#include "FacetMath/Vector2.h"

namespace vel {

struct FACETMATH_API Line2 {
    Vector2 norm;
    double dist;

    Line2() : dist(cUnset) {}
    Line2(const Vector2& n, double d) : norm(n), dist(d) {}
    // The line through p1 and p2 with a unit normal pointing to the right of p1 -> p2;
    // points on the left give negative values.
    Line2(const Vector2& p1, const Vector2& p2);

    // norm * p + dist: negative on the inner (left) side.
    double value(const Vector2& p) const { return norm * p + dist; }
};

}  // namespace vel
