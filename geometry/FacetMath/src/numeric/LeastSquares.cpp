#include "FacetMath/numeric/LeastSquares.h"

namespace vel {

bool leastSquaresOrtho(IMatrix<double>& a, const double* b, unsigned sizeB, double* x, VelArray<double>& work)
{
    const unsigned m = a.nRow(), n = a.nCol();
    if (n == 0 || m < n || sizeB < m)
        return false;
    work.resize(m + n * (n + 1) / 2);
    double* q = work.items;
    // Row i of the upper triangle R starts at rowStart(i) and holds R[i][i ... n-1].
    double* rTri = work.items + m;
    auto rowStart = [n](unsigned i) { return i * n - i * (i - 1) / 2; };
    for (unsigned i = 0; i < n; ++i) {
        double s = 0, qb = 0;
        for (unsigned r = 0; r < m; ++r) {
            q[r] = a[r][i];
            s += q[r] * q[r];
            qb += q[r] * b[r];
        }
        if (s == 0)
            return false;
        double* ri = rTri + rowStart(i);
        ri[0] = s;
        x[i] = qb;
        for (unsigned k = i + 1; k < n; ++k) {
            double t = 0;
            for (unsigned r = 0; r < m; ++r)
                t += q[r] * a[r][k];
            ri[k - i] = t;
            const double f = t / s;
            for (unsigned r = 0; r < m; ++r)
                a[r][k] -= f * q[r];
        }
    }
    for (unsigned i = n; i-- > 0;) {
        const double* ri = rTri + rowStart(i);
        double t = x[i];
        for (unsigned k = i + 1; k < n; ++k)
            t -= ri[k - i] * x[k];
        x[i] = t / ri[0];
    }
    return true;
}

bool leastSquaresOrtho(IMatrix<double>& a, const double* b, unsigned sizeB, double* x)
{
    VelArray<double> work;
    work.reserve(80, false);
    return leastSquaresOrtho(a, b, sizeB, x, work);
}

}  // namespace vel
