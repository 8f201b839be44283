#include "FacetMath/numeric/MatrixOps.h"

#include "FacetMath/numeric/EigenSolvers.h"
#include "FacetMath/numeric/HMatrix.h"
#include "LUDecomposition.h"
#include "MatrixMultiply.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vel {

namespace {

bool sameStorage(const IMatrix<double>& a, const IMatrix<double>& b)
{
    return a.firstElement() && a.firstElement() == b.firstElement();
}

void copyInto(const IMatrix<double>& from, const IMatrix<double>& to)
{
    for (unsigned r = 0; r < from.nRow(); ++r)
        for (unsigned c = 0; c < from.nCol(); ++c)
            to[r][c] = from[r][c];
}

void setZero(const IMatrix<double>& a)
{
    for (unsigned r = 0; r < a.nRow(); ++r)
        std::fill(a[r], a[r] + a.nCol(), 0.0);
}

// Householder bidiagonalisation and Golub-Kahan QR iteration of s (m x n, m >= n) in
// place: s ends up diagonal, u (m x m) and vt (n x n) orthogonal with a = u * s * vt.
bool svdTall(const IMatrix<double>& s, const IMatrix<double>& u, const IMatrix<double>& vt)
{
    const unsigned m = s.nRow(), n = s.nCol();

    for (unsigned j = 0; j < n && j + 2 <= m; ++j) {
        double sigma = 0;
        for (unsigned r = j; r < m; ++r)
            sigma += s[r][j] * s[r][j];
        if (sigma > 0) {
            const double k = std::sqrt(sigma), mu = s[j][j];
            const double h = mu < 0 ? 1 / (mu - k) : 1 / (mu + k);
            s[j][j] = mu >= 0 ? -k : k;
            for (unsigned r = j + 1; r < m; ++r)
                s[r][j] *= h;
            const double w = 1 + std::fabs(mu) / k;
            for (unsigned c = j + 1; c < n; ++c) {
                double t = s[j][c];
                for (unsigned r = j + 1; r < m; ++r)
                    t += s[r][j] * s[r][c];
                t *= w;
                s[j][c] -= t;
                for (unsigned r = j + 1; r < m; ++r)
                    s[r][c] -= t * s[r][j];
            }
        }
        if (j + 2 < n) {
            sigma = 0;
            for (unsigned c = j + 1; c < n; ++c)
                sigma += s[j][c] * s[j][c];
            if (sigma > 0) {
                const double k = std::sqrt(sigma), lambda = s[j][j + 1];
                const double h = lambda < 0 ? 1 / (lambda - k) : 1 / (lambda + k);
                s[j][j + 1] = lambda >= 0 ? -k : k;
                for (unsigned c = j + 2; c < n; ++c)
                    s[j][c] *= h;
                const double w = 1 + std::fabs(lambda) / k;
                for (unsigned r = j + 1; r < m; ++r) {
                    double t = s[r][j + 1];
                    for (unsigned c = j + 2; c < n; ++c)
                        t += s[r][c] * s[j][c];
                    t *= w;
                    s[r][j + 1] -= t;
                    for (unsigned c = j + 2; c < n; ++c)
                        s[r][c] -= t * s[j][c];
                }
            }
        }
    }

    setZero(u);
    for (unsigned j = m; j-- > 0;) {
        u[j][j] = 1;
        if (j < n && j + 1 < m && s[j][j] != 0) {
            double f = 1;
            for (unsigned r = j + 1; r < m; ++r)
                f += s[r][j] * s[r][j];
            for (unsigned c = j; c < m; ++c) {
                double t = u[j][c];
                for (unsigned r = j + 1; r < m; ++r)
                    t += s[r][j] * u[r][c];
                const double q = 2 * t / f;
                u[j][c] -= q;
                for (unsigned r = j + 1; r < m; ++r)
                    u[r][c] -= q * s[r][j];
            }
        }
        if (j < n)
            for (unsigned r = j + 1; r < m; ++r)
                s[r][j] = 0;
    }

    setZero(vt);
    for (unsigned j = n; j-- > 0;) {
        vt[j][j] = 1;
        if (j + 2 < n && s[j][j + 1] != 0) {
            double f = 1;
            for (unsigned c = j + 2; c < n; ++c)
                f += s[j][c] * s[j][c];
            for (unsigned r = j + 1; r < n; ++r) {
                double t = vt[r][j + 1];
                for (unsigned c = j + 2; c < n; ++c)
                    t += s[j][c] * vt[r][c];
                const double q = 2 * t / f;
                vt[r][j + 1] -= q;
                for (unsigned c = j + 2; c < n; ++c)
                    vt[r][c] -= q * s[j][c];
            }
        }
        for (unsigned c = j + 2; c < n; ++c)
            s[j][c] = 0;
    }

    CmbArray<double, 80> e(n);
    e[0] = 0;
    double anorm = 0;
    for (unsigned j = 0; j < n; ++j) {
        if (j >= 1) {
            e[j] = s[j - 1][j];
            s[j - 1][j] = 0;
        }
        anorm = std::max(anorm, std::fabs(s[j][j]) + std::fabs(e[j]));
    }

    auto rotateColumnsOfU = [&](unsigned i1, unsigned i2, double c, double sn) {
        for (unsigned r = 0; r < m; ++r) {
            const double y = u[r][i1], z = u[r][i2];
            u[r][i1] = y * c + z * sn;
            u[r][i2] = z * c - y * sn;
        }
    };

    for (unsigned k = n; k-- > 0;) {
        for (unsigned its = 0;;) {
            unsigned l = k;
            bool cancel = false;
            for (; l >= 1; --l) {
                if (std::fabs(e[l]) + anorm == anorm)
                    break;
                if (std::fabs(s[l - 1][l - 1]) + anorm == anorm) {
                    cancel = true;
                    break;
                }
            }
            if (cancel) {
                double c = 0, sn = 1;
                for (unsigned i = l; i <= k; ++i) {
                    const double f = sn * e[i];
                    e[i] = c * e[i];
                    if (std::fabs(f) + anorm == anorm)
                        break;
                    const double g = s[i][i];
                    const double h = std::sqrt(f * f + g * g);
                    s[i][i] = h;
                    c = g / h;
                    sn = -f / h;
                    rotateColumnsOfU(l - 1, i, c, sn);
                }
            }
            double z = s[k][k];
            if (l == k) {
                if (z < 0) {
                    s[k][k] = -z;
                    for (unsigned c = 0; c < n; ++c)
                        vt[k][c] = -vt[k][c];
                }
                break;
            }
            if (++its == 30)
                return false;
            double x = s[l][l], y = s[k - 1][k - 1], g = e[k - 1], h = e[k];
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
            g = std::sqrt(f * f + 1);
            f = ((x - z) * (x + z) + h * (y / (f + (f >= 0 ? g : -g)) - h)) / x;
            double c = 1, sn = 1;
            for (unsigned j = l; j < k; ++j) {
                const unsigned i = j + 1;
                g = e[i];
                y = s[i][i];
                h = sn * g;
                g = c * g;
                z = std::sqrt(f * f + h * h);
                e[j] = z;
                c = f / z;
                sn = h / z;
                f = x * c + g * sn;
                g = g * c - x * sn;
                h = y * sn;
                y = y * c;
                for (unsigned col = 0; col < n; ++col) {
                    const double p = vt[j][col], q = vt[i][col];
                    vt[j][col] = c * p + sn * q;
                    vt[i][col] = c * q - sn * p;
                }
                z = std::sqrt(f * f + h * h);
                s[j][j] = z;
                if (z != 0) {
                    c = f / z;
                    sn = h / z;
                }
                f = c * g + sn * y;
                x = c * y - sn * g;
                rotateColumnsOfU(j, i, c, sn);
            }
            e[l] = 0;
            e[k] = f;
            s[k][k] = x;
        }
    }
    return true;
}

void transposeInPlace(const IMatrix<double>& b)
{
    for (unsigned r = b.nRow(); r-- > 0;)
        for (unsigned c = 0; c < r; ++c)
            std::swap(b[r][c], b[c][r]);
}

}  // namespace

