// The reducer library as shipped beside the program, beside CGAL's own edge
// collapse with its Garland-Heckbert plane policies and the same stop on the
// same surfaces: the reduced vertices and triangles must be the very same, bit
// for bit, on closed surfaces of several kinds and on one with a border, whose
// edges carry the policies' border weight.
#include "IPelluxReducer.h"

#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/GarlandHeckbert_plane_policies.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace SMS = CGAL::Surface_mesh_simplification;

struct Surface {
    std::vector<double> coordinates;
    std::vector<unsigned> triangles;
};

// A grid of u by v squares of two triangles over a parameter rectangle, the
// point of each grid place from place(i, j); wrapped in either direction or
// not, so that a torus is closed and a sheet has a border.
Surface Grid(int u, int v, bool wrap, const std::function<std::array<double, 3>(int, int)>& place)
{
    Surface s;
    const int columns = wrap ? u : u + 1, rows = wrap ? v : v + 1;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            const auto p = place(i, j);
            s.coordinates.insert(s.coordinates.end(), p.begin(), p.end());
        }
    auto at = [&](int i, int j) { return static_cast<unsigned>((i % columns) * rows + j % rows); };
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j)
            s.triangles.insert(s.triangles.end(),
                               {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    return s;
}

Surface BumpyTorus()
{
    return Grid(96, 48, true, [](int i, int j) {
        const double a = 2 * M_PI * i / 96, b = 2 * M_PI * j / 48;
        const double r = 3 * (1 + 0.05 * std::sin(7 * a) * std::cos(5 * b));
        return std::array<double, 3>{(10 + r * std::cos(b)) * std::cos(a), (10 + r * std::cos(b)) * std::sin(a),
                                     r * std::sin(b)};
    });
}

// A torus whose cross-section is a square: flat sides in the axes' planes,
// whose quadrics hold exact zeros of both signs.
Surface SquareTorus()
{
    return Grid(64, 32, true, [](int i, int j) {
        const double a = 2 * M_PI * i / 64, t = j / 8.0;
        const int side = j / 8;
        const double f = t - side;
        const double x[4] = {-1 + 2 * f, 1, 1 - 2 * f, -1}, z[4] = {-1, -1 + 2 * f, 1, 1 - 2 * f};
        const double r = 6 + 2 * x[side];
        return std::array<double, 3>{r * std::cos(a), r * std::sin(a), 2 * z[side]};
    });
}

// A wavy sheet: a surface with a border.
Surface Sheet()
{
    return Grid(60, 40, false, [](int i, int j) {
        return std::array<double, 3>{0.25 * i, 0.25 * j, 0.4 * std::sin(0.3 * i) * std::cos(0.2 * j)};
    });
}

struct Reduced {
    std::vector<double> coordinates;
    std::vector<unsigned> triangles;
};

Reduced FromLibrary(const Surface& s, double accuracy)
{
    const char* folder = std::getenv("QVL_BIN_DIR");
    EXPECT_NE(folder, nullptr);
    void* library = dlopen((std::string(folder ? folder : ".") + "/libPelluxReducer.so").c_str(), RTLD_NOW);
    EXPECT_NE(library, nullptr) << dlerror();
    if (library == nullptr)
        return {};
    auto make = reinterpret_cast<pellux::MakeStationFunction>(dlsym(library, "MakeStation"));
    pellux::IReducerStation* station = make();
    void* object = nullptr;
    EXPECT_TRUE(station->Query(&pellux::kReducerId, &object));
    auto* reducer = static_cast<pellux::ISimplygon*>(object);
    Reduced r;
    EXPECT_EQ(
        0, reducer->CreateObject(static_cast<int>(s.coordinates.size() / 3), static_cast<int>(s.triangles.size() / 3),
                                 s.coordinates.data(), s.triangles.data()));
    EXPECT_EQ(0, reducer->ReducerInitialize(2, 1.0, nullptr));
    EXPECT_EQ(0, reducer->Reduce(12, 0, accuracy));
    r.coordinates.resize(3 * static_cast<std::size_t>(reducer->GetReducedVertexCount()));
    r.triangles.resize(3 * static_cast<std::size_t>(reducer->GetReducedTriangleCount()));
    reducer->GetReducedVertices(r.coordinates.data());
    reducer->GetReducedIndices(r.triangles.data());
    reducer->Release();
    station->Release();
    return r;
}

struct Stop {
    double limit;
    template <class Profile>
    bool operator()(const double& cost, const Profile&, std::size_t, std::size_t current) const
    {
        return cost > limit || current == 0;
    }
};

Reduced FromCgal(const Surface& s, double accuracy)
{
    Mesh mesh;
    for (std::size_t k = 0; k < s.coordinates.size(); k += 3)
        mesh.add_vertex(Kernel::Point_3(s.coordinates[k], s.coordinates[k + 1], s.coordinates[k + 2]));
    for (std::size_t k = 0; k < s.triangles.size(); k += 3)
        EXPECT_NE(Mesh::null_face(),
                  mesh.add_face(Mesh::Vertex_index(s.triangles[k]), Mesh::Vertex_index(s.triangles[k + 1]),
                                Mesh::Vertex_index(s.triangles[k + 2])));
    SMS::GarlandHeckbert_plane_policies<Mesh, Kernel> policies(mesh);
    SMS::edge_collapse(mesh, Stop{accuracy * accuracy},
                       CGAL::parameters::get_cost(policies.get_cost()).get_placement(policies.get_placement()));
    mesh.collect_garbage();
    Reduced r;
    for (Mesh::Vertex_index v : mesh.vertices())
        r.coordinates.insert(r.coordinates.end(), {mesh.point(v).x(), mesh.point(v).y(), mesh.point(v).z()});
    for (Mesh::Face_index f : mesh.faces())
        for (Mesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh))
            r.triangles.push_back(static_cast<unsigned>(v.idx()));
    return r;
}

TEST(Reducer, GivesTheVerticesAndTrianglesOfCgalsPlanePolicies)
{
    const struct {
        const char* name;
        Surface surface;
        double accuracy;
    } cases[] = {
        {"bumpy torus", BumpyTorus(), 0.02},
        {"bumpy torus, coarse", BumpyTorus(), 0.3},
        {"square torus", SquareTorus(), 0.01},
        {"sheet with a border", Sheet(), 0.05},
    };
    for (const auto& c : cases) {
        const Reduced ours = FromLibrary(c.surface, c.accuracy), theirs = FromCgal(c.surface, c.accuracy);
        EXPECT_LT(theirs.triangles.size(), c.surface.triangles.size()) << c.name;
        EXPECT_EQ(ours.triangles, theirs.triangles) << c.name;
        ASSERT_EQ(ours.coordinates.size(), theirs.coordinates.size()) << c.name;
        EXPECT_EQ(0, std::memcmp(ours.coordinates.data(), theirs.coordinates.data(),
                                 ours.coordinates.size() * sizeof(double)))
            << c.name;
    }
}

}  // namespace
