// Real odd roots and roots of monic polynomials. Coefficients come leading first
// without the leading 1: solvePolynom4(a, b, c, d, x) solves
// x^4 + a x^3 + b x^2 + c x + d = 0. The real solvers write their roots from the start
// of x (room for the degree), unsorted, a double root twice, and return the count.
#pragma once

#include "FacetMath/Export.h"

namespace vel {

// Cube, fifth and seventh root with the sign of v, by range reduction and a fixed
// number of Newton steps.
FACETMATH_API double root3(double v);
FACETMATH_API double root5(double v);
FACETMATH_API double root7(double v);

// x^2 + a x + b = 0: 0 or 2 roots, the larger magnitude first.
FACETMATH_API unsigned solvePolynom2(double a, double b, double* x);
// x^3 + a x + b = 0: 1 or 3 roots.
FACETMATH_API unsigned solvePolynom3low(double a, double b, double* x);
// x^3 + a x^2 + b x + c = 0: 1 or 3 roots.
FACETMATH_API unsigned solvePolynom3(double a, double b, double c, double* x);
// x^4 + a x^2 + b x + c = 0.
FACETMATH_API unsigned solvePolynom4low(double a, double b, double c, double* x);
// x^4 + a x^3 + b x^2 + c x + d = 0.
FACETMATH_API unsigned solvePolynom4(double a, double b, double c, double d, double* x);
// x^5 + a x^4 + b x^3 + c x^2 + d x + e = 0: a real root first, then the quartic's.
FACETMATH_API unsigned solvePolynom5(double a, double b, double c, double d, double e, double* x);

// All n complex roots re[j] + i*im[j] of x^n + c[0] x^(n-1) + ... + c[n-1] as the
// eigenvalues of the companion matrix. False for n = 0 or when the eigenvalue
// iteration does not converge (re and im then hold the roots found so far).
FACETMATH_API bool solvePolynomN(unsigned n, const double* c, double* re, double* im);

}  // namespace vel
