// LU factorisation with partial pivoting and a one-step inverse-iteration estimate of
// the 1-norm condition, behind the determinant and the inverse. The matrix is
// factored as given: a condition estimate of 2^53 or more, whatever its cause
// (badly scaled rows among them), makes it singular.
#pragma once

#include "FacetMath/CmbArray.h"
#include "FacetMath/numeric/HMatrix.h"

namespace vel {

class LUDecomposition {
public:
    // Factors a copy of the n x n matrix given by its row table.
    LUDecomposition(unsigned n, const double* const* rows);

    // The condition estimate; 1e32 marks an exactly singular matrix.
    double condition() const { return cond; }
    // True when the condition estimate is too large for the solve to mean anything.
    bool isSingular() const { return cond + 1 == cond; }
    // Determinant of the original matrix; 0 when isSingular().
    double determinant() const;
    // dst = A^-1 * src (dst may equal src); false when isSingular().
    bool solve(const double* src, double* dst) const;

private:
    void factor();
    void estimateCondition();
    // The forward and backward substitution of solve, in place.
    void substitute(double* dst) const;

    unsigned n;
    CmbArray<unsigned, 80> pivot;  // pivot rows; the last entry is the parity (1 even, 0 odd)
    HMatrix<double> lu;
    double cond = 1e32;
};

}  // namespace vel
