// Least circles and rectangles against CGAL's exact-predicate versions.
#include "CgalReference.h"
#include "FacetMath/fitting/EnclosingCircles.h"
#include "FacetMath/fitting/EnclosingEllipses.h"
#include "FacetMath/fitting/EnclosingPolygons.h"
#include "FacetMath/fitting/EnclosingSpheres.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

using namespace vel;

namespace {

using CPoint = cgalref::Point2;

TEST(FittingCgal, MinCircleAndRectangle)
{
    std::mt19937 gen(2026);
    std::normal_distribution<double> g(0, 1);
    for (unsigned n : {3u, 20u, 500u, 5000u}) {
        std::vector<Vector2> p;
        std::vector<CPoint> cp;
        for (unsigned i = 0; i < n; ++i) {
            // The cloud is three times as long as it is high and lies away from the origin, so a
            // result that only holds for centred data would show.
            p.emplace_back(3 * g(gen) + 7, g(gen) - 2);
            // The reference reads the stored point back instead of drawing again, so both sides
            // work on identical coordinates.
            cp.emplace_back(p.back().x, p.back().y);
        }
        const cgalref::Circle mc = cgalref::min_circle_2(cp);
        double r = std::sqrt(mc.squared_radius);
        auto c = minCircleAroundPoints(p.data(), n);
        ASSERT_EQ(c.status, 0);
        // The radius is compared relative to its size, the centre below by an absolute distance.
        EXPECT_NEAR(c.value.r, r, 1e-9 * r);
        EXPECT_NEAR(c.value.o.x, mc.center.x(), 1e-7);

        // The rectangle reference is handed the convex hull, while the function under test takes
        // the raw cloud.
        const std::vector<CPoint> hull = cgalref::convex_hull_2(cp);
        const std::vector<CPoint> rect = cgalref::min_rectangle_2(hull);
        // Shoelace sum over the corners, which gives twice the signed area; the absolute value
        // below makes the corner order irrelevant. For (0,0), (2,0), (2,1), (0,1) the terms are 0,
        // 2, 2, 0, so the area is 4 / 2 = 2.
        double area = 0;
        for (size_t k = 0; k < rect.size(); ++k) {
            const CPoint &a = rect[k], &b = rect[(k + 1) % rect.size()];
            area += a.x() * b.y() - b.x() * a.y();
        }
        area = std::fabs(area) / 2;
        auto mr = minRectangleAroundPoints(p.data(), n, Area);
        ASSERT_EQ(mr.status, 0);
        // a and b are half sides, hence the factor 4.
        EXPECT_NEAR(4 * mr.value.a * mr.value.b, area, 1e-9 * area);
    }
}

TEST(FittingCgal, MinSphere)
{
    std::mt19937 gen(2027);
    std::normal_distribution<double> g(0, 1);
    for (unsigned n : {4u, 30u, 3000u}) {
        std::vector<Vector3> p;
        std::vector<cgalref::Point3> cp;
        for (unsigned i = 0; i < n; ++i) {
            p.emplace_back(2 * g(gen) + 1, g(gen), 0.5 * g(gen) - 3);
            cp.emplace_back(p.back().x, p.back().y, p.back().z);
        }
        const cgalref::Sphere ms = cgalref::min_sphere_3(cp);
        double r = std::sqrt(ms.squared_radius);
        auto s = minSphereAroundPoints(p.data(), n);
        ASSERT_EQ(s.status, 0);
        EXPECT_NEAR(s.value.r, r, 1e-9 * r);
        EXPECT_NEAR(s.value.o.x, ms.center.x(), 1e-6);
    }
}

// Min_ellipse_2 wants exact arithmetic; the sets stay small.
TEST(FittingCgal, MinEllipse)
{
    std::mt19937 gen(2028);
    std::normal_distribution<double> g(0, 1);
    for (int trial = 0; trial < 12; ++trial) {
        // The sizes run from 4 to 37 in steps of 3.
        unsigned n = 4 + 3 * trial;
        std::vector<Vector2> p;
        std::vector<CPoint> cp;
        for (unsigned i = 0; i < n; ++i) {
            // p.size() is read before the point is added, so point i is raised by 0.08 * i and the
            // cloud drifts upwards.
            p.emplace_back(3 * g(gen) + 2, g(gen) + 0.8 * p.size() * 0.1);
            cp.emplace_back(p.back().x, p.back().y);
        }
        const std::array<double, 6> me = cgalref::min_ellipse_2(cp);
        double r = me[0], s = me[1], t = me[2], u = me[3], v = me[4], w = me[5];
        // A conic keeps its curve when all coefficients change sign. Making r positive makes M,
        // with rows (r, t/2) and (t/2, s), positive definite for an ellipse, so that k below comes
        // out positive.
        if (r < 0)
            r = -r, s = -s, t = -t, u = -u, v = -v, w = -w;
        double det = r * s - t * t / 4;
        // Centre from the gradient, then the level k of (x - c)^T M (x - c) <= k.
        double cx = (-u / 2 * s + v / 2 * t / 2) / det, cy = (-v / 2 * r + u / 2 * t / 2) / det;
        double k = r * cx * cx + s * cy * cy + t * cx * cy - w;
        // For x^2 + 4y^2 - 2x - 3 = 0, det is 4, the centre is (1, 0) and k = 1 + 3 = 4, so the
        // area is pi * 4 / 2 = 2 pi. That matches the half axes 2 and 1.
        double area = M_PI * k / std::sqrt(det);
        auto e = minEllipseAroundPoints(p.data(), n, Area);
        ASSERT_EQ(e.status, 0) << trial;
        EXPECT_NEAR(M_PI * e.value.a * e.value.b, area, 1e-7 * area) << trial;
        EXPECT_NEAR(e.value.o.x, cx, 1e-6) << trial;
    }
}

}  // namespace
