#include "FacetMath/numeric/GaussJordan.h"

#include <cmath>
#include <utility>

namespace vel {

bool slu_gauss(double* a, unsigned n, unsigned m)
{
    if (n == 0 || n >= m)
        return false;
    for (unsigned j = 0; j < n; ++j) {
        unsigned p = j;
        double best = std::fabs(a[j * m + j]);
        for (unsigned r = j + 1; r < n; ++r) {
            const double v = std::fabs(a[r * m + j]);
            if (v > best) {
                best = v;
                p = r;
            }
        }
        if (best == 0)
            return false;
        double* rowJ = a + j * m;
        const double s = 1 / a[p * m + j];
        if (p != j) {
            double* rowP = a + p * m;
            for (unsigned c = j; c < m; ++c) {
                std::swap(rowJ[c], rowP[c]);
                rowJ[c] *= s;
            }
        } else {
            for (unsigned c = j + 1; c < m; ++c)
                rowJ[c] *= s;
        }
        for (unsigned r = j + 1; r < n; ++r) {
            double* row = a + r * m;
            const double t = row[j];
            for (unsigned c = j + 1; c < m; ++c)
                row[c] -= t * rowJ[c];
        }
    }
    for (unsigned c = n; c < m; ++c)
        for (unsigned j = n - 1; j >= 1; --j) {
            const double d = a[j * m + c];
            for (unsigned r = 0; r < j; ++r)
                a[r * m + c] -= d * a[r * m + j];
        }
    return true;
}

bool slu_gauss(double* a, double* x, unsigned n, unsigned m)
{
    if (m != n + 1 || !slu_gauss(a, n, m))
        return false;
    for (unsigned r = 0; r < n; ++r)
        x[r] = a[r * m + n];
    return true;
}

bool slu_gauss(double* a, unsigned n, unsigned m, unsigned k, unsigned* perm, unsigned permSize)
{
    if (n == 0 || m < k || k < n || permSize < m)
        return false;
    for (unsigned j = 0; j < m; ++j)
        perm[j] = j;
    for (unsigned c = 0; c < n; ++c) {
        unsigned pr = c, pq = c;
        double best = 0;
        for (unsigned r = c; r < n; ++r)
            for (unsigned q = c; q < k; ++q) {
                const double v = std::fabs(a[r * m + perm[q]]);
                if (v > best) {
                    best = v;
                    pr = r;
                    pq = q;
                }
            }
        if (best == 0)
            return false;
        std::swap(perm[c], perm[pq]);
        const unsigned pc = perm[c];
        double* rowC = a + c * m;
        const double s = 1 / a[pr * m + pc];
        if (pr != c) {
            double* rowP = a + pr * m;
            for (unsigned q = c; q < m; ++q) {
                const unsigned col = perm[q];
                std::swap(rowC[col], rowP[col]);
                rowC[col] *= s;
            }
        } else {
            for (unsigned q = c + 1; q < m; ++q)
                rowC[perm[q]] *= s;
        }
        for (unsigned r = c + 1; r < n; ++r) {
            double* row = a + r * m;
            const double t = row[pc];
            for (unsigned q = c + 1; q < m; ++q)
                row[perm[q]] -= t * rowC[perm[q]];
        }
    }
    for (unsigned i = n; i < m; ++i) {
        const unsigned col = perm[i];
        for (unsigned j = n - 1; j >= 1; --j) {
            const double d = a[j * m + col];
            const unsigned pj = perm[j];
            for (unsigned r = 0; r < j; ++r)
                a[r * m + col] -= d * a[r * m + pj];
        }
    }
    return true;
}

}  // namespace vel
