// An ellipse of semi-axes a (x axis) and b (y axis) about the origin.
#pragma once

#include "FacetMath/fitting/InnerObject.h"

namespace vel {

class FACETMATH_API InnerFixEllipse : public InnerObject {
public:
    InnerFixEllipse(double a_, double b_) : a(a_), b(b_) {}
    Vector2& supportPoint(Vector2& out, const Vector2& d) const override;
    int symmetryOrder() const override { return 2; }

    double a, b;
};

}  // namespace vel
