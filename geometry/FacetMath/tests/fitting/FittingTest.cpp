// Line, plane, circle and sphere fits: OpenCV's fitLine for least squares, brute
// force for the L1 and maximum-norm optima.
#include "FacetMath/fitting/Fitting.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <random>
#include <vector>

using namespace vel;

namespace {

double l1Cost(const std::vector<Vector2>& p, const Line2& l)
{
    double s = 0;
    for (const Vector2& q : p)
        s += std::fabs(l.value(q));
    return s;
}

double maxCost(const std::vector<Vector2>& p, const Line2& l)
{
    double s = 0;
    for (const Vector2& q : p)
        s = std::max(s, std::fabs(l.value(q)));
    return s;
}

std::vector<Vector2> noisyLine(std::mt19937& gen, unsigned n)
{
    std::normal_distribution<double> noise(0, 0.3);
    std::uniform_real_distribution<double> t(-10, 10);
    std::vector<Vector2> p;
    for (unsigned i = 0; i < n; ++i) {
        double s = t(gen);
        p.emplace_back(3 + 0.8 * s + noise(gen), -1 + 0.6 * s + noise(gen));
    }
    return p;
}

TEST(LineFit, LeastSquaresAgainstOpenCv)
{
    std::mt19937 gen(91);
    for (unsigned n : {5u, 40u, 300u}) {
        auto p = noisyLine(gen, n);
        std::vector<cv::Point2d> cvp;
        for (auto& q : p)
            cvp.emplace_back(q.x, q.y);
        cv::Vec4d ref;
        cv::fitLine(cvp, ref, cv::DIST_L2, 0, 1e-9, 1e-9);
        auto l = approximateLine(p.data(), n, Norm2);
        ASSERT_EQ(l.status, 0);
        // Our normal is perpendicular to OpenCV's direction and the line holds its point.
        // fitLine accumulates in float.
        EXPECT_NEAR(l.value.norm.x * ref[0] + l.value.norm.y * ref[1], 0, 1e-6);
        EXPECT_NEAR(l.value.value(Vector2(ref[2], ref[3])), 0, 1e-5);
    }
}

// The L1 optimum passes through two of the points: exhaustive search over all pairs
// is the reference, for both the small-set and the sweep method.
TEST(LineFit, L1ReachesPairOptimum)
{
    std::mt19937 gen(7);
    for (unsigned n : {3u, 12u, 19u, 20u, 45u}) {
        auto p = noisyLine(gen, n);
        p[1] = Vector2(30, 40);  // an outlier the L1 line ignores
        double best = cUnset;
        for (unsigned i = 0; i < n; ++i)
            for (unsigned j = i + 1; j < n; ++j)
                best = std::min(best, l1Cost(p, Line2(p[i], p[j])));
        auto l = approximateLine(p.data(), n, Norm1);
        ASSERT_EQ(l.status, 0) << n;
        EXPECT_LE(l1Cost(p, l.value), best * (1 + 1e-9) + 1e-12) << n;
    }
}

TEST(LineFit, MaxNormIsTheNarrowestStrip)
{
    std::mt19937 gen(8);
    auto p = noisyLine(gen, 60);
    auto l = approximateLine(p.data(), 60, NormInf);
    ASSERT_EQ(l.status, 0);
    double got = maxCost(p, l.value);
    // Half the least width over a fine scan of directions, shifted to the strip's centre.
    for (int k = 0; k < 3600; ++k) {
        Vector2 nrm(std::cos(k * M_PI / 3600), std::sin(k * M_PI / 3600));
        double lo = cUnset, hi = -cUnset;
        for (auto& q : p) {
            lo = std::min(lo, nrm * q);
            hi = std::max(hi, nrm * q);
        }
        EXPECT_LE(got, (hi - lo) / 2 + 1e-12);
    }
}

TEST(LineFit, EdgeCasesAndRefusedNorms)
{
    Vector2 one(1, 2);
    EXPECT_EQ(approximateLine(&one, 1, Norm1).status, DefUndefined);
    EXPECT_EQ(approximateLine(&one, 1, NormInf).status, DefUndefined);
    auto single = approximateLine(&one, 1, Norm2);
    ASSERT_EQ(single.status, 0);
    EXPECT_NEAR(single.value.value(one), 0, 1e-15);
    Vector2 two[2] = {{0, 0}, {2, 2}};
    auto l = approximateLine(two, 2, Norm1);
    ASSERT_EQ(l.status, 0);
    EXPECT_NEAR(l.value.value(two[0]), 0, 1e-15);
    EXPECT_NEAR(l.value.value(two[1]), 0, 1e-15);
    Vector2 same[3] = {{1, 1}, {1, 1}, {1, 1}};
    EXPECT_EQ(approximateLine(same, 3, Norm1).status, DefUndefined);
    double w[2] = {1, 1};
    auto refused = approximateLine(two, w, 2, NormInf);
    EXPECT_EQ(refused.status, DefNotOffered);
    EXPECT_EQ(refused.value.dist, cUnset);
    Segment2 s(two[0], two[1]);
    EXPECT_EQ(approximateLine(&s, 1, Norm1).status, DefNotOffered);
    Vector3 q[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(approximatePlane(q, 3, Norm1).status, DefNotOffered);
    EXPECT_EQ(approximateLine(q, 3, Norm1).status, DefNotOffered);
    EXPECT_EQ(approximateLine(two, 2, NormType(7)).status, DefNotOffered);
}

// Lines and planes of a few points: the line through two points passes their midpoint
// across their difference, collinear points give their own line under L1 and the
// maximum norm, three points give their plane, four coplanar points a plane of width
// 0, and the least-squares plane of points at z = 5 is z = 5.
TEST(LineFit, FewPointsGiveTheirOwnLinesAndPlanes)
{
    const Vector2 two[2] = {{1, 1}, {3, 2}};
    const auto l = approximateLine(two, 2, Norm1);
    ASSERT_EQ(l.status, 0);
    EXPECT_NEAR(l.value.value(Vector2(2, 1.5)), 0, 1e-15);
    EXPECT_NEAR(l.value.norm * (two[1] - two[0]), 0, 1e-15);
    EXPECT_NEAR(l.value.norm.length(), 1, 1e-15);
    EXPECT_EQ(approximateLine(two, 0, Norm2).status, DefUndefined);
    const Vector2 collinear[3] = {{0, 0}, {1, 2}, {2, 4}};
    for (NormType t : {Norm1, NormInf}) {
        const auto c = approximateLine(collinear, 3, t);
        ASSERT_EQ(c.status, 0) << t;
        for (const Vector2& p : collinear)
            EXPECT_NEAR(c.value.value(p), 0, 1e-15) << t;
    }
    const Vector3 three[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
    const auto p3 = approximatePlane(three, 3, NormInf);
    ASSERT_EQ(p3.status, 0);
    for (const Vector3& p : three)
        EXPECT_NEAR(p3.value.value(p), 0, 1e-15);
    const Vector3 square[4] = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}};
    const auto p4 = approximatePlane(square, 4, NormInf);
    ASSERT_EQ(p4.status, 0);
    for (const Vector3& p : square)
        EXPECT_EQ(p4.value.value(p), 0);
    const Vector3 high[4] = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {3, 2, 5}};
    const auto p5 = approximatePlane(high, 4, Norm2);
    ASSERT_EQ(p5.status, 0);
    EXPECT_NEAR(std::fabs(p5.value.norm.z), 1, 1e-15);
    EXPECT_NEAR(p5.value.dist, -5 * p5.value.norm.z, 1e-14);
    const Segment2 s(two[0], two[1]);
    const auto refused = approximateLine(&s, 1, NormInf);
    EXPECT_EQ(refused.status, DefNotOffered);
    EXPECT_EQ(refused.value.norm.x, cUnset);
    EXPECT_EQ(refused.value.dist, cUnset);
}

