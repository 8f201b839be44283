// The two small dense solvers of the library: least squares through a Householder QR
// factorisation with column pivoting (the 2x2 systems of crossing lines), and the
// cyclic Jacobi eigen solver for symmetric matrices (the normal of a best-fit plane).
#pragma once

#include <vector>

// m x n doubles, row i at offset i * n of one block. A matrix made with m <= 0 or
// n <= 0 is empty (0 x 0).
class DenseMatrix {
public:
    DenseMatrix(int rows, int columns);

    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    double* operator[](int row) { return m_values.data() + row * m_columns; }
    const double* operator[](int row) const { return m_values.data() + row * m_columns; }

private:
    int m_rows, m_columns;
    std::vector<double> m_values;
};

// x minimising |A x - b| for A with at least as many rows as columns. False, with x
// not written, for a matrix with fewer rows than columns or no column, a rank-deficient
// matrix (a column that becomes exactly zero), or a null vector.
bool SolveLeastSquares(const DenseMatrix& a, const double* b, double* x);
// The same for a 2 x 2 system, without allocating: the crossing of two lines.
bool SolveLeastSquares2x2(const double a[2][2], const double* b, double* x);

// Eigenvalues (unsorted) and unit eigenvectors (column k of vectors for value k) of a
// symmetric n x n matrix given by row pointers; the matrix's upper triangle is
// destroyed. Returns what it has after 50 sweeps at most.
void JacobiEigen(int n, double* const* matrix, double* values, double* const* vectors);
