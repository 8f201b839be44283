// The 3D hull must give exactly the same result, bit for bit, however its triangles and
// outside points are stored: the vertexes in the order of their insertion, the triangles
// in the order they were made, their planes and the edge table of every hull of a table
// of clouds, and the planes of the plane variant, are compared with the digests recorded
// for the hull that kept each triangle's points in a list of their own and built its edge
// table by sorting. The clouds take the generator's raw bits, the same on every library;
// they have all points on the hull, few of them, points in a thin slab where the exact
// predicates decide, grid points in the faces (which makes the hull be built again from
// its corners) and points given twice.
#include "FacetMath/solids/ConvexHull3.h"
#include "FacetMath/solids/PolyhedronBuilders.h"

#include <gtest/gtest.h>

#include "PolyhedronDigest.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using solidtest::uniform;
using vel::Vector3;

// A direction uniform on the unit sphere, by rejection from the cube.
Vector3 direction(std::mt19937& rng)
{
    for (;;) {
        const Vector3 v(uniform(rng, -1, 1), uniform(rng, -1, 1), uniform(rng, -1, 1));
        const double q = v.qmod();
        if (q > 1e-4 && q <= 1)
            return v / std::sqrt(q);
    }
}

// Fisher and Yates's shuffle on the raw bits.
void shuffle(std::vector<Vector3>& p, std::mt19937& rng)
{
    for (size_t i = p.size(); i > 1; --i)
        std::swap(p[i - 1], p[rng() % i]);
}

struct Cloud {
    std::string name;
    std::uint64_t recorded;
    std::function<std::vector<Vector3>(std::mt19937&)> make;
};

std::uint64_t digestOfHulls(const std::vector<Vector3>& points)
{
    solidtest::Digest d;
    vel::VelPolyhedron hull, again;
    vel::convexHull(points.data(), unsigned(points.size()), hull);
    d.add(solidtest::digestWithEdges(hull));
    // The edge table is the one initEdges builds from the faces.
    vel::VelPolyhedron rebuilt = hull;
    rebuilt.initEdges();
    EXPECT_EQ(solidtest::digestWithEdges(rebuilt), solidtest::digestWithEdges(hull));
    vel::VelArray<vel::Plane3> planes;
    vel::convexHull(points.data(), unsigned(points.size()), planes);
    d.add(std::uint64_t(planes.count));
    for (unsigned i = 0; i < planes.count; ++i)
        for (double c : {planes[i].norm.x, planes[i].norm.y, planes[i].norm.z, planes[i].dist})
            d.add(c);
    // The hull of the hull as a polyhedron: its faces kept.
    vel::convexHull(hull, again);
    d.add(solidtest::digestWithEdges(again));
    return d.value();
}

TEST(HullRecord, ResultsStayBitIdentical)
{
    const std::vector<Cloud> clouds = {
        {"sphere", 0x38795c17d070eb91ull,
         [](std::mt19937& rng) {
             std::vector<Vector3> p(20000);
             for (Vector3& v : p)
                 v = direction(rng);
             return p;
         }},
        {"ellipsoid shell", 0xa3cc8a59ebeec63bull,
         [](std::mt19937& rng) {
             std::vector<Vector3> p(40000);
             for (Vector3& v : p) {
                 const Vector3 d = direction(rng) * (1 - 0.01 * uniform(rng, 0, 1));
                 v = Vector3(3 * d.x, 2 * d.y, d.z);
             }
             return p;
         }},
        {"cube", 0x70e2c17d5c6a3aa7ull,
         [](std::mt19937& rng) {
             std::vector<Vector3> p(20000);
             for (Vector3& v : p)
                 v = Vector3(uniform(rng, -1, 1), uniform(rng, -1, 1), uniform(rng, -1, 1));
             return p;
         }},
        {"thin slab", 0x5d33ab99db0d9b98ull,
         [](std::mt19937& rng) {
             std::vector<Vector3> p(20000);
             for (Vector3& v : p)
                 v = Vector3(uniform(rng, -1, 1), uniform(rng, -1, 1), 1e-8 * uniform(rng, -1, 1));
             return p;
         }},
        {"grid", 0x5c088fff0ee82131ull,
         [](std::mt19937& rng) {
             std::vector<Vector3> p;
             for (int i = 0; i <= 8; ++i)
                 for (int j = 0; j <= 8; ++j)
                     for (int k = 0; k <= 8; ++k)
                         p.emplace_back(i, j, k);
             shuffle(p, rng);
             return p;
         }},
        {"points twice", 0xba8e41c2d3b850e2ull,
         [](std::mt19937& rng) {
             std::vector<Vector3> p(3000);
             for (Vector3& v : p)
                 v = direction(rng);
             p.insert(p.end(), p.begin(), p.end());
             shuffle(p, rng);
             return p;
         }},
    };
    unsigned seed = 61;
    for (const Cloud& cloud : clouds) {
        std::mt19937 rng(seed++);
        const std::uint64_t d = digestOfHulls(cloud.make(rng));
        EXPECT_EQ(d, cloud.recorded) << cloud.name << ": 0x" << std::hex << d;
    }
}

}  // namespace
