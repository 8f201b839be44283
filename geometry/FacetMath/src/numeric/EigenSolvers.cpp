/*
 * Computes eigenvalues of dense matrices given as arrays of row pointers, using the input matrix
 * as working space. For symmetric matrices, Jacobi sweeps rotate the off-diagonal entries away and
 * build the eigenvectors alongside; the entry point provides the scratch arrays and picks a
 * fixed-size or general instance. For general matrices already in upper Hessenberg form, shifted
 * QR steps split off one or two eigenvalues at a time from the lower right corner and yield no
 * vectors. Neither solver sorts its results.
 */
#include "FacetMath/numeric/EigenSolvers.h"

#include "FacetMath/CmbArray.h"
#include "FacetMath/Library.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// Equals g = c * g - s * h and h = s * g + c * h, since tau = s / (1 + c); written as small
// corrections it loses less to rounding. Both old values are saved because each formula needs
// them.
inline void rotate(double& g, double& h, double s, double tau)
{
    const double g0 = g, h0 = h;
    g = g0 - s * (h0 + g0 * tau);
    h = h0 + s * (g0 - h0 * tau);
}

// The cyclic Jacobi sweeps. N > 0 fixes the order at compile time (the 3x3 moment
// tensors are by far the most frequent case); N = 0 takes it from n.
template <unsigned N>
void jacobiSweeps(unsigned n, double* const* a, double* d, double* const* v, double* b, double* z)
{
    if (N)
        n = N;
    // v starts as the identity and collects every rotation, so column p of v ends up as the
    // eigenvector for d[p].
    for (unsigned p = 0; p < n; ++p) {
        std::fill(v[p], v[p] + n, 0.0);
        v[p][p] = 1;
        b[p] = d[p] = a[p][p];
        z[p] = 0;
    }
    if (n == 1)
        return;
    const double n2 = double(n) * n;
    for (unsigned sweep = 0; sweep < 50; ++sweep) {
        // Only entries above the diagonal are summed and rotated; the diagonal lives in d, and the
        // lower triangle of a is neither read nor written.
        double sm = 0;
        for (unsigned p = 0; p + 1 < n; ++p)
            for (unsigned q = p + 1; q < n; ++q)
                sm += std::fabs(a[p][q]);
        if (sm == 0)
            return;
        // The first three sweeps spend rotations on the larger entries only: for n = 3 and sm = 9
        // the threshold is 0.2.
        const double tresh = sweep < 3 ? 0.2 * sm / n2 : 0.0;
        for (unsigned p = 0; p + 1 < n; ++p)
            for (unsigned q = p + 1; q < n; ++q) {
                const double apq = a[p][q];
                const double g = 1e12 * std::fabs(apq);
                // From the fourth sweep on, an entry over 1e12 times smaller than both its
                // diagonal values is dropped without a rotation.
                if (sweep >= 3 && g < std::fabs(d[p]) && g < std::fabs(d[q])) {
                    a[p][q] = 0;
                    continue;
                }
                // With a zero threshold this still skips zero entries, which the division for
                // theta needs.
                if (!(std::fabs(apq) > tresh))
                    continue;
                const double theta = (d[q] - d[p]) / (2 * apq);
                // Tangent of the smaller of the two possible angles, at most 45 degrees. With d[p]
                // = d[q] = 2 and apq = 1, theta is 0, t and h are 1, and the diagonal becomes 1
                // and 3.
                double t = 1 / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                if (theta < 0)
                    t = -t;
                const double c = 1 / std::sqrt(t * t + 1);
                const double s = t * c;
                const double tau = s / (1 + c);
                const double h = t * apq;
                z[p] -= h;
                z[q] += h;
                d[p] -= h;
                d[q] += h;
                a[p][q] = 0;
                // Three loops are needed because the partners of p and q in the upper triangle
                // change from column to row entries as j passes p and then q.
                for (unsigned j = 0; j < p; ++j)
                    rotate(a[j][p], a[j][q], s, tau);
                for (unsigned j = p + 1; j < q; ++j)
                    rotate(a[p][j], a[j][q], s, tau);
                for (unsigned j = q + 1; j < n; ++j)
                    rotate(a[p][j], a[q][j], s, tau);
                for (unsigned j = 0; j < n; ++j)
                    rotate(v[j][p], v[j][q], s, tau);
            }
        // Rebuilding d from the sweep's starting values plus the summed updates keeps rounding
        // errors from piling up in d.
        for (unsigned p = 0; p < n; ++p) {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0;
        }
    }
}

}  // namespace

void eigenSym(unsigned n, double* const* a, double* d, double* const* v)
{
    if (n == 0)
        return;
    // b holds the diagonal at the start of a sweep, z the sum of its updates.
    if (n == 3) {
        double b[3], z[3];
        jacobiSweeps<3>(3, a, d, v, b, z);
        return;
    }
    // One block serves both scratch arrays, b in the first n entries and z in the rest.
    CmbArray<double, 80> work(2 * n);
    jacobiSweeps<0>(n, a, d, v, work.data(), work.data() + n);
}

