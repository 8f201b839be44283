// Largest unturned copy of a convex polygon in a simple polygon, against a search
// over shifts and scales that asks GEOS whether the copy fits.
#include "FacetMath/fitting/MaxPolygonNR.h"

#include <geos_c.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace vel;

namespace {

// Owns a GEOS context and the geometry made in it, and answers for any shift and scale whether the
// inner polygon's copy fits.
class Fits {
public:
    Fits(const std::vector<Vector2>& outer, const std::vector<Vector2>& inner) : h_(GEOS_init_r()), inner_(inner)
    {
        // The context must exist before polygon() runs; h_ is declared first, so it is set first.
        // The prepared geometry refers to outer_, hence the destructor frees it before outer_ and
        // the context last.
        outer_ = polygon(outer);
        prepared_ = GEOSPrepare_r(h_, outer_);
    }
    ~Fits()
    {
        GEOSPreparedGeom_destroy_r(h_, prepared_);
        GEOSGeom_destroy_r(h_, outer_);
        GEOS_finish_r(h_);
    }
    // The copy z * p + s lies in the outer polygon.
    bool operator()(const Vector2& s, double z)
    {
        std::vector<Vector2> q(inner_.size());
        for (size_t i = 0; i < q.size(); ++i)
            q[i] = inner_[i] * z + s;
        GEOSGeometry* g = polygon(q);
        // Covers accepts contact with the outline, which a largest copy always has. GEOS returns 2
        // on an exception, so comparing with 1 counts that as not fitting.
        bool in = GEOSPreparedCovers_r(h_, prepared_, g) == 1;
        GEOSGeom_destroy_r(h_, g);
        return in;
    }

private:
    GEOSGeometry* polygon(const std::vector<Vector2>& p)
    {
        // A GEOS ring must be closed, so the modulo repeats the first vertex at the end. The ring
        // takes over the sequence and the polygon the ring, leaving callers only the polygon to
        // destroy.
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, p.size() + 1, 2);
        for (size_t i = 0; i <= p.size(); ++i)
            GEOSCoordSeq_setXY_r(h_, seq, i, p[i % p.size()].x, p[i % p.size()].y);
        return GEOSGeom_createPolygon_r(h_, GEOSGeom_createLinearRing_r(h_, seq), nullptr, 0);
    }
    GEOSContextHandle_t h_;
    std::vector<Vector2> inner_;
    GEOSGeometry* outer_;
    const GEOSPreparedGeometry* prepared_;
};

Def<Conform2> run(const std::vector<Vector2>& outer, const std::vector<Vector2>& inner)
{
    return maxConvexPolygonInPolygonNR(PolygonRef(outer.data(), static_cast<unsigned>(outer.size())),
                                       PolygonRef(inner.data(), static_cast<unsigned>(inner.size())));
}

// The found copy fits (shrunk a hair about its shift) and no copy on a grid of shifts
// is noticeably larger.
void checkBySearch(const std::vector<Vector2>& outer, const std::vector<Vector2>& inner)
{
    Def<Conform2> t = run(outer, inner);
    ASSERT_TRUE(t);
    Fits fits(outer, inner);
    // An exact copy touches the outline, where rounding could fail the test. Shrinking about the
    // shift stays inside because each inner polygon used here is convex and contains its own
    // origin.
    EXPECT_TRUE(fits(t.value.shift, t.value.scale * (1 - 1e-9)));
    double lo = 1e300, hi = -1e300;
    for (const Vector2& p : outer)
        lo = std::min({lo, p.x, p.y}), hi = std::max({hi, p.x, p.y});
    double grid = 0;
    Vector2 at;
    // Returns true only when s allows a larger copy than the record in grid. Testing the record
    // scale first rejects most shifts with one query. Bisection is valid because a smaller copy at
    // the same shift lies within a larger one; hi - lo bounds the scale as long as the inner
    // polygon is at least 1 wide.
    auto largestAt = [&](const Vector2& s) {
        if (!fits(s, grid))
            return false;
        double a = grid, b = hi - lo;
        for (int it = 0; it < 40; ++it)
            (fits(s, (a + b) / 2) ? a : b) = (a + b) / 2;
        // The margin keeps rounding-sized gains from counting as moves, which could prolong the
        // pattern search.
        if (!(a > grid * (1 + 1e-12)))
            return false;
        grid = a;
        at = s;
        return true;
    };
    const int steps = 30;
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; j <= steps; ++j)
            largestAt(Vector2(lo + (hi - lo) * i / steps, lo + (hi - lo) * j / steps));
    // Pattern search from the best grid shift.
    for (double h = (hi - lo) / steps; h > 1e-7 * (hi - lo); h /= 2)
        for (bool moved = true; moved;) {
            moved = false;
            // A success moves at immediately, so the remaining neighbours are tried around the new
            // point. The step halves only after a full round without gain.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if ((dx || dy) && largestAt(at + Vector2(dx * h, dy * h)))
                        moved = true;
        }
    // The search yields a lower bound on the best scale, so only a smaller result is an error.
    EXPECT_GE(t.value.scale, grid * (1 - 1e-6));
}

}  // namespace

