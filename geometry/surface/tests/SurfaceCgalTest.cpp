// Signed distances and inside tests of the surface library against CGAL's AABB tree and
// Side_of_triangle_mesh, on closed meshes of different character: a box (axis-aligned
// faces, so axis rays run along diagonals), a brilliant-cut stone made from its facet
// planes (many coplanar triangles and sharp creases) and a voxel isosurface sphere
// (slivers and nearly flat creases).
#include "CgalReference.h"
#include "ISurfaceStation.h"
#include "TestMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using Point = cgalref::Point3;
using Mesh = cgalref::Mesh;
namespace PMP = cgalref;
using P = std::array<double, 3>;

const double kPi = 3.141592653589793;

Mesh toCgal(const TestMesh& m)
{
    std::vector<Point> points;
    for (const P& v : m.vertices)
        points.emplace_back(v[0], v[1], v[2]);
    std::vector<std::vector<std::size_t>> polygons;
    for (const auto& t : m.triangles)
        polygons.push_back({std::size_t(t[0]), std::size_t(t[1]), std::size_t(t[2])});
    return PMP::polygon_soup_to_polygon_mesh(points, polygons);
}

// Faces of a convex polyhedron are convex polygons: each is split as a fan.
TestMesh fromConvexCgal(const cgalref::Polygons& mesh)
{
    TestMesh m;
    for (const Point& p : mesh.points)
        m.vertices.push_back({p.x(), p.y(), p.z()});
    for (const std::vector<std::size_t>& face : mesh.faces) {
        std::vector<std::int32_t> loop;
        for (std::size_t v : face)
            loop.push_back(static_cast<std::int32_t>(v));
        // The facet's own plane (Newell's normal of the whole polygon): the slivers of a fan
        // from nearly coincident corners have no reliable normal of their own.
        P n{0, 0, 0};
        for (size_t i = 0; i < loop.size(); ++i) {
            const P& a = m.vertices[loop[i]];
            const P& b = m.vertices[loop[(i + 1) % loop.size()]];
            n[0] += (a[1] - b[1]) * (a[2] + b[2]);
            n[1] += (a[2] - b[2]) * (a[0] + b[0]);
            n[2] += (a[0] - b[0]) * (a[1] + b[1]);
        }
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const P& a = m.vertices[loop[0]];
        const std::array<double, 4> plane{n[0] / length, n[1] / length, n[2] / length,
                                          -(n[0] * a[0] + n[1] * a[1] + n[2] * a[2]) / length};
        for (size_t i = 1; i + 1 < loop.size(); ++i) {
            m.triangles.push_back({loop[0], loop[i], loop[i + 1]});
            m.planes.push_back(plane);
        }
    }
    m.finish(true);
    return m;
}

// A round brilliant of girdle radius 1 as the intersection of the half-spaces below its
// facet planes: table, 8 stars, 8 bezels and 16 upper girdle facets on the crown, a
// 32-sided girdle, 16 lower girdle facets and 8 pavilion mains.
TestMesh makeBrilliant()
{
    // Many facet planes of a brilliant meet in one point; only exact constructions place
    // those corners reliably.
    std::vector<cgalref::Plane> planes;
    const double halfGirdle = 0.015;
    // A facet inclined by `angle` from the girdle plane, facing azimuth `azimuth`, through
    // the point at `radius` and height `z` (up = +1 for the crown, -1 for the pavilion).
    auto facet = [&](double azimuth, double angle, double radius, double z, int up) {
        const double nx = std::sin(angle) * std::cos(azimuth), ny = std::sin(angle) * std::sin(azimuth);
        const double nz = up * std::cos(angle);
        planes.push_back({nx, ny, nz, -(nx * radius * std::cos(azimuth) + ny * radius * std::sin(azimuth) + nz * z)});
    };
    const double crown = 34.5 * kPi / 180, pavilion = 40.75 * kPi / 180;
    const double tableHeight = halfGirdle + (1 - 0.57) * std::tan(crown);
    planes.push_back({0, 0, 1, -tableHeight});
    for (int k = 0; k < 8; ++k) {
        facet(k * kPi / 4, crown, 1, halfGirdle, 1);                       // bezel
        facet((k + 0.5) * kPi / 4, 22 * kPi / 180, 0.57, tableHeight, 1);  // star
        facet(k * kPi / 4, pavilion, 1, -halfGirdle, -1);                  // pavilion main
    }
    for (int k = 0; k < 16; ++k) {
        facet((k + 0.5) * kPi / 8, crown + 8 * kPi / 180, 1, halfGirdle, 1);         // upper girdle
        facet((k + 0.5) * kPi / 8, pavilion + 1.5 * kPi / 180, 1, -halfGirdle, -1);  // lower girdle
    }
    for (int k = 0; k < 32; ++k)
        facet(k * kPi / 16, kPi / 2, 1.0 + 1e-3 * (k % 2), 0, 1);  // girdle
    return fromConvexCgal(cgalref::halfspace_intersection_3(planes, Point(0, 0, 0)));
}

struct Reference {
    explicit Reference(const TestMesh& m) : queries(toCgal(m)) {}
    double signedDistance(const P& p, bool& inside) const
    {
        const Point q(p[0], p[1], p[2]);
        inside = queries.side(q) == cgalref::ON_BOUNDED_SIDE;
        const double d = std::sqrt(queries.squared_distance(q));
        return inside ? -d : d;
    }
    cgalref::Mesh_queries queries;
};

