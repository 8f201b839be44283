// The intersection of solids must give exactly the same result, bit for bit, whatever
// search structures speed it up: every vertex, loop and plane of the intersections of
// the solid tests' pairs and of a few hundred random non-convex pairs is folded into one
// digest per family and compared with the digest recorded for the plain face-by-face
// search, its faces written in the order the walk of the merged face list gives. With
// FACETMATH_INTERSECTION_RECORD naming a file, the digest of every case is written
// there, so that two builds can be compared case by case; that run also records (without
// a digest to compare) larger pairs of the benchmark and pairs of convex hulls, whose
// inputs change whenever the hull does.
#include "FacetMath/solids/PolyhedronBuilders.h"
#include "FacetMath/solids/PolyhedronIntersection.h"

#include <gtest/gtest.h>

#include "PolyhedronDigest.h"
#include "SolidFixtures.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using solidtest::box;
using vel::Vector3;
using vel::VelPolyhedron;

using solidtest::Digest;
using solidtest::digestOf;
using solidtest::uniform;

// A prism over a random star of `points` tips, turned about z and tilted about x.
VelPolyhedron starPrism(std::mt19937& rng, unsigned points, double height, const Vector3& shift)
{
    std::vector<std::pair<double, double>> outline;
    for (unsigned i = 0; i < 2 * points; ++i) {
        const double r = i % 2 ? uniform(rng, 0.2, 0.6) : uniform(rng, 0.8, 1.2);
        const double a = M_PI * i / points;
        outline.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    VelPolyhedron p = solidtest::prism(outline, height);
    const double turn = uniform(rng, 0, 2 * M_PI), tilt = uniform(rng, -0.6, 0.6);
    for (unsigned v = 0; v < p.nVertexes; ++v) {
        const Vector3 q = p.vertexes[v];
        const Vector3 t(q.x * std::cos(turn) - q.y * std::sin(turn), q.x * std::sin(turn) + q.y * std::cos(turn), q.z);
        p.vertexes[v] =
            Vector3(t.x, t.y * std::cos(tilt) - t.z * std::sin(tilt), t.y * std::sin(tilt) + t.z * std::cos(tilt)) +
            shift;
    }
    p.calcPlanes();
    return p;
}

struct Family {
    const char* name;
    std::uint64_t recorded;
    // Adds the pairs of the family through the callback.
    std::function<void(const std::function<void(const VelPolyhedron&, const VelPolyhedron&)>&)> pairs;
};

TEST(IntersectionRecord, ResultsStayBitIdentical)
{
    const std::vector<Family> families = {
        {"boxes", 11279791436788820236ull,
         [](const auto& add) {
             // The boxes of the intersection tests, both orders.
             const std::vector<std::pair<Vector3, Vector3>> boxes = {
                 {{0, 0, 0}, {1, 1, 1}},     {{2, 0, 0}, {3, 1, 1}}, {{0, 0, 0}, {3, 3, 3}}, {{1, 1, 1}, {2, 2, 2}},
                 {{0.5, 0, 0}, {1.5, 1, 1}}, {{0, 0, 0}, {2, 2, 2}}, {{1, 1, 1}, {3, 3, 3}}, {{-1, -1, -1}, {1, 1, 1}}};
             for (const auto& x : boxes)
                 for (const auto& y : boxes)
                     add(box(x.first, x.second), box(y.first, y.second));
             const std::vector<Vector3> offsets = {{0.3, 0.2, 0.1},    {0.5, 0.5, 0.5},   {-0.25, 0.75, 0},
                                                   {1e-4, 2e-4, 3e-4}, {0.9995, 0, 0},    {-0.1, -0.2, -0.3},
                                                   {0, 0, 0.5},        {1e-3, 1e-3, 1e-3}};
             for (const Vector3& s : offsets) {
                 add(box({0, 0, 0}, {1, 1, 1}), box(s, s + Vector3(1, 1, 1)));
                 add(box(s, s + Vector3(1, 1, 1)), box({0, 0, 0}, {1, 1, 1}));
             }
         }},
        {"bumpy spheres", 14443311675171790859ull,
         [](const auto& add) {
             std::mt19937 rng(54);
             for (int i = 0; i < 150; ++i) {
                 solidtest::Bumps b1, b2;
                 b1.amplitude = uniform(rng, 0.05, 0.4);
                 b2.amplitude = uniform(rng, 0.05, 0.4);
                 b1.thetaWaves = 2 + int(rng() % 6), b1.phiWaves = 2 + int(rng() % 6);
                 b2.thetaWaves = 2 + int(rng() % 6), b2.phiWaves = 2 + int(rng() % 6);
                 const unsigned r1 = 6 + rng() % 10, r2 = 6 + rng() % 10;
                 const Vector3 shift(uniform(rng, -0.8, 0.8), uniform(rng, -0.8, 0.8), uniform(rng, -0.8, 0.8));
                 add(solidtest::bumpySphere(r1, r1 + 1 + rng() % 4, 0, Vector3(0, 0, 0), b1),
                     solidtest::bumpySphere(r2, r2 + rng() % 4, uniform(rng, 0, 3), shift, b2));
             }
             // The benchmark's pair at its smallest size.
             add(solidtest::bumpySphere(32, 33, 0, Vector3(0, 0, 0)),
                 solidtest::bumpySphere(33, 32, 0.7, Vector3(0.35, 0.2, 0.1)));
         }},
        {"star prisms", 11428085267423581283ull,
         [](const auto& add) {
             std::mt19937 rng(55);
             for (int i = 0; i < 100; ++i) {
                 const unsigned n1 = 3 + rng() % 9, n2 = 3 + rng() % 9;
                 // Every fourth pair shares the height and the tilt is drawn anew: coplanar
                 // caps are rare but the merge of the passes meets some.
                 const double h1 = uniform(rng, 0.3, 2), h2 = i % 4 ? uniform(rng, 0.3, 2) : h1;
                 const Vector3 shift(uniform(rng, -0.7, 0.7), uniform(rng, -0.7, 0.7), uniform(rng, -0.5, 0.5));
                 VelPolyhedron a = starPrism(rng, n1, h1, Vector3(0, 0, 0));
                 VelPolyhedron b = starPrism(rng, n2, h2, i % 4 ? shift : Vector3(0, 0, 0));
                 add(a, b);
             }
         }},
        {"staircases", 49768625863077237ull,
         [](const auto& add) {
             std::mt19937 rng(56);
             for (int i = 0; i < 60; ++i) {
                 const int n1 = 2 + int(rng() % 4), n2 = 2 + int(rng() % 4);
                 const auto h1 = solidtest::risingHeights(n1, rng), h2 = solidtest::risingHeights(n2, rng);
                 // Shifts on the half lattice put many faces, edges and corners of the two
                 // solids on each other; every third pair is shifted off it.
                 Vector3 shift(0.5 * int(rng() % 7) - 1.5, 0.5 * int(rng() % 7) - 1.5, 0.5 * int(rng() % 5) - 1);
                 if (i % 3 == 0)
                     shift += Vector3(uniform(rng, 0, 0.3), uniform(rng, 0, 0.3), uniform(rng, 0, 0.3));
                 add(solidtest::staircaseSolid(h1, Vector3(0, 0, 0)), solidtest::staircaseSolid(h2, shift));
             }
         }},
    };
    const char* recordPath = std::getenv("FACETMATH_INTERSECTION_RECORD");
    std::ofstream record;
    std::vector<Family> all = families;
    if (recordPath) {
        record.open(recordPath);
        all.push_back(
            {"recorded only", 0, [](const auto& add) {
                 for (unsigned rings : {63u, 100u})
                     add(solidtest::bumpySphere(rings, rings + 1, 0, Vector3(0, 0, 0)),
                         solidtest::bumpySphere(rings + 1, rings, 0.7, Vector3(0.35, 0.2, 0.1)));
                 VelPolyhedron fine, big, unit = box({-1, -1, -1}, {1, 1, 1});
                 vel::makeEllipsoid(fine, 400, 0.6, 0.5, 0.4);
                 vel::makeEllipsoid(big, 400, 3, 3, 3);
                 for (const VelPolyhedron* p : {&fine, &big}) {
                     add(*p, unit);
                     add(unit, *p);
                 }
                 // Larger staircases, whose faces share planes by the hundred.
                 std::mt19937 rng(57);
                 for (int n : {8, 12})
                     for (const Vector3& shift : {Vector3(1, 0.5, 0), Vector3(0.5, 0.5, 0.5), Vector3(2, 1, 0)})
                         add(solidtest::staircaseSolid(solidtest::risingHeights(n, rng), Vector3(0, 0, 0)),
                             solidtest::staircaseSolid(solidtest::risingHeights(n, rng), shift));
                 VelPolyhedron e1, e2;
                 vel::makeEllipsoid(e1, 300, 1, 0.7, 0.5);
                 vel::makeEllipsoid(e2, 300, 0.6, 1, 0.8);
                 vel::translate(e2, Vector3(0.3, -0.2, 0.1));
                 add(e1, e2);
             }});
    }
    for (const Family& family : all) {
        Digest digest;
        unsigned index = 0;
        family.pairs([&](const VelPolyhedron& a, const VelPolyhedron& b) {
            VelPolyhedron out;
            ASSERT_TRUE(vel::intersectPolyhedrons(a, b, out));
            const std::uint64_t d = digestOf(out);
            digest.add(d);
            if (record.is_open())
                record << family.name << ' ' << index << ' ' << std::hex << d << std::dec << ' ' << out.nVertexes << ' '
                       << out.nFaces << '\n';
            ++index;
        });
        if (family.recorded || std::strcmp(family.name, "recorded only")) {
            EXPECT_EQ(digest.value(), family.recorded) << family.name << " (" << index << " pairs)";
        }
    }
}

}  // namespace
