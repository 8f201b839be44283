/*
 * Turns control points into one polynomial per interval and evaluates the curve anywhere,
 * including beyond its ends. AddPoint() only stores a point and marks the fit stale; the next
 * Evaluate() calls Fit(), which sorts the points, solves a linear system for the second derivative
 * at each knot and derives the coefficients from those. Evaluate() picks an interval for inner
 * values and leaves the end knots and everything outside them to EndValue(). The public kind and
 * boundary fields do not mark the fit stale, so set them before the first Evaluate() or call Fit()
 * again.
 */
#include "Spline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// LU decomposition with partial pivoting; the solution is the inverse formed
// from it times the right-hand side. The panel's systems are 5 x 5.
std::vector<double> SolveDense(std::vector<std::vector<double>> a, const std::vector<double>& b)
{
    // The matrix is taken by value because it is overwritten: the upper factor ends up on and
    // above the diagonal, the multipliers of the lower one below it.
    const size_t n = b.size();
    std::vector<size_t> pivots(n);
    for (size_t k = 0; k < n; ++k) {
        size_t pivot = k;
        for (size_t i = k + 1; i < n; ++i)
            if (std::fabs(a[i][k]) > std::fabs(a[pivot][k]))
                pivot = i;
        if (a[pivot][k] == 0.0)
            throw std::runtime_error("Spline system is singular");
        pivots[k] = pivot;
        // Whole rows are swapped, multipliers included, so that the factors match the row order
        // that pivots records.
        std::swap(a[k], a[pivot]);
        for (size_t i = k + 1; i < n; ++i) {
            a[i][k] /= a[k][k];
            for (size_t j = k + 1; j < n; ++j)
                a[i][j] -= a[i][k] * a[k][j];
        }
    }
    // L U X = P I, column by column: the unit lower factor forwards, the
    // upper one backwards.
    std::vector<std::vector<double>> inverse(n, std::vector<double>(n, 0.0));
    for (size_t i = 0; i < n; ++i)
        inverse[i][i] = 1.0;
    // Replays the row swaps in the order in which the elimination made them; another order would
    // give a different permutation.
    for (size_t k = 0; k < n; ++k)
        std::swap(inverse[k], inverse[pivots[k]]);
    for (size_t c = 0; c < n; ++c) {
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < i; ++j)
                inverse[i][c] -= a[i][j] * inverse[j][c];
        // Counts down to 0 with an unsigned index: the test runs before the decrement, so the body
        // never sees a wrapped value.
        for (size_t i = n; i-- > 0;) {
            for (size_t j = i + 1; j < n; ++j)
                inverse[i][c] -= a[i][j] * inverse[j][c];
            inverse[i][c] /= a[i][i];
        }
    }
    std::vector<double> x(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            x[i] += inverse[i][j] * b[j];
    return x;
}

bool ByXThenY(const std::pair<double, double>& l, const std::pair<double, double>& r)
{
    return l.first < r.first || (l.first == r.first && l.second < r.second);
}

}  // namespace

void CSpline::AddPoint(double x, double y)
{
    m_points.emplace_back(x, y);
    m_fitted = false;
}

