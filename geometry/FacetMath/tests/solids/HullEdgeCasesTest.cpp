// The 3D hull on clouds where rounding decides: thin slabs, integer grids with points
// inside the hull faces, flat boxes, grids in a tilted plane with a corner just beyond
// them, cubes at either end of the range of doubles, and points that are not finite. The
// reference is CGAL's convex_hull_3 over exact predicates, with CGAL's exact orientation.
//
// The hull is the exact hull of the points: no edge turns inward and no point lies above
// a face by an exact reading, and its vertexes are the exact hull's corners. Refitted
// planes and edge flips alone fail this: in slabs 1e-11 and 2e-12 thick, and in a slab
// 1e-10 thick tilted out of the axes, points within the tolerance of a triangle's plane
// but far beyond the triangle are dropped and stay outside by up to some two hundred
// times the tolerance, and the hulls fail isConvex; on the grids a point inside a face,
// inserted before the face's corners, stays a vertex. The first tests ask the weaker
// reading (convex as isConvex reads it, no point outside by more than 1e-12 of the
// extent); the later ones the exact one.
#include "CgalReference.h"
#include "FacetMath/solids/ConvexHull3.h"
#include "FacetMath/solids/PolyhedronBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <sstream>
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

// What an exact reading finds wrong with a hull of the points: edges that turn inward
// (the far corner of a face's neighbour above the face's plane), input points above the
// plane of some face, true corners that are no vertexes, and vertexes that are no true
// corners. Every side is decided by CGAL's exact orientation.
struct ExactFaults {
    unsigned reflexEdges = 0, pointsOutside = 0, missedCorners = 0, noCorners = 0;
    bool operator==(const ExactFaults& o) const
    {
        return reflexEdges == o.reflexEdges && pointsOutside == o.pointsOutside && missedCorners == o.missedCorners &&
               noCorners == o.noCorners;
    }
};

std::ostream& operator<<(std::ostream& os, const ExactFaults& f)
{
    return os << f.reflexEdges << " edges turning inward, " << f.pointsOutside << " points outside, " << f.missedCorners
              << " corners left out, " << f.noCorners << " vertexes that are no corners";
}

// The faults of a closed triangulated hull against the true corners, sorted.
ExactFaults exactFaults(const std::vector<Vector3>& points, const VelPolyhedron& hull, const std::vector<Key>& corners)
{
    ExactFaults f;
    const auto corner = [&](unsigned face, unsigned k) { return hull.vertexes[hull.faces[face][k]]; };
    for (unsigned i = 0; i < hull.nEdges; ++i) {
        const Edge& e = hull.edges[i];
        const Face& other = hull.faces[e.face1];
        unsigned k = 0;
        while (other[k] == e.vertex0 || other[k] == e.vertex1)
            ++k;
        f.reflexEdges +=
            orient(corner(e.face0, 0), corner(e.face0, 1), corner(e.face0, 2), hull.vertexes[other[k]]) > 0;
    }
    for (const Vector3& q : points) {
        unsigned face = 0;
        while (face < hull.nFaces && orient(corner(face, 0), corner(face, 1), corner(face, 2), q) <= 0)
            ++face;
        f.pointsOutside += face < hull.nFaces;
    }
    std::vector<Key> vertexes;
    for (unsigned v = 0; v < hull.nVertexes; ++v)
        vertexes.push_back(key(hull.vertexes[v]));
    std::sort(vertexes.begin(), vertexes.end());
    for (const Key& c : corners)
        f.missedCorners += !std::binary_search(vertexes.begin(), vertexes.end(), c);
    for (const Key& v : vertexes)
        f.noCorners += !std::binary_search(corners.begin(), corners.end(), v);
    return f;
}

