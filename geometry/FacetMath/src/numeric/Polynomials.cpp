/*
 * Returns the real roots of polynomials whose leading coefficient is an implied 1, writing them to
 * x and returning how many were written; a double root is written twice. Each degree finds one
 * root or a factorisation, divides it out and hands the rest to the solver below it, so a quintic
 * runs down through quartic, cubic and quadratic. The odd roots and the cubic share one pattern:
 * scale by powers of two, then run a fixed number of Newton steps. General degree goes through
 * matrix eigenvalues instead and also yields complex roots.
 */
#include "FacetMath/numeric/Polynomials.h"

#include "FacetMath/numeric/EigenSolvers.h"
#include "FacetMath/numeric/Func1Search.h"
#include "FacetMath/numeric/HMatrix.h"
#include "FacetMath/numeric/Polynom5.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vel {

namespace {

// The N-th root (N odd) of v > 0: v is brought into [1, 2^N] by powers of 2^N, where
// `steps` Newton steps from 1.5 reach full double precision.
template <int N>
double positiveRoot(double v, int steps)
{
    const double factor = double(1u << N);
    double k = 1;
    // Multiplying v by 2^N doubles its root, so k halves to compensate. For N = 3, v = 0.01
    // becomes 5.12 after three rounds with k = 1/8, and 1.7235 / 8 gives 0.2154. A zero v would
    // never leave this loop.
    while (v < 1) {
        v *= factor;
        k *= 0.5;
    }
    while (v > factor) {
        v /= factor;
        k *= 2;
    }
    double y = 1.5;
    for (int i = 0; i < steps; ++i) {
        double p = y;  // y^(N-1)
        for (int j = 2; j < N; ++j)
            p *= y;
        y -= (y - v / p) / N;
    }
    return y * k;
}

template <int N>
double oddRoot(double v, int steps)
{
    if (std::isinf(v))
        return v;  // the range reduction would never end
    if (v > 0)
        return positiveRoot<N>(v, steps);
    if (v < 0)
        return -positiveRoot<N>(-v, steps);
    return 0;
}

// The one positive root of x^3 + a x + b with b < 0.
double depressedCubicPositiveRoot(double a, double b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return std::numeric_limits<double>::quiet_NaN();
    // Scale x by powers of two until the root lies in [1, 2].
    double k = 1;
    // The cubic at 1 is 1 + a + b, so a sum above -1 puts the root below 1; the next loop tests
    // the value at 2 the same way. With a = 0, b = -27, one division gives b = -3.375 and k = 2,
    // and the root 1.5 scales back to 3.
    while (a + b > -1) {
        a *= 4;
        b *= 8;
        k *= 0.5;
    }
    while (2 * a + b < -8) {
        a /= 4;
        b /= 8;
        k *= 2;
    }
    double y = 1.5;
    for (int i = 0; i < 9; ++i)
        y -= ((y * y + a) * y + b) / (3 * y * y + a);
    return y * k;
}

// A real root of x^3 + a x + b.
double depressedCubicRoot(double a, double b)
{
    if (b < 0)
        return depressedCubicPositiveRoot(a, b);
    // Replacing x by -x flips the sign of b only, so the positive-root search serves here too.
    if (b > 0)
        return -depressedCubicPositiveRoot(a, -b);
    return 0;
}

}  // namespace

double root3(double v) { return oddRoot<3>(v, 6); }
double root5(double v) { return oddRoot<5>(v, 7); }
double root7(double v) { return oddRoot<7>(v, 8); }

unsigned solvePolynom2(double a, double b, double* x)
{
    // Taking b = 0 out here keeps r nonzero in the division b / r below.
    if (b == 0) {
        x[0] = -a;
        x[1] = 0;
        return 2;
    }
    const double p = -a / 2;
    const double disc = p * p - b;
    if (disc < 0)
        return 0;
    const double s = std::sqrt(disc);
    const double r = p > 0 ? p + s : p - s;  // the larger root first avoids cancellation
    x[0] = r;
    x[1] = b / r;
    return 2;
}

unsigned solvePolynom3low(double a, double b, double* x)
{
    const double x0 = depressedCubicRoot(a, b);
    x[0] = x0;
    return 1 + solvePolynom2(x0, x0 * x0 + a, x + 1);
}

unsigned solvePolynom3(double a, double b, double c, double* x)
{
    if (c == 0) {
        x[0] = 0;
        return 1 + solvePolynom2(a, b, x + 1);
    }
    const double d = a / 3;
    const double p = b - d * a;
    const double q = c - (d * d + p) * d;
    // Substituting x = t - a/3 removes the square term. For x^3 - 6x^2 + 11x - 6 this gives p =
    // -1, q = 0, so t = 0 and x0 = 2; the remaining quadratic x^2 - 4x + 3 supplies 3 and 1.
    double x0 = depressedCubicRoot(p, q) - d;
    const double g = (2 * a + 3 * x0) * x0 + b;
    // One Newton step on the undepressed cubic repairs rounding from the shift. It is skipped
    // where the slope g is small, as near a multiple root, because the quotient would be
    // unreliable.
    if (std::fabs(g) > 0.001)
        x0 -= (((x0 + a) * x0 + b) * x0 + c) / g;
    x[0] = x0;
    return 1 + solvePolynom2(a + x0, b + x0 * (a + x0), x + 1);
}

