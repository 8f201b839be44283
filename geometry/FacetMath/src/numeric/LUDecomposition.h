// LU factorisation with partial pivoting and a one-step inverse-iteration estimate of
// the 1-norm condition, behind the determinant and the inverse.
//
// Rows and columns are first scaled by powers of two so that each has its largest
// element in [0.5, 1): the condition is then judged on the matrix's shape, not on
// the units of its rows, and a regular matrix whose rows differ by many orders of
// magnitude is not taken for a singular one. The scaling is exact and undone in
// determinant() and solve().
#pragma once

#include "FacetMath/CmbArray.h"
#include "FacetMath/numeric/HMatrix.h"

namespace vel {

class LUDecomposition {
public:
    // Factors a copy of the n x n matrix given by its row table.
    LUDecomposition(unsigned n, const double* const* rows);

    // The condition estimate of the scaled matrix; 1e32 marks an exactly singular one.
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
    void solveScaled(double* dst) const;

    unsigned n;
    CmbArray<unsigned, 80> pivot;  // pivot rows; the last entry is the parity (1 even, 0 odd)
    CmbArray<int, 160> scaleExp;   // binary exponents of the row scales, then of the column scales
    HMatrix<double> lu;
    double cond = 1e32;
};

}  // namespace vel
