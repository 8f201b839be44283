// Orientation, hulls, polygon checks and constrained triangulations in the plane.
#include "CgalMesh.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/convex_hull_2.h>

#include <iterator>

namespace cgalref {

// The points (0, 0), (1, 0), (0, 1) give LEFT_TURN; the sign is exact for the doubles given,
// however close to collinear they are.
Orientation orientation(const Point2& p, const Point2& q, const Point2& r)
{
    return Orientation(int(CGAL::orientation(toCgal(p), toCgal(q), toCgal(r))));
}

// Points inside a hull edge are left out: from (0, 0), (1, 0), (2, 0), (0, 2) the point (1, 0) is
// dropped.
std::vector<Point2> convex_hull_2(const std::vector<Point2>& points)
{
    const std::vector<Kernel::Point_2> in = toCgal2(points);
    std::vector<Kernel::Point_2> hull;
    CGAL::convex_hull_2(in.begin(), in.end(), std::back_inserter(hull));
    return fromCgal2(hull);
}

bool is_simple(const std::vector<Point2>& loop)
{
    const std::vector<Kernel::Point_2> c = toCgal2(loop);
    return CGAL::Polygon_2<Kernel>(c.begin(), c.end()).is_simple();
}

// Defined only for a simple loop, so is_simple has to hold first.
Orientation polygon_orientation(const std::vector<Point2>& loop)
{
    const std::vector<Kernel::Point_2> c = toCgal2(loop);
    return Orientation(int(CGAL::Polygon_2<Kernel>(c.begin(), c.end()).orientation()));
}

int constrained_triangles_inside(const std::vector<Point2>& loop)
{
    using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel>;
    Cdt cdt;
    const std::vector<Kernel::Point_2> c = toCgal2(loop);
    // The final true adds the closing edge from the last point back to the first.
    cdt.insert_constraint(c.begin(), c.end(), true);
    CGAL::Polygon_2<Kernel> poly(c.begin(), c.end());
    int inside = 0;
    // The finite triangles fill the whole convex hull. No triangle crosses a constrained edge, so
    // each lies wholly inside or outside a simple loop and its centroid decides which. An L with 6
    // corners gives 5 triangles: 4 inside, and 1 in the notch that is not counted.
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        const Kernel::Point_2 centre =
            CGAL::centroid(f->vertex(0)->point(), f->vertex(1)->point(), f->vertex(2)->point());
        if (poly.bounded_side(centre) == CGAL::ON_BOUNDED_SIDE)
            ++inside;
    }
    return inside;
}

}  // namespace cgalref