TEST(MaxConvexPolygonInPolygonNR, SquareInSquare)
{
    Def<Conform2> t = run({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
    ASSERT_TRUE(t);
    // The inner square is 2 wide and the outer 4, giving scale 2; its centre is the origin, so the
    // shift is the outer centre.
    EXPECT_NEAR(t.value.scale, 2, 1e-12);
    EXPECT_NEAR(t.value.shift.x, 2, 1e-12);
    EXPECT_NEAR(t.value.shift.y, 2, 1e-12);
    EXPECT_EQ(t.value.spin.c, 1);
    EXPECT_EQ(t.value.spin.s, 0);
}

TEST(MaxConvexPolygonInPolygonNR, RefusesBadInput)
{
    const std::vector<Vector2> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // In turn: a single point, a clockwise outer polygon, and an inner polygon with a repeated
    // vertex.
    EXPECT_FALSE(run(square, {{1, 1}}));
    EXPECT_FALSE(run({{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {{0, 0}, {1, 0}, {0, 1}}));
    EXPECT_FALSE(run(square, {{0, 0}, {0, 0}, {0, 1}}));
}

TEST(MaxConvexPolygonInPolygonNR, NonConvexOuterAgainstSearch)
{
    // The reflex corners limit the copy: tri at shift (0, 0) and scale 2 has its hypotenuse
    // through (1, 1) of the L.
    const std::vector<Vector2> L = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    const std::vector<Vector2> U = {{0, 0}, {5, 0}, {5, 5}, {4, 5}, {4, 1}, {1, 1}, {1, 5}, {0, 5}};
    const std::vector<Vector2> tri = {{0, 0}, {1, 0}, {0, 1}}, square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                               diamond = {{0, -1}, {2, 0}, {0, 1}, {-2, 0}};
    for (const auto* outer : {&L, &U})
        for (const auto* inner : {&tri, &square, &diamond}) {
            SCOPED_TRACE(outer->size() * 10 + inner->size());
            checkBySearch(*outer, *inner);
        }
    std::mt19937 rng(1216);
    std::uniform_real_distribution<double> radius(0.3, 1.0), jitter(0.1, 0.9);
    for (int trial = 0; trial < 6; ++trial) {
        unsigned n = 6 + 2 * trial;
        std::vector<Vector2> star(n);
        for (unsigned i = 0; i < n; ++i) {
            // One vertex per sector keeps the angles increasing, so the star is simple and
            // counter-clockwise. With n = 6 neighbours are at most 1.8 * 60 = 108 degrees apart,
            // so the origin stays inside.
            double a = 2 * M_PI * (i + jitter(rng)) / n, r = radius(rng);
            star[i] = Vector2(r * std::cos(a), r * std::sin(a));
        }
        SCOPED_TRACE(trial);
        checkBySearch(star, trial % 2 ? tri : diamond);
    }
}
