// Least circles and rectangles against CGAL's exact-predicate versions. All CGAL use
// of the fitting tests lives in this file: its headers are slow to compile.
#include "FacetMath/fitting/EnclosingCircles.h"
#include "FacetMath/fitting/EnclosingEllipses.h"
#include "FacetMath/fitting/EnclosingPolygons.h"
#include "FacetMath/fitting/EnclosingSpheres.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Min_circle_2.h>
#include <CGAL/Min_circle_2_traits_2.h>
#include <CGAL/Min_ellipse_2.h>
#include <CGAL/Min_ellipse_2_traits_2.h>
#include <CGAL/Cartesian.h>
#include <CGAL/Exact_rational.h>
#include <CGAL/Min_sphere_annulus_d_traits_3.h>
#include <CGAL/Min_sphere_d.h>
#include <CGAL/convex_hull_2.h>
#include <CGAL/min_quadrilateral_2.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <vector>

using namespace vel;

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using CPoint = K::Point_2;

TEST(FittingCgal, MinCircleAndRectangle)
{
    std::mt19937 gen(2026);
    std::normal_distribution<double> g(0, 1);
    for (unsigned n : {3u, 20u, 500u, 5000u}) {
        std::vector<Vector2> p;
        std::vector<CPoint> cp;
        for (unsigned i = 0; i < n; ++i) {
            p.emplace_back(3 * g(gen) + 7, g(gen) - 2);
            cp.emplace_back(p.back().x, p.back().y);
        }
        CGAL::Min_circle_2<CGAL::Min_circle_2_traits_2<K>> mc(cp.begin(), cp.end(), true);
        double r = std::sqrt(CGAL::to_double(mc.circle().squared_radius()));
        auto c = minCircleAroundPoints(p.data(), n);
        ASSERT_EQ(c.status, 0);
        EXPECT_NEAR(c.value.r, r, 1e-9 * r);
        EXPECT_NEAR(c.value.o.x, CGAL::to_double(mc.circle().center().x()), 1e-7);

        std::vector<CPoint> hull;
        CGAL::convex_hull_2(cp.begin(), cp.end(), std::back_inserter(hull));
        std::vector<K::Point_2> rect;
        CGAL::min_rectangle_2(hull.begin(), hull.end(), std::back_inserter(rect));
        double area = 0;
        for (size_t k = 0; k < rect.size(); ++k) {
            const CPoint &a = rect[k], &b = rect[(k + 1) % rect.size()];
            area += a.x() * b.y() - b.x() * a.y();
        }
        area = std::fabs(area) / 2;
        auto mr = minRectangleAroundPoints(p.data(), n, Area);
        ASSERT_EQ(mr.status, 0);
        EXPECT_NEAR(4 * mr.value.a * mr.value.b, area, 1e-9 * area);
    }
}

TEST(FittingCgal, MinSphere)
{
    using K3 = CGAL::Exact_predicates_inexact_constructions_kernel;
    using MinSphere = CGAL::Min_sphere_d<CGAL::Min_sphere_annulus_d_traits_3<K3>>;
    std::mt19937 gen(2027);
    std::normal_distribution<double> g(0, 1);
    for (unsigned n : {4u, 30u, 3000u}) {
        std::vector<Vector3> p;
        std::vector<K3::Point_3> cp;
        for (unsigned i = 0; i < n; ++i) {
            p.emplace_back(2 * g(gen) + 1, g(gen), 0.5 * g(gen) - 3);
            cp.emplace_back(p.back().x, p.back().y, p.back().z);
        }
        MinSphere ms(cp.begin(), cp.end());
        double r = std::sqrt(CGAL::to_double(ms.squared_radius()));
        auto s = minSphereAroundPoints(p.data(), n);
        ASSERT_EQ(s.status, 0);
        EXPECT_NEAR(s.value.r, r, 1e-9 * r);
        EXPECT_NEAR(s.value.o.x, CGAL::to_double(ms.center().x()), 1e-6);
    }
}

// Min_ellipse_2 wants exact arithmetic; the sets stay small.
TEST(FittingCgal, MinEllipse)
{
    using KE = CGAL::Cartesian<CGAL::Exact_rational>;
    std::mt19937 gen(2028);
    std::normal_distribution<double> g(0, 1);
    for (int trial = 0; trial < 12; ++trial) {
        unsigned n = 4 + 3 * trial;
        std::vector<Vector2> p;
        std::vector<KE::Point_2> cp;
        for (unsigned i = 0; i < n; ++i) {
            p.emplace_back(3 * g(gen) + 2, g(gen) + 0.8 * p.size() * 0.1);
            cp.emplace_back(p.back().x, p.back().y);
        }
        CGAL::Min_ellipse_2<CGAL::Min_ellipse_2_traits_2<KE>> me(cp.begin(), cp.end(), true);
        double r, s, t, u, v, w;
        me.ellipse().double_coefficients(r, s, t, u, v, w);
        if (r < 0)
            r = -r, s = -s, t = -t, u = -u, v = -v, w = -w;
        double det = r * s - t * t / 4;
        // Centre from the gradient, then the level k of (x - c)^T M (x - c) <= k.
        double cx = (-u / 2 * s + v / 2 * t / 2) / det, cy = (-v / 2 * r + u / 2 * t / 2) / det;
        double k = r * cx * cx + s * cy * cy + t * cx * cy - w;
        double area = M_PI * k / std::sqrt(det);
        auto e = minEllipseAroundPoints(p.data(), n, Area);
        ASSERT_EQ(e.status, 0) << trial;
        EXPECT_NEAR(M_PI * e.value.a * e.value.b, area, 1e-7 * area) << trial;
        EXPECT_NEAR(e.value.o.x, cx, 1e-6) << trial;
    }
}

}  // namespace