unsigned solvePolynom4low(double a, double b, double c, double* x)
{
    if (c == 0) {
        x[0] = 0;
        return 1 + solvePolynom3low(a, b, x + 1);
    }
    if (b != 0) {
        // Resolvent cubic: its positive root e splits the quartic into two quadratics.
        double y[3];
        const unsigned ny = solvePolynom3(2 * a, a * a - 4 * c, -b * b, y);
        double e = y[0];
        // The resolvent's roots multiply to b^2 > 0, so a lone real root is positive, while among
        // three the largest is the one to take.
        if (ny == 3)
            e = std::max({y[0], y[1], y[2]});
        if (e > 0) {
            const double f = std::sqrt(e);
            const double m1 = (a + e - b / f) / 2;
            const double m2 = (a + e + b / f) / 2;
            const unsigned k1 = solvePolynom2(f, m1, x);
            return k1 + solvePolynom2(-f, m2, x + k1);
        }
    }
    const double p = -a / 2;
    const double disc = p * p - c;
    if (disc < 0)
        return 0;
    const double s = std::sqrt(disc);
    // Without the linear term this is a quadratic in t = x^2. For a = -5, c = 4 it gives t = 4 and
    // 1, hence the roots 2, -2, 1, -1.
    const double t1 = p > 0 ? p + s : p - s;
    const double t2 = c / t1;
    unsigned k = 0;
    for (double t : {t1, t2})
        if (t >= 0) {
            const double r = std::sqrt(t);
            x[k++] = r;
            x[k++] = -r;
        }
    return k;
}

unsigned solvePolynom4(double a, double b, double c, double d, double* x)
{
    if (a == 0)
        return solvePolynom4low(b, c, d, x);
    if (d == 0) {
        x[0] = 0;
        return 1 + solvePolynom3(a, b, c, x + 1);
    }
    const double u = a / 4, u2 = u * u;
    const unsigned k = solvePolynom4low(b - 6 * u2, 8 * u2 * u - 2 * b * u + c, u2 * b - 3 * u2 * u2 - u * c + d, x);
    for (unsigned i = 0; i < k; ++i)
        x[i] -= u;
    return k;
}

unsigned solvePolynom5(double a, double b, double c, double d, double e, double* x)
{
    double r = 0;
    if (e != 0) {
        const Polynom5 poly(a, b, c, d, e);
        double lo, hi;
        if (e < 0) {
            // P(0) < 0 and P grows without bound: P(U) >= 0 for U = |e| plus the negative
            // coefficients' magnitudes.
            if (poly(1) >= 0) {
                lo = 0;
                hi = 1;
            } else {
                lo = 1;
                // P(1) < 0 means this sum exceeds 1, which the bound needs for the highest power
                // to dominate. For x^5 - 32 the bracket is [1, 32].
                hi = -e;
                for (double v : {a, b, c, d})
                    if (v < 0)
                        hi -= v;
            }
        } else if (poly(-1) <= 0) {
            lo = -1;
            hi = 0;
        } else {
            hi = -1;
            lo = -(e + std::max(0.0, a) + std::max(0.0, -b) + std::max(0.0, c) + std::max(0.0, -d));
        }
        Func1::zeroOnInterval(lo, hi, poly, 0, r);
    }
    x[0] = r;
    // Horner's scheme at r yields the quotient's coefficients; the remainder is dropped.
    const double a1 = a + r, b1 = b + r * a1, c1 = c + r * b1, d1 = d + r * c1;
    return 1 + solvePolynom4(a1, b1, c1, d1, x + 1);
}

bool solvePolynomN(unsigned n, const double* c, double* re, double* im)
{
    if (n == 0)
        return false;
    if (n == 1) {
        re[0] = -c[0];
        im[0] = 0;
        return true;
    }
    HMatrix<double> companion(n, n);
    // The companion matrix has c[0] as the coefficient of x^(n-1) and c[n-1] as the constant. It
    // is already in Hessenberg form, which the QR iteration works on.
    for (unsigned r = 0; r < n; ++r)
        for (unsigned k = 0; k < n; ++k)
            companion[r][k] = r == 0 ? -c[k] : (k + 1 == r ? 1.0 : 0.0);
    return eigenValueHQR(n, companion.rows(), re, im);
}

}  // namespace vel
