// Sections, cuts and inside tests checked against CGAL: Polygon_mesh_slicer, PMP::clip
// with a closed volume, and Side_of_triangle_mesh. The hard case is a voxel surface
// (a staircase of unit cubes, its faces split into coplanar triangles) sliced through
// its lattice, where whole faces and many vertexes lie exactly on the planes.
#include "CgalReference.h"
#include "FacetMath/VelPolygonArray.h"
#include "FacetMath/solids/ConvexHull3.h"
#include "FacetMath/solids/Intersect3.h"
#include "FacetMath/solids/PolyhedronCut.h"
#include "FacetMath/solids/PolyhedronIntersection.h"
#include "FacetMath/solids/PolyhedronDoctor.h"
#include "FacetMath/solids/PolyhedronSection.h"
#include "FacetMath/solids/VertList.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <algorithm>
#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace {

using cgalref::Mesh;
namespace PMP = cgalref;
using vel::Plane3;
using vel::Vector3;
using vel::VelPolyhedron;

struct Triangles {
    std::vector<Vector3> v;
    std::vector<std::array<unsigned, 3>> t;
};

VelPolyhedron toPolyhedron(const Triangles& m)
{
    VelPolyhedron p;
    p.resizeVertexes(unsigned(m.v.size()), false);
    std::copy(m.v.begin(), m.v.end(), p.vertexes);
    p.resizeFaces(unsigned(m.t.size()), false);
    for (unsigned f = 0; f < m.t.size(); ++f) {
        p.faces[f].copyFrom(m.t[f].data(), 3);
        p.faces[f].calcPlane(p.vertexes);
    }
    p.initEdges();
    return p;
}

Mesh toMesh(const Triangles& m)
{
    std::vector<cgalref::Point3> points;
    for (const Vector3& p : m.v)
        points.emplace_back(p.x, p.y, p.z);
    std::vector<std::vector<std::size_t>> triangles;
    for (auto& t : m.t)
        triangles.push_back({t[0], t[1], t[2]});
    return Mesh(points, triangles);
}

// Unit cubes stacked to the heights 1 + (i + 2j) / 3 over an n x n grid: heights
// rise in both directions, so the surface is a closed manifold. Every exposed unit
// square becomes two triangles.
Triangles staircase(int n)
{
    auto height = [](int i, int j) { return 1 + (i + 2 * j) / 3; };
    auto filled = [&](int i, int j, int k) { return i >= 0 && j >= 0 && i < n && j < n && k >= 0 && k < height(i, j); };
    Triangles m;
    std::map<std::tuple<int, int, int>, unsigned> index;
    auto vertex = [&](int x, int y, int z) {
        auto key = std::make_tuple(x, y, z);
        auto found = index.find(key);
        if (found != index.end())
            return found->second;
        m.v.push_back(Vector3(x, y, z));
        return index[key] = unsigned(m.v.size() - 1);
    };
    const int dirs[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < height(i, j); ++k)
                for (auto& d : dirs) {
                    if (filled(i + d[0], j + d[1], k + d[2]))
                        continue;
                    // The square of the cube's side facing d, counter-clockwise seen from outside.
                    const int axis = d[0] ? 0 : d[1] ? 1 : 2, s = d[0] + d[1] + d[2];
                    const int u = (axis + 1) % 3, w = (axis + 2) % 3;
                    int c[4][3];
                    const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    for (int q = 0; q < 4; ++q) {
                        const int qq = s > 0 ? q : 3 - q;
                        int p[3] = {i, j, k};
                        p[axis] += s > 0 ? 1 : 0;
                        p[u] += corners[qq][0];
                        p[w] += corners[qq][1];
                        std::copy(p, p + 3, c[q]);
                    }
                    unsigned a = vertex(c[0][0], c[0][1], c[0][2]), b = vertex(c[1][0], c[1][1], c[1][2]);
                    unsigned e = vertex(c[2][0], c[2][1], c[2][2]), f = vertex(c[3][0], c[3][1], c[3][2]);
                    m.t.push_back({a, b, e});
                    m.t.push_back({a, e, f});
                }
    return m;
}

