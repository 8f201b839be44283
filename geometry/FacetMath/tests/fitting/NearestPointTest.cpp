// Nearest points of lines, points and planes: the L1 optima against exhaustive search
// over the vertexes where they must lie, the L2 points against Eigen's normal equations.
#include "FacetMath/fitting/NearestPoint.h"

#include <Eigen/Dense>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace vel;

namespace {

// Judges the nearest-point searches by what they achieve rather than by where they land: the l1
// overloads give the sum of absolute residuals, and a search has to reach the sum that brute force
// finds. Where a formula gives the answer, coordinates are compared instead. Generators with fixed
// seeds drive the random sets, while small hand-made sets pin exact answers, degenerate input and
// values that are not finite. The tests share no state, and indices are used only after the status
// has been asserted to be 0.
double l1(const std::vector<Line2>& l, const Vector2& p)
{
    double s = 0;
    for (auto& x : l)
        s += std::fabs(x.value(p));
    return s;
}

double l1(const std::vector<Plane3>& l, const Vector3& p)
{
    double s = 0;
    for (auto& x : l)
        s += std::fabs(x.value(p));
    return s;
}

// The normals are left at random length, so a residual is the distance to the line times the
// length of its normal. Search and reference both use these weighted residuals.
std::vector<Line2> randomLines(std::mt19937& gen, unsigned n)
{
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<Line2> l;
    for (unsigned i = 0; i < n; ++i)
        l.emplace_back(Vector2(u(gen), u(gen)), 3 * u(gen));
    return l;
}

// The sum of absolute residuals is convex and piecewise linear, so with normals that span the
// plane a minimum lies on a crossing of two lines. Trying the crossings is therefore an exact
// reference: 40 lines give 780 of them.
TEST(NearestPoint, LinesUnderL1MatchBestCrossing)
{
    std::mt19937 gen(42);
    for (unsigned n : {3u, 10u, 18u, 19u, 40u}) {
        auto l = randomLines(gen, n);
        // The starting value has to exceed any sum a crossing can give, so that the first crossing
        // replaces it.
        double best = cUnset;
        for (unsigned i = 0; i < n; ++i)
            for (unsigned j = i + 1; j < n; ++j) {
                // Cramer's rule for norm * p + dist = 0 on both lines. For x = 1 (norm (1, 0),
                // dist -1) and y = 2 (norm (0, 1), dist -2), det is 1 and p comes out as (1, 2).
                double det = cross(l[i].norm, l[j].norm);
                Vector2 p((-l[i].dist * l[j].norm.y + l[j].dist * l[i].norm.y) / det,
                          (-l[i].norm.x * l[j].dist + l[j].norm.x * l[i].dist) / det);
                best = std::min(best, l1(l, p));
            }
        unsigned a = 99, b = 99;
        auto p = nearestPointNorm1(l.data(), n, a, b);
        ASSERT_EQ(p.status, 0) << n;
        // The tolerance is relative for large sums and absolute near zero: a best sum of 9 allows
        // 1e-8.
        EXPECT_NEAR(l1(l, p.value), best, 1e-9 * (1 + best)) << n;
        // The two indices must name lines that really pass through the returned point.
        EXPECT_NEAR(l[a].value(p.value), 0, 1e-9);
        EXPECT_NEAR(l[b].value(p.value), 0, 1e-9);
    }
    Line2 axes[2] = {Line2(Vector2(1, 0), 0), Line2(Vector2(0, 1), 0)};
    for (NormType t : {Norm1, Norm2}) {
        auto p = nearestPoint(axes, 2, t);
        ASSERT_EQ(p.status, 0);
        EXPECT_NEAR(p.value.x, 0, 1e-15);
        EXPECT_NEAR(p.value.y, 0, 1e-15);
    }
    // With zero normals the residuals are the constants 1 and 2 wherever the point is, so no point
    // is nearer than another.
    Line2 zero[2] = {Line2(Vector2(0, 0), 1), Line2(Vector2(0, 0), 2)};
    unsigned a, b;
    EXPECT_EQ(nearestPointNorm1(zero, 2, a, b).status, DefUndefined);
}

TEST(NearestPoint, PlanesUnderL1MatchBestVertex)
{
    std::mt19937 gen(43);
    std::uniform_real_distribution<double> u(-1, 1);
    // In space a vertex takes three planes. Three planes have a single one, where the sum is zero
    // up to rounding; 25 planes have 2300.
    for (unsigned n : {3u, 7u, 25u}) {
        std::vector<Plane3> pl;
        for (unsigned i = 0; i < n; ++i)
            pl.emplace_back(Vector3(u(gen), u(gen), u(gen)), 2 * u(gen));
        double best = cUnset;
        for (unsigned i = 0; i < n; ++i)
            for (unsigned j = i + 1; j < n; ++j)
                for (unsigned k = j + 1; k < n; ++k) {
                    Eigen::Matrix3d A;
                    A << pl[i].norm.x, pl[i].norm.y, pl[i].norm.z, pl[j].norm.x, pl[j].norm.y, pl[j].norm.z,
                        pl[k].norm.x, pl[k].norm.y, pl[k].norm.z;
                    // The rows of A are the normals, and the distances change sign because a plane
                    // is norm * X + dist = 0.
                    Eigen::Vector3d x = A.partialPivLu().solve(Eigen::Vector3d(-pl[i].dist, -pl[j].dist, -pl[k].dist));
                    best = std::min(best, l1(pl, Vector3(x[0], x[1], x[2])));
                }
        auto p = nearestPoint(pl.data(), n, Norm1);
        ASSERT_EQ(p.status, 0) << n;
        EXPECT_NEAR(l1(pl, p.value), best, 1e-9 * (1 + best)) << n;
    }
    Plane3 coord[3] = {Plane3(Vector3(1, 0, 0), 0), Plane3(Vector3(0, 1, 0), 0), Plane3(Vector3(0, 0, 1), 0)};
    for (NormType t : {Norm1, Norm2}) {
        auto p = nearestPoint(coord, 3, t);
        ASSERT_EQ(p.status, 0);
        EXPECT_NEAR(p.value.qmod(), 0, 1e-24);
    }
}

TEST(NearestPoint, GeometricMedian)
{
    // For the corners of a convex quadrilateral the sum of distances is least where the diagonals
    // cross, here (1, 1).
    Vector2 sq[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    auto m = nearestPoint(sq, 4, Norm1);
    ASSERT_EQ(m.status, 0);
    EXPECT_NEAR(m.value.x, 1, 1e-7);
    EXPECT_NEAR(m.value.y, 1, 1e-7);
    EXPECT_EQ(nearestPoint(sq, 1, Norm1).value.x, 0);
    // Between two points the whole segment has the same sum; the midpoint is the answer expected
    // of the search.
    EXPECT_EQ(nearestPoint(sq, 2, Norm1).value.x, 1);
    // Random cloud with outliers: no nearby point has a smaller sum.
    std::mt19937 gen(44);
    std::normal_distribution<double> g(0, 1);
    std::vector<Vector2> p;
    // Ten of the hundred points move 30 along x, which would drag the mean by about 3.
    for (int i = 0; i < 100; ++i)
        p.emplace_back(g(gen) + (i % 10 == 0 ? 30 : 0), g(gen));
    auto r = nearestPoint(p.data(), 100, Norm1);
    ASSERT_EQ(r.status, 0);
    auto sum = [&](const Vector2& q) {
        double s = 0;
        for (auto& x : p)
            s += (x - q).length();
        return s;
    };
    double at = sum(r.value);
    // The sum of distances is convex, so a ring of 16 headings, 22.5 degrees apart, around the
    // result is enough to expose a descent that stopped early.
    for (int k = 0; k < 16; ++k) {
        Vector2 d(std::cos(k * M_PI / 8), std::sin(k * M_PI / 8));
        EXPECT_LE(at, sum(r.value + 1e-4 * d) + 1e-9);
    }
}

// A coordinate that is not finite, or points so far apart that their spread
// overflows, leave the geometric median undefined instead of descending for
// ever. The lines and planes searches end on such input as written: no
// crossing sums to less than the 1e300 they start from, so none is taken, the
// result is undefined and the indices are not written.
TEST(NearestPoint, UnderL1EndsOnCoordinatesThatAreNotFinite)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (const double bad : {nan, inf, -inf, 1e300}) {
        const Vector2 points[4] = {{0, 0}, {2, 0}, {bad, 1}, {0, 2}};
        EXPECT_EQ(nearestPoint(points, 4, Norm1).status, -2) << bad;
        EXPECT_EQ(nearestPointNorm1(points, 4, 1e-3).status, -2) << bad;
        // With 1e300 the first and third lines cross at (0, 1), where the second adds |1 + 1e300|.
        // That rounds to 1e300, which is not below the starting value.
        const Line2 lines[3] = {Line2(Vector2(1, 0), 0), Line2(Vector2(0, 1), bad), Line2(Vector2(1, 1), -1)};
        EXPECT_EQ(nearestPoint(lines, 3, Norm1).status, -2) << bad;
        unsigned first = 7, second = 7;
        EXPECT_EQ(nearestPointNorm1(lines, 3, first, second).status, -2) << bad;
        EXPECT_EQ(first, 7u) << bad;
        EXPECT_EQ(second, 7u) << bad;
        const Plane3 planes[4] = {Plane3(Vector3(1, 0, 0), 0), Plane3(Vector3(0, 1, 0), 0),
                                  Plane3(Vector3(0, 0, 1), bad), Plane3(Vector3(1, 1, 1), -1)};
        EXPECT_EQ(nearestPoint(planes, 4, Norm1).status, -2) << bad;
        unsigned i = 7, j = 7, k = 7;
        EXPECT_EQ(nearestPointNorm1(planes, 4, i, j, k).status, -2) << bad;
        // An index into four planes is at most 3, so writing even one of them would bring the sum
        // below 21.
        EXPECT_EQ(i + j + k, 21u) << bad;
    }
    // Far apart but within range, the median is still found.
    const Vector2 wide[3] = {{-1e150, 0}, {1e150, 0}, {0, 1e150}};
    EXPECT_EQ(nearestPoint(wide, 3, Norm1).status, 0);
}

TEST(NearestPoint, LinesInSpaceUnderL2)
{
    std::mt19937 gen(45);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<Line3> l;
    Eigen::Matrix3d A = Eigen::Matrix3d::Zero();
    Eigen::Vector3d b = Eigen::Vector3d::Zero();
    for (int i = 0; i < 12; ++i) {
        Vector3 d(u(gen), u(gen), u(gen)), o(3 * u(gen), 3 * u(gen), 3 * u(gen));
        l.emplace_back(d, o);
        // Weighted by |d|^2 as the residuals are: sum (|d|^2 I - d d^T)(X - o) = 0.
        Eigen::Vector3d e(d.x, d.y, d.z), f(o.x, o.y, o.z);
        // P sends the line's own direction to zero, so one line alone leaves the point free to
        // slide along it. The sum becomes invertible once the directions differ.
        Eigen::Matrix3d P = e.squaredNorm() * Eigen::Matrix3d::Identity() - e * e.transpose();
        A += P;
        b += P * f;
    }
    Eigen::Vector3d ref = A.ldlt().solve(b);
    auto p = nearestPoint(l.data(), 12, Norm2);
    ASSERT_EQ(p.status, 0);
    EXPECT_NEAR(p.value.x, ref[0], 1e-9);
    EXPECT_NEAR(p.value.y, ref[1], 1e-9);
    EXPECT_NEAR(p.value.z, ref[2], 1e-9);
    EXPECT_EQ(nearestPoint(l.data(), 12, Norm1).status, DefNotOffered);
}

}  // namespace
