// The duplicate cracks detector: its sampling and vote, the prisms it stands on the
// stone, and whole detections in a cube, run on one thread and on eight.
#include "PolyhedrEx.h"
#include "Prism3d.h"
#include "TestSolids.h"
#include "impl/DuplicateCracksDetectorImpl.h"
#include "impl/SimplifiedIGCube.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using geometrytest::Cube;
using geometrytest::Placed;
using Detector = CDuplicateCracksDetectorImpl;

std::vector<VECTOR> Circle(int n, double radius)
{
    std::vector<VECTOR> out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        out.emplace_back(radius * std::cos(a), radius * std::sin(a), 0);
    }
    return out;
}

// The cube from 0 to 4 with its corner at the origin cut off by a small triangle, the
// last face.
POLYHEDRON ChoppedCube()
{
    const double r = 1 / std::sqrt(3.0);
    const std::vector<PLANE> planes = {{VECTOR(1, 0, 0), -4},        {VECTOR(-1, 0, 0), 0}, {VECTOR(0, 1, 0), -4},
                                       {VECTOR(0, -1, 0), 0},        {VECTOR(0, 0, 1), -4}, {VECTOR(0, 0, -1), 0},
                                       {VECTOR(-r, -r, -r), 0.3 * r}};
    POLYHEDRON stone;
    EXPECT_TRUE(PolyhedronFromPlanes(planes, stone));
    return stone;
}

TEST(DuplicateCracks, OutlinesAreSampledLevelByLevel)
{
    struct Case {
        std::vector<VECTOR> outline;
        size_t samples;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 16},             // 3 + 1 + 3 + 9
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 30},  // 4 + 2 + 6 + 18
        {Circle(600, 1), 600 + 598},                         // the limit stops before level 1
        // An L: the two triangles in its notch are dropped, four remain.
        {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 6 + 4 * 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Detector::SampleCrackOutline(c.outline).size(), c.samples) << c.outline.size() << " points";

    testing::internal::CaptureStdout();
    const auto bent = Detector::SampleCrackOutline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.01}});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Projection onto a plane failed! Using simple points set.\n"
              "ERROR: FILE - Contour3d.cpp, LINE - 68\n");
    EXPECT_EQ(bent.size(), 4u);
}

TEST(DuplicateCracks, AProbeCrackNeedsMoreThanThreePercentOfItsRays)
{
    auto vote = [](std::vector<int> targets) {
        std::vector<Detector::CrackRay> rays(targets.size(), {VECTOR(0, 0, 0), VECTOR(0, 0, 1), 0});
        return Detector::VoteDuplicate(rays, targets, 0, 3);
    };
    std::vector<int> targets(100, -1);
    std::fill(targets.begin(), targets.begin() + 3, 0);
    EXPECT_EQ(vote(targets), -1);
    targets[3] = 0;
    EXPECT_EQ(vote(targets), 0);
    std::fill(targets.begin(), targets.begin() + 10, 1);
    std::fill(targets.begin() + 10, targets.begin() + 20, 2);
    EXPECT_EQ(vote(targets), 1);  // the first of equal counts
}

