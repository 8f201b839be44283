/*
 * Checks circles, spheres, ellipse distances and volumes first on cases worked by hand, then, for
 * most constructions, on random input from fixed seeds. Random results are put back into the
 * conditions that define them, or compared with a dense scan of the curve or surface. A line's
 * value(P) is norm * P plus its offset, and a tangent circle must lie on the negative side, so its
 * centre has the value -r. A status of 0 marks a valid result and degenerate input gives another
 * status.
 */
#include "FacetMath/planar/Constructions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace vel;

namespace {

// The normal has length 1 by construction, so value() is a true signed distance and can be
// compared with a radius.
Line2 unitLine(double angle, double dist) { return Line2(Vector2(std::cos(angle), std::sin(angle)), dist); }

double norm3(const Vector3& v) { return std::sqrt(v * v); }

}  // namespace

TEST(Constructions, CircleThroughThreePoints)
{
    // The angle at (0,0) is right, so the centre is the midpoint of the opposite side, (1, 1), at
    // distance sqrt(2) from each corner.
    const Def<Circle2> c = circleBy3Points({0, 0}, {2, 0}, {0, 2});
    ASSERT_EQ(c.status, 0);
    EXPECT_DOUBLE_EQ(c.value.o.x, 1);
    EXPECT_DOUBLE_EQ(c.value.o.y, 1);
    EXPECT_DOUBLE_EQ(c.value.r, std::sqrt(2.0));
    // Collinear points have no circle: the status is set and the radius stays cUnset.
    const Def<Circle2> flat = circleBy3Points({0, 0}, {1, 1}, {2, 2});
    EXPECT_NE(flat.status, 0);
    EXPECT_EQ(flat.value.r, cUnset);
}

TEST(Constructions, CirclesTangentToALineThroughTwoPoints)
{
    Circle2 out[2];
    // value(P) is -y here, so circles must lie in y >= 0.
    const Line2 ground(Vector2(0, -1), 0);
    // A centre (h, k) with radius k gives h^2 + 1 = 2k and h^2 - 2h + 5 = 4k, so h^2 + 2h - 3 = 0.
    // That yields h = 1, k = 1 and h = -3, k = 5, the smaller circle first.
    ASSERT_EQ(circleByLineAnd2Points(ground, {0, 1}, {1, 2}, out), 2u);
    EXPECT_NEAR(out[0].o.x, 1, 1e-12);
    EXPECT_NEAR(out[0].o.y, 1, 1e-12);
    EXPECT_NEAR(out[0].r, 1, 1e-12);
    EXPECT_NEAR(out[1].o.x, -3, 1e-12);
    EXPECT_NEAR(out[1].o.y, 5, 1e-12);
    EXPECT_NEAR(out[1].r, 5, 1e-12);
    // Both points are at the same height, so the centre is on x = 0 and 1 + (1 - k)^2 = k^2 has
    // the single solution k = 1.
    ASSERT_EQ(circleByLineAnd2Points(ground, {-1, 1}, {1, 1}, out), 1u);
    EXPECT_NEAR(out[0].o.x, 0, 1e-12);
    EXPECT_NEAR(out[0].o.y, 1, 1e-12);
    EXPECT_NEAR(out[0].r, 1, 1e-12);
    // Both points are on the positive side, which no accepted circle reaches.
    EXPECT_EQ(circleByLineAnd2Points(ground, {0, -1}, {1, -2}, out), 0u);
    // A point on the line: the circle touches there.
    ASSERT_EQ(circleByLineAnd2Points(ground, {0, 0}, {0, 2}, out), 1u);
    EXPECT_NEAR(out[0].o.y, 1, 1e-12);
    EXPECT_NEAR(out[0].r, 1, 1e-12);

    std::mt19937 rng(61);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int round = 0; round < 200; ++round) {
        const Line2 l = unitLine(u(rng) * 3.14, u(rng));
        Vector2 A(u(rng), u(rng)), B(u(rng), u(rng));
        // Mirrors a point from the positive side across the line: a value of 0.3 becomes -0.3.
        // With both points on the permitted side at least one circle must exist, which the check
        // on k relies on.
        if (l.value(A) > 0)
            A = A - l.norm * (2 * l.value(A));
        if (l.value(B) > 0)
            B = B - l.norm * (2 * l.value(B));
        const unsigned k = circleByLineAnd2Points(l, A, B, out);
        EXPECT_GE(k, 1u);
        for (unsigned i = 0; i < k; ++i) {
            // The tolerance grows with the radius, because nearly parallel configurations give
            // very large circles whose absolute error grows too.
            EXPECT_NEAR(l.value(out[i].o), -out[i].r, 1e-8 * (1 + out[i].r));
            EXPECT_NEAR((A - out[i].o).length(), out[i].r, 1e-8 * (1 + out[i].r));
            EXPECT_NEAR((B - out[i].o).length(), out[i].r, 1e-8 * (1 + out[i].r));
        }
    }
}

