// The thinnest cylinder around 3D points (the maximum-norm line fit): the closed forms
// of small sets, the two ends of the support search, and the radius the smallest
// cylinder around the points takes from it.
#include "fitting/ThinnestCylinder.h"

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
// outside: the radius reported still reaches every point (the support set's own
// radius would miss that point by about a tenth).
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

}  // namespace