// Marching tetrahedra over a voxel field of two overlapping balls (values -1 inside,
// +1 outside, so every vertex is an edge midpoint with half-integer coordinates): each
// grid cube is split into the six tetrahedra about its main diagonal, which fit across
// neighbouring cubes, and the surface is a closed manifold.
Triangles marchingTetrahedra()
{
    const int n = 9;
    auto inside = [](int i, int j, int k) {
        const double a = (i - 3.2) * (i - 3.2) + (j - 4.1) * (j - 4.1) + (k - 4.0) * (k - 4.0);
        const double b = (i - 5.6) * (i - 5.6) + (j - 4.3) * (j - 4.3) + (k - 3.7) * (k - 3.7);
        return a < 6.5 || b < 5.0;
    };
    Triangles m;
    std::map<std::tuple<int, int, int>, unsigned> index;
    auto midpoint = [&](const std::array<int, 3>& p, const std::array<int, 3>& q) {
        auto key = std::make_tuple(p[0] + q[0], p[1] + q[1], p[2] + q[2]);
        auto found = index.find(key);
        if (found != index.end())
            return found->second;
        m.v.push_back(Vector3(0.5 * std::get<0>(key), 0.5 * std::get<1>(key), 0.5 * std::get<2>(key)));
        return index[key] = unsigned(m.v.size() - 1);
    };
    auto P = [](const std::array<int, 3>& p) { return Vector3(p[0], p[1], p[2]); };
    const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                for (auto& perm : perms) {
                    std::array<std::array<int, 3>, 4> t;
                    t[0] = {i, j, k};
                    for (int s = 1; s < 4; ++s) {
                        t[s] = t[s - 1];
                        if (s < 3)
                            t[s][perm[s - 1]] += 1;
                    }
                    t[3] = {i + 1, j + 1, k + 1};
                    std::vector<int> in, out;
                    for (int s = 0; s < 4; ++s)
                        (inside(t[s][0], t[s][1], t[s][2]) ? in : out).push_back(s);
                    if (in.empty() || out.empty())
                        continue;
                    Vector3 ci(0, 0, 0), co(0, 0, 0);
                    for (int s : in)
                        ci += P(t[s]) / double(in.size());
                    for (int s : out)
                        co += P(t[s]) / double(out.size());
                    auto emit = [&](unsigned a, unsigned b, unsigned c) {
                        const Vector3 nrm = (m.v[b] - m.v[a]) % (m.v[c] - m.v[a]);
                        if (nrm * (co - ci) < 0)
                            std::swap(b, c);
                        m.t.push_back({a, b, c});
                    };
                    if (in.size() == 1 || out.size() == 1) {
                        const int lone = in.size() == 1 ? in[0] : out[0];
                        std::vector<unsigned> v;
                        for (int s = 0; s < 4; ++s)
                            if (s != lone)
                                v.push_back(midpoint(t[lone], t[s]));
                        emit(v[0], v[1], v[2]);
                    } else {
                        // Two inside, two outside: the four midpoints form a parallelogram.
                        const unsigned a = midpoint(t[in[0]], t[out[0]]), b = midpoint(t[in[0]], t[out[1]]);
                        const unsigned c = midpoint(t[in[1]], t[out[1]]), d = midpoint(t[in[1]], t[out[0]]);
                        emit(a, b, c);
                        emit(a, c, d);
                    }
                }
    return m;
}

// A random convex solid, triangulated.
Triangles randomConvex(unsigned n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<Vector3> pts(n);
    for (auto& p : pts)
        p = Vector3(u(rng), u(rng), 0.5 * u(rng));
    VelPolyhedron hull;
    vel::convexHull(pts.data(), n, hull);
    Triangles m;
    m.v.assign(hull.vertexes, hull.vertexes + hull.nVertexes);
    for (unsigned f = 0; f < hull.nFaces; ++f)
        m.t.push_back({hull.faces[f][0], hull.faces[f][1], hull.faces[f][2]});
    return m;
}

// Volume from the vertexes and loops alone (fans of signed tetrahedra), so that cap
// planes with normals of any length do not enter the measure.
double loopVolume(const VelPolyhedron& p)
{
    double v = 0;
    for (unsigned f = 0; f < p.nFaces; ++f)
        for (unsigned k = 1; k + 1 < p.faces[f].count; ++k) {
            const Vector3 &a = p.vertexes[p.faces[f][0]], &b = p.vertexes[p.faces[f][k]],
                          &c = p.vertexes[p.faces[f][k + 1]];
            v += a * (b % c);
        }
    return v / 6;
}

double polylineLength(const std::vector<Vector3>& p, bool closed)
{
    double L = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        L += (p[i + 1] - p[i]).length();
    if (closed && p.size() > 1)
        L += (p.front() - p.back()).length();
    return L;
}

