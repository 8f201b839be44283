// The reference answers that the geometry tests take from CGAL: hulls, polygon checks
// and constrained triangulations in the plane, least enclosing circles, ellipses,
// rectangles and spheres, and on triangle meshes volumes, clips, corefinements,
// sections, side tests, distances and line crossings. CGAL's templates are compiled
// once, in this library; a test sees plain points and index loops, and the functions
// keep the names of the CGAL calls they make. Every computation runs over CGAL's
// exact predicates with double constructions (Epick), unless its comment says
// otherwise.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace cgalref {

// Points with CGAL's accessors.
struct Point2 {
    Point2() = default;
    Point2(double x, double y) : px(x), py(y) {}
    double x() const { return px; }
    double y() const { return py; }
    double px = 0, py = 0;
};

struct Point3 {
    Point3() = default;
    Point3(double x, double y, double z) : px(x), py(y), pz(z) {}
    double x() const { return px; }
    double y() const { return py; }
    double z() const { return pz; }
    double px = 0, py = 0, pz = 0;
};

// CGAL's signs: of three points in the plane, of four points in space, of a polygon,
// and the side of a point against a closed surface.
enum Orientation { RIGHT_TURN = -1, CLOCKWISE = -1, COLLINEAR = 0, COPLANAR = 0, LEFT_TURN = 1, COUNTERCLOCKWISE = 1 };
enum Bounded_side { ON_UNBOUNDED_SIDE = -1, ON_BOUNDARY = 0, ON_BOUNDED_SIDE = 1 };

// A plane a x + b y + c z + d = 0; CGAL's clips keep its negative side.
struct Plane {
    double a, b, c, d;
};

// ---- The plane

Orientation orientation(const Point2& p, const Point2& q, const Point2& r);
// The corners of the convex hull, counter-clockwise.
std::vector<Point2> convex_hull_2(const std::vector<Point2>& points);
// Polygon_2 of the loop: repeated points count as a degeneracy.
bool is_simple(const std::vector<Point2>& loop);
// The orientation of a simple loop.
Orientation polygon_orientation(const std::vector<Point2>& loop);
// The triangles of the constrained Delaunay triangulation of the closed loop whose
// centroids lie inside the loop.
int constrained_triangles_inside(const std::vector<Point2>& loop);

// ---- Least enclosing figures

struct Circle {
    Point2 center;
    double squared_radius;
};
struct Sphere {
    Point3 center;
    double squared_radius;
};
// Min_circle_2, the points randomised as CGAL does.
Circle min_circle_2(const std::vector<Point2>& points);
// The corners of min_rectangle_2 around a convex polygon given counter-clockwise.
std::vector<Point2> min_rectangle_2(const std::vector<Point2>& convexPolygon);
// Min_sphere_d over Min_sphere_annulus_d_traits_3.
Sphere min_sphere_3(const std::vector<Point3>& points);
// Min_ellipse_2 in exact rational arithmetic, the points randomised as CGAL does: the
// coefficients r, s, t, u, v, w of r x^2 + s y^2 + t xy + u x + v y + w = 0.
std::array<double, 6> min_ellipse_2(const std::vector<Point2>& points);

// ---- Triangle meshes

// A Surface_mesh: vertexes, and faces that index them counter-clockwise seen from
// outside.
class Mesh {
public:
    struct Impl;

    Mesh();
    // The vertexes and then the faces added one by one (add_vertex, add_face).
    Mesh(const std::vector<Point3>& points, const std::vector<std::vector<std::size_t>>& faces);
    Mesh(const Mesh& other);
    Mesh(Mesh&& other) noexcept;
    Mesh& operator=(const Mesh& other);
    Mesh& operator=(Mesh&& other) noexcept;
    ~Mesh();

    std::size_t number_of_faces() const;
    // The corners of every face, in the mesh's order of faces and of each face's loop.
    std::vector<std::vector<Point3>> face_points() const;

    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Polygon_mesh_processing::polygon_soup_to_polygon_mesh.
Mesh polygon_soup_to_polygon_mesh(const std::vector<Point3>& points,
                                  const std::vector<std::vector<std::size_t>>& polygons);
double volume(const Mesh& mesh);
double area(const Mesh& mesh);
// Keeps the closed part of the mesh on the plane's negative side (clip_volume).
bool clip(Mesh& mesh, const Plane& plane);
bool corefine_and_compute_intersection(Mesh& a, Mesh& b, Mesh& out);
bool triangulate_faces(Mesh& mesh);

// Polygon_mesh_slicer over a mesh: the polylines where a plane cuts it (closed ones
// repeat their first point).
class Slicer {
public:
    explicit Slicer(const Mesh& mesh);
    ~Slicer();
    std::vector<std::vector<Point3>> operator()(const Plane& plane) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// An AABB tree over the faces of a closed mesh, with its distance queries
// accelerated, and Side_of_triangle_mesh over the same tree.
class Mesh_queries {
public:
    explicit Mesh_queries(const Mesh& mesh);
    ~Mesh_queries();
    Bounded_side side(const Point3& q) const;
    double squared_distance(const Point3& q) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// An AABB tree over a list of triangles.
class Triangle_tree {
public:
    using Triangle = std::array<Point3, 3>;
    explicit Triangle_tree(const std::vector<Triangle>& triangles);
    ~Triangle_tree();
    // The points where the line through the origin along the direction crosses the
    // triangles, each with its triangle's index (a line lying in a triangle is left
    // out), in the tree's order.
    std::vector<std::pair<Point3, std::size_t>> line_crossings(const Point3& origin, const Point3& direction) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ---- Solids

Orientation orientation(const Point3& p, const Point3& q, const Point3& r, const Point3& s);
// The corners of convex_hull_3: CGAL's hull is triangulated and may keep points inside
// its flat faces; the corners are its vertexes with at least three creased edges (a
// crease: the two triangles of the edge not coplanar).
std::vector<Point3> convex_hull_3_corners(const std::vector<Point3>& points);
// A polyhedron as the vertexes of its mesh in the mesh's order and its faces as loops of
// their indexes.
struct Polygons {
    std::vector<Point3> points;
    std::vector<std::vector<std::size_t>> faces;
};
// halfspace_intersection_3 in exact constructions (Epeck) of the half-spaces
// a x + b y + c z + d <= 0 around a point inside them all, its faces turned outward if
// they were not; the vertexes rounded to doubles.
Polygons halfspace_intersection_3(const std::vector<Plane>& planes, const Point3& inside);

}  // namespace cgalref