// A prism must be closed with every plane outward whichever way its outline runs
// about the sweep: the detector traces rays against it from outside.
TEST(Prism3d, PrismsPointOutwardForEitherSenseOfTheirOutline)
{
    for (bool reversed : {false, true}) {
        std::vector<VECTOR> outline = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        if (reversed)
            std::reverse(outline.begin(), outline.end());
        Prism3d prism;
        VECTOR direction(0, 0, 2);
        ASSERT_TRUE(prism.Build(outline, direction, 0.5));
        EXPECT_EQ(direction.z, 1);
        POLYHEDRON solid;
        ASSERT_TRUE(prism.ToPolyhedron(solid));
        EXPECT_EQ(solid.GetFaceCount(), 12);
        const VECTOR centre(0.5, 0.5, 0);
        for (int f = 0; f < solid.GetFaceCount(); ++f) {
            VECTOR faceCentre;
            faceCenter(solid, faceCentre, f);
            EXPECT_GT(solid.GetFacePlane(f).normal | (faceCentre - centre), 0)
                << "face " << f << ", reversed " << reversed;
        }
    }
    Prism3d prism;
    VECTOR zero(0, 0, 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(prism.Build({{0, 0, 0}}, zero, 1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: FILE - Prism3d.cpp, LINE - 29\n");
    EXPECT_FALSE(prism.IsValid());
}

// Facets up to twice the area found at the 5% mark are closed: on a cube that is all
// of them.
TEST(DuplicateCracks, SmallFacetsAreClosedAndFacetsAlikeAllOfThem)
{
    const std::vector<bool> cube = Detector::SelectLargeFacets(Placed(Cube(), 4, VECTOR(0, 0, 0)));
    EXPECT_EQ(std::count(cube.begin(), cube.end(), true), 0);
    const std::vector<bool> chopped = Detector::SelectLargeFacets(ChoppedCube());
    EXPECT_EQ(chopped, std::vector<bool>({true, true, true, true, true, true, false}));
    // A round stone's two caps are its largest facets; its thin rings near the poles
    // are small.
    const POLYHEDRON stone = geometrytest::RoundStone(40, 24);
    const std::vector<bool> mask = Detector::SelectLargeFacets(stone);
    EXPECT_TRUE(mask.front());
    EXPECT_TRUE(mask.back());
    EXPECT_FALSE(mask[1]);
    EXPECT_GT(std::count(mask.begin(), mask.end(), true), stone.GetFaceCount() / 2);
}

// Without a stone there is no tracer to build: the stone is refused after the tracer's
// own line, and a detection with cracks in both lists then has no stone to use.
TEST(DuplicateCracks, ANullStoneIsRefusedAndLeavesNoStoneToDetectWith)
{
    Detector detector;
    const VECTOR down(0, 0, -1);
    const double triangle[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    ASSERT_TRUE(detector.AddCrack(triangle, 3, &down, true));
    ASSERT_TRUE(detector.AddCrack(triangle, 3, &down, false));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(detector.SetStone(nullptr, 2.42));
    std::int32_t result = 7;
    EXPECT_FALSE(detector.DetectDuplicates(&result));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - KDTreeRayTracer.cpp, LINE - 41\n"
              "ERROR: FILE - impl/DuplicateCracksDetectorImpl.cpp, LINE - 60\n"
              "ERROR: FILE - impl/DuplicateCracksDetectorImpl.cpp, LINE - 117\n");
}

TEST(DuplicateCracks, CracksAreRefusedWithoutThreeDistinctPointsOrADirection)
{
    Detector detector;
    const VECTOR down(0, 0, 2);
    const double pair[] = {0, 0, 0, 1, 0, 0, 1, 0, 0};
    const double closed[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    const VECTOR none(0, 0, 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(detector.AddCrack(pair, 2, &down, false));
    EXPECT_FALSE(detector.AddCrack(pair, std::uint64_t(1) << 40, &down, false));
    EXPECT_FALSE(detector.AddCrack(pair, 3, &down, false));
    EXPECT_FALSE(detector.AddCrack(closed, 4, &none, false));
    // No points or no direction at all are refused where reading them would crash.
    EXPECT_FALSE(detector.AddCrack(nullptr, 4, &down, false));
    EXPECT_FALSE(detector.AddCrack(closed, 4, nullptr, false));
    EXPECT_TRUE(detector.AddCrack(closed, 4, &down, false));
    std::int32_t result = 7;
    EXPECT_FALSE(detector.DetectDuplicates(&result));
    EXPECT_EQ(result, 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - impl/DuplicateCracksDetectorImpl.cpp, LINE - 84\n"
              "ERROR: FILE - impl/DuplicateCracksDetectorImpl.cpp, LINE - 84\n"
              "ERROR: FILE - impl/DuplicateCracksDetectorImpl.cpp, LINE - 96\n"
              "ERROR: FILE - impl/DuplicateCracksDetectorImpl.cpp, LINE - 100\n"
              "ERROR: FILE - impl/DuplicateCracksDetectorImpl.cpp, LINE - 84\n"
              "ERROR: FILE - impl/DuplicateCracksDetectorImpl.cpp, LINE - 100\n"
              "ERROR: FILE - impl/DuplicateCracksDetectorImpl.cpp, LINE - 116\n");
}

// A stone of 4 by 4 by 4 (one small corner cut off, so that its six large facets let
// rays pass) with a crack seen from above near its top face. A crack seen from the
// side just under that face sends its rays through the first crack's prism; one seen
// lower down sends them through the stone and out.
class CrackedCube : public ::testing::Test {
protected:
    static std::vector<double> Square(const VECTOR& centre, const VECTOR& u, const VECTOR& v, double half)
    {
        std::vector<double> out;
        for (const auto& [a, b] : {std::pair<int, int>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
            const VECTOR p = centre + u * (a * half) + v * (b * half);
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        return out;
    }

    void Fill(Geometry::IDuplicateCracksDetector& detector, bool resizeMask, bool chopped = true)
    {
        const POLYHEDRON stone = chopped ? ChoppedCube() : Placed(Cube(), 4, VECTOR(0, 0, 0));
        ASSERT_TRUE(detector.SetStone(&stone, 2.42));
        if (resizeMask) {
            ASSERT_TRUE(detector.ResizeFacetMask());
        }
        const VECTOR down(0, 0, -1), west(-1, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
        const auto target = Square(VECTOR(2, 2, 5), x, y, 0.5);
        ASSERT_TRUE(detector.AddCrack(target.data(), 4, &down, true));
        for (double height : {3.95, 1.0, 3.9, 0.5}) {
            const auto probe = Square(VECTOR(5, 2, height), y, z, 0.08);
            ASSERT_TRUE(detector.AddCrack(probe.data(), 4, &west, false));
        }
    }

    const std::vector<int> m_expected{0, -1, 0, -1};
};

TEST_F(CrackedCube, DetectionIsTheSameOnOneThreadAndOnEight)
{
    for (int threads : {1, 8}) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        Detector detector;
        Fill(detector, false);
        std::vector<std::int32_t> results(4, 9);
        ASSERT_TRUE(detector.DetectDuplicates(results.data()));
        EXPECT_EQ(std::vector<int>(results.begin(), results.end()), m_expected) << threads << " threads";
    }
}

// A stone of a lower index than its surroundings reflects no ray totally: light that
// meets a facet from inside always passes into the denser medium. The probe's rays
// enter the chopped cube's east facet rising westwards, would reach the west facet and,
// reflected there, rise back through the prism of the crack seen from above; with an
// index of 0.8 they leave at the west facet instead.
TEST_F(CrackedCube, AStoneOfALowerIndexThanItsSurroundingsReflectsNothing)
{
    Detector detector;
    const POLYHEDRON stone = ChoppedCube();
    ASSERT_TRUE(detector.SetStone(&stone, 0.8));
    const VECTOR down(0, 0, -1), y(0, 1, 0), z(0, 0, 1);
    const auto target = Square(VECTOR(2, 2, 5), VECTOR(1, 0, 0), y, 0.5);
    ASSERT_TRUE(detector.AddCrack(target.data(), 4, &down, true));
    const VECTOR rising(-1, 0, 0.3);
    const auto probe = Square(VECTOR(5, 2, 1.361), y, z, 0.05);
    ASSERT_TRUE(detector.AddCrack(probe.data(), 4, &rising, false));
    std::int32_t result = 9;
    ASSERT_TRUE(detector.DetectDuplicates(&result));
    EXPECT_EQ(result, -1);
}

// Many cracks around a round stone, seen from all sides: whatever the rays find after
// their reflections, one thread and eight find the same.
TEST(DuplicateCracks, ARoundStoneGivesTheSameResultsOnAnyNumberOfThreads)
{
    const POLYHEDRON stone = Placed(geometrytest::RoundStone(9, 24), 2, VECTOR(0, 0, 0));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<std::pair<std::vector<double>, VECTOR>> cracks;
    for (int i = 0; i < 24; ++i) {
        VECTOR direction(unit(random), unit(random), unit(random));
        direction = direction / direction.abs();
        VECTOR u, v;
        supplement_reper(direction, u, v);
        const VECTOR centre = VECTOR(unit(random), unit(random), unit(random)) * 0.8 - direction * 4;
        std::vector<double> points;
        for (const auto& [a, b] : {std::pair<double, double>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
            const VECTOR p = centre + u * (0.15 * a) + v * (0.15 * b);
            points.insert(points.end(), {p.x, p.y, p.z});
        }
        cracks.emplace_back(points, direction);
    }
    std::vector<std::vector<std::int32_t>> found;
    for (int threads : {1, 8}) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        Detector detector;
        ASSERT_TRUE(detector.SetStone(&stone, 2.42));
        for (size_t i = 0; i < cracks.size(); ++i)
            ASSERT_TRUE(detector.AddCrack(cracks[i].first.data(), 4, &cracks[i].second, i % 3 == 0));
        std::vector<std::int32_t> results(16, 9);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(detector.DetectDuplicates(results.data()));
        testing::internal::GetCapturedStdout();
        found.push_back(results);
    }
    EXPECT_EQ(found[0], found[1]);
    EXPECT_EQ(std::count(found[0].begin(), found[0].end(), 9), 0);
    EXPECT_GT(std::count_if(found[0].begin(), found[0].end(), [](int r) { return r >= 0; }), 0);
}

// No ray passes a closed facet: sizing the mask right after the stone closes every
// facet, and so do the facets of a cube, all alike, and no segment traced at all;
// every result is then -1. The mask stays until the next stone.
// A detection with nowhere to write its results fails before it starts, where
// writing them would crash.
TEST_F(CrackedCube, ADetectionWithoutAResultsArrayFails)
{
    Detector detector;
    Fill(detector, false);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(detector.DetectDuplicates(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - impl/DuplicateCracksDetectorImpl.cpp, LINE - 118\n");
    std::vector<std::int32_t> results(4, 9);
    ASSERT_TRUE(detector.DetectDuplicates(results.data()));
    EXPECT_EQ(std::vector<int>(results.begin(), results.end()), m_expected);
}

TEST_F(CrackedCube, ClosedFacetsOrNoSegmentsFindNoDuplicate)
{
    struct Case {
        bool resizeMask, chopped;
        std::uint64_t segments;
    } cases[] = {{true, true, 5}, {false, false, 5}, {false, true, 0}};
    for (const Case& c : cases) {
        Detector detector;
        Fill(detector, c.resizeMask, c.chopped);
        detector.SetMaxSegments(c.segments);
        std::vector<std::int32_t> results(4, 9);
        ASSERT_TRUE(detector.DetectDuplicates(results.data()));
        EXPECT_EQ(results, std::vector<std::int32_t>(4, -1)) << c.resizeMask << c.chopped << c.segments;
        ASSERT_TRUE(detector.DetectDuplicates(results.data()));
        EXPECT_EQ(results, std::vector<std::int32_t>(4, -1));
        if (c.resizeMask) {
            const POLYHEDRON stone = ChoppedCube();
            ASSERT_TRUE(detector.SetStone(&stone, 2.42));
            ASSERT_TRUE(detector.DetectDuplicates(results.data()));
            EXPECT_EQ(std::vector<int>(results.begin(), results.end()), m_expected);
        }
    }
}

}  // namespace
