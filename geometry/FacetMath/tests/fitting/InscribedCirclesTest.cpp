// Largest circles inside convex polygons against GEOS's MaximumInscribedCircle.
#include "FacetMath/fitting/InnerPolygon.h"
#include "FacetMath/fitting/InscribedCircles.h"
#include "FacetMath/planar/Hull2.h"

#include <geos_c.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace vel;

namespace {

// Radius of the largest inscribed circle by GEOS, to within tol.
double geosInscribedRadius(const PolygonRef& p, double tol)
{
    // The calls below all take this context, so it is released last, after the geometries made
    // with it.
    GEOSContextHandle_t h = GEOS_init_r();
    // GEOS wants a closed ring, so the first vertex is repeated at the end: a square takes five
    // coordinates, and the index i % p.count wraps the last one to vertex 0.
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, p.count + 1, 2);
    for (unsigned i = 0; i <= p.count; ++i)
        GEOSCoordSeq_setXY_r(h, seq, i, p[i % p.count].x, p[i % p.count].y);
    // The ring takes over the coordinate sequence and the polygon takes over the ring. Only the
    // polygon and the result are therefore destroyed below; freeing seq or ring as well would free
    // them twice.
    GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h, seq);
    GEOSGeometry* poly = GEOSGeom_createPolygon_r(h, ring, nullptr, 0);
    // The result is a segment from the circle's centre to the nearest boundary point, so its
    // length is the radius.
    GEOSGeometry* mic = GEOSMaximumInscribedCircle_r(h, poly, tol);
    double len = 0;
    GEOSLength_r(h, mic, &len);
    GEOSGeom_destroy_r(h, mic);
    GEOSGeom_destroy_r(h, poly);
    GEOS_finish_r(h);
    return len;
}

// Checks that the circle crosses no side of a counter-clockwise polygon. Neighbouring vertexes
// must differ, because each side's length is a divisor.
void expectInside(const PolygonRef& p, const Circle2& c)
{
    for (unsigned i = 0; i < p.count; ++i) {
        Vector2 d = p[(i + 1) % p.count] - p[i];
        // A side turned a quarter to the right points outwards when the polygon runs
        // counter-clockwise. For the side (0,0) to (2,0) the normal is (0,-1), so a circle of
        // radius 1 about (1,1) gives -1 + 1 = 0 and just touches.
        Vector2 nrm = Vector2(d.y, -d.x) / d.length();
        EXPECT_LE(nrm * (c.o - p[i]) + c.r, 1e-9);
    }
}

TEST(InscribedCircle, ConvexPolygonsAgainstGeos)
{
    std::mt19937 gen(130);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int trial = 0; trial < 30; ++trial) {
        std::vector<Vector2> pts;
        // The point counts run from 4 to 149.
        unsigned n = 4 + trial * 5;
        for (unsigned i = 0; i < n; ++i)
            pts.emplace_back(3 * u(gen) + 10, u(gen) - 4);
        VelPolygon hull;
        convexHull_NlogN(pts.data(), n, hull);
        // The reference may itself be off by 1e-5, so the radii below are compared to within 2e-5.
        double ref = geosInscribedRadius(hull, 1e-5);
        auto a = maxCircleInConvexPolygon_NlogN(hull);
        auto b = maxCircleInConvexPolygon(hull);
        ASSERT_EQ(a.status, 0);
        ASSERT_EQ(b.status, 0);
        EXPECT_NEAR(a.value.r, ref, 2e-5);
        EXPECT_NEAR(b.value.r, ref, 2e-5);
        // A matching radius does not show that the centre is right, so containment is checked
        // separately for both methods.
        expectInside(hull, a.value);
        expectInside(hull, b.value);
    }
}

