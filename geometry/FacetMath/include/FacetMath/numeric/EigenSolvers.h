// Eigenvalues of small dense matrices given as row tables (n row pointers of n doubles).
#pragma once

#include "FacetMath/Export.h"

namespace vel {

// Cyclic Jacobi diagonalisation of a symmetric matrix. d receives the eigenvalues in
// the order of the diagonal positions they started from (unsorted), column j of v the
// unit eigenvector of d[j]. Only the diagonal and the strict upper triangle of a are
// read; the upper triangle is driven to zero, the rest of a is not written. Stops
// after 50 sweeps whatever remains off the diagonal.
FACETMATH_API void eigenSym(unsigned n, double* const* a, double* d, double* const* v);

// All eigenvalues wr[j] + i*wi[j] of an upper Hessenberg matrix by the shifted QR
// algorithm with Francis double steps; a is destroyed. Eigenvalues are stored where
// they split off, a complex pair with the positive imaginary part first. False when
// an eigenvalue needs more than 30 iterations.
FACETMATH_API bool eigenValueHQR(unsigned n, double* const* a, double* wr, double* wi);

}  // namespace vel
