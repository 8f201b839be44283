// Largest circle inside simple (non-convex) polygons, against GEOS's
// MaximumInscribedCircle and its point-in-polygon and distance tests.
#include "FacetMath/fitting/MaxCircleInPolygon.h"

#include <geos_c.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace vel;

namespace {

class Geos {
public:
    explicit Geos(const std::vector<Vector2>& pts) : h_(GEOS_init_r())
    {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, pts.size() + 1, 2);
        for (size_t i = 0; i <= pts.size(); ++i)
            GEOSCoordSeq_setXY_r(h_, seq, i, pts[i % pts.size()].x, pts[i % pts.size()].y);
        poly_ = GEOSGeom_createPolygon_r(h_, GEOSGeom_createLinearRing_r(h_, seq), nullptr, 0);
        boundary_ = GEOSBoundary_r(h_, poly_);
    }
    ~Geos()
    {
        GEOSGeom_destroy_r(h_, boundary_);
        GEOSGeom_destroy_r(h_, poly_);
        GEOS_finish_r(h_);
    }
    bool valid() const { return GEOSisValid_r(h_, poly_) == 1; }
    double inscribedRadius(double tol) const
    {
        GEOSGeometry* mic = GEOSMaximumInscribedCircle_r(h_, poly_, tol);
        double len = 0;
        GEOSLength_r(h_, mic, &len);
        GEOSGeom_destroy_r(h_, mic);
        return len;
    }
    bool contains(const Vector2& p) const
    {
        GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(h_, p.x, p.y);
        bool in = GEOSContains_r(h_, poly_, pt) == 1;
        GEOSGeom_destroy_r(h_, pt);
        return in;
    }
    double boundaryDistance(const Vector2& p) const
    {
        GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(h_, p.x, p.y);
        double d = 0;
        GEOSDistance_r(h_, boundary_, pt, &d);
        GEOSGeom_destroy_r(h_, pt);
        return d;
    }

private:
    GEOSContextHandle_t h_;
    GEOSGeometry* poly_;
    GEOSGeometry* boundary_;
};

// A random star-shaped polygon about the origin: counter-clockwise, simple, and
// with many reflex vertices when the radii vary a lot.
std::vector<Vector2> randomStar(std::mt19937& rng, unsigned n, double rmin)
{
    std::uniform_real_distribution<double> radius(rmin, 1.0), jitter(0.1, 0.9);
    std::vector<Vector2> pts(n);
    for (unsigned i = 0; i < n; ++i) {
        double a = 2 * M_PI * (i + jitter(rng)) / n, r = radius(rng);
        pts[i] = Vector2(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

void checkAgainstGeos(const std::vector<Vector2>& pts, double scale)
{
    Geos g(pts);
    ASSERT_TRUE(g.valid());
    Def<Circle2> c = maxCircleInPolygon(PolygonRef(pts.data(), static_cast<unsigned>(pts.size())));
    ASSERT_TRUE(c);
    double tol = 1e-7 * scale;
    EXPECT_TRUE(g.contains(c.value.o));
    // The circle fits, and nothing larger does.
    EXPECT_NEAR(g.boundaryDistance(c.value.o), c.value.r, 1e-9 * scale);
    EXPECT_GE(c.value.r, g.inscribedRadius(tol) - 2 * tol);
}

}  // namespace

TEST(MaxCircleInPolygon, KnownFigures)
{
    const double s2 = 2 - std::sqrt(2.0);
    struct Case {
        std::vector<Vector2> pts;
        Vector2 o;
        double r;
    } cases[] = {
        // Two sides at the corner and the reflex vertex of the L.
        {{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, {s2, s2}, s2},
        {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {1, 1}, 1},
        // Incircle of the 3-4-5 triangle.
        {{{0, 0}, {4, 0}, {0, 3}}, {1, 1}, 1},
        // A straight vertex on the bottom side is just another site.
        {{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, {1, 1}, 1},
        // A U: the largest circle lies in the base, below the notch.
        {{{0, 0}, {5, 0}, {5, 5}, {4, 5}, {4, 1}, {1, 1}, {1, 5}, {0, 5}}, {}, 0},
    };
    for (const Case& k : cases) {
        Def<Circle2> c = maxCircleInPolygon(PolygonRef(k.pts.data(), static_cast<unsigned>(k.pts.size())));
        ASSERT_TRUE(c);
        if (k.r > 0) {
            EXPECT_NEAR(c.value.r, k.r, 1e-12);
            EXPECT_NEAR(c.value.o.x, k.o.x, 1e-12);
            EXPECT_NEAR(c.value.o.y, k.o.y, 1e-12);
        }
        checkAgainstGeos(k.pts, 5);
    }
}

TEST(MaxCircleInPolygon, RefusesBadPolygons)
{
    std::vector<std::vector<Vector2>> bad = {
        {{0, 0}, {1, 0}},                            // too few
        {{0, 0}, {0, 2}, {2, 2}, {2, 0}},            // clockwise
        {{0, 0}, {1, 0}, {1, 0}, {1, 1}},            // zero-length edge
        {{0, 0}, {1e6, 0}, {1e6, 1e-6}, {0, 1e-6}},  // thin only in area: still a box
        {{0, 0}, {1, 1}, {0.5, 0.5 + 1e-12}},        // area below 1e-9 of the box
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        Def<Circle2> c = maxCircleInPolygon(PolygonRef(bad[i].data(), static_cast<unsigned>(bad[i].size())));
        if (i == 3)
            EXPECT_TRUE(c) << i;
        else
            EXPECT_FALSE(c) << i;
    }
}

TEST(MaxCircleInPolygon, RandomStarsAgainstGeos)
{
    std::mt19937 rng(20261216);
    for (int trial = 0; trial < 200; ++trial) {
        unsigned n = 5 + trial % 40;
        std::vector<Vector2> pts = randomStar(rng, n, trial % 2 ? 0.2 : 0.7);
        SCOPED_TRACE(trial);
        checkAgainstGeos(pts, 1);
    }
}
