/*
 * Fits a plane by summing the scatter of the points about their mean and taking the direction in
 * which they spread least.
 */
#include "PlaneFit.h"

#include "DenseSolvers.h"

bool FitPlane(int n, const VECTOR* points, VECTOR& normal, VECTOR& centre)
{
    if (n < 3)
        return false;
    VECTOR mean(0, 0, 0);
    for (int i = 0; i < n; ++i)
        mean += points[i];
    mean = mean / n;
    double s[3][3] = {};
    for (int i = 0; i < n; ++i) {
        const VECTOR d = points[i] - mean;
        // The upper triangle is enough, since the scatter matrix is symmetric.
        for (int r = 0; r < 3; ++r)
            for (int c = r; c < 3; ++c)
                s[r][c] += d[r] * d[c];
    }
    double* rows[3] = {s[0], s[1], s[2]};
    double values[3], v[3][3];
    double* vectors[3] = {v[0], v[1], v[2]};
    JacobiEigen(3, rows, values, vectors);
    int k;
    // The eigenvalues are searched, not assumed sorted: (3, 1, 2) gives k = 1, and column k of v
    // is the normal.
    if (values[1] >= values[0])
        k = values[0] <= values[2] ? 0 : 2;
    else
        k = values[1] <= values[2] ? 1 : 2;
    normal = VECTOR(v[0][k], v[1][k], v[2][k]);
    centre = mean;
    return true;
}