std::vector<Plane3> planesFor(bool lattice)
{
    std::vector<Plane3> planes;
    if (lattice)
        for (double z : {1.0, 2.0, 2.5, 3.0})
            planes.push_back(Plane3(Vector3(0, 0, 1), -z));
    for (double d : {-0.1, -2.0, -5.0})
        planes.push_back(Plane3(Vector3(1, 1, 1), d));
    planes.push_back(Plane3(Vector3(0.3, -0.7, 0.2), -0.05));
    planes.push_back(Plane3(Vector3(1, 0, 0), lattice ? -3.0 : 0.2));
    return planes;
}

class CgalSolidsTest : public ::testing::TestWithParam<int> {
protected:
    Triangles mesh() const
    {
        return GetParam() == -1   ? staircase(6)
               : GetParam() == -2 ? marchingTetrahedra()
                                  : randomConvex(200, unsigned(GetParam()));
    }
    bool lattice() const { return GetParam() < 0; }
};

TEST_P(CgalSolidsTest, SectionsMatchPolygonMeshSlicer)
{
    const Triangles m = mesh();
    const VelPolyhedron p = toPolyhedron(m);
    Mesh cm = toMesh(m);
    cgalref::Slicer slicer(cm);
    for (const Plane3& plane : planesFor(lattice())) {
        // Planes that hold whole faces: the slicer reports the outlines of those faces as
        // well, unlike a section; such sections are checked by area and by the cut volumes.
        bool holdsFace = false;
        for (auto& t : m.t)
            holdsFace |= plane.value(m.v[t[0]]) == 0 && plane.value(m.v[t[1]]) == 0 && plane.value(m.v[t[2]]) == 0;
        if (holdsFace)
            continue;
        vel::VelPolygon3Array contours;
        ASSERT_TRUE(vel::intersectPolyhedronPlane(p, plane, contours));
        const std::vector<std::vector<cgalref::Point3>> polylines =
            slicer({plane.norm.x, plane.norm.y, plane.norm.z, plane.dist});
        double ours = 0, theirs = 0;
        for (unsigned i = 0; i < contours.count; ++i)
            ours += polylineLength(std::vector<Vector3>(contours[i].begin(), contours[i].end()), true);
        for (auto& pl : polylines) {
            std::vector<Vector3> q;
            for (auto& pt : pl)
                q.push_back(Vector3(pt.x(), pt.y(), pt.z()));
            theirs += polylineLength(q, false);  // closed CGAL polylines repeat their first point
        }
        EXPECT_EQ(contours.count, polylines.size()) << plane.norm.x << " " << plane.dist;
        EXPECT_NEAR(ours, theirs, 1e-9 * (1 + theirs)) << plane.dist;
    }
}

// Planes through whole faces of the staircase: the section outlines the columns that
// reach the plane, which is counted from the heights.
TEST(CgalSolidsLattice, SectionOnFacePlanesHasTheColumnArea)
{
    const VelPolyhedron p = toPolyhedron(staircase(6));
    for (int z = 1; z <= 4; ++z) {
        vel::VelPolygon3Array contours;
        ASSERT_TRUE(vel::intersectPolyhedronPlane(p, Plane3(Vector3(0, 0, 1), -z), contours));
        double area = 0;
        for (unsigned i = 0; i < contours.count; ++i) {
            Vector3 a(0, 0, 0);
            for (unsigned k = 0; k < contours[i].count; ++k)
                a += contours[i][k] % contours[i][(k + 1) % contours[i].count];
            area += a.z / 2;
        }
        int columns = 0;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                columns += 1 + (i + 2 * j) / 3 >= z;
        EXPECT_DOUBLE_EQ(area, columns) << z;
    }
}

