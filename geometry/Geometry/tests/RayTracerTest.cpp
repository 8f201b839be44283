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
#include <type_traits>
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

// The tracer is no exported object: its interface holds only its own operations, and
// the counting lives in the implementation's SmartObject part.
static_assert(!std::is_base_of_v<IPvxExport, IRayTracer>);
static_assert(std::is_polymorphic_v<IRayTracer> && std::has_virtual_destructor_v<IRayTracer>);
static_assert(std::is_base_of_v<IRayTracer, CKDTreeRayTracer> && std::is_base_of_v<pvx::SmartObject, CKDTreeRayTracer>);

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

// The tree sorts a triangle into a box by Voorhies's triangle-cube test on the cube of
// side 1 that the box maps to. Against the triangle clipped to that cube: every
// triangle that reaches more than a thousandth into the cube is taken, none that stays
// a thousandth clear of it. Small triangles that cut off a corner of the cube, which
// only the test's cube diagonals find, are the hard case.
TEST(KDTreeRayTracer, TheOverlapTestAgreesWithClippingBeyondItsTolerance)
{
    // Whether anything of the triangle is left inside the cube [-h, h] on each axis.
    auto clipped = [](const VECTOR(&corners)[3], double h) {
        std::vector<VECTOR> polygon(corners, corners + 3);
        for (int axis = 0; axis < 3; ++axis)
            for (const double side : {-1.0, 1.0}) {
                std::vector<VECTOR> kept;
                for (size_t i = 0; i < polygon.size(); ++i) {
                    const VECTOR& a = polygon[i];
                    const VECTOR& b = polygon[(i + 1) % polygon.size()];
                    const bool aIn = side * a[axis] <= h, bIn = side * b[axis] <= h;
                    if (aIn)
                        kept.push_back(a);
                    if (aIn != bIn)
                        kept.push_back(a + (b - a) * ((side * h - a[axis]) / (b[axis] - a[axis])));
                }
                polygon = kept;
                if (polygon.empty())
                    return false;
            }
        return true;
    };
    struct Kind {
        const char* name;
        double size;     // of the triangle, against the cube's side of 1
        bool atACorner;  // placed about a corner or an edge of the cube
    } kinds[] = {{"spanning", 2.5, false}, {"large", 0.5, true}, {"small", 0.05, true}, {"tiny", 0.01, true}};
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (const Kind& kind : kinds) {
        int taken = 0;
        for (int i = 0; i < 100000; ++i) {
            VECTOR centre = VECTOR(unit(random), unit(random), unit(random)) * 0.8;
            if (kind.atACorner) {
                for (int k = 0; k < 3; ++k)
                    centre[k] = (unit(random) > 0 ? 0.5 : -0.5) + unit(random) * kind.size;
                if (random() % 2 != 0)
                    centre[random() % 3] = unit(random) * 0.5;
            }
            VECTOR corners[3];
            for (VECTOR& corner : corners)
                corner = centre + VECTOR(unit(random), unit(random), unit(random)) * kind.size;
            const bool meets = TriangleMeetsUnitCube(corners[0], corners[1], corners[2]);
            taken += meets ? 1 : 0;
            if (clipped(corners, 0.5 - 1e-3)) {
                ASSERT_TRUE(meets) << kind.name << " " << i;
            }
            if (!clipped(corners, 0.5 + 1e-3)) {
                ASSERT_FALSE(meets) << kind.name << " " << i;
            }
        }
        EXPECT_GT(taken, 1000) << kind.name;
    }

    // The cube is the cube itself, not one widened by the tolerance: a face lying
    // 5e-5 beyond one of its faces misses it, one on the face meets it.
    EXPECT_FALSE(
        TriangleMeetsUnitCube(VECTOR(0.50005, -0.3, -0.3), VECTOR(0.50005, 0.3, -0.3), VECTOR(0.50005, 0, 0.3)));
    EXPECT_TRUE(TriangleMeetsUnitCube(VECTOR(0.5, -0.3, -0.3), VECTOR(0.5, 0.3, -0.3), VECTOR(0.5, 0, 0.3)));
    // A triangle around the whole cube, neither a corner nor a side inside it.
    EXPECT_TRUE(TriangleMeetsUnitCube(VECTOR(-3, -3, 0.1), VECTOR(3, -3, 0.1), VECTOR(0, 3, 0.1)));
}

