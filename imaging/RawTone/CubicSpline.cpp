/*
 * Interpolates a curve through control points. AddPoint collects them and marks the curve stale;
 * the next Evaluate then runs Build, which sorts the points, parts those sharing an abscissa and
 * makes one polynomial per interval. In cubic mode the polynomials come from the second
 * derivatives at the points, found by solving a linear system whose first and last rows are the
 * end conditions. Evaluate picks the interval that holds x, or leaves it to Beyond outside the
 * points. Since Evaluate may build, it changes the object.
 */
#include "CubicSpline.h"

// The factorisation reports a singular matrix by its result; its checks of
// the product would throw first in a build without NDEBUG.
#define BOOST_UBLAS_TYPE_CHECK 0
#include <boost/numeric/ublas/lu.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rawtone {

namespace {
// Ten machine epsilons: how far a point that shares its abscissa with its
// neighbour is moved.
constexpr double kSeparation = 2.220446049250313e-16 * 10;

namespace ublas = boost::numeric::ublas;

// The inverse of a square matrix: a copy of it factorised to LU with partial
// pivoting and substituted against the identity. False for a singular
// matrix, whose factorisation meets a zero pivot.
bool InvertMatrix(const ublas::matrix<double>& matrix, ublas::matrix<double>& inverse)
{
    ublas::matrix<double> lu(matrix);
    ublas::permutation_matrix<std::size_t> pivots(lu.size1());
    if (ublas::lu_factorize(lu, pivots) != 0)
        return false;
    // The substitution works in place: it applies the recorded row swaps to the identity and
    // leaves the inverse there.
    inverse.assign(ublas::identity_matrix<double>(lu.size1()));
    ublas::lu_substitute(lu, pivots, inverse);
    return true;
}
}  // namespace

CubicSpline::CubicSpline(int leftKind, double leftValue, int rightKind, double rightValue, int mode)
    : m_leftKind(leftKind), m_rightKind(rightKind), m_leftValue(leftValue), m_rightValue(rightValue), m_mode(mode)
{
}

void CubicSpline::AddPoint(double x, double y)
{
    m_points.push_back({x, y});
    m_valid = false;
}

// Reorders m_points and may shift some, so Points() afterwards shows the sorted, separated points
// and not the input. If it throws, a stale curve stays stale and the next Evaluate tries again.
void CubicSpline::Build()
{
    if (m_points.size() < 2)
        throw std::runtime_error("Spline requires at least 2 points");
    const auto byX = [](const Point& p, const Point& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); };
    std::sort(m_points.begin(), m_points.end(), byX);
    // Equal abscissas would make an interval of width zero and a division by zero in slope. The
    // scan starts over after each move because the moved point may now coincide with another:
    // three points at 0.5 end up at three distinct places.
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t k = 0; k + 1 < m_points.size(); ++k) {
            if (m_points[k].x == m_points[k + 1].x) {
                double& x = m_points[k + 1].x;
                // The step is relative, as a fixed one would vanish in rounding for large x; zero
                // has no relative step and gets kSeparation itself. 0.5 moves by about 1.1e-15.
                x = x == 0.0 ? kSeparation : x + x * kSeparation;
                std::sort(m_points.begin(), m_points.end(), byX);
                moved = true;
                break;
            }
        }
    }

    // n counts the intervals, so the points and second derivatives run from 0 to n and the
    // segments from 0 to n - 1.
    const size_t n = m_points.size() - 1;
    m_segments.clear();
    m_second.assign(n + 1, 0.0);
    const auto h = [this](size_t k) { return m_points[k + 1].x - m_points[k].x; };
    const auto slope = [this, &h](size_t k) { return (m_points[k + 1].y - m_points[k].y) / h(k); };
    if (m_mode == Linear) {
        for (size_t k = 0; k < n; ++k)
            m_segments.push_back({m_points[k].x, 0.0, 0.0, slope(k), m_points[k].y});
    } else if (m_mode == Cubic) {
        ublas::matrix<double> a = ublas::zero_matrix<double>(n + 1, n + 1);
        ublas::vector<double> r = ublas::zero_vector<double>(n + 1);
        // Each inner row makes the slopes of the two neighbouring cubics agree at point i. For
        // (0,0), (1,1), (2,0) with natural ends the row gives 4 M = 6 (-1 - 1), so M = -3 at the
        // middle point.
        for (size_t i = 1; i < n; ++i) {
            a(i, i - 1) = h(i - 1);
            a(i, i) = 2.0 * (h(i - 1) + h(i));
            a(i, i + 1) = h(i);
            r(i) = 6.0 * (slope(i) - slope(i - 1));
        }
        switch (m_leftKind) {
        case FirstDerivative:
            a(0, 0) = 2.0 * h(0);
            a(0, 1) = h(0);
            r(0) = 6.0 * (slope(0) - m_leftValue);
            break;
        case SecondDerivative:
            a(0, 0) = 1.0;
            r(0) = m_leftValue;
            break;
        // Makes the second derivative the same at the first two points, so the first segment has
        // no cubic term. The right side stays zero and m_leftValue is unused.
        case EqualSecondDerivatives:
            a(0, 0) = 1.0;
            a(0, 1) = -1.0;
            break;
        default:
            throw std::runtime_error("Unknown BC");
        }
        switch (m_rightKind) {
        case FirstDerivative:
            a(n, n - 1) = h(n - 1);
            a(n, n) = 2.0 * h(n - 1);
            r(n) = 6.0 * (m_rightValue - slope(n - 1));
            break;
        case SecondDerivative:
            a(n, n) = 1.0;
            r(n) = m_rightValue;
            break;
        case EqualSecondDerivatives:
            a(n, n) = 1.0;
            a(n, n - 1) = -1.0;
            break;
        default:
            throw std::runtime_error("Unknown BC");
        }
        ublas::matrix<double> inverse(n + 1, n + 1);
        // With two points and EqualSecondDerivatives at both ends the two rows say the same thing,
        // and the matrix is singular.
        if (!InvertMatrix(a, inverse))
            throw std::runtime_error("Singular spline system");
        const ublas::vector<double> m = ublas::prod(inverse, r);
        for (size_t k = 0; k <= n; ++k)
            m_second[k] = m(k);
        for (size_t k = 0; k < n; ++k) {
            const double hk = h(k);
            // Gives the cubic in t from the second derivatives at both ends of the interval. In
            // the example above the first segment gets a = -0.5, b = 0, c = 1.5 and d = 0, which
            // reaches 1 at t = 1.
            m_segments.push_back({m_points[k].x, (m_second[k + 1] - m_second[k]) / (6.0 * hk), m_second[k] / 2.0,
                                  slope(k) - hk * m_second[k + 1] / 6.0 - hk * m_second[k] / 3.0, m_points[k].y});
        }
    }
    m_valid = true;
}

