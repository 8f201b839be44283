// The KD-tree ray tracer against CGAL's AABB tree over the same facets, fanned into
// triangles by the test itself, and the tracer's own contract on a cube.
#include "CgalReference.h"
#include "KDTreeRayTracer.h"
#include "TestSolids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using geometrytest::Cube;
using geometrytest::MakeSolid;
using geometrytest::Placed;
using geometrytest::RoundStone;

using Triangles = std::vector<cgalref::Triangle_tree::Triangle>;

// The facets fanned into triangles (the test solids have convex facets), with the
// facet of each.
struct Oracle {
    explicit Oracle(const POLYHEDRON& p)
    {
        for (int f = 0; f < p.faceCount; ++f) {
            const int corners = p.LoopLength(f) - 1;
            auto at = [&](int k) {
                const VECTOR& v = p.vertices[p.faces[f].loop[k]];
                return cgalref::Point3(v.x, v.y, v.z);
            };
            for (int k = 1; k + 1 < corners; ++k) {
                triangles.push_back({at(0), at(k), at(k + 1)});
                facets.push_back(f);
            }
        }
        tree = std::make_unique<cgalref::Triangle_tree>(triangles);
    }

    // Parameters along the line (origin + t direction) of every crossing, with facets.
    std::vector<std::pair<double, int>> Crossings(const VECTOR& origin, const VECTOR& direction) const
    {
        const cgalref::Point3 o(origin.x, origin.y, origin.z);
        std::vector<std::pair<double, int>> out;
        for (const auto& [point, triangle] :
             tree->line_crossings(o, cgalref::Point3(direction.x, direction.y, direction.z))) {
            const cgalref::Point3 offset(point.x() - o.x(), point.y() - o.y(), point.z() - o.z());
            out.emplace_back(offset.x() * direction.x + offset.y() * direction.y + offset.z() * direction.z,
                             facets[triangle]);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    Triangles triangles;
    std::vector<int> facets;
    std::unique_ptr<cgalref::Triangle_tree> tree;
};

// Distinct values, those closer than tolerance counted once.
std::vector<double> Distinct(std::vector<double> values, double tolerance)
{
    std::sort(values.begin(), values.end());
    std::vector<double> out;
    for (double v : values)
        if (out.empty() || v - out.back() > tolerance)
            out.push_back(v);
    return out;
}

struct Scale {
    const char* name;
    double factor;
};

class TracerAgainstCgal : public ::testing::TestWithParam<Scale> {};

// A round stone of a few millimetres, and one of a few metres given in millimetres:
// every line through it crosses the same places as CGAL finds, and the nearest
// crossing lies on a facet that CGAL also reports there.
TEST_P(TracerAgainstCgal, RandomLinesCrossWhereCgalSaysTheyDo)
{
    const double k = GetParam().factor;
    const VECTOR shift(3 * k, -2 * k, 1 * k);
    const POLYHEDRON stone = Placed(RoundStone(9, 32), 2.5 * k, shift);
    Oracle oracle(stone);
    CKDTreeRayTracer tracer;
    ASSERT_TRUE(tracer.Build(stone));

    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    const double tolerance = 1e-7 * k;
    int crossed = 0;
    for (int i = 0; i < 400; ++i) {
        const VECTOR target = shift + VECTOR(unit(random), unit(random), unit(random)) * (2 * k);
        VECTOR direction(unit(random), unit(random), unit(random));
        if (direction.abs() < 0.1)
            continue;
        direction = direction / direction.abs();
        const Ray ray = MakeRay(target - direction * (10 * k), direction);

        const auto expected = oracle.Crossings(ray.origin, ray.direction);
        std::vector<double> expectedAt;
        for (const auto& e : expected)
            expectedAt.push_back(e.first);
        std::vector<VECTOR> points;
        std::vector<int> facets;
        ASSERT_TRUE(tracer.FindAllHits(ray, &points, &facets));
        std::vector<double> foundAt;
        for (const VECTOR& p : points)
            foundAt.push_back((p - ray.origin) | ray.direction);
        const std::vector<double> found = Distinct(foundAt, tolerance), wanted = Distinct(expectedAt, tolerance);
        ASSERT_EQ(found.size(), wanted.size()) << "line " << i;
        for (size_t k = 0; k < found.size(); ++k)
            ASSERT_NEAR(found[k], wanted[k], tolerance) << "line " << i;

        VECTOR nearest;
        int facet = -2;
        ASSERT_TRUE(tracer.FindNearestHit(ray, &nearest, &facet));
        if (expected.empty()) {
            EXPECT_EQ(facet, -1);
            continue;
        }
        ++crossed;
        const double first = expected.front().first;
        EXPECT_NEAR((nearest - ray.origin) | ray.direction, first, tolerance);
        bool onReportedFacet = false;
        for (const auto& e : expected)
            onReportedFacet |= std::fabs(e.first - first) <= tolerance && e.second == facet;
        EXPECT_TRUE(onReportedFacet) << "line " << i << " facet " << facet;
    }
    EXPECT_GT(crossed, 100);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TracerAgainstCgal, ::testing::Values(Scale{"millimetres", 1.0}, Scale{"metres", 1e3}),
                         [](const ::testing::TestParamInfo<Scale>& info) { return info.param.name; });

// The unit cube's facets: 0 z = 0, 1 z = 1, 2 y = 0, 3 x = 1, 4 y = 1, 5 x = 0.
TEST(KDTreeRayTracer, ACubeIsEnteredAndLeftThroughItsOwnFacets)
{
    CKDTreeRayTracer tracer;
    ASSERT_TRUE(tracer.Build(Cube()));
    EXPECT_EQ(tracer.GetTracedPolyhedron().GetFaceCount(), 12);

    // Off the diagonals along which the square facets are split.
    const Ray fromOutside = MakeRay(VECTOR(-2, 0.3, 0.6), VECTOR(3, 0, 0));
    std::vector<VECTOR> points;
    std::vector<int> facets;
    ASSERT_TRUE(tracer.FindAllHits(fromOutside, &points, &facets));
    std::vector<int> sorted = facets;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{3, 5}));