// Which boxes hold a triangle decides the order of the crossings, and so which of two
// crossings at the same place counts as the nearest. The root box, [0, 1] widened,
// splits at x = 0.5 into A beyond the plane and B before it, overlapping by 1e-5 on
// either side. Facet 0 lies in the plane x = 0.5 - 2^-15, between B's overlap and
// A's, so it belongs to B alone; facet 1 leaves the same edge for x = 1 and belongs to
// both. A line along -x through that edge meets both at the same point: A, the near
// box, is searched first and gives facet 1, then B gives facet 0.
TEST(KDTreeRayTracer, CrossingsComeInTheOrderOfTheBoxesThatHoldThem)
{
    const double x = 0.5 - std::ldexp(1.0, -15);
    std::vector<VECTOR> vertices{{x, 0.25, 0}, {x, 0.25, 1}, {x, 0, 0.5}, {1, 0.5, 0.5}};
    std::vector<geometrytest::Loop> faces{{0, 1, 2}, {0, 1, 3}};
    // Eight small triangles that the line misses, four in each box, to make the root
    // split and to stretch the box to [0, 1] on every axis.
    for (const double at : {0.0, 0.15, 0.8, 0.9}) {
        const int first = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {{at, 0.9, 0.9}, {at + 0.1, 0.9, 0.9}, {at, 1, 0.9}});
        vertices.insert(vertices.end(), {{at, 0.9, 0.7}, {at + 0.1, 0.9, 0.7}, {at, 1, 0.7}});
        faces.push_back({first, first + 1, first + 2});
        faces.push_back({first + 3, first + 4, first + 5});
    }
    CKDTreeRayTracer tracer;
    ASSERT_TRUE(tracer.Build(MakeSolid(vertices, faces)));
    ASSERT_FALSE(tracer.GetTree()->IsLeafRoot());
    ASSERT_EQ(tracer.GetTree()->RootAxis(), 0);

    const Ray ray = MakeRay(VECTOR(2, 0.25, 0.5), VECTOR(-1, 0, 0));
    std::vector<VECTOR> points;
    std::vector<int> facets;
    ASSERT_TRUE(tracer.FindAllHits(ray, &points, &facets));
    EXPECT_EQ(facets, (std::vector<int>{1, 0}));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, x);
    EXPECT_EQ(points[1].x, x);

    VECTOR point;
    int facet = -2;
    ASSERT_TRUE(tracer.FindNearestHit(ray, &point, &facet));
    EXPECT_EQ(facet, 1);
    // From the other side B is the near box, and facet 0 comes first.
    ASSERT_TRUE(tracer.FindAllHits(MakeRay(VECTOR(-1, 0.25, 0.5), VECTOR(1, 0, 0)), &points, &facets));
    EXPECT_EQ(facets, (std::vector<int>{0, 1}));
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
    // A refused query leaves both lists empty.
    std::vector<VECTOR> points{VECTOR(1, 2, 3)};
    std::vector<int> facets{7};
    EXPECT_FALSE(tracer.FindAllHits(tiny, &points, &facets));
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(facets.empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: FILE - KDTreeRayTracer.cpp, LINE - 140\n"
              "ERROR: FILE - KDTreeRayTracer.cpp, LINE - 41\n"
              "ERROR: FILE - KDTreeRayTracer.cpp, LINE - 140\n"
              "ERROR: FILE - KDTreeRayTracer.cpp, LINE - 140\n"
              "ERROR: FILE - KDTreeRayTracer.cpp, LINE - 218\n");
}

// A vertex that is not a number would make every box meet every triangle, a tree of a
// million nodes each holding all of them; a triangle naming a vertex that does not
// exist would be read past the vertexes. Both are refused.
TEST(KDTreeRayTracer, VertexesThatAreNotNumbersAndMissingVertexesAreRefused)
{
    POLYHEDRON cube = Cube();
    cube.vertices[0].x = std::nan("");
    CKDTreeRayTracer tracer;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(tracer.Build(cube));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: FILE - KDTreeRayTracer.cpp, LINE - 100\n");
    TriangleKDTree tree;
    const std::vector<VECTOR> corners{VECTOR(0, 0, 0), VECTOR(1, 0, 0), VECTOR(0, 1, 0)};
    EXPECT_FALSE(tree.Build(corners, {{0, 1, 5, 0}}));
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_TRUE(tree.Build(corners, {{0, 1, 2, 0}}));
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
