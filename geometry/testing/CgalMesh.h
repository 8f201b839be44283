// The CGAL side of the library's meshes and points, shared by its sources.
#pragma once

#include "CgalReference.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>

namespace cgalref {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// Defined in this header and not in the public one, so a source that includes only the public
// header holds a Mesh through its pointer and never sees Surface_mesh.
struct Mesh::Impl {
    SurfaceMesh mesh;
};

inline Kernel::Point_2 toCgal(const Point2& p) { return Kernel::Point_2(p.x(), p.y()); }
inline Kernel::Point_3 toCgal(const Point3& p) { return Kernel::Point_3(p.x(), p.y(), p.z()); }
// The four coefficients keep their order and signs, so the negative side of the plane is the same
// side before and after; clip and the slicer rely on this.
inline Kernel::Plane_3 toCgal(const Plane& p) { return Kernel::Plane_3(p.a, p.b, p.c, p.d); }
inline Point2 fromCgal(const Kernel::Point_2& p) { return Point2(p.x(), p.y()); }
inline Point3 fromCgal(const Kernel::Point_3& p) { return Point3(p.x(), p.y(), p.z()); }

// Order and repeated points are kept, so a loop stays the same loop and its degeneracies still
// reach CGAL.
inline std::vector<Kernel::Point_2> toCgal2(const std::vector<Point2>& points)
{
    std::vector<Kernel::Point_2> r;
    r.reserve(points.size());
    for (const Point2& p : points)
        r.push_back(toCgal(p));
    return r;
}

inline std::vector<Point2> fromCgal2(const std::vector<Kernel::Point_2>& points)
{
    std::vector<Point2> r;
    r.reserve(points.size());
    for (const Kernel::Point_2& p : points)
        r.push_back(fromCgal(p));
    return r;
}

}  // namespace cgalref