Def<double> norm(const IMatrix<double>& a, NormType type)
{
    const unsigned m = a.nRow(), n = a.nCol();
    Def<double> res;
    if (type != NormInf && type != Norm1 && type != Norm2 && type != NormFrobenius)
        return res;
    res.status = DefOk;
    res.value = 0;
    if (m == 0 || n == 0)
        return res;
    switch (type) {
    case NormInf:
        for (unsigned r = 0; r < m; ++r) {
            double s = 0;
            for (unsigned c = 0; c < n; ++c)
                s += std::fabs(a[r][c]);
            res.value = std::max(res.value, s);
        }
        break;
    case Norm1:
        for (unsigned c = 0; c < n; ++c) {
            double s = 0;
            for (unsigned r = 0; r < m; ++r)
                s += std::fabs(a[r][c]);
            res.value = std::max(res.value, s);
        }
        break;
    case Norm2: {
        HMatrix<double> t(n, m);
        transpose(a, t);
        HMatrix<double> p(n, n);
        multiply(t, a, p);
        HMatrix<double> v(n, n);
        CmbArray<double, 80> d(n);
        eigenSym(n, p.rows(), d.data(), v.rows());
        double largest = 0;
        for (unsigned i = 0; i < n; ++i)
            largest = std::max(largest, d[i]);
        res.value = std::sqrt(largest);
        break;
    }
    default: {
        double s = 0;
        for (unsigned r = 0; r < m; ++r)
            for (unsigned c = 0; c < n; ++c)
                s += a[r][c] * a[r][c];
        res.value = std::sqrt(s);
        break;
    }
    }
    return res;
}

