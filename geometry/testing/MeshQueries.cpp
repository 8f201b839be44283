// Sections, side tests, distances and line crossings over AABB trees.
#include "CgalMesh.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <iterator>

namespace cgalref {

// The slicer keeps a reference to its mesh, which lives beside it.
struct Slicer::Impl {
    // The slicer is given the member and not the parameter m, so it refers to the copy that lives
    // as long as it does. Later changes to the caller's mesh do not affect the sections.
    explicit Impl(const SurfaceMesh& m) : mesh(m), slicer(mesh) {}
    // Must stay declared before slicer: members are built in this order, and the slicer reads the
    // mesh while it is being built.
    SurfaceMesh mesh;
    CGAL::Polygon_mesh_slicer<SurfaceMesh, Kernel> slicer;
};

Slicer::Slicer(const Mesh& mesh) : impl_(std::make_unique<Impl>(mesh.impl().mesh)) {}
Slicer::~Slicer() = default;

std::vector<std::vector<Point3>> Slicer::operator()(const Plane& plane) const
{
    // Stays empty when the plane misses the mesh, and the result is then empty too.
    std::vector<std::vector<Kernel::Point_3>> polylines;
    impl_->slicer(toCgal(plane), std::back_inserter(polylines));
    std::vector<std::vector<Point3>> out;
    for (const auto& pl : polylines) {
        std::vector<Point3> q;
        for (const Kernel::Point_3& p : pl)
            q.push_back(fromCgal(p));
        out.push_back(std::move(q));
    }
    return out;
}

// Holds a chain of three members, each referring to the one before: the mesh's own copy, the tree
// over its faces and the side test over that tree. One tree thus serves both kinds of query.
struct Mesh_queries::Impl {
    using Primitive = CGAL::AABB_face_graph_triangle_primitive<SurfaceMesh>;
    using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;

    explicit Impl(const SurfaceMesh& m) : mesh(m), tree(faces(mesh).first, faces(mesh).second, mesh), side(tree)
    {
        // Prepares the search structure that gives distance queries a close starting point, so its
        // cost is paid once, at construction.
        tree.accelerate_distance_queries();
    }
    // The order of these three declarations is the order of construction and, reversed, of
    // destruction; moving one would leave another referring to an object not yet built or already
    // gone.
    SurfaceMesh mesh;
    Tree tree;
    CGAL::Side_of_triangle_mesh<SurfaceMesh, Kernel, CGAL::Default, Tree> side;
};

Mesh_queries::Mesh_queries(const Mesh& mesh) : impl_(std::make_unique<Impl>(mesh.impl().mesh)) {}
Mesh_queries::~Mesh_queries() = default;

// Inside and outside have a meaning only for a closed mesh. The cast relies on both enums using
// -1, 0 and 1.
Bounded_side Mesh_queries::side(const Point3& q) const { return Bounded_side(int(impl_->side(toCgal(q)))); }

// The distance carries no sign: for a unit cube, its centre and a point 0.5 above the middle of a
// face both give 0.25. Use side() to tell them apart.
double Mesh_queries::squared_distance(const Point3& q) const { return impl_->tree.squared_distance(toCgal(q)); }

struct Triangle_tree::Impl {
    using Triangles = std::vector<Kernel::Triangle_3>;
    using Primitive = CGAL::AABB_triangle_primitive<Kernel, Triangles::const_iterator>;
    using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;

    // The tree's primitives are iterators into this vector, so it must not change once the tree is
    // filled, and it is declared first to outlive the tree.
    Triangles triangles;
    Tree tree;
};

Triangle_tree::Triangle_tree(const std::vector<Triangle>& triangles) : impl_(std::make_unique<Impl>())
{
    for (const Triangle& t : triangles)
        impl_->triangles.emplace_back(toCgal(t[0]), toCgal(t[1]), toCgal(t[2]));
    // Inserted only when the vector is complete, since a later growth could move the triangles and
    // invalidate the iterators.
    impl_->tree.insert(impl_->triangles.cbegin(), impl_->triangles.cend());
}

Triangle_tree::~Triangle_tree() = default;

std::vector<std::pair<Point3, std::size_t>> Triangle_tree::line_crossings(const Point3& origin,
                                                                          const Point3& direction) const
{
    const Kernel::Point_3 o = toCgal(origin);
    // The line runs both ways, so crossings behind the origin count as well. The direction must
    // not be zero; its length does not matter.
    const Kernel::Line_3 line(o, Kernel::Vector_3(direction.x(), direction.y(), direction.z()));
    std::vector<Impl::Tree::Intersection_and_primitive_id<Kernel::Line_3>::Type> hits;
    impl_->tree.all_intersections(line, std::back_inserter(hits));
    std::vector<std::pair<Point3, std::size_t>> out;
    // A hit holds either a point or, when the line lies in the triangle's plane, a segment, which
    // is skipped. The triangle's index is the distance of its iterator from the start: cbegin() +
    // 2 gives 2. A line through an edge shared by two triangles yields one entry for each.
    for (const auto& hit : hits)
        if (const auto* point = boost::get<Kernel::Point_3>(&hit.first))
            out.emplace_back(fromCgal(*point), std::size_t(hit.second - impl_->triangles.cbegin()));
    return out;
}

}  // namespace cgalref
