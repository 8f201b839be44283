// The 3D hull bit for bit: the vertexes in the order of their insertion, the triangles
// in the order the core keeps them (a split triangle in its place and the two it makes at
// the end, a flipped pair where they were), their fitted planes and the edge table of
// every hull of a table of clouds, and the planes of the plane variant, are compared with
// the digests recorded for the hull that splits and flips. The clouds take the
// generator's raw bits, the same on every library; they have all points on the hull, few
// of them, points in a thin slab, grid points in the faces (which makes the hull be built
// again from its corners), points given twice, the corners of a turned cube with points
// on its faces, and a slab so thin that the exact hull builds it. The exact hull builds
// the thin slab and the turned cube too: the split triangles and flipped edges leave an
// edge there that turns inward by an exact reading, and points outside.
#include "FacetMath/solids/ConvexHull3.h"
#include "FacetMath/solids/PolyhedronBuilders.h"

#include <gtest/gtest.h>

#include "PolyhedronDigest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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
        {"sphere", 0x842e8f28ed032c37ull,
         [](std::mt19937& rng) {
             std::vector<Vector3> p(20000);
             for (Vector3& v : p)
                 v = direction(rng);
             return p;
         }},
        {"ellipsoid shell", 0x071292602762f373ull,
         [](std::mt19937& rng) {
             std::vector<Vector3> p(40000);
             for (Vector3& v : p) {
                 const Vector3 d = direction(rng) * (1 - 0.01 * uniform(rng, 0, 1));
                 v = Vector3(3 * d.x, 2 * d.y, d.z);
             }
             return p;
         }},
        {"cube", 0xffc274bd749914b4ull,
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
        {"grid", 0x7781a56cf996b3bcull,
         [](std::mt19937& rng) {
             std::vector<Vector3> p;
             for (int i = 0; i <= 8; ++i)
                 for (int j = 0; j <= 8; ++j)
                     for (int k = 0; k <= 8; ++k)
                         p.emplace_back(i, j, k);
             shuffle(p, rng);
             return p;
         }},
        {"points twice", 0x74c4145a044f938full,
         [](std::mt19937& rng) {
             std::vector<Vector3> p(3000);
             for (Vector3& v : p)
                 v = direction(rng);
             p.insert(p.end(), p.begin(), p.end());
             shuffle(p, rng);
             return p;
         }},
        {"turned cube", 0xa78abc16c7e80d1aull,
         [](std::mt19937& rng) {
             // The corners of a cube turned out of the axes, and points on its faces.
             const double a = uniform(rng, 0, 6.283), b = uniform(rng, 0, 6.283);
             std::vector<Vector3> p;
             for (int i = -2; i <= 2; ++i)
                 for (int j = -2; j <= 2; ++j)
                     for (int k = -2; k <= 2; ++k)
                         if (std::abs(i) == 2 || std::abs(j) == 2 || std::abs(k) == 2) {
                             const Vector3 z(std::cos(a) * i - std::sin(a) * j, std::sin(a) * i + std::cos(a) * j, k);
                             p.emplace_back(z.x, std::cos(b) * z.y - std::sin(b) * z.z,
                                            std::sin(b) * z.y + std::cos(b) * z.z);
                         }
             shuffle(p, rng);
             return p;
         }},
        {"slab 2e-12", 0x51de86c6ac14e611ull,
         [](std::mt19937& rng) {
             std::vector<Vector3> p(1000);
             for (Vector3& v : p) {
                 const double x = uniform(rng, -1, 1), y = uniform(rng, -1, 1);
                 v = Vector3(x, y, 2e-12 * uniform(rng, -1, 1));
             }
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