void CSpline::Fit()
{
    if (m_points.size() < 2)
        throw std::runtime_error("Spline requires at least 2 points");
    const double eps = std::numeric_limits<double>::epsilon();
    std::sort(m_points.begin(), m_points.end(), ByXThenY);
    // Equal x would make a zero-width interval; nudge the later point apart.
    for (size_t i = 0; i + 1 < m_points.size();) {
        // An x of 0.5 moves by about 1.1e-15; 0 needs an absolute step, since scaling it would
        // leave it at 0. A negative x moves downwards and any move may meet another point, hence
        // the new sort and the restart. The points are changed in place, so Points() shows the
        // result.
        double& x = m_points[i + 1].first;
        if (x == m_points[i].first) {
            x = x != 0.0 ? x + 10.0 * eps * x : 10.0 * eps;
            std::sort(m_points.begin(), m_points.end(), ByXThenY);
            i = 0;
        } else {
            ++i;
        }
    }

    const size_t n = m_points.size() - 1;
    // No width is 0 after the loop above, which the divisions by h below rely on.
    std::vector<double> h(n);
    for (size_t k = 0; k < n; ++k)
        h[k] = m_points[k + 1].first - m_points[k].first;
    auto y = [this](size_t i) { return m_points[i].second; };
    m_segments.clear();
    m_secondDerivatives.assign(n + 1, 0.0);

    if (kind == Linear) {
        for (size_t k = 0; k < n; ++k)
            m_segments.push_back({m_points[k].first, 0.0, 0.0, (y(k + 1) - y(k)) / h[k], y(k)});
        m_fitted = true;
        return;
    }

    std::vector<std::vector<double>> a(n + 1, std::vector<double>(n + 1, 0.0));
    std::vector<double> r(n + 1, 0.0);
    // Each inner row makes the slopes of two neighbouring cubics agree at their shared knot. For
    // (0, 0), (0.25, 0.35), (0.5, 0.5) the diagonal is 2 * 0.5 = 1 and the right side 6 * (0.6 -
    // 1.4) = -4.8: a downward bend.
    for (size_t i = 1; i < n; ++i) {
        a[i][i - 1] = h[i - 1];
        a[i][i] = 2.0 * (h[i - 1] + h[i]);
        a[i][i + 1] = h[i];
        r[i] = 6.0 * ((y(i + 1) - y(i)) / h[i] - (y(i) - y(i - 1)) / h[i - 1]);
    }
    switch (leftCondition) {
    case FirstDerivative:
        a[0][0] = 2.0 * h[0];
        a[0][1] = h[0];
        r[0] = 6.0 * ((y(1) - y(0)) / h[0] - leftValue);
        break;
    case ParabolicRunout:
        // Equal second derivatives at the first two knots remove the cubic term, so the first
        // interval is a parabola. The right side stays 0.
        a[0][0] = 1.0;
        a[0][1] = -1.0;
        break;
    default:
        // Sets the end's second derivative directly; the default value 0 gives the natural spline.
        a[0][0] = 1.0;
        r[0] = leftValue;
        break;
    }
    switch (rightCondition) {
    case FirstDerivative:
        a[n][n - 1] = h[n - 1];
        a[n][n] = 2.0 * h[n - 1];
        r[n] = 6.0 * (rightValue - (y(n) - y(n - 1)) / h[n - 1]);
        break;
    case ParabolicRunout:
        a[n][n] = 1.0;
        a[n][n - 1] = -1.0;
        break;
    default:
        a[n][n] = 1.0;
        r[n] = rightValue;
        break;
    }
    m_secondDerivatives = SolveDense(a, r);
    const std::vector<double>& m = m_secondDerivatives;
    for (size_t k = 0; k < n; ++k)
        m_segments.push_back({m_points[k].first, (m[k + 1] - m[k]) / (6.0 * h[k]), m[k] / 2.0,
                              (y(k + 1) - y(k)) / h[k] - h[k] * m[k + 1] / 6.0 - h[k] * m[k] / 3.0, y(k)});
    m_fitted = true;
}

double CSpline::EndValue(bool left, double t) const
{
    // t is the signed distance from the end knot: at most 0 on the left, at least 0 on the right.
    // At t = 0 each formula gives the knot's own y.
    const size_t n = m_points.size() - 1;
    const double y = left ? m_points[0].second : m_points[n].second;
    const double value = left ? leftValue : rightValue;
    if (kind == Linear)
        return y + t * value;
    const double h = left ? m_points[1].first - m_points[0].first : m_points[n].first - m_points[n - 1].first;
    // m0 belongs to the end knot and m1 to its inner neighbour on either side. The right end
    // mirrors the left, so the curvature term in the slope changes sign.
    const double m0 = left ? m_secondDerivatives[0] : m_secondDerivatives[n];
    const double m1 = left ? m_secondDerivatives[1] : m_secondDerivatives[n - 1];
    const double slope = left ? (m_points[1].second - y) / h - h * (2.0 * m0 + m1) / 6.0
                              : (y - m_points[n - 1].second) / h + h * (2.0 * m0 + m1) / 6.0;
    switch (left ? leftCondition : rightCondition) {
    case FirstDerivative:
        return y + t * value;
    case SecondDerivative:
        return y + slope * t + value * t * t;
    case ParabolicRunout:
        return y + slope * t + m0 * t * t;
    default:
        throw std::runtime_error("Unknown BC");
    }
}

double CSpline::Evaluate(double u)
{
    if (!m_fitted)
        Fit();
    const size_t n = m_points.size() - 1;
    if (u <= m_points[0].first)
        return EndValue(true, u - m_points[0].first);
    if (u >= m_points[n].first)
        return EndValue(false, u - m_points[n].first);
    // Starts with the last interval, which the loop leaves out, so it is the answer when no other
    // matches. A value on an inner knot takes the interval to its left; both neighbours meet
    // there.
    size_t k = n - 1;
    for (size_t i = 0; i + 1 < n; ++i)
        if (m_points[i].first <= u && u <= m_points[i + 1].first) {
            k = i;
            break;
        }
    const SplineSegment& s = m_segments[k];
    const double t = u - s.x;
    return ((s.a * t + s.b) * t + s.c) * t + s.d;
}