// On meshes with vertexes and faces on the planes, the section is the same for any
// order of the faces (contours compared as cyclic sequences, in any order).
TEST_P(CgalSolidsTest, SectionsDoNotDependOnFaceOrder)
{
    Triangles m = mesh();
    const VelPolyhedron p = toPolyhedron(m);
    auto loops = [](const VelPolyhedron& q, const Plane3& plane) {
        vel::VelPolygon3Array contours;
        EXPECT_TRUE(vel::intersectPolyhedronPlane(q, plane, contours));
        std::vector<std::vector<std::array<double, 3>>> out;
        for (unsigned i = 0; i < contours.count; ++i) {
            std::vector<std::array<double, 3>> c;
            for (const Vector3& v : contours[i])
                c.push_back({v.x, v.y, v.z});
            std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
            out.push_back(c);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    std::mt19937 rng(11);
    std::shuffle(m.t.begin(), m.t.end(), rng);
    const VelPolyhedron q = toPolyhedron(m);
    for (const Plane3& plane : planesFor(lattice()))
        EXPECT_EQ(loops(p, plane), loops(q, plane)) << plane.dist;
}

TEST_P(CgalSolidsTest, CutVolumesMatchClip)
{
    const Triangles m = mesh();
    const VelPolyhedron p = toPolyhedron(m);
    for (const Plane3& plane : planesFor(lattice())) {
        VelPolyhedron cut;
        unsigned index;
        ASSERT_TRUE(vel::cutPolyhedron(p, plane, cut, index, false)) << plane.dist;
        Mesh cm = toMesh(m);
        PMP::clip(cm, {plane.norm.x, plane.norm.y, plane.norm.z, plane.dist});
        const double ref = cm.number_of_faces() ? PMP::volume(cm) : 0.0;
        EXPECT_NEAR(loopVolume(cut), ref, 1e-9 * (1 + std::fabs(ref))) << plane.dist;
        for (unsigned e = 0; e < cut.nEdges; ++e)
            ASSERT_TRUE(cut.edges[e].face0 < cut.nFaces && cut.edges[e].face1 < cut.nFaces)
                << "open cut " << plane.dist;
    }
}

TEST_P(CgalSolidsTest, InsideTestsMatchSideOfTriangleMesh)
{
    const Triangles m = mesh();
    const VelPolyhedron p = toPolyhedron(m);
    Mesh cm = toMesh(m);
    const cgalref::Mesh_queries side(cm);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1.2, 7.2);
    const double scale = lattice() ? 1.0 : 1.0 / 6.0;
    for (int i = 0; i < 400; ++i) {
        const Vector3 q(u(rng) * scale, u(rng) * scale, u(rng) * scale * (lattice() ? 0.6 : 1.0));
        const bool ref = side.side({q.x, q.y, q.z}) != cgalref::ON_UNBOUNDED_SIDE;
        EXPECT_EQ(vel::isInside(p, q), ref) << q.x << " " << q.y << " " << q.z;
    }
}

Triangles shifted(Triangles m, const Vector3& s)
{
    for (auto& p : m.v)
        p += s;
    return m;
}

// Common solids of random convex pairs and of two offset staircases against the volume
// of CGAL's corefinement.
TEST(CgalSolidsPairs, IntersectionVolumesMatchCorefinement)
{
    std::vector<std::pair<Triangles, Triangles>> pairs;
    for (unsigned seed = 10; seed < 16; ++seed)
        pairs.emplace_back(randomConvex(60, seed), shifted(randomConvex(60, seed + 100), Vector3(0.3, -0.2, 0.1)));
    pairs.emplace_back(staircase(5), shifted(staircase(5), Vector3(1.5, 0.5, 0.25)));
    for (size_t i = 0; i < pairs.size(); ++i) {
        const VelPolyhedron a = toPolyhedron(pairs[i].first), b = toPolyhedron(pairs[i].second);
        VelPolyhedron out;
        ASSERT_TRUE(vel::intersectPolyhedrons(a, b, out));
        Mesh ma = toMesh(pairs[i].first), mb = toMesh(pairs[i].second), mc;
        ASSERT_TRUE(PMP::corefine_and_compute_intersection(ma, mb, mc));
        const double ref = PMP::volume(mc);
        EXPECT_NEAR(loopVolume(out), ref, 1e-9 * (1 + ref)) << i;
        for (unsigned e = 0; e < out.nEdges; ++e)
            ASSERT_TRUE(out.edges[e].face0 < out.nFaces && out.edges[e].face1 < out.nFaces) << "open result " << i;
    }
}

// The linked solid cut by the same planes, one after the other from a fresh copy and
// then all in sequence: volumes against CGAL's clip, every edge between two faces.
TEST_P(CgalSolidsTest, LinkedSolidCutsMatchClip)
{
    const Triangles m = mesh();
    const VelPolyhedron p = toPolyhedron(m);
    Mesh all = toMesh(m);
    VertList sequence, pool;
    buildSolid(p, sequence);
    for (const Plane3& plane : planesFor(lattice())) {
        const cgalref::Plane cp{plane.norm.x, plane.norm.y, plane.norm.z, plane.dist};
        Mesh cm = toMesh(m);
        PMP::clip(cm, cp);
        PMP::clip(all, cp);
        for (int pass = 0; pass < 2; ++pass) {
            VertList solid;
            if (pass == 0)
                buildSolid(p, solid);
            VertList& s = pass == 0 ? solid : sequence;
            s.cut(plane, &pool);
            VelPolyhedron out;
            s.toPolyhedron(out);
            const Mesh& ref = pass == 0 ? cm : all;
            const double v = ref.number_of_faces() ? PMP::volume(ref) : 0.0;
            EXPECT_NEAR(loopVolume(out), v, 1e-9 * (1 + std::fabs(v))) << plane.dist << " pass " << pass;
            for (unsigned e = 0; e < out.nEdges; ++e)
                ASSERT_TRUE(out.edges[e].face0 < out.nFaces && out.edges[e].face1 < out.nFaces &&
                            out.edges[e].face0 != out.edges[e].face1)
                    << "open cut " << plane.dist << " pass " << pass;
        }
    }
}

// The outline of a turned convex solid is the convex hull of its projected vertexes.
TEST(CgalSolidsOutline, ConvexOutlineIsTheHullOfTheProjection)
{
    using P2 = cgalref::Point2;
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const VelPolyhedron p = toPolyhedron(randomConvex(150, seed));
        const vel::Conform3 t(vel::Spin3(Vector3(1, seed, 2), 0.3 * seed), Vector3(0.5, -1, 2), 1.5);
        vel::VelPolygon out;
        vel::projectPolyhedronYZ(p, t, out);
        std::vector<P2> pts;
        for (unsigned i = 0; i < p.nVertexes; ++i) {
            const Vector3 q = t(p.vertexes[i]);
            pts.emplace_back(q.y, q.z);
        }
        const std::vector<P2> hull = cgalref::convex_hull_2(pts);
        double area = 0;
        for (size_t i = 0; i < hull.size(); ++i) {
            const P2& a = hull[i];
            const P2& b = hull[(i + 1) % hull.size()];
            area += a.x() * b.y() - a.y() * b.x();
        }
        area /= 2;
        ASSERT_GE(out.count, 3u) << seed;
        EXPECT_NEAR(std::fabs(out.area()), area, 1e-4 * area) << seed;
        EXPECT_LE(out.count, hull.size()) << seed;
        // Every outline point is a hull point.
        for (const vel::Vector2& q : out) {
            double best = 1e300;
            for (const P2& h : hull)
                best = std::min(best, std::hypot(h.x() - q.x, h.y() - q.y));
            EXPECT_LT(best, 1e-9) << seed;
        }
    }
}

