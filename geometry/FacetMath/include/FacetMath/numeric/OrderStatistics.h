// Selection without sorting: the k-th smallest of n values and the weighted quantile.
// None of them reorders or changes the caller's values; undefined results carry
// status -2.
#pragma once

#include "FacetMath/Def.h"

namespace vel {

// The k-th smallest value (k from 0) by median-of-medians selection in groups of
// seven (linear worst case). Undefined when k >= n.
FACETMATH_API Def<double> orderStatistic7(double* v, unsigned n, unsigned k);

// The same by randomised selection with a fixed pseudo-random pivot sequence, so the
// same input always takes the same path.
FACETMATH_API Def<double> orderStatistic(double* v, unsigned n, unsigned k);

// Index of the weighted q-quantile: an element of value x with
// W(value < x) <= q W <= W(value <= x), W summing the weights. Zero weights exclude
// their elements. Undefined for n = 0, q outside [0, 1], a negative weight or no
// positive weight. work holds 2n indices.
FACETMATH_API Def<unsigned> orderStatistic(const double* values, const double* weights, unsigned n, double q,
                                           unsigned* work);
FACETMATH_API Def<unsigned> orderStatistic(const double* values, const double* weights, unsigned n, double q);

}  // namespace vel
