// The vertex-graph polytope against brute-force vertex enumeration of the same
// half-spaces, and the figures that the cutting-plane searches put inside polygons.
#include "FacetMath/fitting/InscribedPolygons.h"
#include "FacetMath/planar/Hull2.h"
#include "fitting/VertexPolytope.h"

#include <Eigen/Dense>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace vel;

namespace {

// A half-space in the form that cut() takes, so the test can hand the same c and k to the polytope
// and to the brute-force list.
struct HalfSpace {
    Eigen::Vector4d c;
    double k;  // keeps c.x + k <= 0
};

// Every point where four of the half-spaces are tight and all hold.
std::vector<Eigen::Vector4d> bruteVertexes(const std::vector<HalfSpace>& h)
{
    std::vector<Eigen::Vector4d> out;
    // The loops try each set of four half-spaces once: the 5 sides of the simplex and 8 cuts make
    // 13, hence 715 systems.
    const size_t m = h.size();
    for (size_t a = 0; a < m; ++a)
        for (size_t b = a + 1; b < m; ++b)
            for (size_t c = b + 1; c < m; ++c)
                for (size_t d = c + 1; d < m; ++d) {
                    Eigen::Matrix4d A;
                    Eigen::Vector4d r;
                    size_t idx[4] = {a, b, c, d};
                    for (int i = 0; i < 4; ++i) {
                        // A tight half-space means c.x = -k. The side sum <= 10 is stored as c =
                        // (1,1,1,1), k = -10 and gives the equation sum = 10.
                        A.row(i) = h[idx[i]].c.transpose();
                        r[i] = -h[idx[i]].k;
                    }
                    Eigen::FullPivLU<Eigen::Matrix4d> lu(A);
                    // Planes with dependent normals, such as parallel ones, meet in no single
                    // point and give no vertex.
                    if (!lu.isInvertible())
                        continue;
                    Eigen::Vector4d x = lu.solve(r);
                    // The four tight half-spaces are tested along with the rest, and rounding can
                    // leave them slightly above 0, so the test allows 1e-9.
                    bool ok = true;
                    for (auto& s : h)
                        ok = ok && s.c.dot(x) + s.k <= 1e-9;
                    if (!ok)
                        continue;
                    // Where more than four planes pass through one point, several index sets give
                    // the same point; it is kept once so that the counts can be compared.
                    bool dup = false;
                    for (auto& y : out)
                        dup = dup || (y - x).norm() < 1e-7;
                    if (!dup)
                        out.push_back(x);
                }
    return out;
}

TEST(VertexPolytope, CutsMatchBruteForceAndStaySimple)
{
    std::mt19937 gen(134);
    std::normal_distribution<double> g(0, 1);
    for (int trial = 0; trial < 10; ++trial) {
        VertexPolytope<4> P;
        P.initSimplex(10);
        ASSERT_EQ(P.order().size(), 5u);
        // The simplex uses face numbers 0 to 4, so the next cut gets 5.
        EXPECT_EQ(P.nextFace(), 5u);
        std::vector<HalfSpace> h;
        // The starting simplex again as half-spaces: x_k >= 0 here and sum <= 10 after the loop.
        // They must describe what initSimplex(10) builds, or the two vertex sets would differ from
        // the start.
        for (int k = 0; k < 4; ++k) {
            Eigen::Vector4d c = Eigen::Vector4d::Zero();
            c[k] = -1;
            h.push_back({c, 0});
        }
        h.push_back({Eigen::Vector4d::Ones(), -10});
        for (int cut = 0; cut < 8; ++cut) {
            Eigen::Vector4d c(g(gen), g(gen), g(gen), g(gen));
            // At the point (2.5, 2.5, 2.5, 2.5) this makes c.x + k = -1.5 |g|, which is not above
            // 0. The point also lies on the side sum = 10, so it survives all the cuts and the
            // polytope does not become empty.
            double k = -c.dot(Eigen::Vector4d(2.5, 2.5, 2.5, 2.5)) - 1.5 * std::fabs(g(gen));
            P.cut(c.data(), k);
            h.push_back({c, k});
        }
        auto ref = bruteVertexes(h);
        // Same vertexes (degenerate cuts may repeat a point; the sets must agree).
        std::vector<Eigen::Vector4d> got;
        for (int id : P.order()) {
            Eigen::Vector4d x(P.at(id).coor[0], P.at(id).coor[1], P.at(id).coor[2], P.at(id).coor[3]);
            bool dup = false;
            for (auto& y : got)
                dup = dup || (y - x).norm() < 1e-7;
            if (!dup)
                got.push_back(x);
            // Each vertex of the polytope must be in the reference; together with the equal counts
            // after the loop this makes the two sets the same.
            EXPECT_TRUE(std::any_of(ref.begin(), ref.end(), [&](auto& y) { return (y - x).norm() < 1e-7; }));
            // Four distinct, mutual neighbours.
            const auto& v = P.at(id);
            for (int s = 0; s < 4; ++s) {
                for (int t = s + 1; t < 4; ++t)
                    EXPECT_NE(v.nb[s], v.nb[t]);
                const auto& w = P.at(v.nb[s]);
                // An edge must be recorded at both of its ends, and exactly once: the neighbour
                // has to list this vertex in turn.
                EXPECT_TRUE(std::count(w.nb, w.nb + 4, id) == 1);
            }
        }
        EXPECT_EQ(got.size(), ref.size()) << trial;
    }
    VertexPolytope<4> P;
    P.initSimplex(10);
    const double x0[4] = {1, 0, 0, 0};
    P.cut(x0, -5);
    // The cut x_0 <= 5 removes only the corner (10,0,0,0). Its four edges each give a new vertex,
    // so 5 - 1 + 4 = 8 remain, and one face number is used up.
    EXPECT_EQ(P.order().size(), 8u);
    EXPECT_EQ(P.nextFace(), 6u);
    // A vertex within 1e-10 of the plane counts as on it and goes; the vertexes that
    // replace it sit where it was, each with four distinct, mutual neighbours.
    VertexPolytope<4> Q;
    Q.initSimplex(10);
    // The plane x_0 = 10 + 1e-11 passes just outside the corner (10,0,0,0), which a strict
    // comparison would keep.
    Q.cut(x0, -10 - 1e-11);
    EXPECT_EQ(Q.order().size(), 8u);
    unsigned atCorner = 0;
    for (int id : Q.order()) {
        const auto& v = Q.at(id);
        // The comparison with the corner is exact, and each match adds 1.
        atCorner += v.coor[0] == 10 && v.coor[1] == 0 && v.coor[2] == 0 && v.coor[3] == 0;
        for (int s = 0; s < 4; ++s) {
            for (int t = s + 1; t < 4; ++t)
                EXPECT_NE(v.nb[s], v.nb[t]);
            EXPECT_EQ(std::count(Q.at(v.nb[s]).nb, Q.at(v.nb[s]).nb + 4, id), 1);
        }
    }
    // One replacement for each of the corner's four edges.
    EXPECT_EQ(atCorner, 4u);
    // With a zero normal the value c.x + k is k everywhere. At -1 each vertex is kept; at 0 each
    // counts as on the plane and goes, which empties the polytope. Neither call uses a face
    // number, so the next one is still 6.
    const double none[4] = {0, 0, 0, 0};
    P.cut(none, -1);
    EXPECT_EQ(P.order().size(), 8u);
    P.cut(none, 0);
    EXPECT_TRUE(P.empty());
    EXPECT_EQ(P.nextFace(), 6u);
}

// Tells whether q lies within distance tol of a counter-clockwise convex polygon's inner side at
// each of its sides. The cross product is the distance times the side's length, so the tolerance
// is multiplied by that length instead of dividing.
bool insideConvex(const PolygonRef& p, const Vector2& q, double tol)
{
    for (unsigned i = 0; i < p.count; ++i)
        if (cross(p[(i + 1) % p.count] - p[i], q - p[i]) < -tol * (p[(i + 1) % p.count] - p[i]).length())
            return false;
    return true;
}

// Shoelace area in either orientation. The points must be in order around the figure, as a
// crossing order would cancel parts of the sum.
double area(const Vector2* q, unsigned n)
{
    double s = 0;
    for (unsigned i = 0; i < n; ++i)
        s += cross(q[i], q[(i + 1) % n]);
    return std::fabs(s) / 2;
}

TEST(InscribedPolygons, SquareAndExhaustiveFigures)
{
    Vector2 sq[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    PolygonRef poly(sq, 4);
    Vector2 out[4];
    ASSERT_TRUE(maxTriangleInConvexPolygon(poly, out, Area));
    // Any three corners of the square give area 2, so these checks also settle which of the equal
    // triangles is returned. Corners are copied from the polygon, so exact equality holds.
    EXPECT_EQ(out[0], sq[0]);
    EXPECT_EQ(out[2], sq[2]);
    ASSERT_TRUE(maxQuadInConvexPolygon(poly, out, Area));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(out[k], sq[k]);
    // The value 9 lies outside the square and marks the array: a refused norm or too few vertexes
    // must return false and leave the output alone.
    Vector2 untouched[4] = {{9, 9}, {9, 9}, {9, 9}, {9, 9}};
    EXPECT_FALSE(maxTriangleInConvexPolygon(poly, untouched, Perimeter));
    EXPECT_FALSE(maxTriangleInConvexPolygon(PolygonRef(sq, 2), untouched, Area));
    EXPECT_FALSE(maxRectangleInConvexPolygon(poly, untouched, Perimeter));
    EXPECT_FALSE(maxParallelogramInConvexPolygon(poly, untouched, Perimeter));
    EXPECT_EQ(untouched[0].x, 9);
    // The three searches share one signature, so they can run through the same checks; for each
    // the best figure is the square itself, with area 4.
    for (auto f : {maxRectangleInConvexPolygon, maxRhombusInConvexPolygon, maxParallelogramInConvexPolygon}) {
        ASSERT_TRUE(f(poly, out, Area));
        EXPECT_NEAR(area(out, 4), 4, 4 * 2e-5 * 2);
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(insideConvex(poly, out[k], 2e-5 * 2));
    }
}

TEST(InscribedPolygons, RandomConvexPolygons)
{
    std::mt19937 gen(133);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int trial = 0; trial < 6; ++trial) {
        std::vector<Vector2> p;
        for (int i = 0; i < 30; ++i)
            p.emplace_back(4 * u(gen) + 1, 2 * u(gen));
        VelPolygon hull;
        convexHull_NlogN(p.data(), 30, hull);
        Vector2 rect[4], rho[4], par[4], quad[4];
        ASSERT_TRUE(maxRectangleInConvexPolygon(hull, rect, Area));
        ASSERT_TRUE(maxRhombusInConvexPolygon(hull, rho, Area));
        ASSERT_TRUE(maxParallelogramInConvexPolygon(hull, par, Area));
        ASSERT_TRUE(maxQuadInConvexPolygon(hull, quad, Area));
        // A distance of 1.6e-4, for points drawn from a box 8 wide and 4 high.
        const double tol = 1e-5 * 8 * 2;
        for (auto* f : {rect, rho, par})
            for (int k = 0; k < 4; ++k)
                EXPECT_TRUE(insideConvex(hull, f[k], tol));
        // A rectangle and a rhombus are parallelograms; the tolerance of the searches
        // allows a sliver more.
        double a = area(par, 4);
        EXPECT_LE(area(rect, 4), a * (1 + 1e-3));
        EXPECT_LE(area(rho, 4), a * (1 + 1e-3));
        // The rectangle's sides are orthogonal.
        EXPECT_NEAR((rect[1] - rect[0]) * (rect[2] - rect[1]), 0, 1e-9);
        // The largest inscribed parallelogram of a convex region covers at least half of it,
        // and no quadrilateral inside beats the largest one on the hull's vertexes.
        EXPECT_GE(a, 0.5 * std::fabs(hull.area()) * (1 - 1e-3));
        // A parallelogram is a quadrilateral inside the hull, so the exhaustive search over the
        // hull's vertexes bounds its area from above.
        EXPECT_LE(a, area(quad, 4) * (1 + 1e-3));
    }
}

}  // namespace