// On false, the values at indices above the unfinished block are already set and those below are
// not. Conjugate pairs take neighbouring places, the positive imaginary part first.
bool eigenValueHQR(unsigned n, double* const* a, double* wr, double* wi)
{
    if (n == 0)
        return true;
    const double eps = cMachineEpsilon;
    int nn = int(n) - 1;
    int its = 0;
    double t = 0;
    while (nn >= 0) {
        // Finds the start l of the trailing block that a negligible subdiagonal entry cuts off
        // from the rest; l is 0 if there is none.
        int l = nn;
        for (; l >= 1; --l)
            if (std::fabs(a[l][l - 1]) <= eps * (std::fabs(a[l - 1][l - 1]) + std::fabs(a[l][l])))
                break;
        double x = a[nn][nn];
        if (l == nn) {
            // t sums the shifts taken off the diagonal so far and has to be added back.
            wr[nn] = x + t;
            wi[nn] = 0;
            --nn;
            its = 0;
            continue;
        }
        double y = a[nn - 1][nn - 1];
        double w = a[nn][nn - 1] * a[nn - 1][nn];
        if (l == nn - 1) {
            const double p = 0.5 * (y - x);
            const double q = p * p + w;
            double z = std::sqrt(std::fabs(q));
            x += t;
            if (q > 0) {
                // The root of larger magnitude comes first and the other from w / z, which avoids
                // cancellation. The block (2, 1; 1, 2) has p = 0, q = 1, z = 1 and gives 3 and 1.
                // q == 0 takes the other branch, so z is not 0 here.
                z = p >= 0 ? p + z : p - z;
                wr[nn - 1] = x + z;
                wr[nn] = x - w / z;
                wi[nn - 1] = wi[nn] = 0;
            } else {
                wr[nn - 1] = wr[nn] = x + p;
                wi[nn - 1] = z;
                wi[nn] = -z;
            }
            nn -= 2;
            its = 0;
            continue;
        }
        if (its == 30)
            return false;
        // After 10 and 20 steps without a split, an improvised shift breaks a possible cycle.
        if (its == 10 || its == 20) {
            t += x;
            for (int i = 0; i <= nn; ++i)
                a[i][i] -= x;
            const double s = std::fabs(a[nn][nn - 1]) + std::fabs(a[nn - 1][nn - 2]);
            x = y = 0.75 * s;
            w = -0.4375 * s * s;
        }
        ++its;
        int m = nn - 2;
        double p = 0, q = 0, r = 0, z = 0;
        // Looks upwards for two small subdiagonal entries in a row, where the double step can
        // start without disturbing the rows above; p, q and r are the scaled first column of that
        // step.
        for (; m >= l; --m) {
            z = a[m][m];
            r = x - z;
            double s = y - z;
            p = (r * s - w) / a[m + 1][m] + a[m][m + 1];
            q = a[m + 1][m + 1] - z - r - s;
            r = a[m + 2][m + 1];
            s = std::fabs(p) + std::fabs(q) + std::fabs(r);
            p /= s;
            q /= s;
            r /= s;
            if (m == l)
                break;
            const double u = std::fabs(a[m][m - 1]) * (std::fabs(q) + std::fabs(r));
            const double vv = std::fabs(p) * (std::fabs(a[m - 1][m - 1]) + std::fabs(z) + std::fabs(a[m + 1][m + 1]));
            if (u <= eps * vv)
                break;
        }
        for (int i = m + 2; i <= nn; ++i) {
            a[i][i - 2] = 0;
            if (i != m + 2)
                a[i][i - 3] = 0;
        }
        // Each pass reflects three rows and columns to push the bulge one place down; the last
        // pass has only two, so r is 0.
        for (int k = m; k <= nn - 1; ++k) {
            if (k != m) {
                p = a[k][k - 1];
                q = a[k + 1][k - 1];
                r = k != nn - 1 ? a[k + 2][k - 1] : 0;
                x = std::fabs(p) + std::fabs(q) + std::fabs(r);
                if (x == 0)
                    continue;
                p /= x;
                q /= x;
                r /= x;
            }
            double s = std::sqrt(p * p + q * q + r * r);
            // Giving s the sign of p keeps p += s from cancelling.
            if (p < 0)
                s = -s;
            if (s == 0)
                continue;
            if (k == m) {
                if (l != m)
                    a[k][k - 1] = -a[k][k - 1];
            } else {
                a[k][k - 1] = -s * x;
            }
            p += s;
            x = p / s;
            y = q / s;
            z = r / s;
            q /= p;
            r /= p;
            for (int j = k; j <= nn; ++j) {
                p = a[k][j] + q * a[k + 1][j];
                if (k != nn - 1) {
                    p += r * a[k + 2][j];
                    a[k + 2][j] -= p * z;
                }
                a[k + 1][j] -= p * y;
                a[k][j] -= p * x;
            }
            // Column entries below row k + 3 are zero, and rows above l matter only for vectors,
            // so both are left out.
            const int mmin = std::min(nn, k + 3);
            for (int i = l; i <= mmin; ++i) {
                p = x * a[i][k] + y * a[i][k + 1];
                if (k != nn - 1) {
                    p += z * a[i][k + 2];
                    a[i][k + 2] -= p * r;
                }
                a[i][k + 1] -= p * q;
                a[i][k] -= p;
            }
        }
    }
    return true;
}

}  // namespace vel