// Squares of the staircase taken out (both triangles of a square): the doctor closes every hole
// and the volume is CGAL's volume of the whole surface; a marching-tetrahedra surface
// with single triangles missing comes out closed.
TEST(CgalSolidsDoctor, HolesInLatticeSurfacesAreClosed)
{
    Triangles m = staircase(6);
    const double whole = PMP::volume(toMesh(m));
    Triangles holed = m;
    holed.t.clear();
    // Only squares facing up go, so that holes of neighbouring squares stay flat (a
    // bent hole is closed by triangles across its bend, which changes the volume).
    unsigned up = 0;
    for (size_t i = 0; i + 1 < m.t.size(); i += 2) {
        const auto& t = m.t[i];
        const bool facesUp = ((m.v[t[1]] - m.v[t[0]]) % (m.v[t[2]] - m.v[t[0]])).z > 0;
        if (facesUp && up++ % 3 == 1)
            continue;
        holed.t.push_back(m.t[i]);
        holed.t.push_back(m.t[i + 1]);
    }
    ASSERT_LT(holed.t.size(), m.t.size());
    VelPolyhedron out;
    vel::doctorPolyhedron(toPolyhedron(holed), out);
    EXPECT_NEAR(loopVolume(out), whole, 1e-9 * whole);
    for (unsigned e = 0; e < out.nEdges; ++e)
        ASSERT_TRUE(out.edges[e].face0 < out.nFaces && out.edges[e].face1 < out.nFaces) << "open";

    Triangles mt = marchingTetrahedra();
    Triangles gaps = mt;
    gaps.t.clear();
    for (size_t i = 0; i < mt.t.size(); ++i)
        if (i % 41 != 5)
            gaps.t.push_back(mt.t[i]);
    vel::doctorPolyhedron(toPolyhedron(gaps), out);
    for (unsigned e = 0; e < out.nEdges; ++e)
        ASSERT_TRUE(out.edges[e].face0 < out.nFaces && out.edges[e].face1 < out.nFaces) << "open";
    const double ref = PMP::volume(toMesh(mt));
    // Each gap is a flat triangle filled by itself.
    EXPECT_NEAR(loopVolume(out), ref, 1e-9 * ref);
}

INSTANTIATE_TEST_SUITE_P(Meshes, CgalSolidsTest, ::testing::Values(-1, -2, 1, 2, 3));

}  // namespace
