// Similarity of the plane, p -> scale * R * p + shift.
#pragma once

#include "FacetMath/Line2.h"
#include "FacetMath/Spin2.h"

namespace vel {

struct FACETMATH_API Conform2 {
    double scale;
    Spin2 spin;
    Vector2 shift;

    Conform2() : scale(cUnset) {}
    Conform2(double sc, const Spin2& sp, const Vector2& sh) : scale(sc), spin(sp), shift(sh) {}

    Vector2 operator()(const Vector2& p) const { return spin(p) * scale + shift; }
    Line2 operator()(const Line2& l) const;
};

}  // namespace vel
