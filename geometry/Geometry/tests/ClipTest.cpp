// Polygon clipping against GEOS (python3-shapely, run at test time): areas and point
// sets are compared, never the clipper's vertex order.
#include "Geometry2d.h"
#include "PolygonClip.h"

#include <ReferenceProgram.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <utility>

namespace {

using Ring = std::vector<VECTOR2>;

std::string Wkt(const std::vector<Ring>& rings)
{
    std::ostringstream out;
    out.precision(17);
    out << "POLYGON(";
    for (size_t r = 0; r < rings.size(); ++r) {
        out << (r ? ",(" : "(");
        for (const VECTOR2& p : rings[r])
            out << p.x << " " << p.y << ",";
        out << rings[r][0].x << " " << rings[r][0].y << ")";
    }
    out << ")";
    return out.str();
}

// The area of window ∩ piece for each line "window-WKT;piece-WKT", by GEOS.
std::vector<double> GeosIntersectionAreas(const std::string& cases)
{
    const char* python = std::getenv("PYTHON3");
    const std::string script =
        "import sys\n"
        "from shapely import wkt\n"
        "for line in sys.stdin:\n"
        "    a, b = line.strip().split(';')\n"
        "    print(repr(wkt.loads(a).intersection(wkt.loads(b)).area))\n";
    const std::string output = sdktest::RunWithInput(
        std::string(python ? python : "python3") + " -c \"" + script + "\"", cases, "shapely did not run");
    std::istringstream in(output);
    std::vector<double> areas;
    double area;
    while (in >> area)
        areas.push_back(area);
    return areas;
}

// Outer rings add their area, holes take theirs away.
double SignedTotal(const std::vector<CContour2d>& contours, const std::vector<bool>& holes)
{
    double total = 0;
    for (size_t i = 0; i < contours.size(); ++i) {
        const double area = PolygonSignedArea(contours[i].Points());
        EXPECT_EQ(area < 0, holes[i]) << "outer rings turn counter-clockwise, holes clockwise";
        total += area;
    }
    return total;
}

// A star-shaped random polygon around a centre.
Ring RandomStar(std::mt19937& random, VECTOR2 centre, double radius)
{
    std::uniform_real_distribution<double> unit(0.2, 1.0);
    const int corners = 3 + random() % 12;
    Ring ring;
    for (int k = 0; k < corners; ++k) {
        const double angle = 2 * 3.14159265358979 * (k + unit(random) * 0.9) / corners;
        const double r = radius * unit(random);
        ring.emplace_back(centre.x + r * std::cos(angle), centre.y + r * std::sin(angle));
    }
    return ring;
}

TEST(PolygonClip, AreasAgreeWithGeos)
{
    std::mt19937 random(35);
    std::uniform_real_distribution<double> shift(-1, 1);
    std::vector<std::pair<Ring, Ring>> cases;
    for (int i = 0; i < 60; ++i)
        cases.emplace_back(RandomStar(random, {0, 0}, 2), RandomStar(random, {shift(random), shift(random)}, 2));
    // Near the scale limits of the integer clipper: a tiny and a large stone outline.
    cases.emplace_back(RandomStar(random, {0, 0}, 1e-4), RandomStar(random, {1e-5, 0}, 1e-4));
    cases.emplace_back(RandomStar(random, {3e4, 2e4}, 5e3), RandomStar(random, {3.1e4, 2e4}, 5e3));
    std::string input;
    for (const auto& c : cases)
        input += Wkt({c.first}) + ";" + Wkt({c.second}) + "\n";
    const std::vector<double> reference = GeosIntersectionAreas(input);
    ASSERT_EQ(reference.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<CContour2d> out;
        std::vector<bool> holes;
        ASSERT_TRUE(
            IntersectContoursWithContour(CContour2d(cases[i].first), {CContour2d(cases[i].second)}, out, &holes));
        EXPECT_NEAR(SignedTotal(out, holes), reference[i], 1e-9 * std::max(reference[i], 1e-20)) << i;
    }
}

// A ring given as one outline with a zero-width cut to an inner ring (as a traced
// ring-shaped inclusion comes): by the even-odd rule the inner ring is a hole, and
// it has to come back as one, not as a second filled piece.
TEST(PolygonClip, HolesComeBackAsHoles)
{
    const Ring outer{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Ring inner{{3, 3}, {3, 7}, {7, 7}, {7, 3}};
    Ring keyhole{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 3}, {3, 7}, {7, 7}, {7, 3}, {3, 3}};
    const Ring window{{-1, -1}, {8, -1}, {8, 11}, {-1, 11}};

    std::vector<CContour2d> out;
    std::vector<bool> holes;
    ASSERT_TRUE(IntersectContoursWithContour(CContour2d(window), {CContour2d(keyhole)}, out, &holes));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::count(holes.begin(), holes.end(), true), 1);

