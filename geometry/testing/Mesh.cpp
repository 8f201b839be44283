// The mesh, its measures and its triangulation.
#include "CgalMesh.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/triangulate_faces.h>
#include <CGAL/Surface_mesh.h>

namespace cgalref {

namespace PMP = CGAL::Polygon_mesh_processing;

Mesh::Mesh() : impl_(std::make_unique<Impl>()) {}

// Delegates to the default constructor, so the Impl exists before the body fills it.
Mesh::Mesh(const std::vector<Point3>& points, const std::vector<std::vector<std::size_t>>& faces) : Mesh()
{
    SurfaceMesh& mesh = impl_->mesh;
    // Translates an index into points to the vertex handle. The lookup below is unchecked, so each
    // index in faces must be less than points.size().
    std::vector<SurfaceMesh::Vertex_index> vi;
    for (const Point3& p : points)
        vi.push_back(mesh.add_vertex(toCgal(p)));
    std::vector<SurfaceMesh::Vertex_index> loop;
    for (const std::vector<std::size_t>& face : faces) {
        loop.clear();
        for (std::size_t v : face)
            loop.push_back(vi[v]);
        // Surface_mesh refuses a face that would break its manifold structure; number_of_faces()
        // is then smaller than faces.size().
        mesh.add_face(loop);
    }
}

// Copies the whole Surface_mesh, so a change to one mesh, such as a clip, does not reach the
// other.
Mesh::Mesh(const Mesh& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
// The source is left without an Impl, so it may only be destroyed or assigned by move afterwards.
Mesh::Mesh(Mesh&& other) noexcept = default;
Mesh& Mesh::operator=(const Mesh& other)
{
    *impl_ = *other.impl_;
    return *this;
}
Mesh& Mesh::operator=(Mesh&& other) noexcept = default;
// Defaulted here because unique_ptr needs the complete Impl to delete it, and the public header
// only declares that type.
Mesh::~Mesh() = default;

std::size_t Mesh::number_of_faces() const { return impl_->mesh.number_of_faces(); }

std::vector<std::vector<Point3>> Mesh::face_points() const
{
    const SurfaceMesh& mesh = impl_->mesh;
    std::vector<std::vector<Point3>> out;
    for (const auto face : mesh.faces()) {
        std::vector<Point3> corners;
        for (const auto v : CGAL::vertices_around_face(mesh.halfedge(face), mesh))
            corners.push_back(fromCgal(mesh.point(v)));
        out.push_back(std::move(corners));
    }
    return out;
}

// The polygons must already be consistently oriented and fit together as a manifold; nothing here
// turns or repairs them.
Mesh polygon_soup_to_polygon_mesh(const std::vector<Point3>& points,
                                  const std::vector<std::vector<std::size_t>>& polygons)
{
    std::vector<Kernel::Point_3> cp;
    for (const Point3& p : points)
        cp.push_back(toCgal(p));
    Mesh mesh;
    PMP::polygon_soup_to_polygon_mesh(cp, polygons, mesh.impl().mesh);
    return mesh;
}

// Needs a closed mesh of triangles, so a mesh with larger faces goes through triangulate_faces
// first. The sum is signed: faces that turn inward give a negative volume.
double volume(const Mesh& mesh) { return CGAL::to_double(PMP::volume(mesh.impl().mesh)); }

double area(const Mesh& mesh) { return CGAL::to_double(PMP::area(mesh.impl().mesh)); }

// Changes the mesh in place: a cube of 6 squares becomes 12 triangles on the same 8 vertexes.
bool triangulate_faces(Mesh& mesh) { return PMP::triangulate_faces(mesh.impl().mesh); }

}  // namespace cgalref
