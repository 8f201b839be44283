// The 3D hull on clouds where rounding decides: thin slabs, integer grids with points
// inside the hull faces, flat boxes. The reference is CGAL's convex_hull_3 over exact
// predicates, with CGAL's exact orientation.
//
// The hull counts a point less than 1e-12 of the extent above a face as inside, so a
// corner of the exact hull that close to it may be left out. What must hold: the hull is
// convex as isConvex reads it, every vertex is a corner of the exact hull, and no point
// lies outside the hull by more than that tolerance. Refitted planes and edge
// flips alone fail this: in slabs 1e-11 and 2e-12 thick, and in a slab 1e-10 thick
// tilted out of the axes, points within the tolerance of a triangle's plane but far
// beyond the triangle are dropped and stay outside by up to some two hundred times the
// tolerance, and the hulls fail isConvex; on the grids a point inside a face, inserted
// before the face's corners, stays a vertex.
#include "CgalReference.h"
#include "FacetMath/solids/ConvexHull3.h"
#include "FacetMath/solids/PolyhedronBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace vel;

namespace {

using Key = std::tuple<double, double, double>;

Key key(const Vector3& v) { return Key(v.x, v.y, v.z); }

int orient(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d)
{
    return int(cgalref::orientation(cgalref::Point3(a.x, a.y, a.z), cgalref::Point3(b.x, b.y, b.z),
                                    cgalref::Point3(c.x, c.y, c.z), cgalref::Point3(d.x, d.y, d.z)));
}

// The distance from p to the triangle a, b, c: to its plane where the foot falls inside
// it, else to the nearest of its sides.
double triangleDistance(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p)
{
    const Vector3 n = (b - a) % (c - a);
    const Vector3 corners[3] = {a, b, c};
    bool inside = true;
    for (unsigned k = 0; k < 3; ++k)
        inside &= ((corners[(k + 1) % 3] - corners[k]) % (p - corners[k])) * n >= 0;
    if (inside)
        return std::fabs((p - a) * n) / n.length();
    double best = 1e300;
    for (unsigned k = 0; k < 3; ++k) {
        const Vector3 &u = corners[k], d = corners[(k + 1) % 3] - u;
        const double t = std::clamp(((p - u) * d) / d.qmod(), 0.0, 1.0);
        best = std::min(best, (p - (u + d * t)).length());
    }
    return best;
}

std::vector<Key> referenceCorners(const std::vector<Vector3>& points)
{
    std::vector<cgalref::Point3> p;
    for (const Vector3& v : points)
        p.emplace_back(v.x, v.y, v.z);
    // CGAL's hull is triangulated and may keep points inside its flat faces; the corners
    // are the vertexes that no plane through their neighbours passes, found the same way
    // as below: at least three creased edges.
    std::vector<Key> corners;
    for (const cgalref::Point3& v : cgalref::convex_hull_3_corners(p))
        corners.emplace_back(v.x(), v.y(), v.z());
    std::sort(corners.begin(), corners.end());
    return corners;
}

// Checks the hull of the points against the reference: convex, every vertex a corner of
// the exact hull used by a face, no point outside by more than the tolerance (a point
// outside lies above the face that the ray to it from the vertexes' centre crosses, and
// its distance is to the nearest face), Euler's formula.
void expectHull(const std::vector<Vector3>& points, const std::string& what)
{
    SCOPED_TRACE(what);
    VelPolyhedron hull;
    convexHull(points.data(), unsigned(points.size()), hull);
    ASSERT_GT(hull.nFaces, 3u);
    EXPECT_TRUE(isConvex(hull));
    std::vector<bool> used(hull.nVertexes, false);
    for (unsigned f = 0; f < hull.nFaces; ++f) {
        ASSERT_EQ(hull.faces[f].count, 3u);
        for (unsigned k = 0; k < 3; ++k)
            used[hull.faces[f].index[k]] = true;
    }
    const std::vector<Key> corners = referenceCorners(points);
    unsigned noCorner = 0;
    for (unsigned v = 0; v < hull.nVertexes; ++v) {
        EXPECT_TRUE(used[v]) << "vertex " << v << " is used by no face";
        noCorner += !std::binary_search(corners.begin(), corners.end(), key(hull.vertexes[v]));
    }
    EXPECT_EQ(noCorner, 0u) << "vertexes that are no corners of the exact hull";
    EXPECT_EQ(hull.nFaces, 2 * hull.nVertexes - 4);
    double far = 0;
    for (const Vector3& q : points)
        far = std::max(far, q.qmod());
    const double tolerance = 1e-12 * std::sqrt(far);
    Vector3 centre(0, 0, 0);
    for (unsigned v = 0; v < hull.nVertexes; ++v)
        centre += hull.vertexes[v] / hull.nVertexes;
    unsigned outside = 0;
    for (const Vector3& q : points) {
        bool out = false;
        for (unsigned f = 0; f < hull.nFaces && !out; ++f) {
            const Vector3 &a = hull.vertexes[hull.faces[f][0]], &b = hull.vertexes[hull.faces[f][1]],
                          &c = hull.vertexes[hull.faces[f][2]];
            out = orient(centre, a, b, q) >= 0 && orient(centre, b, c, q) >= 0 && orient(centre, c, a, q) >= 0 &&
                  orient(a, b, c, q) > 0;
        }
        if (!out)
            continue;
        double nearest = 1e300;
        for (unsigned f = 0; f < hull.nFaces; ++f)
            nearest =
                std::min(nearest, triangleDistance(hull.vertexes[hull.faces[f][0]], hull.vertexes[hull.faces[f][1]],
                                                   hull.vertexes[hull.faces[f][2]], q));
        outside += nearest > tolerance;
    }
    EXPECT_EQ(outside, 0u) << "points outside by more than the tolerance";
}

std::vector<Vector3> slab(unsigned n, double thickness, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<Vector3> p(n);
    for (Vector3& v : p) {
        const double x = u(rng), y = u(rng);
        v = Vector3(x, y, thickness * u(rng));
    }
    return p;
}

TEST(HullEdgeCasesTest, ThinSlabsAreConvexAndHoldEveryPoint)
{
    // From comfortably thick down to twice the degeneracy threshold of the extent.
    struct Case {
        unsigned n;
        double thickness;
    };
    for (const Case& c : {Case{1000, 1e-4}, Case{1000, 1e-8}, Case{1000, 1e-10}, Case{1000, 2e-12}, Case{20000, 1e-8},
                          Case{20000, 1e-11}, Case{100000, 2e-12}})
        for (unsigned seed : {1u, 2u, 3u})
            expectHull(slab(c.n, c.thickness, seed), "n " + std::to_string(c.n) + ", thickness " +
                                                         std::to_string(c.thickness) + ", seed " +
                                                         std::to_string(seed));
}

TEST(HullEdgeCasesTest, ThinSlabTiltedOutOfTheAxes)
{
    // A tilted slab: no coordinate is small, so nothing cancels exactly.
    std::vector<Vector3> p = slab(3000, 1e-10, 7);
    for (Vector3& v : p)
        v = Vector3(0.6 * v.x + 0.8 * v.z + 3, 0.48 * v.x + 0.6 * v.y - 0.64 * v.z - 1,
                    -0.64 * v.x + 0.8 * v.y + 0.48 * v.z);
    expectHull(p, "tilted");
}

TEST(HullEdgeCasesTest, GridPointsInsideFacesAreNotVertexes)
{
    struct Case {
        std::string name;
        int size;
        bool simplex;  // only i + j + k <= size: a tetrahedron with grid points on its faces
    };
    for (const Case& c : {Case{"cube 3", 3, false}, Case{"cube 6", 6, false}, Case{"tetrahedron 6", 6, true},
                          Case{"tetrahedron 9", 9, true}}) {
        std::vector<Vector3> p;
        for (int i = 0; i <= c.size; ++i)
            for (int j = 0; j <= c.size; ++j)
                for (int k = 0; k <= c.size; ++k)
                    if (!c.simplex || i + j + k <= c.size)
                        p.emplace_back(i, j, k);
        // Shuffled, so that points inside faces come early.
        std::shuffle(p.begin(), p.end(), std::mt19937(5));
        expectHull(p, c.name);
        VelPolyhedron hull;
        convexHull(p.data(), unsigned(p.size()), hull);
        EXPECT_EQ(hull.nVertexes, c.simplex ? 4u : 8u) << c.name;
    }
}

TEST(HullEdgeCasesTest, FlatBoxesLeaveNoUnusedVertexes)
{
    for (double h : {1e-3, 1e-7, 1e-10}) {
        // The box surface sampled on a grid, and the box as a polyhedron whose faces the
        // hull keeps.
        std::vector<Vector3> p;
        for (int i = -5; i <= 5; ++i)
            for (int j = -5; j <= 5; ++j)
                for (double z : {-h, h})
                    p.emplace_back(i / 5.0, j / 5.0, z);
        std::shuffle(p.begin(), p.end(), std::mt19937(11));
        expectHull(p, "flat box surface, h " + std::to_string(h));

        VelPolyhedron box, hull;
        makeParallelepiped(box, 1, 1, h);
        convexHull(box, hull);
        ASSERT_EQ(hull.nVertexes, 8u) << h;
        std::vector<bool> used(hull.nVertexes, false);
        for (unsigned f = 0; f < hull.nFaces; ++f)
            for (unsigned k = 0; k < hull.faces[f].count; ++k)
                used[hull.faces[f].index[k]] = true;
        EXPECT_EQ(std::count(used.begin(), used.end(), true), 8) << h;
    }
}

}  // namespace