    const std::vector<double> reference = GeosIntersectionAreas(Wkt({window}) + ";" + Wkt({outer, inner}) + "\n");
    ASSERT_EQ(reference.size(), 1u);
    EXPECT_NEAR(SignedTotal(out, holes), reference[0], 1e-9);
    EXPECT_NEAR(reference[0], 80 - 16, 1e-9);

    // The hole is the inner square, whatever order the clipper lists its corners in.
    const size_t h = holes[0] ? 0 : 1;
    std::set<std::pair<double, double>> corners;
    for (const VECTOR2& p : out[h].Points())
        corners.emplace(p.x, p.y);
    EXPECT_EQ(corners, (std::set<std::pair<double, double>>{{3, 3}, {3, 7}, {7, 7}, {7, 3}}));
}

TEST(PolygonClip, EmptyInputsAndDisjointPieces)
{
    const CContour2d unit(Ring{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    std::vector<CContour2d> out{unit};
    ASSERT_TRUE(IntersectContoursWithContour(CContour2d(), {unit}, out));
    EXPECT_TRUE(out.empty());
    out = {unit};
    ASSERT_TRUE(IntersectContoursWithContour(unit, {}, out));
    EXPECT_TRUE(out.empty());

    const CContour2d quarter(Ring{{0.5, 0.5}, {2.5, 0.5}, {2.5, 2.5}, {0.5, 2.5}});
    const CContour2d far(Ring{{5, 5}, {6, 5}, {6, 6}});
    const CContour2d around(Ring{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}});
    std::vector<bool> holes;
    ASSERT_TRUE(IntersectContoursWithContour(unit, {quarter, far, around}, out, &holes));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].GetCount(), 4);
    EXPECT_NEAR(out[0].GetArea(), 0.25, 1e-15);
    EXPECT_NEAR(out[1].GetArea(), 1, 1e-15);  // the window's own outline
    EXPECT_EQ(holes, (std::vector<bool>{false, false}));

    ClipPolygon a, b, result;
    unit.ToGpcPolygon(a);
    EXPECT_FALSE(ClipPolygons(4, a, a, result));
    ASSERT_TRUE(ClipPolygons(kClipUnion, a, ClipPolygon{{quarter.Points()}, {false}}, result));
    ASSERT_EQ(result.contours.size(), 1u);
    EXPECT_NEAR(PolygonSignedArea(result.contours[0]), 1 + 4 - 0.25, 1e-12);
    CContour2d().ToGpcPolygon(b);
    EXPECT_TRUE(b.contours.empty());

    // A corner that is not a finite number has no place on the clipper's integer grid:
    // the clip fails instead of aborting the program.
    const CContour2d broken(Ring{{0.5, 0.5}, {std::nan(""), 0.5}, {2, 2}});
    EXPECT_FALSE(IntersectContoursWithContour(unit, {quarter, broken}, out));
    ClipPolygon c;
    broken.ToGpcPolygon(c);
    EXPECT_FALSE(ClipPolygons(kClipIntersection, a, c, result));
}

}  // namespace
