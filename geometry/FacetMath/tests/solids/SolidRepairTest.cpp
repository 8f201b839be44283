// The steps that end the solid operations: the simplified hulls rebuilt on the linked
// solid, the repair at the intersection's tolerance, and offset boxes whose common
// solid must come out exactly.
#include "FacetMath/solids/ConvexHull3.h"
#include "FacetMath/solids/PolyhedronBuilders.h"
#include "FacetMath/solids/PolyhedronDoctor.h"
#include "FacetMath/solids/PolyhedronIntersection.h"
#include "FacetMath/solids/VertList.h"
#include "IntersectionPairs.h"
#include "SolidFixtures.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace vel;

namespace {

using solidtest::box;

double signedFaceArea(const VelPolyhedron& p, unsigned f)
{
    const Face& face = p.faces[f];
    Vector3 s(0, 0, 0);
    for (unsigned k = 0; k < face.count; ++k)
        s += p.vertexes[face.index[k]] % p.vertexes[face.index[(k + 1) % face.count]];
    return 0.5 * (s * face.plane.norm);
}

bool closedSolid(const VelPolyhedron& p)
{
    for (unsigned e = 0; e < p.nEdges; ++e)
        if (p.edges[e].face0 >= p.nFaces || p.edges[e].face1 >= p.nFaces || p.edges[e].face0 == p.edges[e].face1)
            return false;
    return p.nFaces > 0;
}

std::vector<Vector3> cubeCorners()
{
    std::vector<Vector3> p;
    for (int i = 0; i < 8; ++i)
        p.emplace_back(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    return p;
}

TEST(SimplifiedHulls, ConvexWithoutTinyFacesAroundTheHull)
{
    struct Cloud {
        std::string name;
        std::vector<Vector3> points;
        unsigned faces;  // 0: not fixed
    };
    std::vector<Cloud> clouds;
    {
        // Two corners cut off by slivers far below the area threshold.
        std::vector<Vector3> p = cubeCorners();
        p[7] = Vector3(1, 1, 1 - 1e-7);
        p.emplace_back(1 - 1e-7, 1, 1);
        p.emplace_back(1, 1 - 1e-7, 1);
        p[0] = Vector3(-1, -1, -1 + 2e-7);
        p.emplace_back(-1 + 2e-7, -1, -1);
        p.emplace_back(-1, -1 + 2e-7, -1);
        clouds.push_back({"cube with two sliver corners", p, 6});
    }
    {
        std::vector<Vector3> p = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        // An apex raised a hair above one face of the octahedron.
        p.push_back(Vector3(1, 1, 1) / 3.0 + Vector3(1, 1, 1) * 1e-9);
        clouds.push_back({"octahedron with a flat apex", p, 8});
    }
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        std::normal_distribution<double> g(0, 1);
        std::vector<Vector3> p;
        for (int i = 0; i < 300; ++i)
            p.emplace_back(3 * g(rng), g(rng), 0.5 * g(rng));
        clouds.push_back({"gaussian " + std::to_string(seed), p, 0});
    }
    for (const Cloud& c : clouds) {
        VelPolyhedron hull;
        convexHull(c.points.data(), unsigned(c.points.size()), hull);
        ASSERT_GT(hull.nFaces, 0u) << c.name;
        // The hull with a dent in its first triangle: not its own hull, so the faces-kept
        // variant simplifies instead of handing its input back.
        VelPolyhedron dented = hull;
        {
            const unsigned a = hull.faces[0][0], b = hull.faces[0][1], c = hull.faces[0][2], d = hull.nVertexes;
            dented.resizeVertexes(d + 1, true);
            const Vector3& pa = hull.vertexes[a];
            const Vector3& pb = hull.vertexes[b];
            const Vector3& pc = hull.vertexes[c];
            dented.vertexes[d] = (pa + pb + pc) / 3.0 - hull.faces[0].plane.norm * 1e-3;
            dented.resizeFaces(hull.nFaces + 2, true);
            const unsigned loops[3][3] = {{a, b, d}, {b, c, d}, {c, a, d}};
            const unsigned at[3] = {0, hull.nFaces, hull.nFaces + 1};
            for (int k = 0; k < 3; ++k) {
                dented.faces[at[k]].copyFrom(loops[k], 3);
                dented.faces[at[k]].plane =
                    Plane3(dented.vertexes[loops[k][0]], dented.vertexes[loops[k][1]], dented.vertexes[loops[k][2]]);
            }
            dented.initEdges();
        }
        for (int variant = 0; variant < 2; ++variant) {
            const std::string what = c.name + (variant ? " (faces kept)" : " (triangles)");
            VelPolyhedron out;
            if (variant)
                convexHull_Simplified(dented, out);
            else
                convexHullTri_Simplified(hull, out);
            ASSERT_TRUE(closedSolid(out)) << what;
            // Convex: no corner lies outside a face plane.
            double worst = -1;
            for (unsigned f = 0; f < out.nFaces; ++f)
                for (unsigned v = 0; v < out.nVertexes; ++v)
                    worst = std::max(worst, out.faces[f].plane.value(out.vertexes[v]));
            EXPECT_LE(worst, 1e-9) << what;
            if (c.faces) {
                EXPECT_EQ(out.nFaces, c.faces) << what;
            }
            EXPECT_NEAR(out.volume(), hull.volume(), 1e-5 * (1 + hull.volume())) << what;
            for (unsigned f = 0; f < out.nFaces; ++f) {
                EXPECT_GE(signedFaceArea(out, f), 1e-6) << what << " face " << f;
                // Every point of the cloud stays inside every face plane.
                for (const Vector3& q : c.points)
                    ASSERT_LE(out.faces[f].plane.value(q), 1e-6) << what << " face " << f;
            }
        }
    }
}

// Collapsing the small triangles of a finely triangulated solid must not bend its other
// faces: every corner of such a triangle meets more than its three neighbours.
TEST(SimplifiedHulls, CollapseLeavesFineTriangulationsAlone)
{
    for (unsigned n : {100u, 400u, 2000u}) {
        VelPolyhedron fine;
        makeEllipsoid(fine, n, 0.6, 0.5, 0.4);
        VertList solid;
        buildSolid(fine, solid);
        solid.collapseSmallTriangles(0.001);
        VelPolyhedron out;
        solid.toPolyhedron(out);
        EXPECT_EQ(out.nFaces, fine.nFaces) << n;
        EXPECT_NEAR(out.volume(), fine.volume(), 1e-12) << n;
    }
}

// Boxes offset against each other meet in exactly the box of their common range,
// whatever the offset, even where it is below the repair's tolerance.
TEST(SolidIntersectionRepair, OffsetBoxesGiveTheirCommonBox)
{
    const std::vector<Vector3> offsets = {{0.3, 0.2, 0.1}, {0.5, 0.5, 0.5},    {-0.25, 0.75, 0}, {1e-4, 2e-4, 3e-4},
                                          {0.9995, 0, 0},  {-0.1, -0.2, -0.3}, {0, 0, 0.5},      {1e-3, 1e-3, 1e-3}};
    const VelPolyhedron a = box(Vector3(0, 0, 0), Vector3(1, 1, 1));
    for (const Vector3& s : offsets) {
        const VelPolyhedron b = box(s, s + Vector3(1, 1, 1));
        for (int order = 0; order < 2; ++order) {
            VelPolyhedron out;
            ASSERT_TRUE(intersectPolyhedrons(order ? b : a, order ? a : b, out));
            const double volume = (1 - std::fabs(s.x)) * (1 - std::fabs(s.y)) * (1 - std::fabs(s.z));
            EXPECT_NEAR(out.volume(), volume, 1e-12) << s.x << " " << s.y << " " << s.z;
            EXPECT_EQ(out.nFaces, 6u) << s.x << " " << s.y << " " << s.z;
            EXPECT_EQ(out.nVertexes, 8u) << s.x << " " << s.y << " " << s.z;
            EXPECT_TRUE(closedSolid(out));
            // Every corner sits exactly on the bounds of the common range.
            Vector3 bl(1e300, 1e300, 1e300), bh(-1e300, -1e300, -1e300);
            for (unsigned v = 0; v < b.nVertexes; ++v) {
                const Vector3& p = b.vertexes[v];
                bl = Vector3(std::min(bl.x, p.x), std::min(bl.y, p.y), std::min(bl.z, p.z));
                bh = Vector3(std::max(bh.x, p.x), std::max(bh.y, p.y), std::max(bh.z, p.z));
            }
            const Vector3 lo(std::max(0.0, bl.x), std::max(0.0, bl.y), std::max(0.0, bl.z));
            const Vector3 hi(std::min(1.0, bh.x), std::min(1.0, bh.y), std::min(1.0, bh.z));
            for (unsigned v = 0; v < out.nVertexes; ++v) {
                const Vector3& p = out.vertexes[v];
                auto on = [](double x, double l, double h) {
                    return std::fabs(x - l) < 1e-12 || std::fabs(x - h) < 1e-12;
                };
                EXPECT_TRUE(on(p.x, lo.x, hi.x) && on(p.y, lo.y, hi.y) && on(p.z, lo.z, hi.z))
                    << p.x << " " << p.y << " " << p.z;
            }
        }
    }
}

// The threads of this process, as the kernel lists them.
int threadsOfProcess()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// An intersection of solids large enough to have been shared out, the doctor of its
// result, and the clean-up passes and conversion of a linked solid of 20k sides; exits
// with 0 when the process has as many threads after as before.
[[noreturn]] void workOnThisThread()
{
    const int before = threadsOfProcess();
    const solidtest::IntersectionPair pair(63, 0);
    VelPolyhedron out, doctored, fine;
    const bool done = intersectPolyhedrons(pair.a, pair.b, out);
    doctorPolyhedron(out, doctored);
    makeEllipsoid(fine, 10000, 0.6, 0.5, 0.4);
    VertList solid;
    buildSolid(fine, solid);
    solid.collapseSmallTriangles(0.001);
    solid.removeDegenerateSides();
    solid.removeDegreeTwoVertices();
    solid.toPolyhedron(out);
    const int after = threadsOfProcess();
    std::fprintf(stderr, "threads before %d, after %d, %u faces\n", before, after, doctored.nFaces);
    std::exit(before > 0 && after == before && done && doctored.nFaces > 0 ? 0 : 1);
}

// The library starts no thread: the work runs on the calling thread alone. Counted in a
// process of its own, to which nothing else has given threads.
TEST(SolidIntersectionRepair, RunsOnTheCallingThreadAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells: a sanitizer's runtime may keep a thread of its own all along.
    EXPECT_EXIT(workOnThisThread(), testing::ExitedWithCode(0), "threads before [0-9]+, after [0-9]+");
}

}  // namespace
