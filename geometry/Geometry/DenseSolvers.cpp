/*
 * Solves small dense systems in two ways that share no state: least squares by QR and eigenvalues
 * by Jacobi rotations. Factor reduces the caller's matrix in place and keeps a pointer to its
 * rows; Solve reads the reflections back from that same memory, so the matrix must stay alive and
 * unchanged between the two calls. The SolveLeastSquares helpers run both steps on one local
 * decomposition.
 */
#include "DenseSolvers.h"

#include <cmath>
#include <utility>

DenseMatrix::DenseMatrix(int rows, int columns)
    : m_rowCount(rows > 0 && columns > 0 ? rows : 0),
      m_columns(rows > 0 && columns > 0 ? columns : 0),
      m_values(static_cast<size_t>(m_rowCount) * m_columns),
      m_rows(m_rowCount)
{
    for (int i = 0; i < m_rowCount; ++i)
        m_rows[i] = m_values.data() + static_cast<size_t>(i) * m_columns;
}

// Delegating gives the copy its own row pointers. The assignment then fills the block already
// there, of equal size, so they stay valid; a memberwise copy would leave them aimed at the other
// matrix.
DenseMatrix::DenseMatrix(const DenseMatrix& other) : DenseMatrix(other.m_rowCount, other.m_columns)
{
    m_values = other.m_values;
}

void QrDecomposition::Factor(DenseMatrix& matrix)
{
    const int m = matrix.Rows(), n = matrix.Columns();
    double* const* a = matrix.RowPointers();
    m_rows = m;
    m_columns = n;
    m_a = a;
    m_valid = false;
    if (m < n || n <= 0)
        return;
    m_valid = true;
    m_permutation.resize(n);
    m_norms.assign(n, 0);
    m_diagonal.assign(n, 0);
    for (int j = 0; j < n; ++j) {
        m_permutation[j] = j;
        for (int r = 0; r < m; ++r)
            m_norms[j] += a[r][j] * a[r][j];
    }
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j)
            if (m_norms[j] > m_norms[best])
                best = j;
        if (best != i) {
            for (int r = 0; r < m; ++r)
                std::swap(a[r][i], a[r][best]);
            std::swap(m_permutation[i], m_permutation[best]);
            std::swap(m_norms[i], m_norms[best]);
        }
        double s = 0;
        for (int r = i; r < m; ++r)
            s += a[r][i] * a[r][i];
        if (s == 0) {
            m_valid = false;
            return;
        }
        const double g = a[i][i];
        // Taking the sign opposite to g keeps g - h from cancelling. For a column (3, 4), s is 25
        // and h is -5, so the vector becomes (8, 4); s - h * g = 40 is half its squared length,
        // the divisor the reflection needs.
        const double h = g >= 0 ? -std::sqrt(s) : std::sqrt(s);
        m_diagonal[i] = h;
        a[i][i] = g - h;
        // Column i from row i on is now the Householder vector.
        for (int k = i + 1; k < n; ++k) {
            double t = 0;
            for (int r = i; r < m; ++r)
                t += a[r][i] * a[r][k];
            const double f = t / (s - h * g);
            for (int r = i; r < m; ++r)
                a[r][k] -= f * a[r][i];
            // Row i is final now, so its share leaves the squared norm without summing the column
            // again.
            m_norms[k] -= a[i][k] * a[i][k];
        }
    }
}

bool QrDecomposition::Solve(const double* b, double* x)
{
    if (!m_valid || b == nullptr || x == nullptr)
        return false;
    const int m = m_rows, n = m_columns;
    double* const* a = m_a;
    m_work.assign(b, b + m);
    m_result.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        double t = 0;
        for (int r = i; r < m; ++r)
            t += a[r][i] * m_work[r];
        // The stored a[i][i] is g - h and the diagonal is h, so their product is -(s - h * g), -40
        // in Factor's example. Hence the update adds where Factor subtracts.
        const double f = t / (a[i][i] * m_diagonal[i]);
        for (int r = i; r < m; ++r)
            m_work[r] += f * a[r][i];
    }
    m_result[n - 1] = m_work[n - 1] / m_diagonal[n - 1];
    // Back substitution takes the diagonal from m_diagonal, because a[i][i] holds the head of the
    // reflection vector.
    for (int i = n - 2; i >= 0; --i) {
        double t = m_work[i];
        for (int k = i + 1; k < n; ++k)
            t -= a[i][k] * m_result[k];
        m_result[i] = t / m_diagonal[i];
    }
    for (int j = 0; j < n; ++j)
        x[m_permutation[j]] = m_result[j];
    return true;
}

