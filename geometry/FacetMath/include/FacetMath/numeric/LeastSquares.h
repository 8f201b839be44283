// Least squares by modified Gram-Schmidt: x minimising |a x - b| for an m x n matrix
// a with m >= n. a is overwritten (its columns are left orthogonalised); b is not
// touched. False for a bad shape or a column that is zero or depends exactly on the
// columns before it.
#pragma once

#include "FacetMath/VelArray.h"
#include "FacetMath/numeric/IMatrix.h"

namespace vel {

FACETMATH_API bool leastSquaresOrtho(IMatrix<double>& a, const double* b, unsigned sizeB, double* x);
// The same with the caller's work array, grown as needed to m + n (n + 1) / 2 doubles.
FACETMATH_API bool leastSquaresOrtho(IMatrix<double>& a, const double* b, unsigned sizeB, double* x,
                                     VelArray<double>& work);

}  // namespace vel
