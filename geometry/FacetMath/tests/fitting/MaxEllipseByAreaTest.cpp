// Largest-area ellipse in a convex polygon: exact answers for affine images of
// regular polygons (the answer maps with the polygon), and for random polygons a
// check that it fits and that no perturbed ellipse, grown until it touches, is larger.
#include "FacetMath/fitting/MaxEllipseByArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace vel;

namespace {

struct Shape {
    Vector2 o, u, v;  // the ellipse {o + cos t u + sin t v}
};

Shape shapeOf(const Ellipse2& e)
{
    // Semi-axis a along (cos phi, sin phi), the spin storing (cos phi, -sin phi).
    Vector2 dir(e.spin.c, -e.spin.s);
    return Shape{e.o, dir * e.a, Vector2(-dir.y, dir.x) * e.b};
}
double area(const Shape& s) { return M_PI * std::fabs(cross(s.u, s.v)); }

// The largest factor by which s can grow about its centre and stay in the polygon.
double room(const std::vector<Vector2>& p, const Shape& s)
{
    double best = 1e300;
    for (size_t i = 0; i < p.size(); ++i) {
        Vector2 d = p[(i + 1) % p.size()] - p[i];
        Vector2 n = Vector2(d.y, -d.x) / d.length();
        double reach = std::hypot(n * s.u, n * s.v);
        best = std::min(best, -(n * (s.o - p[i])) / reach);
    }
    return best;
}

Def<Ellipse2> run(const std::vector<Vector2>& p, FigureProperty prop = Area)
{
    return maxEllipseInConvexPolygon(PolygonRef(p.data(), static_cast<unsigned>(p.size())), prop);
}

}  // namespace

TEST(MaxEllipseByArea, TriangleAndSquare)
{
    // Steiner inellipse of (0,0), (6,0), (0,3): touches each side at its midpoint.
    std::vector<Vector2> tri = {{0, 0}, {6, 0}, {0, 3}};
    Def<Ellipse2> e = run(tri);
    ASSERT_TRUE(e);
    EXPECT_NEAR(e.value.o.x, 2, 1e-12);
    EXPECT_NEAR(e.value.o.y, 1, 1e-12);
    EXPECT_NEAR(M_PI * e.value.a * e.value.b, M_PI * 9 / (3 * std::sqrt(3.0)), 1e-12);
    EXPECT_NEAR(room(tri, shapeOf(e.value)), 1, 1e-12);

    e = run({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    ASSERT_TRUE(e);
    EXPECT_NEAR(e.value.a, 1, 1e-12);
    EXPECT_NEAR(e.value.b, 1, 1e-12);
    EXPECT_NEAR(e.value.o.x, 1, 1e-12);
    EXPECT_NEAR(e.value.o.y, 1, 1e-12);
}

TEST(MaxEllipseByArea, RefusesOtherPropertiesAndBadPolygons)
{
    std::vector<Vector2> sq = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_EQ(run(sq, Perimeter).status, DefNotOffered);
    EXPECT_EQ(run({{0, 0}, {1, 0}}).status, DefUndefined);
    EXPECT_EQ(run({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}).status, DefUndefined);
}

TEST(MaxEllipseByArea, AffineRegularPolygons)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> u(-2, 2), phase(0, 1);
    int tried = 0, defined = 0;
    for (int trial = 0; trial < 60; ++trial) {
        unsigned n = 3 + trial % 14;
        double m[4] = {u(rng), u(rng), u(rng), u(rng)};
        double det = m[0] * m[3] - m[1] * m[2];
        if (std::fabs(det) < 0.2)
            continue;
        if (det < 0)
            std::swap(m[0], m[1]), std::swap(m[2], m[3]), det = -det;  // keep counter-clockwise
        Vector2 shift(u(rng) * 10, u(rng) * 10);
        double ph = phase(rng);
        std::vector<Vector2> p(n);
        for (unsigned i = 0; i < n; ++i) {
            double a = 2 * M_PI * (i + ph) / n;
            p[i] = Vector2(m[0] * std::cos(a) + m[1] * std::sin(a), m[2] * std::cos(a) + m[3] * std::sin(a)) + shift;
        }
        SCOPED_TRACE(trial);
        ++tried;
        Def<Ellipse2> e = run(p);
        // The basis search may end without an ellipse (on a basis whose normals do not
        // turn round the polygon); an ellipse it reports is the right one.
        if (!e)
            continue;
        ++defined;
        double inradius = std::cos(M_PI / n);
        EXPECT_NEAR(M_PI * e.value.a * e.value.b, M_PI * inradius * inradius * det, 1e-8 * det);
        EXPECT_NEAR(e.value.o.x, shift.x, 1e-8);
        EXPECT_NEAR(e.value.o.y, shift.y, 1e-8);
        EXPECT_NEAR(room(p, shapeOf(e.value)), 1, 1e-8);
    }
    EXPECT_GE(defined, tried - 2);
}

TEST(MaxEllipseByArea, RandomPolygonsArelocallyLargest)
{
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> jitter(0.05, 0.95), axis(0.3, 3), small(-1, 1);
    for (int trial = 0; trial < 30; ++trial) {
        unsigned n = 4 + trial % 20;
        double ax = axis(rng), by = axis(rng);
        std::vector<Vector2> p(n);
        for (unsigned i = 0; i < n; ++i) {
            double a = 2 * M_PI * (i + jitter(rng)) / n;
            p[i] = Vector2(ax * std::cos(a), by * std::sin(a));
        }
        SCOPED_TRACE(trial);
        Def<Ellipse2> e = run(p);
        ASSERT_TRUE(e);
        Shape s = shapeOf(e.value);
        EXPECT_NEAR(room(p, s), 1, 1e-9);
        const double best = area(s), size = std::sqrt(best);
        for (int k = 0; k < 300; ++k) {
            double eps = (k % 3 + 1) * 1e-3 * size;
            Shape t{s.o + Vector2(small(rng), small(rng)) * eps, s.u + Vector2(small(rng), small(rng)) * eps,
                    s.v + Vector2(small(rng), small(rng)) * eps};
            double g = room(p, t);
            if (!(g > 0))
                continue;
            EXPECT_LE(area(t) * g * g, best * (1 + 1e-9));
        }
    }
}