TEST(Constructions, CirclesTangentToTwoLinesThroughAPoint)
{
    Circle2 out[2];
    // The two lines bound the quadrant x >= 0, y >= 0 and the point (1, -1) is outside it.
    EXPECT_EQ(circleBy2LinesAndPoint(Line2(Vector2(0, -1), 0), Line2(Vector2(-1, 0), 0), Vector2(1, -1), out), 0u);
    std::mt19937 rng(67);
    std::uniform_real_distribution<double> u(-1, 1);
    int circles = 0;
    for (int round = 0; round < 400; ++round) {
        const Line2 l1 = unitLine(u(rng) * 3.14, u(rng)), l2 = unitLine(u(rng) * 3.14, u(rng));
        const Vector2 P(u(rng) * 2, u(rng) * 2);
        const unsigned k = circleBy2LinesAndPoint(l1, l2, P, out);
        // A circle on the negative side of both lines can't pass through a point that is positive
        // for either, so the answer must be none.
        if (l1.value(P) > 0 || l2.value(P) > 0) {
            EXPECT_EQ(k, 0u);
            continue;
        }
        for (unsigned i = 0; i < k; ++i, ++circles) {
            const double tol = 1e-7 * (1 + out[i].r);
            EXPECT_NEAR(l1.value(out[i].o), -out[i].r, tol) << round;
            EXPECT_NEAR(l2.value(out[i].o), -out[i].r, tol) << round;
            EXPECT_NEAR((P - out[i].o).length(), out[i].r, tol) << round;
        }
    }
    // The checks above run only for circles that were found; without this count, a solver that
    // found none would pass.
    EXPECT_GT(circles, 100);
}

TEST(Constructions, IncircleFromThreeLines)
{
    // Triangle (0,0), (4,0), (0,3) with outward normals: incircle at (1, 1), r = 1.
    const Line2 a(Vector2(0, -1), 0), b(Vector2(-1, 0), 0), c(Vector2(0.6, 0.8), -2.4);
    // At (1, 1) the three values are -1, -1 and 0.6 + 0.8 - 2.4 = -1, all equal to -r.
    const Def<Circle2> in = circleBy3Lines(a, b, c);
    ASSERT_EQ(in.status, 0);
    EXPECT_NEAR(in.value.o.x, 1, 1e-12);
    EXPECT_NEAR(in.value.o.y, 1, 1e-12);
    EXPECT_NEAR(in.value.r, 1, 1e-12);
    // All normals reversed: the equidistant centre lies on the positive sides.
    const Def<Circle2> reversed =
        circleBy3Lines(Line2(Vector2(0, 1), 0), Line2(Vector2(1, 0), 0), Line2(Vector2(-0.6, -0.8), 2.4));
    EXPECT_NE(reversed.status, 0);
    // A repeated line leaves only two conditions, which don't fix a single circle.
    EXPECT_NE(circleBy3Lines(a, a, c).status, 0);
}

