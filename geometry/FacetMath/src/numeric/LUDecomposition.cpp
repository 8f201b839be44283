#include "LUDecomposition.h"

#include <cmath>
#include <utility>

namespace vel {

LUDecomposition::LUDecomposition(unsigned order, const double* const* rows) : n(order), pivot(order), lu(order, order)
{
    for (unsigned r = 0; r < n; ++r)
        for (unsigned c = 0; c < n; ++c)
            lu[r][c] = rows[r][c];
    factor();
}

void LUDecomposition::factor()
{
    if (n == 0)
        return;
    pivot[n - 1] = 1;
    if (n == 1) {
        if (lu[0][0] != 0)
            cond = 1;
        return;
    }
    double anorm = 0;
    for (unsigned c = 0; c < n; ++c) {
        double t = 0;
        for (unsigned r = 0; r < n; ++r)
            t += std::fabs(lu[r][c]);
        anorm = std::max(anorm, t);
    }
    for (unsigned j = 0; j + 1 < n; ++j) {
        unsigned p = j;
        for (unsigned r = j + 1; r < n; ++r)
            if (std::fabs(lu[r][j]) > std::fabs(lu[p][j]))
                p = r;
        pivot[j] = p;
        const double t = lu[p][j];
        if (t == 0)
            return;
        if (p != j)
            pivot[n - 1] ^= 1u;
        std::swap(lu[p][j], lu[j][j]);
        for (unsigned r = j + 1; r < n; ++r)
            lu[r][j] = -lu[r][j] / t;
        for (unsigned k = j + 1; k < n; ++k) {
            std::swap(lu[p][k], lu[j][k]);
            const double u = lu[j][k];
            if (u != 0)
                for (unsigned r = j + 1; r < n; ++r)
                    lu[r][k] += u * lu[r][j];
        }
    }
    if (lu[n - 1][n - 1] == 0)
        return;

    CmbArray<double, 80> y(n);
    for (unsigned j = 0; j < n; ++j) {
        double t = 0;
        for (unsigned k = 0; k + 2 <= j; ++k)
            t += lu[k][j] * y[k];
        const double e = t < 0 ? -1 : 1;
        y[j] = -(e + t) / lu[j][j];
    }
    for (unsigned k = n - 1; k-- > 0;) {
        double s = 0;
        for (unsigned i = k + 1; i < n; ++i)
            s += lu[i][k];
        y[k] *= s;
        if (pivot[k] != k)
            std::swap(y[k], y[pivot[k]]);
    }
    double ynorm = 0;
    for (unsigned i = 0; i < n; ++i)
        ynorm += std::fabs(y[i]);
    cond = 1;
    substitute(y.data());
    double znorm = 0;
    for (unsigned i = 0; i < n; ++i)
        znorm += std::fabs(y[i]);
    cond = std::max(1.0, anorm * znorm / ynorm);
}

void LUDecomposition::substitute(double* dst) const
{
    for (unsigned k = 0; k + 1 < n; ++k) {
        const unsigned p = pivot[k];
        std::swap(dst[p], dst[k]);
        for (unsigned i = k + 1; i < n; ++i)
            dst[i] += lu[i][k] * dst[k];
    }
    for (unsigned k = n - 1; k >= 1; --k) {
        dst[k] /= lu[k][k];
        for (unsigned i = 0; i < k; ++i)
            dst[i] -= dst[k] * lu[i][k];
    }
    dst[0] /= lu[0][0];
}

bool LUDecomposition::solve(const double* src, double* dst) const
{
    if (n == 0 || isSingular())
        return false;
    if (dst != src)
        for (unsigned i = 0; i < n; ++i)
            dst[i] = src[i];
    substitute(dst);
    return true;
}

double LUDecomposition::determinant() const
{
    if (n == 0 || isSingular())
        return 0;
    // Mantissa and exponent are kept apart so that only the final value can overflow.
    double mant = pivot[n - 1] == 1 ? 1.0 : -1.0;
    long exp = 0;
    for (unsigned i = 0; i < n; ++i) {
        int e;
        mant = std::frexp(mant * lu[i][i], &e);
        exp += e;
    }
    if (exp > 100000)
        exp = 100000;
    if (exp < -100000)
        exp = -100000;
    return std::ldexp(mant, int(exp));
}

}  // namespace vel
