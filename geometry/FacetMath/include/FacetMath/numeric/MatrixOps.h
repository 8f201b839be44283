// Norms, determinant, transpose, inverse and singular value decomposition of dense
// matrices given as IMatrix views. Shape errors return false (or an undefined Def)
// before anything is written.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/numeric/IMatrix.h"

namespace vel {

// NormInf: largest absolute row sum; Norm1: largest absolute column sum; Norm2:
// spectral norm; NormFrobenius. Any other selector gives status -2.
FACETMATH_API Def<double> norm(const IMatrix<double>& a, NormType type);

// False (det untouched) unless a is square and not empty. A numerically singular
// matrix has determinant 0; a regular one keeps its value however its rows and
// columns are scaled.
FACETMATH_API bool determinant(const IMatrix<double>& a, double& det);

// b = transpose of a; b must be n x m. A square matrix may be transposed onto itself.
FACETMATH_API bool transpose(const IMatrix<double>& a, IMatrix<double>& b);

// b = inverse of a; false (b untouched) for a shape mismatch or a numerically
// singular matrix.
FACETMATH_API bool inverse(const IMatrix<double>& a, IMatrix<double>& b);

// a = u * s * vt with u m x m and vt n x n orthogonal and s m x n, zero except for the
// non-negative (unsorted) singular values on its diagonal. The matrices must keep
// their rows in one block. False on a shape mismatch, an empty a or no convergence.
FACETMATH_API bool svd(const IMatrix<double>& a, IMatrix<double>& u, IMatrix<double>& s, IMatrix<double>& vt);

}  // namespace vel