bool determinant(const IMatrix<double>& a, double& det)
{
    const unsigned n = a.nRow();
    if (n == 0 || a.nCol() != n)
        return false;
    LUDecomposition lu(n, a.rows());
    det = lu.determinant();
    return true;
}

bool transpose(const IMatrix<double>& a, IMatrix<double>& b)
{
    const unsigned m = a.nRow(), n = a.nCol();
    if (n == 0 || b.nRow() != n || b.nCol() != m)
        return false;
    if (sameStorage(a, b)) {
        if (m != n)
            return false;
        transposeInPlace(b);
        return true;
    }
    for (unsigned r = 0; r < m; ++r)
        for (unsigned c = 0; c < n; ++c)
            b[c][r] = a[r][c];
    return true;
}

bool inverse(const IMatrix<double>& a, IMatrix<double>& b)
{
    const unsigned n = a.nRow();
    if (n == 0 || a.nCol() != n || b.nRow() != n || b.nCol() != n)
        return false;
    LUDecomposition lu(n, a.rows());
    if (lu.isSingular())
        return false;
    // Row i of w receives column i of the inverse; row 0 doubles as the unit vector.
    HMatrix<double> w(n, n);
    std::fill(w[0], w[0] + n, 0.0);
    for (unsigned i = n; i-- > 0;) {
        w[0][i] = 1;
        if (!lu.solve(w[0], w[i]))
            return false;
        if (i != 0)
            w[0][i] = 0;
    }
    for (unsigned r = 0; r < n; ++r)
        for (unsigned c = 0; c < n; ++c)
            b[c][r] = w[r][c];
    return true;
}

bool svd(const IMatrix<double>& a, IMatrix<double>& u, IMatrix<double>& s, IMatrix<double>& vt)
{
    const unsigned m = a.nRow(), n = a.nCol();
    if (m == 0 || n == 0)
        return false;
    if (u.nRow() != m || u.nCol() != m || s.nRow() != m || s.nCol() != n || vt.nRow() != n || vt.nCol() != n)
        return false;
    if (m < n) {
        // Decompose the transpose, a^T = vt^T s^T u^T, and turn the factors back.
        HMatrix<double> t(n, m);
        transpose(a, t);
        if (!svdTall(t, vt, u))
            return false;
        transposeInPlace(vt);
        transposeInPlace(u);
        for (unsigned r = 0; r < m; ++r)
            for (unsigned c = 0; c < n; ++c)
                s[r][c] = t[c][r];
        return true;
    }
    if (!sameStorage(a, s))
        copyInto(a, s);
    return svdTall(s, u, vt);
}

}  // namespace vel