bool SolveLeastSquares(DenseMatrix& a, const double* b, double* x)
{
    QrDecomposition qr;
    qr.Factor(a);
    return qr.Solve(b, x);
}

bool SolveLeastSquares2x2(const double a[2][2], const double* b, double* x)
{
    DenseMatrix matrix(2, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            matrix[r][c] = a[r][c];
    return SolveLeastSquares(matrix, b, x);
}

namespace {

// One pair (g, h) of a Jacobi rotation with sine sn and tau = sn / (1 + cos).
void Rotate(double& g, double& h, double sn, double tau)
{
    const double g0 = g, h0 = h;
    g = g0 - sn * (h0 + g0 * tau);
    h = h0 + sn * (g0 - h0 * tau);
}

}  // namespace

int JacobiEigen(int n, double* const* matrix, double* values, double* const* vectors)
{
    double* const* a = matrix;
    double* d = values;
    // b holds the diagonal at the start of a sweep, z the sum of its updates.
    std::vector<double> b(n > 0 ? n : 0), z(n > 0 ? n : 0);
    for (int p = 0; p < n; ++p) {
        for (int q = 0; q < n; ++q)
            vectors[p][q] = p == q ? 1.0 : 0.0;
        b[p] = d[p] = a[p][p];
        z[p] = 0;
    }
    int rotations = 0;
    for (int sweep = 0; sweep < 50; ++sweep) {
        double sum = 0;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q)
                sum += std::fabs(a[p][q]);
        if (sum == 0)
            break;
        // The first three sweeps rotate just the larger entries: with n = 3 and sum = 9, those
        // above 0.2. Later the threshold is 0, which still skips exact zeros and so protects the
        // division by apq.
        const double threshold = sweep < 3 ? 0.2 * sum / (static_cast<double>(n) * n) : 0.0;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q) {
                const double apq = a[p][q];
                const double g = 1e12 * std::fabs(apq);
                // An entry negligible beside both diagonals is zeroed without a rotation, which
                // lets sum reach exact zero.
                if (sweep >= 3 && std::fabs(d[p]) > g && std::fabs(d[q]) > g) {
                    a[p][q] = 0;
                    continue;
                }
                if (!(std::fabs(apq) > threshold))
                    continue;
                const double theta = (d[q] - d[p]) / (2 * apq);
                // The smaller root of t * t + 2 * theta * t = 1 keeps the angle within 45 degrees.
                // With both diagonals 2 and apq 1, t is 1 and the diagonals become 1 and 3.
                const double t = (theta < 0 ? -1.0 : 1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1);
                const double sn = t * c;
                const double tau = sn / (1 + c);
                const double hAdj = t * apq;
                z[p] -= hAdj;
                z[q] += hAdj;
                d[p] -= hAdj;
                d[q] += hAdj;
                a[p][q] = 0;
                // Three ranges keep each index pair above the diagonal, the one triangle in use.
                for (int j = 0; j < p; ++j)
                    Rotate(a[j][p], a[j][q], sn, tau);
                for (int j = p + 1; j < q; ++j)
                    Rotate(a[p][j], a[j][q], sn, tau);
                for (int j = q + 1; j < n; ++j)
                    Rotate(a[p][j], a[q][j], sn, tau);
                for (int j = 0; j < n; ++j)
                    Rotate(vectors[j][p], vectors[j][q], sn, tau);
                ++rotations;
            }
        for (int p = 0; p < n; ++p) {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0;
        }
    }
    return rotations;
}