TEST(PlaneFit, LeastSquaresAndSlabs)
{
    std::vector<Vector3> flat;
    for (int i = 0; i < 5; ++i)
        flat.emplace_back(i, i * i % 3, 5);
    auto pl = approximatePlane(flat.data(), 5, Norm2);
    ASSERT_EQ(pl.status, 0);
    EXPECT_NEAR(std::fabs(pl.value.norm.z), 1, 1e-12);
    EXPECT_NEAR(pl.value.value(Vector3(7, 7, 5)), 0, 1e-12);
    // Flat points under the maximum norm: the hull is empty and the plane is theirs.
    auto inf = approximatePlane(flat.data(), 5, NormInf);
    ASSERT_EQ(inf.status, 0);
    for (auto& v : flat)
        EXPECT_NEAR(inf.value.value(v), 0, 1e-12);
    // Regular tetrahedron: the slab between two opposite edges is the thinnest.
    double s = 1 / std::sqrt(2.0);
    Vector3 t[4] = {{1, 0, -s}, {-1, 0, -s}, {0, 1, s}, {0, -1, s}};
    auto slab = approximatePlane(t, 4, NormInf);
    ASSERT_EQ(slab.status, 0);
    EXPECT_NEAR(std::fabs(slab.value.norm.z), 1, 1e-12);
    EXPECT_NEAR(slab.value.dist, 0, 1e-12);
    Vector3 line[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    EXPECT_EQ(approximatePlane(line, 3, NormInf).status, DefUndefined);
    EXPECT_EQ(approximatePlane(line, 2, NormInf).status, DefUndefined);
    // Four points, the last three on a line: their face plane counts too, with the
    // normal the three-point plane gives across the line, and it comes first among the
    // planes of width 0.
    Vector3 corner[4] = {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    auto flat4 = approximatePlane(corner, 4, NormInf);
    ASSERT_EQ(flat4.status, 0);
    EXPECT_EQ(flat4.value.norm.x, 0);
    EXPECT_EQ(flat4.value.norm.y, 1);
    EXPECT_EQ(flat4.value.norm.z, 0);
    EXPECT_EQ(flat4.value.dist, 0);
}

// Random points in a thin tilted slab: the maximum-norm plane's half width is not
// above that of any direction in a fine scan around the true normal.
TEST(PlaneFit, MaxNormSlabOfRandomPoints)
{
    std::mt19937 gen(12);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<Vector3> p;
    for (int i = 0; i < 200; ++i)
        p.emplace_back(5 * u(gen), 5 * u(gen), 0.2 * u(gen) + 0.1 * p.size() * 0);
    auto pl = approximatePlane(p.data(), unsigned(p.size()), NormInf);
    ASSERT_EQ(pl.status, 0);
    double got = 0;
    for (auto& q : p)
        got = std::max(got, std::fabs(pl.value.value(q)));
    for (int a = -20; a <= 20; ++a)
        for (int b = -20; b <= 20; ++b) {
            Vector3 n(a * 1e-3, b * 1e-3, 1);
            n.normalize();
            double lo = cUnset, hi = -cUnset;
            for (auto& q : p) {
                lo = std::min(lo, n * q);
                hi = std::max(hi, n * q);
            }
            EXPECT_LE(got, (hi - lo) / 2 + 1e-12);
        }
}

TEST(CircleFit, ExactAndNoisyCircles)
{
    Vector2 three[3] = {{1, 0}, {-1, 0}, {0, 1}};
    for (NormType t : {Norm1, Norm2}) {
        auto c = approximateCircle(three, 3, t);
        ASSERT_EQ(c.status, 0);
        EXPECT_NEAR(c.value.o.x, 0, 1e-12);
        EXPECT_NEAR(c.value.o.y, 0, 1e-12);
        EXPECT_NEAR(c.value.r, 1, 1e-12);
    }
    unsigned i = 9, j = 9, k = 9;
    ASSERT_EQ(approximateCircleNorm1(three, 3, i, j, k).status, 0);
    EXPECT_EQ(i + 10 * j + 100 * k, 210u);
    Vector2 line[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    i = 9;
    EXPECT_EQ(approximateCircleNorm1(line, 4, i, j, k).status, DefUndefined);
    EXPECT_EQ(i, 9u);
    EXPECT_EQ(approximateCircle(three, 2, Norm2).status, DefUndefined);
    EXPECT_EQ(approximateCircle(three, 3, NormInf).status, DefNotOffered);

    // Noisy arc: the geometric fit is a stationary point of the sum of squared radial
    // residuals, so no small move of the centre lowers it.
    std::mt19937 gen(3);
    std::normal_distribution<double> noise(0, 0.05);
    std::vector<Vector2> arc;
    for (int m = 0; m < 50; ++m) {
        double a = m * 0.05;
        arc.emplace_back(2 + 4 * std::cos(a) + noise(gen), -3 + 4 * std::sin(a) + noise(gen));
    }
    auto c = approximateCircle(arc.data(), 50, Norm2);
    ASSERT_EQ(c.status, 0);
    auto cost = [&](const Vector2& o) {
        double mean = 0;
        for (auto& q : arc)
            mean += (q - o).length();
        mean /= arc.size();
        double s = 0;
        for (auto& q : arc)
            s += std::pow((q - o).length() - mean, 2);
        return s;
    };
    double at = cost(c.value.o);
    for (Vector2 d : {Vector2(1e-4, 0), Vector2(-1e-4, 0), Vector2(0, 1e-4), Vector2(0, -1e-4)})
        EXPECT_LE(at, cost(c.value.o + d) + 1e-12);
    Vector2 sq[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    auto pc = approximateCircle(PolygonRef(sq, 4));
    ASSERT_EQ(pc.status, 0);
    EXPECT_NEAR(pc.value.r, std::sqrt(1 / M_PI), 1e-12);
}

TEST(SphereFit, PointsOnASphere)
{
    std::mt19937 gen(4);
    std::normal_distribution<double> g(0, 1);
    std::vector<Vector3> p;
    for (int m = 0; m < 30; ++m) {
        Vector3 d(g(gen), g(gen), g(gen));
        d.normalize();
        p.push_back(Vector3(1, 2, 3) + 2.5 * d);
    }
    auto s = approximateSphere(p.data(), 30, Norm2);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(s.value.o.x, 1, 1e-9);
    EXPECT_NEAR(s.value.o.z, 3, 1e-9);
    EXPECT_NEAR(s.value.r, 2.5, 1e-9);
    EXPECT_EQ(approximateSphere(p.data(), 3, Norm2).status, DefUndefined);
    EXPECT_EQ(approximateSphere(p.data(), 30, Norm1).status, DefNotOffered);
}

TEST(PolygonFigures, EllipseAndRectangleOfPolygon)
{
    std::vector<Vector2> e;
    for (int m = 0; m < 2000; ++m)
        e.emplace_back(3 * std::cos(m * M_PI / 1000), std::sin(m * M_PI / 1000));
    auto el = approximateEllipse(PolygonRef(e.data(), 2000));
    ASSERT_EQ(el.status, 0);
    EXPECT_NEAR(el.value.a, 3, 1e-4);
    EXPECT_NEAR(el.value.b, 1, 1e-4);
    Vector2 r[4] = {{-2, 1}, {2, 1}, {2, -1}, {-2, -1}};  // clockwise
    for (bool reversed : {false, true}) {
        if (reversed)
            std::reverse(r, r + 4);
        auto rc = approximateRectangle(PolygonRef(r, 4));
        ASSERT_EQ(rc.status, 0);
        // Half-side along x is 2 whichever of a and b carries it.
        bool aAlongX = std::fabs(std::cos(rc.value.spin.getAngle())) > 0.5;
        EXPECT_NEAR(aAlongX ? rc.value.a : rc.value.b, 2, 1e-12);
        EXPECT_NEAR(aAlongX ? rc.value.b : rc.value.a, 1, 1e-12);
    }
    EXPECT_EQ(approximateRectangle(PolygonRef(r, 2)).status, DefUndefined);
}

// The thinnest cylinder's radius is the least, over axis directions, of the smallest
// circle around the projected points: OpenCV's minEnclosingCircle over a fine set of
// directions bounds it from above (in floats, so only within 1%). The support search
// need not end with a cylinder, nor always with the thinnest; on these clouds it does
// whenever it ends with one.
TEST(LineFit, MaxNormLineInSpaceIsTheThinnestCylinder)
{
    std::mt19937 gen(106);
    std::normal_distribution<double> g(0, 1);
    int defined = 0;
    for (int trial = 0; trial < 6; ++trial) {
        std::vector<Vector3> p;
        for (int i = 0; i < 25 + 10 * trial; ++i)
            p.emplace_back(4 * g(gen), 0.6 * g(gen), 0.4 * g(gen) + 1);
        auto l = approximateLine(p.data(), unsigned(p.size()), NormInf);
        if (l.status != 0)
            continue;
        ++defined;
        double got = 0;
        for (auto& q : p)
            got = std::max(got, (l.value.project(q) - q).length());
        double sampled = cUnset;
        for (int a = 0; a < 60; ++a)
            for (int b = 0; b < 60; ++b) {
                // Directions near the long x axis, where the optimum lies.
                Vector3 d(1, (a - 30) * 0.01, (b - 30) * 0.01);
                d.normalize();
                Vector3 e1 = d.perpendicular(), e2 = d % e1;
                std::vector<cv::Point2f> q;
                for (auto& x : p)
                    q.emplace_back(float(x * e1), float(x * e2));
                cv::Point2f c;
                float r;
                cv::minEnclosingCircle(q, c, r);
                sampled = std::min(sampled, double(r));
            }
        EXPECT_LE(got, sampled * (1 + 1e-2)) << trial;
    }
    EXPECT_GE(defined, 3);
    Vector3 line[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    auto l = approximateLine(line, 3, NormInf);
    ASSERT_EQ(l.status, 0);
    EXPECT_NEAR(std::fabs(l.value.dir.x), 1 / std::sqrt(3.0), 1e-12);
    Vector3 tri[3] = {{0, 0, 0}, {4, 0, 0}, {1, 2, 0}};
    l = approximateLine(tri, 3, NormInf);
    ASSERT_EQ(l.status, 0);
    EXPECT_NEAR(std::fabs(l.value.dir.x), 1, 1e-12);  // parallel to the longest side
    EXPECT_NEAR((l.value.project(tri[2]) - tri[2]).length(), 1, 1e-12);
    EXPECT_EQ(approximateLine(tri, 0, NormInf).status, DefUndefined);
}

}  // namespace