TEST(InscribedCircle, SquareTriangleAndRefusals)
{
    Vector2 sq[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (auto c : {maxCircleInConvexPolygon_NlogN(PolygonRef(sq, 4)), maxCircleInConvexPolygon(PolygonRef(sq, 4))}) {
        ASSERT_EQ(c.status, 0);
        EXPECT_NEAR(c.value.o.x, 1, 1e-12);
        EXPECT_NEAR(c.value.o.y, 1, 1e-12);
        EXPECT_NEAR(c.value.r, 1, 1e-12);
    }
    // The sides of the same square as lines with outward normals, in counter-clockwise order. The
    // second one evaluates to x - 2, which is negative inside.
    Line2 lines[4] = {Line2(Vector2(0, -1), 0), Line2(Vector2(1, 0), -2), Line2(Vector2(0, 1), -2),
                      Line2(Vector2(-1, 0), 0)};
    // 9 is no valid index here, and three equal values would fail the order checks below, so
    // outputs left unwritten are noticed.
    unsigned f = 9, s = 9, t = 9;
    auto c = maxCircleInConvexPolygon(lines, 4, f, s, t);
    ASSERT_EQ(c.status, 0);
    // The indexes of the three touching lines come back with the second output as the largest and
    // the third between the other two.
    EXPECT_LT(f, t);
    EXPECT_LT(t, s);
    EXPECT_NEAR(c.value.r, 1, 1e-12);
    Vector2 tri[3] = {{0, 0}, {4, 0}, {0, 3}};
    for (auto c3 : {maxCircleInConvexPolygon_NlogN(PolygonRef(tri, 3)), maxCircleInConvexPolygon(PolygonRef(tri, 3))}) {
        ASSERT_EQ(c3.status, 0);
        EXPECT_NEAR(c3.value.r, 1, 1e-12);  // (3 + 4 - 5) / 2
    }
    // The square listed clockwise: both methods refuse it, so callers have to pass
    // counter-clockwise polygons.
    Vector2 cw[4] = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};
    EXPECT_EQ(maxCircleInConvexPolygon_NlogN(PolygonRef(cw, 4)).status, DefUndefined);
    EXPECT_EQ(maxCircleInConvexPolygon(PolygonRef(cw, 4)).status, DefUndefined);
    // Vertex (1,0) lies in the middle of a straight side, which the NlogN method refuses.
    Vector2 straight[5] = {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_EQ(maxCircleInConvexPolygon_NlogN(PolygonRef(straight, 5)).status, DefUndefined);
    EXPECT_EQ(maxCircleInConvexPolygon(PolygonRef(sq, 2)).status, DefUndefined);
}

// Every boundary point of the ellipse lies inside the polygon.
void expectEllipseInside(const PolygonRef& p, const Ellipse2& e, double tol)
{
    double ang = e.spin.getAngle();
    // d runs along half axis a and m a quarter turn to its left along b; the boundary is then
    // sampled at 360 parameter values.
    Vector2 d(std::cos(ang), std::sin(ang)), m(-d.y, d.x);
    for (int k = 0; k < 360; ++k) {
        Vector2 q = e.o + d * (e.a * std::cos(k * M_PI / 180)) + m * (e.b * std::sin(k * M_PI / 180));
        for (unsigned i = 0; i < p.count; ++i) {
            Vector2 dd = p[(i + 1) % p.count] - p[i];
            // The cross product over the side's length is the distance to the left of the side,
            // which is the inner side for a counter-clockwise polygon.
            EXPECT_GE(cross(dd, q - p[i]) / dd.length(), -tol);
        }
    }
}

TEST(InscribedEllipse, FixedRatio)
{
    Vector2 sq[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    auto e = maxEllipseInConvexPolygon(PolygonRef(sq, 4), 0.5);
    ASSERT_EQ(e.status, 0);
    // The ratio is a / b. At an eighth turn the ellipse reaches sqrt((a^2 + b^2) / 2) along x and
    // y, which must equal the half side 1. With a = b / 2 this gives 1.25 b^2 = 2, so b^2 = 1.6.
    EXPECT_NEAR(e.value.b, std::sqrt(1.6), 1e-5);
    EXPECT_NEAR(e.value.a, e.value.b / 2, 1e-12);
    EXPECT_NEAR(e.value.o.x, 1, 1e-5);
    // The sine of the doubled angle is 1 or -1 on the two diagonals, so either one is accepted.
    EXPECT_NEAR(std::fabs(std::sin(2 * e.value.spin.getAngle())), 1, 1e-4);  // an eighth turn
    expectEllipseInside(PolygonRef(sq, 4), e.value, 1e-6);
    // A ratio that is not a number is refused with the ratios outside the range: the
    // search would otherwise meet no line above 0 and report its first vertex.
    for (double bad : {0.995, 1e-7, -0.5, std::nan("")})
        EXPECT_EQ(maxEllipseInConvexPolygon(PolygonRef(sq, 4), bad).status, DefUndefined);
    std::mt19937 gen(131);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int trial = 0; trial < 5; ++trial) {
        std::vector<Vector2> pts;
        for (int i = 0; i < 25; ++i)
            pts.emplace_back(3 * u(gen), u(gen));
        VelPolygon hull;
        convexHull_NlogN(pts.data(), 25, hull);
        auto r = maxEllipseInConvexPolygon(hull, 0.3);
        ASSERT_EQ(r.status, 0);
        // Random hulls have no reference value here, so only containment is checked, not that the
        // ellipse is the largest.
        expectEllipseInside(hull, r.value, 1e-6);
    }
}

TEST(InscribedEllipse, InnerPolygonCopy)
{
    Vector2 sq[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    Vector2 unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Conform2 t;
    // The object holds the figure to be placed and the argument is the region around it. The
    // transform t maps the figure's own coordinates into that region.
    ASSERT_TRUE(InnerPolygon(unit, 4).maxInConvexPolygon(PolygonRef(sq, 4), t));
    EXPECT_NEAR(t.scale, 2, 1e-6);
    for (auto& p : unit) {
        Vector2 q = t(p);
        EXPECT_GE(q.x, -1e-6);
        EXPECT_LE(q.x, 2 + 1e-6);
        EXPECT_GE(q.y, -1e-6);
        EXPECT_LE(q.y, 2 + 1e-6);
    }
    // A long thin triangle fits best along the square's diagonal.
    Vector2 thin[3] = {{0, 0}, {10, 0}, {5, 0.5}};
    // Here the outer polygon comes first and the figure second; the value returned is the
    // transform, applied to the corners below.
    auto c = maxPolygonInConvexPolygon(PolygonRef(sq, 4), PolygonRef(thin, 3));
    ASSERT_EQ(c.status, 0);
    Vector2 a = c.value(thin[0]), b = c.value(thin[1]);
    // The diagonal measures about 2.83 and a side 2, so a base longer than 2.2 can only lie
    // aslant.
    EXPECT_GT((b - a).length(), 2.2);  // longer than a side of the square
    for (auto& p : thin) {
        Vector2 q = c.value(p);
        EXPECT_GE(std::min(q.x, q.y), -1e-6);
        EXPECT_LE(std::max(q.x, q.y), 2 + 1e-6);
    }
}

}  // namespace