// A k x k grid in a tilted plane, one point t above its middle and one t below, and a
// true corner in the plane delta beyond the middle of the grid's side `side`, given last.
// The plane is z = 2x - 3y, where the grid's points lie exactly, or it is turned out of
// the axes, where they lie within rounding of it.
std::vector<Vector3> tiltedGrid(int k, double t, double delta, int side, bool turned)
{
    const Vector3 origin = turned ? Vector3(2.5, -1.25, 0.75) : Vector3(0, 0, 0);
    const Vector3 u = turned ? Vector3(0.8, 0.36, -0.48) : Vector3(1, 0, 2);
    const Vector3 v = turned ? Vector3(0.0, 0.8, 0.6) : Vector3(0, 1, -3);
    Vector3 w = u % v;
    w /= w.length();
    std::vector<Vector3> p;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
            p.push_back(origin + u * double(i) + v * double(j));
    const double mid = (k - 1) / 2.0, last = k - 1;
    const Vector3 centre = origin + u * mid + v * mid;
    p.push_back(centre + w * t);
    p.push_back(centre - w * t);
    const double i[4] = {mid, last + delta, mid, -delta}, j[4] = {-delta, mid, last + delta, mid};
    p.push_back(origin + u * i[side] + v * j[side]);
    return p;
}

std::string number(double x)
{
    std::ostringstream s;
    s << x;
    return s.str();
}

// Clouds where a true corner lies within the tolerance of a face's plane, or where the
// solid is about that thin: the hull is exactly the hull of the points. Refitted planes
// and edge flips alone leave points outside here (true corners a few times the tolerance
// out in the slabs, 1e-5 beyond a face in the grids) and, in the slabs, edges turning
// inward.
TEST(HullEdgeCasesTest, NearCoplanarCloudsAndThinSlabsGiveTheExactHull)
{
    struct Cloud {
        std::string name;
        std::vector<Vector3> points;
    };
    std::vector<Cloud> clouds;
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u})
        for (double thickness : {1e-10, 1e-11, 2e-12})
            clouds.push_back(
                {"slab " + number(thickness) + ", seed " + std::to_string(seed), slab(1000, thickness, seed)});
    for (bool turned : {false, true})
        for (int k : {4, 7})
            for (double t : {1e-2, 1e-6, 1e-9})
                for (double delta : {1e-3, 1e-5, 1e-8, 1e-10})
                    for (int side = 0; side < 4; ++side)
                        clouds.push_back({std::string(turned ? "turned " : "") + "grid " + std::to_string(k) + ", t " +
                                              number(t) + ", delta " + number(delta) + ", side " + std::to_string(side),
                                          tiltedGrid(k, t, delta, side, turned)});
    unsigned failed = 0;
    for (const Cloud& c : clouds) {
        VelPolyhedron hull;
        convexHull(c.points.data(), unsigned(c.points.size()), hull);
        const ExactFaults f = exactFaults(c.points, hull, referenceCorners(c.points));
        EXPECT_EQ(f, ExactFaults()) << c.name;
        failed += !(f == ExactFaults());
        EXPECT_EQ(hull.nFaces, 2 * hull.nVertexes - 4) << c.name;
    }
    EXPECT_EQ(failed, 0u) << "clouds of " << clouds.size();
}

// A cube and a turned cube with points inside, on a face, on an edge and given twice,
// from 1e-300 to 1e300: the eight corners, with planes through them at their scale. The
// turned cube is scaled by the power of two nearest below, which keeps its points where
// they were on its faces.
TEST(HullEdgeCasesTest, ACubeAtAnyScaleGivesItsEightCorners)
{
    for (bool turned : {false, true})
        for (double decimal : {1e-300, 1e-200, 1e-100, 1e-30, 1e-12, 1.0, 1e12, 1e30, 1e100, 1e200, 1e300}) {
            const double scale = turned ? std::ldexp(1.0, std::ilogb(decimal)) : decimal;
            const std::string what = std::string(turned ? "turned " : "") + "cube at " + number(scale);
            // Turned, the cube's edges run along (3, 4, 0), (-4, 3, 0) and (0, 0, 5), so that
            // its points stay exact.
            std::vector<Vector3> p;
            for (double x : {-1, 1})
                for (double y : {-1, 1})
                    for (double z : {-1, 1})
                        p.push_back(turned ? Vector3(3 * x - 4 * y, 4 * x + 3 * y, 5 * z) : Vector3(x, y, z));
            p.push_back((p[0] + p[7]) / 2);  // inside
            p.push_back((p[0] + p[3]) / 2);  // on a face
            p.push_back((p[1] + p[5]) / 2);  // on an edge
            p.push_back(p[6]);               // given twice
            for (Vector3& v : p)
                v *= scale;
            std::vector<Key> corners;
            for (unsigned k = 0; k < 8; ++k)
                corners.push_back(key(p[k]));
            std::sort(corners.begin(), corners.end());

            VelPolyhedron hull;
            HullResult result = HullDegenerate;
            convexHull(p.data(), unsigned(p.size()), hull, result);
            EXPECT_EQ(result, HullBuilt) << what;
            EXPECT_EQ(hull.nVertexes, 8u) << what;
            EXPECT_EQ(hull.nFaces, 12u) << what;
            if (hull.nFaces)
                EXPECT_EQ(exactFaults(p, hull, corners), ExactFaults()) << what;
            VelArray<Plane3> planes;
            convexHull(p.data(), unsigned(p.size()), planes, result);
            EXPECT_EQ(result, HullBuilt) << what;
            EXPECT_EQ(planes.count, 12u) << what;
            for (unsigned f = 0; f < planes.count && f < hull.nFaces; ++f) {
                EXPECT_EQ(planes[f], hull.faces[f].plane) << what << ", face " << f;
                EXPECT_NEAR(planes[f].norm.length(), 1, 1e-15) << what << ", face " << f;
                EXPECT_LT(planes[f].value(p[8]), -0.99 * (turned ? 5 : 1) * scale) << what << ", face " << f;
                for (unsigned k = 0; k < 3; ++k)
                    EXPECT_LE(std::fabs(planes[f].value(hull.vertexes[hull.faces[f][k]])), 1e-14 * scale)
                        << what << ", face " << f;
            }
            // The hull of the cube as a polyhedron keeps its square faces.
            VelPolyhedron cube, again;
            makeParallelepiped(cube, scale, scale, scale);
            convexHull(cube, again, result);
            EXPECT_EQ(result, HullBuilt) << what;
            EXPECT_EQ(again.nVertexes, 8u) << what;
            EXPECT_EQ(again.nFaces, 6u) << what;
        }
}