// Points spread over the cube, and points just off the mesh's vertices and edge
// midpoints, where the nearest element is an edge or a corner.
std::vector<P> samplePoints(const TestMesh& mesh, const double lower[3], const double upper[3], int count,
                            double offset)
{
    std::mt19937_64 engine(42);
    std::uniform_real_distribution<double> unit(0, 1), signedUnit(-1, 1);
    std::vector<P> points;
    for (int i = 0; i < count; ++i)
        points.push_back({lower[0] + (upper[0] - lower[0]) * unit(engine),
                          lower[1] + (upper[1] - lower[1]) * unit(engine),
                          lower[2] + (upper[2] - lower[2]) * unit(engine)});
    for (int i = 0; i < count; ++i) {
        const auto& e = mesh.edges[engine() % mesh.edges.size()];
        const P& a = mesh.vertices[e[0]];
        const P& b = mesh.vertices[e[1]];
        const double t = (i % 3 == 0) ? 0.0 : 0.5;
        points.push_back({a[0] + t * (b[0] - a[0]) + offset * signedUnit(engine),
                          a[1] + t * (b[1] - a[1]) + offset * signedUnit(engine),
                          a[2] + t * (b[2] - a[2]) + offset * signedUnit(engine)});
    }
    return points;
}

void expectMatchesCgal(ISurfaceDistance64& distance, const Reference& reference, const std::vector<P>& points)
{
    std::vector<double> d(points.size());
    std::vector<unsigned char> in(points.size());
    ASSERT_TRUE(distance.Distances(d.data(), points[0].data(), static_cast<int>(points.size())));
    ASSERT_TRUE(distance.Inside(in.data(), points[0].data(), static_cast<int>(points.size())));
    int failures = 0;
    for (size_t i = 0; i < points.size() && failures < 10; ++i) {
        bool inside = false;
        const double expected = reference.signedDistance(points[i], inside);
        const bool clear = std::fabs(expected) > 1e-7;  // the side of points on the surface is moot
        const bool agrees =
            std::fabs(std::fabs(expected) - std::fabs(d[i])) < 1e-9 * std::max(1.0, std::fabs(expected)) &&
            (!clear || (expected < 0) == (d[i] < 0)) && (!clear || inside == (in[i] == 1));
        if (!agrees) {
            ++failures;
            ADD_FAILURE() << "point " << i << " (" << points[i][0] << ", " << points[i][1] << ", " << points[i][2]
                          << "): distance " << d[i] << " inside " << int(in[i]) << ", CGAL " << expected << " inside "
                          << inside;
        }
    }
}

// The grid over the mesh in a cube around it with some room, as callers set it.
void checkMesh(TestMesh& mesh, double offset)
{
    const Reference reference(mesh);
    auto distance = makeDistance();
    ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrap(&mesh));
    double lower[3], upper[3];
    distance->GetBox(lower, upper);
    const double room = 0.2 * (upper[0] - lower[0]);
    for (int k = 0; k < 3; ++k) {
        lower[k] -= room;
        upper[k] += room;
    }
    distance->SetBox(lower, upper);
    ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrapInBox(&mesh));
    distance->GetBox(lower, upper);
    expectMatchesCgal(*distance, reference, samplePoints(mesh, lower, upper, 1500, offset));
}

TEST(SurfaceAgainstCgal, Box)
{
    TestMesh box = makeBox({-1, 0.5, 2}, {1.5, 1.25, 4});
    checkMesh(box, 0.01);
}

TEST(SurfaceAgainstCgal, BrilliantFromFacetPlanes)
{
    TestMesh stone = makeBrilliant();
    ASSERT_GT(stone.triangles.size(), 150u);
    checkMesh(stone, 0.005);
}

TEST(SurfaceAgainstCgal, IsosurfaceSphere)
{
    TestMesh sphere = makeIsosurfaceSphere({0.013, -0.021, 0.007}, 1.0, 14);
    ASSERT_GT(sphere.triangles.size(), 1000u);
    checkMesh(sphere, 0.02);
}

// The cavity analysis's use: a cube around two polyhedra grown by 1, a grid over one of
// them, and the distances of the other one's vertices.
TEST(SurfaceAgainstCgal, VerticesOfOneStoneAgainstAnother)
{
    TestMesh stone = makeBrilliant();
    TestMesh sphere = makeIsosurfaceSphere({0.05, 0.02, -0.1}, 0.9, 10);
    double lower[3] = {1e300, 1e300, 1e300}, upper[3] = {-1e300, -1e300, -1e300};
    for (const TestMesh* m : {&stone, &sphere})
        for (const P& v : m->vertices)
            for (int k = 0; k < 3; ++k) {
                lower[k] = std::min(lower[k], v[k] - 1);
                upper[k] = std::max(upper[k], v[k] + 1);
            }
    auto distance = makeDistance();
    distance->SetBox(lower, upper);
    ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrapInBox(&stone));
    expectMatchesCgal(*distance, Reference(stone), sphere.vertices);
}

// A small polyhedron in one corner of a large cube: most points are farther from it
// than the blocks around them reach.
TEST(SurfaceAgainstCgal, FarFromASmallPolyhedron)
{
    TestMesh ball = makeIcosphere(0.5, 2);
    for (P& v : ball.vertices)
        for (double& c : v)
            c += 0.6;
    ball.finish();
    const double lower[3] = {0, 0, 0}, upper[3] = {20, 20, 20};
    auto distance = makeDistance();
    distance->SetBox(lower, upper);
    ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrapInBox(&ball));
    double cube[6];
    distance->GetBox(cube, cube + 3);
    expectMatchesCgal(*distance, Reference(ball), samplePoints(ball, cube, cube + 3, 1000, 0.01));
}

}  // namespace
