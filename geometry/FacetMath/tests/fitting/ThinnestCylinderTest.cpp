// The thinnest cylinder around 3D points (the maximum-norm line fit): the closed forms
// of small sets, the two ends of the support search, the radius the smallest cylinder
// around the points takes from it, and defined results against a fine scan of axis
// directions.
#include "fitting/ThinnestCylinder.h"

#include "FacetMath/fitting/EnclosingCircles.h"
#include "FacetMath/fitting/EnclosingSolids.h"
#include "FacetMath/fitting/Fitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace vel;

namespace {

double largestDistance(const std::vector<Vector3>& p, const Line3& axis)
{
    double d = 0;
    for (const Vector3& q : p)
        d = std::max(d, (axis.project(q) - q).length());
    return d;
}

// The axis and radius the search gives; the radius is -1 when it was not written.
struct Search {
    Def<Line3> axis;
    double radius = -1;
};

Search search(const std::vector<Vector3>& p)
{
    Search s;
    s.axis = minCylinderAxisAroundPoints(p.data(), unsigned(p.size()), &s.radius);
    return s;
}

TEST(ThinnestCylinder, SmallSetsHaveTheirClosedForms)
{
    struct Case {
        std::string name;
        std::vector<Vector3> points;
        Vector3 dir;  // up to sign
        Vector3 onAxis;
        double radius;
    };
    const Vector3 diagonal = Vector3(1, 1, 1).normalize();
    const Case cases[] = {
        // Parallel to the longest side, at half the opposite vertex's height above it.
        {"triangle", {{0, 0, 0}, {4, 0, 0}, {1, 2, 0}}, {1, 0, 0}, {0.5, 1, 0}, 1},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, diagonal, {1, 1, 1}, 0},
        {"two equal points", {{1, 2, 3}, {1, 2, 3}}, {0, 0, 1}, {1, 2, 3}, 0},
        {"one point", {{-4, 5, 6}}, {0, 0, 1}, {-4, 5, 6}, 0},
    };
    for (const Case& c : cases) {
        const Search s = search(c.points);
        ASSERT_EQ(s.axis.status, 0) << c.name;
        EXPECT_NEAR(std::fabs(s.axis.value.dir * c.dir), 1, 1e-12) << c.name;
        EXPECT_NEAR((s.axis.value.project(c.onAxis) - c.onAxis).length(), 0, 1e-12) << c.name;
        EXPECT_NEAR(s.radius, c.radius, 1e-12) << c.name;
        // The maximum-norm line fit is the same axis.
        const auto line = approximateLine(c.points.data(), unsigned(c.points.size()), NormInf);
        ASSERT_EQ(line.status, 0) << c.name;
        EXPECT_EQ(line.value.dir, s.axis.value.dir) << c.name;
        EXPECT_EQ(line.value.origin, s.axis.value.origin) << c.name;
        EXPECT_NEAR(minCylinderAroundPoints(c.points.data(), unsigned(c.points.size())).value.r, c.radius, 1e-12)
            << c.name;
    }
    const Search none = search({});
    EXPECT_EQ(none.axis.status, DefUndefined);
    EXPECT_EQ(none.axis.value.dir.x, cUnset);
    EXPECT_EQ(none.radius, -1);
}

// Seven points where the rebuild with the farthest point gives no thicker cylinder
// than the one before: the search ends without a result, the radius unwritten, and so
// do the line fit and the smallest cylinder built on it.
TEST(ThinnestCylinder, ARebuildThatDoesNotThickenEndsUndefined)
{
    const std::vector<Vector3> p = {{9, 1, 5},    {-2, -2, -5}, {-4, -4, 1}, {-1, 2, 4},
                                    {-1, -7, -4}, {5, 5, 1},    {-5, -4, 6}};
    const Search s = search(p);
    EXPECT_EQ(s.axis.status, DefUndefined);
    EXPECT_EQ(s.axis.value.dir.x, cUnset);
    EXPECT_EQ(s.axis.value.origin.z, cUnset);
    EXPECT_EQ(s.radius, -1);
    const auto line = approximateLine(p.data(), unsigned(p.size()), NormInf);
    EXPECT_EQ(line.status, DefUndefined);
    EXPECT_EQ(line.value.dir.y, cUnset);
    EXPECT_EQ(minCylinderAroundPoints(p.data(), unsigned(p.size())).status, DefUndefined);
}

