// The monic quintic x^5 + a x^4 + b x^3 + c x^2 + d x + e as a function of x, for the
// zero finder that gives the quintic solver its first real root.
#pragma once

#include "FacetMath/numeric/MathFunc.h"

namespace vel {

class FACETMATH_API Polynom5 : public Func1::MathFunc1<double, double> {
public:
    Polynom5(double a_, double b_, double c_, double d_, double e_) : a(a_), b(b_), c(c_), d(d_), e(e_) {}
    double operator()(double x) const override { return ((((x + a) * x + b) * x + c) * x + d) * x + e; }

    double a, b, c, d, e;
};

}  // namespace vel