// A NaN or an infinite coordinate anywhere refuses the points: every form of the hull
// says so and leaves its result empty.
TEST(HullEdgeCasesTest, PointsThatAreNotFiniteAreRefused)
{
    VelPolyhedron cube;
    makeParallelepiped(cube, 1, 1, 1);
    const std::vector<Vector3> corners(cube.vertexes, cube.vertexes + 8);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf})
        for (unsigned at : {0u, 4u, 8u})
            for (unsigned axis = 0; axis < 3; ++axis) {
                const std::string what =
                    number(bad) + " in coordinate " + std::to_string(axis) + " of point " + std::to_string(at);
                std::vector<Vector3> p = corners;
                Vector3 q(0.5, 0.25, -0.5);
                (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = bad;
                p.insert(p.begin() + at, q);

                VelPolyhedron hull = cube;
                HullResult result = HullBuilt;
                convexHull(p.data(), unsigned(p.size()), hull, result);
                EXPECT_EQ(result, HullNotFinite) << what;
                EXPECT_EQ(hull.nVertexes, 0u) << what;
                EXPECT_EQ(hull.nFaces, 0u) << what;
                hull = cube;
                convexHull(p.data(), unsigned(p.size()), hull);
                EXPECT_EQ(hull.nVertexes, 0u) << what;
                VelArray<Plane3> planes;
                planes.resize(3);
                result = HullBuilt;
                convexHull(p.data(), unsigned(p.size()), planes, result);
                EXPECT_EQ(result, HullNotFinite) << what;
                EXPECT_EQ(planes.count, 0u) << what;
                VelPolyhedron solid = cube, out = cube;
                (axis == 0   ? solid.vertexes[at % 8].x
                 : axis == 1 ? solid.vertexes[at % 8].y
                             : solid.vertexes[at % 8].z) = bad;
                result = HullBuilt;
                convexHull(solid, out, result);
                EXPECT_EQ(result, HullNotFinite) << what;
                EXPECT_EQ(out.nVertexes, 0u) << what;
            }
    // And the other results: too few or flat points, and a hull.
    HullResult result = HullBuilt;
    VelPolyhedron hull;
    convexHull(corners.data(), 3, hull, result);
    EXPECT_EQ(result, HullDegenerate);
    const std::vector<Vector3> flat = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 3, 0}};
    convexHull(flat.data(), unsigned(flat.size()), hull, result);
    EXPECT_EQ(result, HullDegenerate);
    convexHull(corners.data(), 8, hull, result);
    EXPECT_EQ(result, HullBuilt);
    EXPECT_EQ(hull.nVertexes, 8u);
}

}  // namespace