TEST(Constructions, Spheres)
{
    // Many spheres pass through three points; the expected one has its centre in their plane, here
    // the origin with radius 1.
    const Def<Sphere3> s3 = sphereBy3Points({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    ASSERT_EQ(s3.status, 0);
    EXPECT_NEAR(norm3(s3.value.o), 0, 1e-15);
    EXPECT_NEAR(s3.value.r, 1, 1e-15);
    EXPECT_NE(sphereBy3Points({0, 0, 0}, {1, 1, 1}, {2, 2, 2}).status, 0);

    std::mt19937 rng(71);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int round = 0; round < 50; ++round) {
        const Vector3 p[4] = {
            {u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}};
        const Def<Sphere3> s = sphereBy4Points(p[0], p[1], p[2], p[3]);
        ASSERT_EQ(s.status, 0);
        for (const Vector3& q : p)
            EXPECT_NEAR(norm3(q - s.value.o), s.value.r, 1e-8 * (1 + s.value.r));
        // This variant returns the squared radius, so it is compared with r * r.
        Vector3 o;
        double r2;
        ASSERT_TRUE(sphereBy4PointsSq(p[0], p[1], p[2], p[3], o, r2));
        EXPECT_NEAR(r2, s.value.r * s.value.r, 1e-8 * (1 + r2));
    }
    // Four coplanar points, the corners of a square, don't determine a sphere.
    EXPECT_NE(sphereBy4Points({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}).status, 0);

    // Faces of the tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1) with outward normals.
    const double k = 1 / std::sqrt(3.0);
    const Plane3 f[4] = {Plane3(Vector3(0, 0, -1), 0), Plane3(Vector3(0, -1, 0), 0), Plane3(Vector3(-1, 0, 0), 0),
                         Plane3(Vector3(k, k, k), -k)};
    const Def<Sphere3> in = sphereBy4Planes(f[0], f[1], f[2], f[3]);
    ASSERT_EQ(in.status, 0);
    // The centre is (r, r, r) by symmetry. The slanted plane gives 3kr - k = -r, so r = k / (1 +
    // 3k) = 1 / (3 + sqrt(3)).
    const double r = 1 / (3 + std::sqrt(3.0));
    EXPECT_NEAR(in.value.r, r, 1e-15);
    EXPECT_NEAR(in.value.o.x, r, 1e-15);
    const Def<Sphere3> bad = sphereBy4Planes(Plane3(Vector3(0, 0, 1), 0), Plane3(Vector3(0, 1, 0), 0),
                                             Plane3(Vector3(1, 0, 0), 0), Plane3(Vector3(-k, -k, -k), k));
    EXPECT_NE(bad.status, 0);
}

TEST(Constructions, DistanceToEllipse)
{
    Vector2 n;
    EXPECT_DOUBLE_EQ(distanceToEllipse(2, 1, Vector2(3, 0), n).value, 1);
    EXPECT_NEAR(n.x, 2, 1e-12);
    // From the centre the nearest points are the two ends of the shorter axis; the one with
    // positive y is expected. Inside, the distance is negative.
    EXPECT_DOUBLE_EQ(distanceToEllipse(2, 1, Vector2(0, 0), n).value, -1);
    EXPECT_EQ(n, Vector2(0, 1));
    // On the long axis the nearest point need not be its end. The squared distance 3cos^2(t) -
    // 4cos(t) + 2 is least at cos(t) = 2/3, giving (4/3, sqrt(5)/3).
    const Def<double> d = distanceToEllipse(2, 1, Vector2(1, 0), n);
    EXPECT_LT(d.value, 0);
    EXPECT_NEAR(n.x, 4.0 / 3, 1e-12);
    EXPECT_NEAR(n.y, std::sqrt(5.0) / 3, 1e-12);
    EXPECT_DOUBLE_EQ(distanceToEllipse(1, 1, Vector2(0, 0.5), n).value, -0.5);
    EXPECT_EQ(n, Vector2(0, 1));
    EXPECT_NE(distanceToEllipse(0, 1, Vector2(0, 0.5), n).status, 0);

    // Against a dense scan of the ellipse, inside and outside, both axis orders.
    std::mt19937 rng(73);
    std::uniform_real_distribution<double> u(-3, 3), ax(0.3, 2.5);
    for (int round = 0; round < 60; ++round) {
        const double a = ax(rng), b = ax(rng);
        const Vector2 x(u(rng), u(rng));
        const Def<double> got = distanceToEllipse(a, b, x, n);
        ASSERT_EQ(got.status, 0);
        double best = 1e300;
        // Samples lie on the ellipse, so the scan can only overestimate the distance, apart from
        // rounding.
        for (int k = 0; k < 100000; ++k) {
            const double t = k * 6.283185307179586 / 100000;
            best = std::min(best, (x - Vector2(a * std::cos(t), b * std::sin(t))).length());
        }
        const bool inside = x.x * x.x / (a * a) + x.y * x.y / (b * b) < 1;
        EXPECT_NEAR(got.value, inside ? -best : best, 1e-6) << round;
        // The returned nearest point must itself satisfy the ellipse equation.
        EXPECT_NEAR(n.x * n.x / (a * a) + n.y * n.y / (b * b), 1, 1e-9) << round;
    }
}

TEST(Constructions, DistanceToEllipsoid)
{
    Vector3 n;
    EXPECT_DOUBLE_EQ(distanceToEllipsoid(3, 2, 1, Vector3(0, 0, 5), n).value, 4);
    EXPECT_DOUBLE_EQ(distanceToEllipsoid(3, 2, 1, Vector3(0, 0, 0), n).value, -1);
    EXPECT_NE(distanceToEllipsoid(3, 0, 1, Vector3(0, 0, 0), n).status, 0);
    std::mt19937 rng(79);
    std::uniform_real_distribution<double> u(-2, 2), ax(0.5, 2);
    for (int round = 0; round < 20; ++round) {
        const double a = ax(rng), b = ax(rng), c = ax(rng);
        const Vector3 x(u(rng), u(rng), u(rng));
        const Def<double> got = distanceToEllipsoid(a, b, c, x, n);
        ASSERT_EQ(got.status, 0);
        double best = 1e300;
        // Polar angles run from pole to pole inclusive and the azimuth makes one full turn in 2m
        // steps. This grid is coarser than the ellipse scan, hence the wider tolerance on the
        // distance.
        const int m = 400;
        for (int i = 0; i <= m; ++i)
            for (int j = 0; j < 2 * m; ++j) {
                const double th = i * 3.141592653589793 / m, ph = j * 3.141592653589793 / m;
                const Vector3 s(a * std::sin(th) * std::cos(ph), b * std::sin(th) * std::sin(ph), c * std::cos(th));
                best = std::min(best, norm3(x - s));
            }
        const bool inside = x.x * x.x / (a * a) + x.y * x.y / (b * b) + x.z * x.z / (c * c) < 1;
        EXPECT_NEAR(got.value, inside ? -best : best, 5e-4) << round;
        // Ties the returned distance to the returned point, independently of the grid's
        // resolution.
        EXPECT_NEAR(std::fabs(got.value), norm3(x - n), 1e-12);
    }
}

TEST(Constructions, Volumes)
{
    Sphere3 s;
    s.r = 2;
    EXPECT_DOUBLE_EQ(volume(s), 4.1887902047863905 * 8);
    Cylinder3 c;
    c.r = 1;
    c.h = 1;
    // The volume is pi r^2 times 2h, so h is half the height. The cone below follows the same
    // convention, with pi r^2 * 2h / 3.
    EXPECT_DOUBLE_EQ(volume(c), 6.283185307179586);
    Cone3 k;
    k.r = 1;
    k.h = 3;
    EXPECT_DOUBLE_EQ(volume(k), 2.0943951023931953 * 3);
    Parallelepiped3 p;
    p.a = 1;
    p.b = 2;
    p.c = 3;
    // The fields are half edges: 2 * 4 * 6 = 48.
    EXPECT_DOUBLE_EQ(volume(p), 48);
    Ellipsoid3 e;
    e.a = 1;
    e.b = 2;
    e.c = 3;
    EXPECT_DOUBLE_EQ(volume(e), 4.1887902047863905 * 6);
}
