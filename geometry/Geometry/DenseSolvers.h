// The two small dense solvers of the library: least squares through a Householder QR
// factorisation with column pivoting (the 2x2 systems of crossing lines), and the
// cyclic Jacobi eigen solver for symmetric matrices (the normal of a best-fit plane).
#pragma once

#include <vector>

// m x n doubles, row i at offset i * n of one block. A matrix made with m <= 0 or
// n <= 0 is empty (0 x 0). The values start unset.
class DenseMatrix {
public:
    DenseMatrix(int rows, int columns);
    DenseMatrix(const DenseMatrix& other);
    DenseMatrix& operator=(const DenseMatrix&) = delete;

    int Rows() const { return m_rowCount; }
    int Columns() const { return m_columns; }
    double* operator[](int row) { return m_rows[row]; }
    const double* operator[](int row) const { return m_rows[row]; }
    double* const* RowPointers() const { return m_rows.data(); }

private:
    int m_rowCount, m_columns;
    std::vector<double> m_values;
    std::vector<double*> m_rows;
};

// One Householder QR factorisation with column pivoting, made in place in the caller's
// matrix, which must outlive the solve.
class QrDecomposition {
public:
    // Valid only for at least as many rows as columns, at least one column, and no
    // column that becomes exactly zero on the way (rank deficiency).
    void Factor(DenseMatrix& a);
    // The least-squares solution of A x = b (b of m, x of n entries); false, x not
    // written, when the factorisation is not valid or a pointer is null.
    bool Solve(const double* b, double* x);
    bool IsValid() const { return m_valid; }

private:
    int m_rows = 0, m_columns = 0;
    double* const* m_a = nullptr;
    std::vector<int> m_permutation;
    std::vector<double> m_norms, m_diagonal, m_work, m_result;
    bool m_valid = false;
};

// Factor, then Solve; the matrix is overwritten.
bool SolveLeastSquares(DenseMatrix& a, const double* b, double* x);
// The same for a 2 x 2 system given by value: the crossing of two lines.
bool SolveLeastSquares2x2(const double a[2][2], const double* b, double* x);

// Eigenvalues (unsorted) and unit eigenvectors (column k of vectors for value k) of a
// symmetric n x n matrix given by row pointers; the matrix's upper triangle is
// destroyed. Returns the number of rotations applied, after 50 sweeps at most.
int JacobiEigen(int n, double* const* matrix, double* values, double* const* vectors);
