// Least squares by Householder QR with column pivoting, for the fits.
#pragma once

#include "FacetMath/numeric/IMatrix.h"

namespace vel {

// x (n entries, in the caller's column order) minimising |a x - b| for the m x n
// matrix a, m >= n >= 1; a is overwritten by the factorisation. False when b or x is
// null, the shape is wrong, or a column becomes exactly zero.
bool leastSquaresHouseholder(IMatrix<double>& a, const double* b, double* x);

}  // namespace vel
