// Orientation in space, 3D hulls and intersections of half-spaces.
#include "CgalMesh.h"

#include <CGAL/Convex_hull_3/dual/halfspace_intersection_3.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/convex_hull_3.h>

#include <map>

namespace cgalref {

// The sign is that of the determinant of q - p, r - p and s - p: (0,0,0), (1,0,0), (0,1,0),
// (0,0,1) give 1, and swapping two points flips it. The cast works because both enums use -1, 0
// and 1.
Orientation orientation(const Point3& p, const Point3& q, const Point3& r, const Point3& s)
{
    return Orientation(int(CGAL::orientation(toCgal(p), toCgal(q), toCgal(r), toCgal(s))));
}

std::vector<Point3> convex_hull_3_corners(const std::vector<Point3>& points)
{
    std::vector<Kernel::Point_3> p;
    for (const Point3& v : points)
        p.push_back(toCgal(v));
    SurfaceMesh mesh;
    CGAL::convex_hull_3(p.begin(), p.end(), mesh);
    std::vector<Point3> corners;
    for (auto v : mesh.vertices()) {
        unsigned creases = 0;
        // Walks the edges that end at v. For each edge, a and b are its ends, c is the third
        // corner of the triangle on one side and d that of the triangle across it; the edge is
        // flat exactly when the four are coplanar.
        for (auto h : CGAL::halfedges_around_target(v, mesh)) {
            const auto& a = mesh.point(mesh.source(h));
            const auto& b = mesh.point(v);
            const auto& c = mesh.point(mesh.target(mesh.next(h)));
            const auto& d = mesh.point(mesh.target(mesh.next(mesh.opposite(h))));
            creases += CGAL::orientation(a, b, c, d) != CGAL::COPLANAR;
        }
        // On a cube, a real corner has three creases, however the faces are split into triangles.
        // A point inside an edge has two and a point inside a face none, so both are dropped.
        if (creases >= 3)
            corners.push_back(fromCgal(mesh.point(v)));
    }
    return corners;
}

Polygons halfspace_intersection_3(const std::vector<Plane>& planes, const Point3& inside)
{
    using ExactKernel = CGAL::Exact_predicates_exact_constructions_kernel;
    using ExactMesh = CGAL::Surface_mesh<ExactKernel::Point_3>;
    namespace PMP = CGAL::Polygon_mesh_processing;
    std::vector<ExactKernel::Plane_3> exact;
    for (const Plane& p : planes)
        exact.emplace_back(p.a, p.b, p.c, p.d);
    ExactMesh mesh;
    // The intersection is found through a dual built around the given point, so the point must lie
    // strictly inside. Passing it spares CGAL the search for one.
    CGAL::halfspace_intersection_3(exact.begin(), exact.end(), mesh,
                                   boost::make_optional(ExactKernel::Point_3(inside.x(), inside.y(), inside.z())));
    if (!PMP::is_outward_oriented(mesh))
        PMP::reverse_face_orientations(mesh);
    Polygons out;
    // Maps the mesh's vertex handles to positions in out.points; it must be filled before the
    // faces are read, as their loops are written in these positions.
    std::map<ExactMesh::Vertex_index, std::size_t> index;
    for (ExactMesh::Vertex_index v : mesh.vertices()) {
        index[v] = out.points.size();
        const auto& p = mesh.point(v);
        // Each vertex is rounded by itself, so the corners of a face with more than three of them
        // may no longer lie exactly in one plane.
        out.points.emplace_back(CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z()));
    }
    for (ExactMesh::Face_index f : mesh.faces()) {
        std::vector<std::size_t> loop;
        for (ExactMesh::Vertex_index v : mesh.vertices_around_face(mesh.halfedge(f)))
            loop.push_back(index[v]);
        out.faces.push_back(std::move(loop));
    }
    return out;
}

}  // namespace cgalref
