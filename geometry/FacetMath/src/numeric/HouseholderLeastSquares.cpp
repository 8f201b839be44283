#include "HouseholderLeastSquares.h"

#include "FacetMath/CmbArray.h"

#include <cmath>
#include <utility>

namespace vel {

bool leastSquaresHouseholder(IMatrix<double>& a, const double* b, double* x)
{
    const unsigned m = a.nRow(), n = a.nCol();
    if (!b || !x || n == 0 || m < n)
        return false;
    CmbArray<unsigned, 80> perm(n);
    // d: the diagonal of R; y: the transformed right-hand side; z: the permuted solution.
    CmbArray<double, 80> work(m + 2 * n);
    double* d = work.data();
    double* y = d + n;
    double* z = y + m;
    for (unsigned j = 0; j < n; ++j)
        perm[j] = j;
    for (unsigned i = 0; i < n; ++i) {
        unsigned best = i;
        double sigma = -1;
        for (unsigned j = i; j < n; ++j) {
            double s = 0;
            for (unsigned r = i; r < m; ++r)
                s += a[r][j] * a[r][j];
            if (s > sigma) {
                sigma = s;
                best = j;
            }
        }
        if (!(sigma > 0))
            return false;
        if (best != i) {
            std::swap(perm[i], perm[best]);
            for (unsigned r = 0; r < m; ++r)
                std::swap(a[r][i], a[r][best]);
        }
        double alpha = std::sqrt(sigma);
        if (a[i][i] >= 0)
            alpha = -alpha;
        d[i] = alpha;
        const double c = a[i][i];
        a[i][i] = c - alpha;
        // Column i from row i on is now the Householder vector v, with v.v = 2 (sigma - c alpha).
        const double h = sigma - c * alpha;
        for (unsigned j = i + 1; j < n; ++j) {
            double t = 0;
            for (unsigned r = i; r < m; ++r)
                t += a[r][j] * a[r][i];
            const double f = t / h;
            for (unsigned r = i; r < m; ++r)
                a[r][j] -= f * a[r][i];
        }
    }
    for (unsigned r = 0; r < m; ++r)
        y[r] = b[r];
    for (unsigned j = 0; j < n; ++j) {
        double t = 0;
        for (unsigned k = j; k < m; ++k)
            t += a[k][j] * y[k];
        const double f = t / (a[j][j] * d[j]);
        for (unsigned k = j; k < m; ++k)
            y[k] += f * a[k][j];
    }
    z[n - 1] = y[n - 1] / d[n - 1];
    for (unsigned j = n - 1; j-- > 0;) {
        double t = y[j];
        for (unsigned k = j + 1; k < n; ++k)
            t -= a[j][k] * z[k];
        z[j] = t / d[j];
    }
    for (unsigned k = 0; k < n; ++k)
        x[perm[k]] = z[k];
    return true;
}

}  // namespace vel
