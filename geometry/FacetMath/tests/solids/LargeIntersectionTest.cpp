// Intersections of large non-convex pairs against CGAL's corefinement: the volume and
// the surface of the common solid, every output vertex inside both solids or on their surfaces (by CGAL's
// exact side test and distance), every edge between two faces, and every face a piece
// of an input face in that face's plane. A couple of pairs run by default; with
// FACETMATH_LARGE_PAIRS=n, n random pairs of the five kinds from 20k to 64k faces follow
// (drawn from FACETMATH_LARGE_SEED, 58 by default), each with its measures printed.
#include "FacetMath/solids/PolyhedronIntersection.h"

#include <gtest/gtest.h>

#include "IntersectionPairs.h"
#include "ReferenceMesh.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

namespace {

using cgalref::Mesh;
using vel::Vector3;
using vel::VelPolyhedron;
namespace PMP = cgalref;
using solidtest::referenceMesh;

double faceArea(const VelPolyhedron& p, unsigned f)
{
    const vel::Face& face = p.faces[f];
    Vector3 sum(0, 0, 0);
    for (unsigned j = 0; j < face.count; ++j)
        sum += p.vertexes[face[j]] % p.vertexes[face[(j + 1) % face.count]];
    return sum.length() / 2;
}

double surfaceArea(const VelPolyhedron& p)
{
    double area = 0;
    for (unsigned f = 0; f < p.nFaces; ++f)
        area += faceArea(p, f);
    return area;
}

std::array<std::uint64_t, 4> planeBits(const vel::Plane3& P)
{
    std::array<std::uint64_t, 4> bits;
    const double v[4] = {P.norm.x, P.norm.y, P.norm.z, P.dist};
    std::memcpy(bits.data(), v, sizeof v);
    return bits;
}

// Distance from q to the solid's surface when CGAL puts q outside it, else 0.
class Outside {
public:
    explicit Outside(const VelPolyhedron& p) : queries_(referenceMesh(p)) {}
    double operator()(const Vector3& q) const
    {
        const cgalref::Point3 point(q.x, q.y, q.z);
        if (queries_.side(point) != cgalref::ON_UNBOUNDED_SIDE)
            return 0;
        return std::sqrt(queries_.squared_distance(point));
    }

private:
    cgalref::Mesh_queries queries_;
};

void check(const solidtest::IntersectionPair& pair, const std::string& name)
{
    SCOPED_TRACE(name);
    VelPolyhedron out;
    ASSERT_TRUE(vel::intersectPolyhedrons(pair.a, pair.b, out));
    Mesh ma = referenceMesh(pair.a), mb = referenceMesh(pair.b), mc;
    ASSERT_TRUE(PMP::corefine_and_compute_intersection(ma, mb, mc));
    const double volume = PMP::volume(mc), area = PMP::area(mc);
    ASSERT_GT(out.nFaces, 0u);
    if (std::getenv("FACETMATH_LARGE_PAIRS"))
        std::printf("%s: %u and %u faces, volume %.12g (corefinement %.12g), surface %.12g (%.12g)\n", name.c_str(),
                    pair.a.nFaces, pair.b.nFaces, out.volume(), volume, surfaceArea(out), area);
    EXPECT_NEAR(out.volume(), volume, 1e-7 * volume);
    // The final repair welds vertexes within 0.001 of each other, which moves the surface
    // a little where slivers collapse.
    EXPECT_NEAR(surfaceArea(out), area, 1e-5 * area);
    for (unsigned e = 0; e < out.nEdges; ++e)
        ASSERT_TRUE(out.edges[e].face0 < out.nFaces && out.edges[e].face1 < out.nFaces) << "open edge " << e;
    std::set<std::array<std::uint64_t, 4>> planes;
    for (const VelPolyhedron* p : {&pair.a, &pair.b})
        for (unsigned f = 0; f < p->nFaces; ++f)
            planes.insert(planeBits(p->faces[f].plane));
    // The repair closes what the weld leaves open with faces of their own planes, slivers
    // of no weight.
    double strays = 0;
    for (unsigned f = 0; f < out.nFaces; ++f)
        if (!planes.count(planeBits(out.faces[f].plane)))
            strays += faceArea(out, f);
    EXPECT_LT(strays, 1e-6 * area);
    const Outside outsideA(pair.a), outsideB(pair.b);
    // The repair's weld may move a vertex by up to its tolerance.
    const double reach = 1e-3;
    for (unsigned v = 0; v < out.nVertexes; ++v) {
        const Vector3& q = out.vertexes[v];
        ASSERT_LE(outsideA(q), reach) << "vertex " << v << " outside the first solid";
        ASSERT_LE(outsideB(q), reach) << "vertex " << v << " outside the second solid";
    }
}

TEST(LargeIntersection, LargePairsMatchCorefinement)
{
    // Bumps crossing everywhere, and staircases whose faces share planes by the thousand.
    const struct {
        unsigned rings;
        int kind;
    } cases[] = {{100, 1}, {127, 4}};
    for (const auto& c : cases)
        check(solidtest::IntersectionPair(c.rings, c.kind), "kind " + std::to_string(c.kind));
    const char* more = std::getenv("FACETMATH_LARGE_PAIRS");
    const char* seed = std::getenv("FACETMATH_LARGE_SEED");
    const int n = more ? std::atoi(more) : 0;
    std::mt19937 rng(seed ? unsigned(std::atoi(seed)) : 58u);
    for (int i = 0; i < n; ++i) {
        const unsigned rings = 100 + rng() % 80;
        const int kind = i % 5;
        std::ostringstream name;
        name << "random pair " << i << ": kind " << kind << ", " << rings << " rings";
        check(solidtest::IntersectionPair(rings, kind, &rng), name.str());
    }
}

}  // namespace
