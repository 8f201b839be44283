// Gauss-Jordan elimination in place on a flat row-major block of n equations and m
// columns (element (r, c) at r * m + c): the leading columns hold the coefficients,
// the others right-hand sides. A false result means an exactly zero pivot or a bad
// shape; the block is then partly reduced and not meaningful.
#pragma once

#include "FacetMath/Export.h"

namespace vel {

// Partial pivoting. Needs m > n; every column c >= n receives, in its first n rows,
// the solution for that right-hand side.
FACETMATH_API bool slu_gauss(double* a, unsigned n, unsigned m);

// One right-hand side (m must be n + 1); the solution goes to x (n doubles).
FACETMATH_API bool slu_gauss(double* a, double* x, unsigned n, unsigned m);

// Complete pivoting over the first k columns (n <= k <= m); perm (at least m entries)
// receives the column order. Row r then expresses the basic variable x[perm[r]] through
// the columns perm[n ... m-1]: x[perm[r]] + sum a[r][free] * x[free] = a[r][rhs].
FACETMATH_API bool slu_gauss(double* a, unsigned n, unsigned m, unsigned k, unsigned* perm, unsigned permSize);

}  // namespace vel