// Five points where the search stops because the farthest point is one of its own
// support points, which the direction search's circle of four projected points left
// outside (the support set's own radius misses that point by about a tenth): the
// result is polished, and the polished axis reports a radius that reaches every point.
TEST(ThinnestCylinder, TheReportedRadiusReachesEveryPoint)
{
    const std::vector<Vector3> p = {{-9, 3, 8}, {-2, -4, -1}, {4, 5, -5}, {-7, 9, 6}, {-7, 0, -9}};
    const Search s = search(p);
    ASSERT_EQ(s.axis.status, 0);
    EXPECT_NEAR(s.radius, largestDistance(p, s.axis.value), 1e-12 * s.radius);
    const auto cyl = minCylinderAroundPoints(p.data(), unsigned(p.size()));
    ASSERT_EQ(cyl.status, 0);
    EXPECT_GE(cyl.value.r, largestDistance(p, s.axis.value) * (1 - 1e-12));
}

// Whatever the search ends with on random clouds, a defined axis is a unit direction
// and its radius reaches every point.
TEST(ThinnestCylinder, DefinedResultsReachEveryPoint)
{
    std::mt19937 gen(106);
    std::normal_distribution<double> g(0, 1);
    std::uniform_real_distribution<double> u(-1, 1);
    int defined = 0;
    for (int trial = 0; trial < 120; ++trial) {
        std::vector<Vector3> p;
        for (int i = 0; i < 5 + trial % 40; ++i) {
            if (trial % 2)
                p.emplace_back(4 * g(gen), 0.6 * g(gen), 0.4 * g(gen) + 1);
            else
                p.emplace_back(u(gen), u(gen), u(gen));
        }
        const Search s = search(p);
        if (s.axis.status != 0)
            continue;
        ++defined;
        EXPECT_NEAR(s.axis.value.dir.length(), 1, 1e-12) << trial;
        EXPECT_GE(s.radius * (1 + 1e-12), largestDistance(p, s.axis.value)) << trial;
    }
    EXPECT_GT(defined, 30);
}

// Radius of the thinnest cylinder of direction d: the smallest circle around the
// points projected across it.
double radiusAlong(const std::vector<Vector3>& p, const Vector3& d)
{
    const Vector3 e1 = d.perpendicular(), e2 = d % e1;
    std::vector<Vector2> q;
    for (const Vector3& x : p)
        q.emplace_back(x * e1, x * e2);
    return minCircleAroundPoints(q.data(), unsigned(q.size())).value.r;
}

// The least radius over directions: a grid of 2 degrees over the half-sphere, then the
// eight best cells zoomed in by a pattern search (16 headings at two lengths, turned
// by half a heading every other round) until the step is far below what the radius
// can tell.
double scannedRadius(const std::vector<Vector3>& p)
{
    struct Cell {
        double r;
        Vector3 d;
    };
    std::vector<Cell> cells;
    const int nt = 45, np = 180;
    for (int i = 0; i <= nt; ++i)
        for (int j = 0; j < (i ? np : 1); ++j) {
            const double theta = M_PI / 2 * i / nt, phi = 2 * M_PI * j / np;
            const Vector3 d(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            cells.push_back(Cell{radiusAlong(p, d), d});
        }
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.r < b.r; });
    double best = cells.front().r;
    for (int k = 0; k < 8; ++k) {
        Cell c = cells[std::size_t(k)];
        for (double step = M_PI / nt; step > 1e-13; step /= 2)
            for (int round = 0, moves = 0; moves < 100; ++round) {
                const Vector3 e1 = c.d.perpendicular(), e2 = c.d % e1;
                const Cell from = c;
                for (int h = 0; h < 32; ++h) {
                    const double a = M_PI / 8 * (h % 16) + (round % 2) * M_PI / 16, len = h < 16 ? step : step / 2;
                    Vector3 d = from.d + (e1 * std::cos(a) + e2 * std::sin(a)) * len;
                    d.normalize();
                    const double r = radiusAlong(p, d);
                    if (r < c.r)
                        c = Cell{r, d};
                }
                if (c.r < from.r)
                    ++moves;
                else if (round % 2)
                    break;
            }
        best = std::min(best, c.r);
    }
    return best;
}

