#include "DenseSolvers.h"

#include <FacetMath/numeric/EigenSolvers.h>

#include <Eigen/QR>

DenseMatrix::DenseMatrix(int rows, int columns)
    : m_rows(rows > 0 && columns > 0 ? rows : 0),
      m_columns(rows > 0 && columns > 0 ? columns : 0),
      m_values(static_cast<size_t>(m_rows) * m_columns)
{
}

namespace {

// Pivoting puts the largest remaining column first, so a column that vanishes leaves
// an exact zero on R's diagonal.
template <class Matrix>
bool SolveByQr(const Matrix& matrix, const double* b, double* x)
{
    using Qr = Eigen::ColPivHouseholderQR<Matrix>;
    const Qr qr(matrix);
    const int n = static_cast<int>(matrix.cols());
    for (int i = 0; i < n; ++i)
        if (qr.matrixQR()(i, i) == 0.0)
            return false;
    using Rhs = Eigen::Matrix<double, Matrix::RowsAtCompileTime, 1>;
    const Eigen::Matrix<double, Matrix::ColsAtCompileTime, 1> solution =
        qr.solve(Eigen::Map<const Rhs>(b, matrix.rows()));
    for (int i = 0; i < n; ++i)
        x[i] = solution[i];
    return true;
}

}  // namespace

bool SolveLeastSquares(const DenseMatrix& a, const double* b, double* x)
{
    const int m = a.Rows(), n = a.Columns();
    if (b == nullptr || x == nullptr || n <= 0 || m < n)
        return false;
    using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    return SolveByQr(RowMatrix(Eigen::Map<const RowMatrix>(a[0], m, n)), b, x);
}

bool SolveLeastSquares2x2(const double a[2][2], const double* b, double* x)
{
    if (b == nullptr || x == nullptr)
        return false;
    Eigen::Matrix2d matrix;
    matrix << a[0][0], a[0][1], a[1][0], a[1][1];
    return SolveByQr(matrix, b, x);
}

void JacobiEigen(int n, double* const* matrix, double* values, double* const* vectors)
{
    if (n > 0)
        vel::eigenSym(static_cast<unsigned>(n), matrix, values, vectors);
}