    VECTOR point;
    int facet = -2;
    ASSERT_TRUE(tracer.FindNearestHit(fromOutside, &point, &facet));
    EXPECT_EQ(facet, 5);
    EXPECT_NEAR(point.x, 0, 1e-12);
    EXPECT_NEAR(point.y, 0.3, 1e-12);

    // From inside the nearest crossing is the one behind the origin.
    ASSERT_TRUE(tracer.FindNearestHit(MakeRay(VECTOR(0.5, 0.3, 0.6), VECTOR(1, 0, 0)), &point, &facet));
    EXPECT_EQ(facet, 5);

    // A line that misses is answered, with no facet.
    ASSERT_TRUE(tracer.FindNearestHit(MakeRay(VECTOR(-2, 3, 0.5), VECTOR(1, 0, 0)), &point, &facet));
    EXPECT_EQ(facet, -1);
    EXPECT_EQ(point.abs(), 0);
    ASSERT_TRUE(tracer.FindAllHits(MakeRay(VECTOR(-2, 3, 0.5), VECTOR(1, 0, 0)), &points, &facets));
    EXPECT_TRUE(points.empty());
}

// Fewer than ten triangles make one leaf; ten or more split the root along its
// longest box axis, x when the extents are equal. The tolerances are absolute: a
// stone a thousand times smaller than a millimetre stone has facets too small for
// any line to meet.
TEST(KDTreeRayTracer, TheTreeSplitsAtTenTrianglesAndItsTolerancesAreAbsolute)
{
    struct Case {
        POLYHEDRON body;
        bool leaf;
    } cases[] = {
        {MakeSolid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}), true},
        {Cube(), false}};
    for (const Case& c : cases) {
        CKDTreeRayTracer tracer;
        ASSERT_TRUE(tracer.Build(c.body));
        ASSERT_NE(tracer.GetTree(), nullptr);
        EXPECT_EQ(tracer.GetTree()->IsLeafRoot(), c.leaf);
        if (!c.leaf) {
            EXPECT_EQ(tracer.GetTree()->RootAxis(), 0);
        }
    }

    CKDTreeRayTracer tiny;
    ASSERT_TRUE(tiny.Build(Placed(Cube(), 1e-3, VECTOR(0, 0, 0))));
    VECTOR point;
    int facet = -2;
    ASSERT_TRUE(tiny.FindNearestHit(MakeRay(VECTOR(-1, 3e-4, 6e-4), VECTOR(1, 0, 0)), &point, &facet));
    EXPECT_EQ(facet, -1);
}

TEST(KDTreeRayTracer, RaysWithoutDirectionAndTracersWithoutTreeAreRefused)
{
    const Ray zero = MakeRay(VECTOR(0, 0, 0), VECTOR(0, 0, 0));
    EXPECT_EQ(zero.direction.x, 1);

    CKDTreeRayTracer tracer;
    VECTOR point;
    int facet;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(tracer.FindNearestHit(zero, &point, &facet));
    EXPECT_FALSE(tracer.Build(POLYHEDRON()));
    EXPECT_FALSE(tracer.FindNearestHit(zero, &point, &facet));
    ASSERT_TRUE(tracer.Build(Cube()));
    const Ray tiny{VECTOR(1e-6, 0, 0), VECTOR(0.5, 0.5, 0.5)};
    EXPECT_FALSE(tracer.FindNearestHit(tiny, &point, &facet));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - KDTreeRayTracer.cpp, LINE - 140\n"
              "ERROR: FILE - KDTreeRayTracer.cpp, LINE - 41\n"
              "ERROR: FILE - KDTreeRayTracer.cpp, LINE - 140\n"
              "ERROR: FILE - KDTreeRayTracer.cpp, LINE - 140\n");
}

// Clones share nothing: two threads trace the same lines at once, each through its
// own clone, and both answer as the source does.
TEST(KDTreeRayTracer, ClonesTraceInParallelAsTheirSourceDoes)
{
    CKDTreeRayTracer source;
    ASSERT_TRUE(source.Build(RoundStone(7, 24)));
    std::vector<Ray> rays;
    for (int i = 0; i < 200; ++i)
        rays.push_back(MakeRay(VECTOR(-3, 0.01 * i - 1, 0.3), VECTOR(1, 0.002 * i, 0.1)));
    std::vector<int> expected;
    for (const Ray& ray : rays) {
        VECTOR point;
        int facet;
        ASSERT_TRUE(source.FindNearestHit(ray, &point, &facet));
        expected.push_back(facet);
    }
    std::vector<int> found[2];
    std::vector<std::thread> threads;
    for (auto& out : found)
        threads.emplace_back([&, clone = source.Clone()] {
            clone->AddRef();
            for (const Ray& ray : rays) {
                VECTOR point;
                int facet = -2;
                clone->FindNearestHit(ray, &point, &facet);
                out.push_back(facet);
            }
            clone->Release();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(found[0], expected);
    EXPECT_EQ(found[1], expected);
    EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](int f) { return f >= 0; }), 50);
}

}  // namespace