// Wherever the search ends with a result, that result is the thinnest cylinder: on
// random clouds (a support set that admits no thinner rebuild is not always the
// thinnest), points on a cylinder with their rims, a flat cloud, and thousands of
// points inside the hull of a few.
TEST(ThinnestCylinder, DefinedResultsAreTheThinnest)
{
    struct Cloud {
        std::string name;
        std::vector<Vector3> points;
        double exact;                  // the known radius, or 0
        std::vector<Vector3> corners;  // the points that decide it, when not all
    };
    std::vector<Cloud> clouds;
    std::mt19937 gen(1061);
    std::normal_distribution<double> g(0, 1);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<Vector3> p;
        for (int i = 0; i < 6 + trial % 30; ++i) {
            if (trial % 2)
                p.emplace_back(4 * g(gen), 0.6 * g(gen), 0.4 * g(gen) + 1);
            else
                p.emplace_back(u(gen), u(gen), u(gen));
        }
        clouds.push_back({(trial % 2 ? "elongated " : "cube ") + std::to_string(trial), p, 0, {}});
    }
    {
        const Vector3 axis = Vector3(1, 2, 0.5).normalize(), e1 = axis.perpendicular(), e2 = axis % e1;
        std::vector<Vector3> p;
        for (int ring = 0; ring <= 8; ++ring)
            for (int k = 0; k < 12; ++k) {
                const double a = 2 * M_PI * (k + 0.37 * ring) / 12;
                p.push_back(Vector3(0.3, -0.2, 1) + axis * (ring - 4.0) + (e1 * std::cos(a) + e2 * std::sin(a)) * 0.5);
            }
        clouds.push_back({"on a cylinder", p, 0.5, {}});
    }
    {
        std::vector<Vector3> p;
        for (int i = 0; i < 30; ++i)
            p.emplace_back(3 * u(gen), u(gen), 0.5);
        clouds.push_back({"flat", p, 0, {}});
    }
    {
        std::mt19937 few(3);
        std::normal_distribution<double> h(0, 1);
        std::vector<Vector3> corners, p;
        for (int i = 0; i < 12; ++i)
            corners.emplace_back(4 * h(few), 0.6 * h(few), 0.4 * h(few) + 1);
        std::uniform_int_distribution<int> pick(0, 11);
        std::uniform_real_distribution<double> share(0, 1);
        for (int i = 0; i < 6000; ++i) {
            double w[4], sum = 0;
            for (double& x : w)
                sum += x = share(few) + 1e-3;
            Vector3 x(0, 0, 0);
            for (double v : w)
                x += corners[std::size_t(pick(few))] * (v / sum);
            p.push_back(x);
        }
        p.insert(p.begin() + 2500, corners.begin(), corners.end());
        clouds.push_back({"inside a few", p, 0, corners});
    }
    int defined = 0;
    for (const Cloud& c : clouds) {
        const Search s = search(c.points);
        if (s.axis.status != 0)
            continue;
        ++defined;
        EXPECT_NEAR(s.axis.value.dir.length(), 1, 1e-12) << c.name;
        EXPECT_NEAR(s.radius, largestDistance(c.points, s.axis.value), 1e-12 * s.radius) << c.name;
        const double scanned = scannedRadius(c.corners.empty() ? c.points : c.corners);
        EXPECT_LE(s.radius, scanned * (1 + 1e-9)) << c.name;
        if (c.exact > 0) {
            EXPECT_NEAR(s.radius, c.exact, 1e-9) << c.name;
        }
    }
    EXPECT_GT(defined, 20);
}

}  // namespace