// At the left end t is 0 and c alone is the slope; at the right end the last cubic's derivative is
// taken at its full width. There must be a segment, which Evaluate checks first.
double CubicSpline::EndSlope(bool left) const
{
    const Segment& s = left ? m_segments.front() : m_segments.back();
    if (left)
        return s.c;
    const double t = m_points.back().x - s.x;
    return (3.0 * s.a * t + 2.0 * s.b) * t + s.c;
}

// Beyond an end the curve continues from the end point as a polynomial of
// degree at most two in the distance from that end.
double CubicSpline::Beyond(double x, bool left) const
{
    const Point& end = left ? m_points.front() : m_points.back();
    const double d = x - end.x;
    if (m_mode == Linear)
        return end.y + m_rightValue * d;
    const int kind = left ? m_leftKind : m_rightKind;
    const double value = left ? m_leftValue : m_rightValue;
    switch (kind) {
    case FirstDerivative:
        return end.y + value * d;
    case SecondDerivative:
        return end.y + EndSlope(left) * d + value * d * d;
    case EqualSecondDerivatives:
        return end.y + EndSlope(left) * d + (left ? m_second.front() : m_second.back()) * d * d;
    default:
        throw std::runtime_error("Unknown BC");
    }
}

double CubicSpline::Evaluate(double x)
{
    if (!m_valid)
        Build();
    // A mode other than Linear or Cubic builds no segments, and the curve is then zero everywhere.
    if (m_segments.empty())
        return 0.0;
    // The end points return their stored y exactly, without rounding from a polynomial.
    if (x <= m_points.front().x)
        return x == m_points.front().x ? m_points.front().y : Beyond(x, true);
    if (x >= m_points.back().x)
        return x == m_points.back().x ? m_points.back().y : Beyond(x, false);
    // Stays chosen when no interval matches, as for a NaN x, which fails every comparison and
    // comes out as NaN.
    const Segment* chosen = &m_segments.back();
    for (size_t k = 0; k < m_segments.size(); ++k) {
        // Segment k starts at point k because Build made the segments from the sorted points. At
        // an inner point the earlier segment wins, and both meet there.
        if (m_points[k].x <= x && x <= m_points[k + 1].x) {
            chosen = &m_segments[k];
            break;
        }
    }
    const double t = x - chosen->x;
    return ((t * chosen->a + chosen->b) * t + chosen->c) * t + chosen->d;
}

}  // namespace rawtone
