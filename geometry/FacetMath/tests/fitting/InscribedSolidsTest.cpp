// Largest spheres, cylinders, cones and spheroids inside convex solids: closed forms
// for boxes and tetrahedra, and containment of the found figure in every case.
#include "FacetMath/fitting/InscribedSolids.h"
#include "FacetMath/solids/ConvexHull3.h"
#include "FacetMath/solids/PolyhedronBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace vel;

namespace {

// Largest value of the solid's face planes over points of the figure's boundary.
template <class F>
double worstFace(const VelPolyhedron& s, F surfacePoint)
{
    double worst = -cUnset;
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j < 24; ++j) {
            Vector3 p = surfacePoint(i / 20.0, 2 * M_PI * j / 24);
            for (unsigned f = 0; f < s.nFaces; ++f)
                worst = std::max(worst, s.faces[f].plane.value(p));
        }
    return worst;
}

TEST(InscribedSolids, SphereInBoxAndTetrahedron)
{
    VelPolyhedron box;
    makeParallelepiped(box, 1, 2, 3);
    auto s = maxSphereInConvexPolyhedron(box);
    ASSERT_EQ(s.status, 0);
    EXPECT_NEAR(s.value.r, 1, 1e-9);
    EXPECT_NEAR(s.value.o.x, 0, 1e-9);
    VelPolyhedron tet;
    Vector3 t[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    convexHull(t, 4, tet);
    s = maxSphereInConvexPolyhedron(tet);
    ASSERT_EQ(s.status, 0);
    double r = 1 / (3 + std::sqrt(3.0));  // 3V / surface
    EXPECT_NEAR(s.value.r, r, 1e-9);
    EXPECT_NEAR(s.value.o.y, r, 1e-9);
    VelPolyhedron empty;
    EXPECT_EQ(maxSphereInConvexPolyhedron(empty).status, DefUndefined);
    EXPECT_EQ(maxCylinderInConvexPolyhedron(empty, 1.0).status, DefUndefined);
    EXPECT_EQ(maxConeInConvexPolyhedron(box, Area).status, DefNotOffered);
}

TEST(InscribedSolids, FixedRatioFiguresInACube)
{
    VelPolyhedron cube;
    makeParallelepiped(cube, 1, 1, 1);
    auto c = maxCylinderInConvexPolyhedron(cube, 1.0);
    ASSERT_EQ(c.status, 0);
    EXPECT_NEAR(c.value.r, 1, 1e-4);
    EXPECT_NEAR(c.value.h, c.value.r, 1e-15);
    // Ratio 0 is the largest disc: in the cube of half-side 1 the circle of the hexagon
    // across its diagonal, radius sqrt(6)/2, of zero length.
    const auto disc = maxCylinderInConvexPolyhedron(cube, 0.0);
    const auto flatCone = maxConeInConvexPolyhedron(cube, 0.0);
    const auto flatSpheroid = maxSpheroidInConvexPolyhedron(cube, 0.0);
    ASSERT_EQ(disc.status, 0);
    ASSERT_EQ(flatCone.status, 0);
    ASSERT_EQ(flatSpheroid.status, 0);
    EXPECT_NEAR(disc.value.r, std::sqrt(1.5), 1e-4);
    EXPECT_EQ(disc.value.h, 0);
    EXPECT_NEAR(flatCone.value.r, std::sqrt(1.5), 1e-4);
    EXPECT_EQ(flatCone.value.h, 0);
    EXPECT_NEAR(flatSpheroid.value.a, std::sqrt(1.5), 1e-4);
    EXPECT_EQ(flatSpheroid.value.c, 0);
    // Negative ratios and ratios that are not finite numbers would give sizes of the
    // wrong sign or not numbers: they are refused.
    for (double bad : {-1.0, -0.5, std::nan(""), HUGE_VAL}) {
        EXPECT_EQ(maxCylinderInConvexPolyhedron(cube, bad).status, DefUndefined);
        EXPECT_EQ(maxConeInConvexPolyhedron(cube, bad).status, DefUndefined);
        EXPECT_EQ(maxSpheroidInConvexPolyhedron(cube, bad).status, DefUndefined);
    }
}

// A random convex solid: each found figure lies inside (within the search tolerance).
TEST(InscribedSolids, FiguresStayInside)
{
    std::mt19937 gen(203);
    std::normal_distribution<double> g(0, 1);
    std::vector<Vector3> p;
    for (int i = 0; i < 60; ++i)
        p.emplace_back(2 * g(gen), g(gen), 0.7 * g(gen));
    VelPolyhedron solid;
    convexHull(p.data(), 60, solid);
    ASSERT_GT(solid.nFaces, 4u);
    const double tol = 1e-5 * 8;
    // The figure's axis is the image of z under its orientation.
    auto frame = [](const Spin3& s, Vector3& u, Vector3& v, Vector3& w) {
        u = s(Vector3(1, 0, 0));
        v = s(Vector3(0, 1, 0));
        w = s(Vector3(0, 0, 1));
    };
    for (double x : {0.5, 2.0}) {
        auto c = maxCylinderInConvexPolyhedron(solid, x);
        ASSERT_EQ(c.status, 0);
        Vector3 u, v, w;
        frame(c.value.spin, u, v, w);
        EXPECT_LE(worstFace(solid,
                            [&](double t, double a) {
                                return c.value.o + (2 * t - 1) * c.value.h * w +
                                       c.value.r * (std::cos(a) * u + std::sin(a) * v);
                            }),
                  tol);
        auto k = maxConeInConvexPolyhedron(solid, x);
        ASSERT_EQ(k.status, 0);
        frame(k.value.spin, u, v, w);
        EXPECT_LE(worstFace(solid,
                            [&](double t, double a) {
                                // From the base circle (t = 0) to the apex (t = 1).
                                return k.value.o + (2 * t - 1) * k.value.h * w +
                                       (1 - t) * k.value.r * (std::cos(a) * u + std::sin(a) * v);
                            }),
                  tol);
    }
    auto best = maxSpheroidInConvexPolyhedron(solid, Volume);
    ASSERT_EQ(best.status, 0);
    auto sphere = maxSphereInConvexPolyhedron(solid);
    ASSERT_EQ(sphere.status, 0);
    EXPECT_GE(best.value.a * best.value.b * best.value.c, std::pow(sphere.value.r, 3) * (1 - 1e-9));
}

// A spheroid of ratio x in the cube of half-side 1 lies best along a diagonal, where
// every face sees the support r * sqrt(1 + (x^2 - 1) / 3): r = sqrt(3 / (x^2 + 2)).
// Ratio 1 is the largest sphere, with no axis to settle on.
TEST(InscribedSolids, SpheroidsOfFixedRatioInACube)
{
    VelPolyhedron cube;
    makeParallelepiped(cube, 1, 1, 1);
    const auto sphere = maxSphereInConvexPolyhedron(cube);
    ASSERT_EQ(sphere.status, 0);
    for (double x : {0.5, 0.9, 1.0, 1.1, 2.0}) {
        const auto e = maxSpheroidInConvexPolyhedron(cube, x);
        ASSERT_EQ(e.status, 0) << x;
        EXPECT_NEAR(e.value.a, std::sqrt(3 / (x * x + 2)), 1e-4) << x;
        EXPECT_EQ(e.value.a, e.value.b) << x;
        EXPECT_NEAR(e.value.c, e.value.a * x, 1e-12) << x;
        EXPECT_NEAR(e.value.o.length(), 0, 1e-4) << x;
        if (x == 1.0) {
            EXPECT_NEAR(e.value.a, sphere.value.r, 1e-6);
        }
    }
}

}  // namespace
