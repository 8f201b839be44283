// The 3D hull on clouds where rounding decides: thin slabs, integer grids with points
// inside the hull faces, flat boxes. The reference is CGAL's convex_hull_3 over exact
// predicates; convexity is checked point by point with CGAL's exact orientation.
//
// A hull built by splitting the farthest triangle and flipping edges, with sides decided
// by refitted planes within 1e-12 of the extent, fails these: a slab 1e-10 thick loses
// some of its corners and leaves points outside by ten times that tolerance (the result
// fails isConvex), one 2e-12 thick loses most corners, and on the grids a point inside a
// face of the hull, taken on a tie of distances, stays a vertex.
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

// Checks the hull of the points against the reference: the same corners, every vertex a
// corner used by a face, every point on the inner side of every face, Euler's formula.
void expectExactHull(const std::vector<Vector3>& points, const std::string& what)
{
    SCOPED_TRACE(what);
    VelPolyhedron hull;
    convexHull(points.data(), unsigned(points.size()), hull);
    ASSERT_GT(hull.nFaces, 3u);
    std::vector<Key> mine;
    std::vector<bool> used(hull.nVertexes, false);
    for (unsigned f = 0; f < hull.nFaces; ++f) {
        ASSERT_EQ(hull.faces[f].count, 3u);
        for (unsigned k = 0; k < 3; ++k)
            used[hull.faces[f].index[k]] = true;
    }
    for (unsigned v = 0; v < hull.nVertexes; ++v) {
        EXPECT_TRUE(used[v]) << "vertex " << v << " is used by no face";
        mine.push_back(key(hull.vertexes[v]));
    }
    std::sort(mine.begin(), mine.end());
    EXPECT_EQ(mine, referenceCorners(points));
    EXPECT_EQ(hull.nFaces, 2 * hull.nVertexes - 4);
    unsigned outside = 0;
    for (unsigned f = 0; f < hull.nFaces; ++f) {
        const unsigned* t = hull.faces[f].index;
        for (const Vector3& q : points)
            outside += orient(hull.vertexes[t[0]], hull.vertexes[t[1]], hull.vertexes[t[2]], q) > 0;
    }
    EXPECT_EQ(outside, 0u) << "point-face pairs with the point outside";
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

TEST(HullEdgeCasesTest, ThinSlabsAreConvexAndKeepEveryCorner)
{
    // From comfortably thick down to twice the degeneracy threshold of the extent.
    struct Case {
        unsigned n;
        double thickness;
    };
    for (const Case& c : {Case{1000, 1e-4}, Case{1000, 1e-8}, Case{1000, 1e-10}, Case{1000, 2e-12}, Case{20000, 1e-8},
                          Case{20000, 1e-11}, Case{100000, 2e-12}})
        for (unsigned seed : {1u, 2u, 3u})
            expectExactHull(slab(c.n, c.thickness, seed), "n " + std::to_string(c.n) + ", thickness " +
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
    expectExactHull(p, "tilted");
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
        expectExactHull(p, c.name);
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
        expectExactHull(p, "flat box surface, h " + std::to_string(h));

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
