// Signed distances against a brute-force reference: the nearest point of every triangle
// in long double, the sign from the face planes for convex meshes (a point is outside a
// convex solid exactly when it lies above one of its planes) and from a ray out of a
// centre for meshes that are star-shaped about it. The meshes are the ones where a search
// is easily led wrong: flattened spheres, whose neighbouring faces meet at almost no
// angle, triangulated boxes, whose flat sides are split along a diagonal that the
// perpendicular feet of corner points fall on, and flat, bumpy or far-off meshes.
#include "ISurfaceStation.h"
#include "TestMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using P = std::array<double, 3>;
using L = long double;

struct V {
    L x, y, z;
};
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator*(V a, L k) { return {a.x * k, a.y * k, a.z * k}; }
L dotL(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V toV(const P& p) { return {p[0], p[1], p[2]}; }

// The nearest point of triangle abc to p, by the regions of the triangle's features.
V nearestOnTriangle(V p, V a, V b, V c)
{
    const V ab = b - a, ac = c - a, ap = p - a;
    const L d1 = dotL(ab, ap), d2 = dotL(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const V bp = p - b;
    const L d3 = dotL(ab, bp), d4 = dotL(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const L vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const V cp = p - c;
    const L d5 = dotL(ab, cp), d6 = dotL(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const L vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const L va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const L denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

L nearestDistance(const TestMesh& m, const V& p)
{
    L best = INFINITY;
    for (const auto& tri : m.triangles) {
        const V d = p - nearestOnTriangle(p, toV(m.vertices[tri[0]]), toV(m.vertices[tri[1]]), toV(m.vertices[tri[2]]));
        best = std::min(best, dotL(d, d));
    }
    return std::sqrt(best);
}

// For a convex mesh.
double bruteForce(const TestMesh& m, const P& q)
{
    const V p = toV(q);
    L above = -INFINITY;
    for (const auto& pl : m.planes)
        above = std::max(above, pl[0] * p.x + pl[1] * p.y + pl[2] * p.z + pl[3]);
    const double distance = double(nearestDistance(m, p));
    return above > 0 ? distance : -distance;
}

V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// For a mesh that every ray from the centre leaves once: the point is inside when the
// surface lies beyond it along the ray from the centre through it.
double bruteForceAboutCentre(const TestMesh& m, const P& centre, const P& q)
{
    const V p = toV(q), c = toV(centre), ray = p - c;
    L exit = INFINITY;
    for (const auto& tri : m.triangles) {
        const V a = toV(m.vertices[tri[0]]), e1 = toV(m.vertices[tri[1]]) - a, e2 = toV(m.vertices[tri[2]]) - a;
        const V h = cross(ray, e2);
        const L det = dotL(e1, h);
        if (det == 0)
            continue;
        const V s = c - a;
        const L u = dotL(s, h) / det;
        const V qv = cross(s, e1);
        const L v = dotL(ray, qv) / det;
        const L t = dotL(e2, qv) / det;
        if (u >= 0 && v >= 0 && u + v <= 1 && t > 0)
            exit = std::min(exit, t);
    }
    const double distance = double(nearestDistance(m, p));
    return exit > 1 ? -distance : distance;
}

// Query points: random points of the mesh's box grown by a tenth, and points off the
// middle parts of edges along the sum of the two faces' normals, in and out, where the
// nearest point lies on that edge or on a face close to it.
std::vector<P> queries(const TestMesh& m, unsigned seed, size_t boxPoints, size_t edgePoints)
{
    P lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    for (const P& v : m.vertices)
        for (int i = 0; i < 3; ++i)
            lo[i] = std::min(lo[i], v[i]), hi[i] = std::max(hi[i], v[i]);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<P> out;
    for (size_t i = 0; i < boxPoints; ++i) {
        P q;
        for (int k = 0; k < 3; ++k)
            q[k] = lo[k] - 0.1 * (hi[k] - lo[k]) + 1.2 * (hi[k] - lo[k]) * u(rng);
        out.push_back(q);
    }
    const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    for (size_t i = 0; i < edgePoints; ++i) {
        const auto& e = m.edges[size_t(u(rng) * m.edges.size()) % m.edges.size()];
        const P &a = m.vertices[e[0]], &b = m.vertices[e[1]];
        const auto &n1 = m.planes[e[2]], &n2 = m.planes[e[3]];
        const double t = 0.1 + 0.8 * u(rng), off = extent * (u(rng) - 0.3) * 0.2;
        P q;
        for (int k = 0; k < 3; ++k)
            q[k] = a[k] + t * (b[k] - a[k]) + off * (n1[k] + n2[k]) / 2;
        out.push_back(q);
    }
    return out;
}

void expectBruteForce(TestMesh& m, const std::vector<P>& points, const std::string& what,
                      const std::function<double(const P&)>& reference = {})
{
    // As the system does: a box around the mesh grown on every side, so that the query
    // points around the mesh lie in it.
    P lower{INFINITY, INFINITY, INFINITY}, upper{-INFINITY, -INFINITY, -INFINITY};
    for (const P& v : m.vertices)
        for (int k = 0; k < 3; ++k)
            lower[k] = std::min(lower[k], v[k]), upper[k] = std::max(upper[k], v[k]);
    const double extent = std::max({upper[0] - lower[0], upper[1] - lower[1], upper[2] - lower[2]});
    for (int k = 0; k < 3; ++k)
        lower[k] -= 0.25 * extent, upper[k] += 0.25 * extent;
    auto distance = makeDistance();
    ASSERT_NE(distance, nullptr);
    distance->SetBox(lower.data(), upper.data());
    ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrapInBox(&m)) << what;
    std::vector<double> flat;
    for (const P& q : points)
        flat.insert(flat.end(), q.begin(), q.end());
    std::vector<double> d(points.size());
    ASSERT_TRUE(distance->Distances(d.data(), flat.data(), int(points.size()))) << what;
    const double tolerance = 1e-10 * extent;
    unsigned wrong = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const double ref = reference ? reference(points[i]) : bruteForce(m, points[i]);
        if (!(std::fabs(d[i] - ref) <= tolerance) && wrong++ < 5)
            ADD_FAILURE() << what << ": point (" << points[i][0] << ", " << points[i][1] << ", " << points[i][2]
                          << ") gives " << d[i] << ", nearest point at " << ref;
    }
    EXPECT_EQ(wrong, 0u) << what << ": wrong distances among " << points.size();
}

TEST(SurfaceBruteForceTest, FlattenedSpheresWithAlmostFlatEdges)
{
    struct Case {
        int levels;
        P scale;
        size_t boxPoints, edgePoints;
    };
    for (const Case& c : {Case{2, {5, 1, 0.05}, 3000, 3000}, Case{3, {5, 1, 0.05}, 2000, 2000},
                          Case{3, {1, 1, 0.001}, 2000, 2000}, Case{5, {5, 1, 0.05}, 300, 300}}) {
        TestMesh m = scaled(makeIcosphere(1, c.levels), c.scale);
        expectBruteForce(m, queries(m, 17 + c.levels, c.boxPoints, c.edgePoints),
                         std::to_string(m.triangles.size()) + " faces, scale " + std::to_string(c.scale[0]) + " : " +
                             std::to_string(c.scale[1]) + " : " + std::to_string(c.scale[2]));
    }
}

TEST(SurfaceBruteForceTest, BoxCornersWhoseFeetFallOnSideDiagonals)
{
    // From inside, the points (a, a, a) off each corner have their perpendicular feet on
    // the diagonals of the three sides; from outside, their nearest point is the corner.
    struct Case {
        P lower, upper;
    };
    std::vector<Case> cases{{{0, 0, 0}, {1, 1, 1}}, {{-1, -2, -3}, {2, 1, 0}}, {{0.1, 0.2, 0.3}, {0.7, 0.8, 0.9}}};
    // Boxes of random place and size: whether a foot on a diagonal rounds off both of its
    // triangles depends on the numbers.
    std::mt19937_64 rng(23);
    std::uniform_real_distribution<double> place(-3, 3), size(0.1, 5);
    for (int i = 0; i < 60; ++i) {
        Case c;
        for (int k = 0; k < 3; ++k)
            c.lower[k] = place(rng), c.upper[k] = c.lower[k] + size(rng);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        TestMesh box = makeBox(c.lower, c.upper);
        std::vector<P> points;
        for (int corner = 0; corner < 8; ++corner)
            for (double a : {-0.25, -0.1, -1e-3, 1e-6, 1e-3, 0.1, 0.125, 0.2, 0.25, 0.3, 0.4}) {
                P q;
                for (int k = 0; k < 3; ++k) {
                    const bool up = (corner >> k) & 1;
                    const double side = c.upper[k] - c.lower[k];
                    q[k] = up ? c.upper[k] - a * side : c.lower[k] + a * side;
                }
                points.push_back(q);
            }
        expectBruteForce(box, points,
                         "box from (" + std::to_string(c.lower[0]) + ", " + std::to_string(c.lower[1]) + ", " +
                             std::to_string(c.lower[2]) + ")");
    }
}

// Meshes symmetric about the plane z = 0, with vertices and edges in it, and points in
// that plane just in and out of the surface: off the vertices, off the middles of the
// edges, and at random angles. Rays from such points along x and y run through the
// edges that lie in the plane.
TEST(SurfaceBruteForceTest, PointsInAPlaneOfSymmetryThatHoldsVertices)
{
    struct Case {
        const char* name;
        double radius;
        TestMesh mesh;
    };
    std::vector<Case> cases;
    cases.push_back({"sphere of 220 stacks", 5, makeUvSphere(5, 220, 224)});
    cases.push_back({"sphere of 8 stacks", 1, makeUvSphere(1, 8, 12)});
    cases.push_back({"icosphere", 5, makeIcosphere(5, 4)});
    std::mt19937_64 rng(29);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    for (Case& c : cases) {
        std::vector<P> points;
        std::vector<P> inPlane;
        for (const P& v : c.mesh.vertices)
            if (v[2] == 0)
                inPlane.push_back(v);
        for (size_t i = 0; i < inPlane.size(); i += (inPlane.size() + 23) / 24) {
            const P& v = inPlane[i];
            const double r = std::hypot(v[0], v[1]);
            for (double f : {1.0047292, 1.0001, 0.9999, 0.995, 1.03})
                points.push_back({v[0] * f, v[1] * f, 0});
            for (double a : {1e-4, 0.37, 1.9}) {
                const double phi = std::atan2(v[1], v[0]) + a * M_PI / 224;
                for (double f : {1.0047292, 0.995})
                    points.push_back({r * f * std::cos(phi), r * f * std::sin(phi), 0});
            }
        }
        for (int i = 0; i < 100; ++i) {
            const double phi = angle(rng), r = std::hypot(c.mesh.vertices[1][0], c.mesh.vertices[1][1]);
            for (double f : {1.004, 0.996})
                points.push_back({r * f * std::cos(phi), r * f * std::sin(phi), 0});
        }
        // The point that first showed the fault, off a sphere of radius 5.
        if (c.radius == 5)
            points.push_back({-2.641087, -4.273368, 0});
        expectBruteForce(c.mesh, points, c.name);
    }
}

// Meshes that put many faces into few of the grid's cells, so that the nearest face or
// edge comes from the tree over them: flat ones with vertices on z = 0, bumpy ones that
// are not convex, and a small one far from the origin. Besides the box and edge points,
// points just off the vertices, whose nearest element is often a vertex and whose sign
// then comes from the inside test.
TEST(SurfaceBruteForceTest, FlatBumpyAndFarMeshes)
{
    // Bumps of up to a tenth of the radius, so that the mesh stays star-shaped about
    // the centre of the sphere it came from.
    auto bumpy = [](TestMesh m, const P& centre) {
        for (P& v : m.vertices) {
            const double k = 1 + 0.1 * std::sin(5 * v[0]) * std::sin(4 * v[1] + 1) * std::sin(3 * v[2] + 2);
            for (int i = 0; i < 3; ++i)
                v[i] = centre[i] + k * v[i];
        }
        m.finish();
        return m;
    };
    struct Case {
        std::string name;
        TestMesh mesh;
        bool convex;
        P centre;
    };
    std::vector<Case> cases;
    cases.push_back({"slab on z = 0", makeBox({-2, -1, 0}, {3, 1, 1e-3}), true, {0, 0, 0}});
    cases.push_back(
        {"flattened sphere with its equator on z = 0", scaled(makeUvSphere(1, 40, 64), {5, 1, 0.05}), true, {0, 0, 0}});
    cases.push_back({"bumpy sphere", bumpy(makeIcosphere(1, 4), {0, 0, 0}), false, {0, 0, 0}});
    cases.push_back({"flat bumpy sphere with its equator on z = 0",
                     scaled(bumpy(makeUvSphere(1, 30, 48), {0, 0, 0}), {4, 2, 0.02}),
                     false,
                     {0, 0, 0}});
    cases.push_back({"small bumpy sphere far off",
                     bumpy(scaled(makeIcosphere(1, 3), {0.01, 0.01, 0.01}), {1000, -2000, 3000}),
                     false,
                     {1000, -2000, 3000}});
    for (Case& c : cases) {
        std::vector<P> points = queries(c.mesh, 31, 800, 800);
        for (size_t i = 0; i < c.mesh.vertices.size(); i += 1 + c.mesh.vertices.size() / 250) {
            const P& v = c.mesh.vertices[i];
            for (double f : {1.02, 1.001, 0.999, 0.98}) {
                P q;
                for (int k = 0; k < 3; ++k)
                    q[k] = c.centre[k] + f * (v[k] - c.centre[k]);
                points.push_back(q);
            }
        }
        if (c.convex)
            expectBruteForce(c.mesh, points, c.name);
        else
            expectBruteForce(c.mesh, points, c.name,
                             [&c](const P& q) { return bruteForceAboutCentre(c.mesh, c.centre, q); });
    }
}

// Boxes whose sides are split into lattices of small triangles, and points of the lattice
// (and halfway between its points) in the box and around it: every axis ray from such a
// point runs through the lattice's vertices or diagonals, so the slanted rays decide,
// among thousands of faces. Inside answers against the box.
TEST(SurfaceBruteForceTest, InsideAtLatticePointsOfFinelySplitBoxes)
{
    struct Case {
        P lower, upper;
        int levels;
    };
    const Case cases[] = {
        {{-1, -1, -1}, {1, 1, 1}, 3}, {{-2, -1, 0}, {3, 1, 0.5}, 5}, {{0.1, -0.3, 7}, {0.4, 0.2, 7.01}, 4}};
    for (const Case& c : cases) {
        TestMesh box = split(makeBox(c.lower, c.upper), c.levels);
        const int n = 1 << c.levels;
        P lower = c.lower, upper = c.upper;
        for (int k = 0; k < 3; ++k) {
            const double grow = 0.5 * (c.upper[k] - c.lower[k]);
            lower[k] -= grow, upper[k] += grow;
        }
        auto distance = makeDistance();
        ASSERT_NE(distance, nullptr);
        distance->SetBox(lower.data(), upper.data());
        ASSERT_EQ(kSurfaceBuildOk, distance->BuildFromWrapInBox(&box));
        std::vector<double> flat;
        std::vector<bool> expected;
        for (int i = -2; i <= 2 * n + 2; i += 2)
            for (int j = -2; j <= 2 * n + 2; j += 1)
                for (int k = -1; k <= 2 * n + 1; k += (i + j) % 4 == 0 ? 1 : 2 * n) {
                    const int step[3] = {i, j, k};
                    P q;
                    for (int a = 0; a < 3; ++a)
                        q[a] =
                            step[a] == 2 * n ? c.upper[a] : c.lower[a] + (c.upper[a] - c.lower[a]) * step[a] / (2 * n);
                    bool within = true, closed = true;
                    for (int a = 0; a < 3; ++a) {
                        within = within && c.lower[a] < q[a] && q[a] < c.upper[a];
                        closed = closed && c.lower[a] <= q[a] && q[a] <= c.upper[a];
                    }
                    if (closed && !within)
                        continue;  // on the surface
                    flat.insert(flat.end(), q.begin(), q.end());
                    expected.push_back(within);
                }
        std::vector<unsigned char> in(expected.size());
        ASSERT_TRUE(distance->Inside(in.data(), flat.data(), int(in.size())));
        unsigned wrong = 0;
        for (size_t p = 0; p < in.size(); ++p)
            if (bool(in[p]) != expected[p] && wrong++ < 5)
                ADD_FAILURE() << "split box " << c.levels << ": point (" << flat[3 * p] << ", " << flat[3 * p + 1]
                              << ", " << flat[3 * p + 2] << ") should be " << (expected[p] ? "inside" : "outside");
        EXPECT_EQ(wrong, 0u) << "split box " << c.levels << ": wrong answers among " << in.size();
    }
}

}  // namespace
