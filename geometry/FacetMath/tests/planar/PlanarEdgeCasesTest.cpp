// Planar cases where rounding or crossing counts decide: the gift-wrap hull of nearly
// collinear points against CGAL's hull over exact predicates, and the intersection of
// two spiky stars whose edges cross thousands of times against GEOS.
#include "CgalReference.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolygonArray.h"
#include "FacetMath/planar/Hull2.h"
#include "FacetMath/planar/PolygonIntersection.h"
#include "GeosReference.h"
#include "PlanarTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace vel;
using planar_test::Points;

namespace {

std::vector<std::pair<double, double>> sortedPairs(const Points& p)
{
    std::vector<std::pair<double, double>> r;
    for (const Vector2& v : p)
        r.emplace_back(v.x, v.y);
    std::sort(r.begin(), r.end());
    return r;
}

// Points on a line through the origin with the given direction, spread over [-1, 1],
// each moved off the line by a random amount up to `off`.
Points nearlyCollinear(unsigned n, double off, double angle, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> along(-1, 1), across(-off, off);
    const double c = std::cos(angle), s = std::sin(angle);
    Points p;
    for (unsigned i = 0; i < n; ++i) {
        const double t = along(rng), u = across(rng);
        p.emplace_back(3 + t * c - u * s, -2 + t * s + u * c);
    }
    return p;
}

TEST(PlanarEdgeCasesTest, GiftWrapOfNearlyCollinearPointsHasOnlyStrictCorners)
{
    struct Case {
        unsigned n;
        double off;
    };
    unsigned compared = 0;
    for (const Case& c : {Case{5, 1e-15}, Case{5, 1e-13}, Case{40, 1e-14}, Case{1001, 1e-15}, Case{1001, 1e-12},
                          Case{1001, 1e-9}, Case{3000, 0}})
        for (double angle : {0.3, 1.0, 2.2})
            for (unsigned seed = 1; seed <= 4; ++seed) {
                char what[96];
                std::snprintf(what, sizeof what, "n %u, off %g, angle %g, seed %u", c.n, c.off, angle, seed);
                const Points points = nearlyCollinear(c.n, c.off, angle, seed);
                std::vector<cgalref::Point2> in;
                for (const Vector2& v : points)
                    in.emplace_back(v.x, v.y);
                const std::vector<cgalref::Point2> out = cgalref::convex_hull_2(in);
                Points reference;
                for (const cgalref::Point2& q : out)
                    reference.emplace_back(q.x(), q.y());

                VelPolygon wrapped(unsigned(points.size()));
                for (unsigned i = 0; i < points.size(); ++i)
                    wrapped[i] = points[i];
                convexHull_MN(wrapped);
                const Points mine(wrapped.begin(), wrapped.end());
                EXPECT_EQ(sortedPairs(mine), sortedPairs(reference)) << what;
                // Every corner turns left, exactly.
                const size_t h = mine.size();
                if (h >= 3)
                    for (size_t k = 0; k < h; ++k) {
                        const Vector2 &a = mine[k], &b = mine[(k + 1) % h], &d = mine[(k + 2) % h];
                        EXPECT_EQ(cgalref::orientation(cgalref::Point2(a.x, a.y), cgalref::Point2(b.x, b.y),
                                                       cgalref::Point2(d.x, d.y)),
                                  cgalref::LEFT_TURN)
                            << what << ", corner " << (k + 1) % h;
                    }
                ++compared;
            }
    EXPECT_GT(compared, 0u);
}

// A star whose spikes are long and thin: rotated against a copy of itself, every spike
// edge crosses many edges of the other star.
Points spikyStar(unsigned n, double rotation)
{
    Points p;
    for (unsigned i = 0; i < n; ++i) {
        const double a = rotation + i * 6.283185307179586 / n;
        const double r = i % 2 ? 0.05 : 1.0;
        p.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return p;
}

TEST(PlanarEdgeCasesTest, StarsWithManyCrossingsAgreeWithGeos)
{
    planar_test::Geos geos;
    struct Case {
        unsigned n;
        double rotation;
        double dx, dy;
        double scale, offset;  // both stars scaled, then moved by (offset, offset)
    };
    for (const Case& c : {Case{200, 0.01, 0, 0, 1, 0}, Case{600, 0.005, 0.01, 0, 1, 0},
                          Case{1000, 0.003, 0.3, 0.2, 1, 0}, Case{400, 0.004, 0.02, 0.01, 1e-6, 0},
                          Case{400, 0.004, 0.02, 0.01, 1e3, 1e7}, Case{400, 0.004, 0.02, 0.01, 1, -3e4}}) {
        const Points a = planar_test::moved(spikyStar(c.n, 0), c.offset, c.offset, c.scale);
        const Points b = planar_test::moved(planar_test::moved(spikyStar(c.n + 2, c.rotation), c.dx, c.dy), c.offset,
                                            c.offset, c.scale);
        VelPolygonArray result;
        ASSERT_TRUE(intersectPolygons(planar_test::view(a), planar_test::view(b), result)) << c.n;
        const auto common = geos.intersection(geos.polygon(a), geos.polygon(b));
        // Areas measured about far-off origins lose digits in both programs.
        const double tolerance = 1e-9 * c.scale * c.scale * (1 + std::fabs(c.offset) / c.scale);
        EXPECT_NEAR(planar_test::totalArea(result), geos.area(common), tolerance) << c.n << " " << c.scale;
        EXPECT_EQ(int(result.count), geos.parts(common)) << c.n << " " << c.scale;
    }
}

}  // namespace
