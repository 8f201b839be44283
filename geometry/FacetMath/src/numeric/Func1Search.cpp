/*
 * Finds a root or an extremum of a one-variable function on an interval from function values
 * alone, without derivatives. The root finder keeps a sign change enclosed and mixes interpolation
 * with bisection. Extrema come from two engines, plain golden section and golden section with
 * parabolic steps; each is a template over a comparison, so the public minimum and maximum
 * functions differ only in the comparison they pass. With several extrema in the interval, the one
 * found may be just a local one.
 */
#include "FacetMath/numeric/Func1Search.h"

#include "FacetMath/Library.h"

#include <cmath>
#include <limits>
#include <utility>

namespace vel {
namespace Func1 {

namespace {

int signOf(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

struct Less {
    bool operator()(double u, double v) const { return u < v; }
};
struct Greater {
    bool operator()(double u, double v) const { return u > v; }
};

// Golden-section search; better(f1, f2) says f1 is strictly preferable, so ties move
// the lower end up.
template <class Better>
void goldenSearch(double a, double b, const MathFunc1<double, double>& f, double tol, double& x, double& fx,
                  Better better)
{
    const double g = cGoldenRatio, c = cGoldenComplement;
    if (a > b)
        std::swap(a, b);
    double x1 = g * a + c * b;
    double x2 = c * a + g * b;
    // The rounding floor lets the loop end for a zero or negative tol, when b - a could not shrink
    // any further.
    const double delta = std::max(4 * cMachineEpsilon * (std::fabs(a) + std::fabs(b)), tol);
    double f1 = f(x1);
    double f2 = f(x2);
    while (delta < b - a) {
        if (better(f1, f2)) {
            // The kept inner point falls exactly where the shorter interval needs its other one,
            // so each pass costs one new call of f.
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = g * x1 + c * a;
            f1 = f(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = g * x2 + c * b;
            f2 = f(x2);
        }
    }
    if (better(f1, f2)) {
        x = x1;
        fx = f1;
    } else {
        x = x2;
        fx = f2;
    }
}

// Brent's combination of golden-section steps and successive parabolic interpolation.
// notWorse(u, v) is u <= v for a minimum and u >= v for a maximum.
template <class NotWorse>
void brentSearch(double a, double b, const MathFunc1<double, double>& f, double tol, double& xOut, double& fOut,
                 NotWorse notWorse)
{
    static const double rel = std::sqrt(cMachineEpsilon) / 2048;
    const double c = cGoldenComplement;
    // Without a positive tolerance the steps shrink to nothing around x = 0 and the
    // search never stops; the smallest normal double keeps every step a real move.
    if (!(tol > 0))
        tol = std::numeric_limits<double>::min();
    if (a > b)
        std::swap(a, b);
    double x = a + c * (b - a);
    // x is the best point so far, w the second best and v the previous w; the parabola goes
    // through these three.
    double v = x, w = x;
    double fx = f(x);
    double fv = fx, fw = fx;
    fOut = fx;
    // With e at 0 the first step cannot be parabolic, as the three points still coincide.
    double d = 0, e = 0;
    for (;;) {
        const double m = 0.5 * (a + b);
        const double tol1 = rel * std::fabs(x) + tol / 3;
        const double tol2 = 2 * tol1;
        // The right side is the distance from x to the farther end: for 0, 1 and x = 0.3 it is 0.2
        // + 0.5 = 0.7.
        if (tol2 >= std::fabs(x - m) + 0.5 * (b - a))
            break;
        bool parabolic = false;
        if (std::fabs(e) > tol1) {
            // p / q is the step to the parabola's vertex. For (t - 2)^2 with x = 3, w = 1, v = 0
            // it gives r = -6, q = 12, p = -12, a step of -1 straight to 2.
            double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0)
                p = -p;
            q = std::fabs(q);
            r = e;
            e = d;
            // The step must be under half the one before last and land inside the interval. The
            // strict comparison also fails for q == 0, so the division is defined.
            if (std::fabs(p) < std::fabs(0.5 * q * r) && p > q * (a - x) && p < q * (b - x)) {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2)
                    d = x <= m ? tol1 : -tol1;
                parabolic = true;
            }
        }
        if (!parabolic) {
            // Falls back to a golden step into the larger of the two parts.
            e = x < m ? b - x : a - x;
            d = c * e;
        }
        // Points closer than tol1 differ by little more than rounding noise, so each new point is
        // at least that far from x.
        const double u = std::fabs(d) >= tol1 ? x + d : (d >= 0 ? x + tol1 : x - tol1);
        const double fu = f(u);
        fOut = fu;
        // On a tie the new point becomes x, and the old x becomes an end of the interval.
        if (notWorse(fu, fx)) {
            if (u < x)
                b = x;
            else
                a = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (notWorse(fu, fw) || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (notWorse(fu, fv) || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    xOut = x;
}

}  // namespace

bool zeroOnInterval(double a, double b, const MathFunc1<double, double>& f, double tol, double& x)
{
    double fa = f(a);
    double fb = f(b);
    // A zero at either end makes the product 0 and passes. If both ends have the same sign, x is
    // left unset.
    if (signOf(fa) * signOf(fb) > 0)
        return false;
    const double t = std::max(tol, 0.0);
    double c = 0, fc = 0, d = 0, e = 0;
    bool newBracket = true;
    for (;;) {
        // b is the current estimate and c the point across the sign change; once b crosses over to
        // c's side, the previous point a takes c's place.
        if (newBracket) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        // Keeps the smaller function value at b, the point that gets returned.
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = 2 * cMachineEpsilon * std::fabs(b) + 0.5 * t;
        const double m = 0.5 * (c - b);
        if (fb == 0 || std::fabs(m) <= tol1) {
            x = b;
            return true;
        }
        // Interpolation is tried only if the step before last was large enough and the last one
        // reduced the function value.
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double p, q;
            // Two distinct points allow a secant step, three an inverse quadratic one. With a = c
            // = 0, fa = 2, b = 3, fb = -1: m = -1.5, s = -0.5, p = q = 1.5, and after the sign
            // change d = -1 moves b to 2.
            if (a == c) {
                p = 2 * m * s;
                q = 1 - s;
            } else {
                const double q1 = fa / fc;
                const double r = fb / fc;
                p = s * (2 * m * q1 * (q1 - r) - (b - a) * (r - 1));
                q = (q1 - 1) * (r - 1) * (s - 1);
            }
            if (p > 0)
                q = -q;
            p = std::fabs(p);
            // Accepts the step only if it stays within about three quarters of the way to c and is
            // under half the step before last; otherwise the interval is halved.
            if (2 * p < 3 * m * q - std::fabs(tol1 * q) && p < std::fabs(0.5 * e * q)) {
                e = d;
                d = p / q;
            } else {
                d = m;
                e = m;
            }
        } else {
            d = m;
            e = m;
        }
        a = b;
        fa = fb;
        // A move of at least tol1 towards c keeps the search from stalling next to the root.
        if (std::fabs(d) > tol1)
            b += d;
        else
            b += m > 0 ? tol1 : -tol1;
        fb = f(b);
        newBracket = signOf(fb) * signOf(fc) > 0;
    }
}

void minimumGoldenRatio(double a, double b, const MathFunc1<double, double>& f, double tol, double& x, double& fx)
{
    goldenSearch(a, b, f, tol, x, fx, Less());
}

void maximumGoldenRatio(double a, double b, const MathFunc1<double, double>& f, double tol, double& x, double& fx)
{
    goldenSearch(a, b, f, tol, x, fx, Greater());
}

void minimum(double a, double b, const MathFunc1<double, double>& f, double tol, double& x, double& fx)
{
    brentSearch(a, b, f, tol, x, fx, [](double u, double v) { return u <= v; });
}

// The vertex formula holds for parabolas opening either way, so f needs no negation here.
void maximum(double a, double b, const MathFunc1<double, double>& f, double tol, double& x, double& fx)
{
    brentSearch(a, b, f, tol, x, fx, [](double u, double v) { return u >= v; });
}

}  // namespace Func1
}  // namespace vel
