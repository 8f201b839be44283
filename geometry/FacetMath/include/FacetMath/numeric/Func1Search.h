// One-dimensional searches on a function of one argument: a bracketing zero finder
// and golden-section and parabolic searches for a minimum or a maximum on [a, b].
// The ends may be given in either order; the functor is only called, never kept.
#pragma once

#include "FacetMath/numeric/MathFunc.h"

namespace vel {
namespace Func1 {

// Brent's zero finder. False (x untouched) when f(a) and f(b) have the same strict
// sign; a zero at either end counts as a bracket. A negative tol is taken as 0.
FACETMATH_API bool zeroOnInterval(double a, double b, const MathFunc1<double, double>& f, double tol, double& x);

// Golden-section search; x is the best of the last two inner points, fx its value.
FACETMATH_API void minimumGoldenRatio(double a, double b, const MathFunc1<double, double>& f, double tol, double& x,
                                      double& fx);
FACETMATH_API void maximumGoldenRatio(double a, double b, const MathFunc1<double, double>& f, double tol, double& x,
                                      double& fx);

// Brent's parabolic-interpolation search. fx receives f at the last evaluated point,
// which lies within the tolerance of x but need not be f(x) itself. A tolerance that is
// not positive is taken as the smallest positive one, so the search always ends.
FACETMATH_API void minimum(double a, double b, const MathFunc1<double, double>& f, double tol, double& x, double& fx);
FACETMATH_API void maximum(double a, double b, const MathFunc1<double, double>& f, double tol, double& x, double& fx);

}  // namespace Func1
}  // namespace vel
