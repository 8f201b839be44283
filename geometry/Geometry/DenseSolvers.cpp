#include "DenseSolvers.h"

#include <FacetMath/numeric/EigenSolvers.h>

#include <Eigen/QR>

DenseMatrix::DenseMatrix(int rows, int columns)
    : m_rows(rows > 0 && columns > 0 ? rows : 0), m_columns(rows > 0 && columns > 0 ? columns : 0),
      m_values(static_cast<size_t>(m_rows) * m_columns)
{
}

bool SolveLeastSquares(const DenseMatrix& a, const double* b, double* x)
{
    const int m = a.Rows(), n = a.Columns();
    if (b == nullptr || x == nullptr || n <= 0 || m < n)
        return false;
    using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    const Eigen::Map<const RowMatrix> matrix(a[0], m, n);
    const Eigen::ColPivHouseholderQR<RowMatrix> qr(matrix);
    // Pivoting puts the largest remaining column first, so a column that vanishes
    // leaves an exact zero on R's diagonal.
    for (int i = 0; i < n; ++i)
        if (qr.matrixQR()(i, i) == 0.0)
            return false;
    const Eigen::VectorXd solution = qr.solve(Eigen::Map<const Eigen::VectorXd>(b, m));
    for (int i = 0; i < n; ++i)
        x[i] = solution[i];
    return true;
}

void JacobiEigen(int n, double* const* matrix, double* values, double* const* vectors)
{
    if (n > 0)
        vel::eigenSym(static_cast<unsigned>(n), matrix, values, vectors);
}
