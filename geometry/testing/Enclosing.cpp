// Least enclosing circles, rectangles, spheres and ellipses.
#include "CgalMesh.h"

#include <CGAL/Cartesian.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Exact_rational.h>
#include <CGAL/Min_circle_2.h>
#include <CGAL/Min_circle_2_traits_2.h>
#include <CGAL/Min_ellipse_2.h>
#include <CGAL/Min_ellipse_2_traits_2.h>
#include <CGAL/Min_sphere_annulus_d_traits_3.h>
#include <CGAL/Min_sphere_d.h>
#include <CGAL/min_quadrilateral_2.h>

#include <iterator>

namespace cgalref {

// For the points (0, 0) and (2, 0) the result is the centre (1, 0) and the squared radius 1; no
// square root is taken.
Circle min_circle_2(const std::vector<Point2>& points)
{
    const std::vector<Kernel::Point_2> cp = toCgal2(points);
    // The final true makes CGAL shuffle the points, which keeps the expected running time linear
    // whatever order they come in.
    CGAL::Min_circle_2<CGAL::Min_circle_2_traits_2<Kernel>> mc(cp.begin(), cp.end(), true);
    const auto& centre = mc.circle().center();
    return {Point2(CGAL::to_double(centre.x()), CGAL::to_double(centre.y())),
            CGAL::to_double(mc.circle().squared_radius())};
}

// No hull is computed here: the points go to CGAL as they are, so they must already form a convex
// counter-clockwise polygon. The rectangle is the one of least area, and its corners may be
// rounded, since they are constructed in doubles.
std::vector<Point2> min_rectangle_2(const std::vector<Point2>& convexPolygon)
{
    const std::vector<Kernel::Point_2> hull = toCgal2(convexPolygon);
    std::vector<Kernel::Point_2> rect;
    CGAL::min_rectangle_2(hull.begin(), hull.end(), std::back_inserter(rect));
    return fromCgal2(rect);
}

Sphere min_sphere_3(const std::vector<Point3>& points)
{
    using MinSphere = CGAL::Min_sphere_d<CGAL::Min_sphere_annulus_d_traits_3<Kernel>>;
    std::vector<Kernel::Point_3> cp;
    for (const Point3& p : points)
        cp.push_back(toCgal(p));
    MinSphere ms(cp.begin(), cp.end());
    const auto centre = ms.center();
    return {Point3(CGAL::to_double(centre.x()), CGAL::to_double(centre.y()), CGAL::to_double(centre.z())),
            CGAL::to_double(ms.squared_radius())};
}

// Min_ellipse_2 wants exact arithmetic.
std::array<double, 6> min_ellipse_2(const std::vector<Point2>& points)
{
    using KE = CGAL::Cartesian<CGAL::Exact_rational>;
    // Each finite double is a rational number, so the input enters the exact kernel without
    // rounding.
    std::vector<KE::Point_2> cp;
    for (const Point2& p : points)
        cp.emplace_back(p.x(), p.y());
    CGAL::Min_ellipse_2<CGAL::Min_ellipse_2_traits_2<KE>> me(cp.begin(), cp.end(), true);
    std::array<double, 6> c;
    // The only rounding happens here. The six numbers describe the ellipse up to a common factor,
    // so two results are comparable only after they are brought to the same scale.
    me.ellipse().double_coefficients(c[0], c[1], c[2], c[3], c[4], c[5]);
    return c;
}

}  // namespace cgalref
