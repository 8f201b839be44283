// The trees: every triangle in exactly one leaf, boxes that hold what is below them,
// and nearest hits through the four-wide tree equal to testing every triangle.
#include "Bvh.h"
#include "GeometrySet.h"
#include "SampleStone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using gem::Aabb;

// Faces that touch count as contained, so a leaf holding one triangle passes when its box equals
// that triangle's box. There is no tolerance: a parent box rounded inward by even one float step
// fails.
bool Contains(const Aabb& outer, const Aabb& inner)
{
    for (int a = 0; a < 3; ++a)
        if (inner.lo[a] < outer.lo[a] || inner.hi[a] > outer.hi[a])
            return false;
    return true;
}

// Solves for the ray parameter and two barycentric coordinates by the Möller-Trumbore method. The
// result is in multiples of d, which need not be unit length, and either side of the triangle can
// be hit. A miss gives -1, but a triangle behind the origin also gives a negative value, so
// callers accept only results above zero.
float HitTriangle(const float* o, const float* d, const float* a, const float* b, const float* c)
{
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    // A determinant near zero means the ray runs parallel to the triangle or the triangle has
    // almost no area. It has to be caught before the divisions below.
    if (std::fabs(det) < 1e-12f)
        return -1;
    const float s[3] = {o[0] - a[0], o[1] - a[1], o[2] - a[2]};
    const float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
    const float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
    // Points on an edge count as hits, so a ray through a shared edge is not lost between two
    // neighbours.
    if (u < 0 || v < 0 || u + v > 1)
        return -1;
    return (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
}

// Clips the ray against the three pairs of box planes and reports whether anything is left between
// 0 and tMax. Parameters are in multiples of d, as in HitTriangle, so a hit distance can be passed
// directly as tMax.
bool HitsBox(const float* o, const float* d, const Aabb& box, float tMax)
{
    // Starting at 0 rejects boxes behind the origin and accepts a box that surrounds it.
    float enter = 0, leave = tMax;
    for (int a = 0; a < 3; ++a) {
        const float inv = 1.0f / d[a];
        float t0 = (box.lo[a] - o[a]) * inv, t1 = (box.hi[a] - o[a]) * inv;
        // A negative direction meets the high plane first. With lo 1, hi 2, o 4 and d -2, t0 is
        // 1.5 and t1 is 1, so they are swapped to enter at 1 and leave at 1.5.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // Equality counts as a hit, because a flat box has its two planes at the same distance.
    return enter <= leave;
}

// Plain arrays in the form TriangleBoxes takes: three floats per vertex and three vertex indices
// per triangle. This type is separate from gem::Mesh, which the GeometrySet test fills from it.
struct Mesh {
    std::vector<float> vertices;
    std::vector<std::int32_t> triangles;
};

Mesh SphereMesh(int triangles)
{
    const auto sphere = gem::samples::Sphere(triangles, 3.0);
    Mesh mesh;
    mesh.vertices.assign(sphere.vertices.begin(), sphere.vertices.end());
    mesh.triangles.assign(sphere.triangles.begin(), sphere.triangles.end());
    return mesh;
}

TEST(BvhTest, EveryTriangleSitsInExactlyOneLeafUnderBoxesThatHoldIt)
{
    // The tallies are sized by boxes.size(), so the sample need not return exactly the requested
    // number of triangles.
    for (int size : {1, 2, 5, 3000}) {
        const Mesh mesh = SphereMesh(size);
        const auto boxes = gem::TriangleBoxes(mesh.vertices, mesh.triangles);
        const gem::WideBvh wide = gem::CollapseToWide(gem::BuildBinaryBvh(boxes));
        std::vector<int> seen(boxes.size(), 0);
        for (const auto& node : wide.nodes)
            for (int k = 0; k < 4; ++k) {
                // A child slot holds the leaf marker, the empty marker or the index of another
                // wide node. A leaf's first and count select a range of wide.order, and the
                // entries there are the triangle numbers.
                if (node.child[k] == gem::kChildLeaf) {
                    for (int p = node.first[k]; p < node.first[k] + node.count[k]; ++p) {
                        ++seen[wide.order[p]];
                        EXPECT_TRUE(Contains(node.box[k], boxes[wide.order[p]]));
                    }
                } else if (node.child[k] >= 0) {
                    const auto& child = wide.nodes[node.child[k]];
                    // Comparing one level down is enough: every node in the array gets its turn,
                    // and containment carries on from level to level. Empty slots are skipped
                    // because their boxes bound nothing.
                    for (int c = 0; c < 4; ++c)
                        if (child.child[c] != gem::kChildEmpty) {
                            EXPECT_TRUE(Contains(node.box[k], child.box[c]));
                        }
                }
            }
        // A 0 would be a triangle the tree lost, and a 2 one that sits in two leaves.
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; })) << size << " triangles";
    }
    // No triangles give no nodes at all, not an empty root, so a walk that starts at node 0 needs
    // a non-empty tree.
    EXPECT_TRUE(gem::CollapseToWide(gem::BuildBinaryBvh({})).nodes.empty());
}

// Identical boxes cannot be split by position; leaves must still stay small so that
// the tracer's fixed stack and loops stay bounded.
TEST(BvhTest, CoincidentTrianglesStillMakeSmallLeaves)
{
    Aabb box;
    const float a[3] = {0, 0, 0}, b[3] = {1, 1, 1};
    box.Grow(a);
    box.Grow(b);
    const gem::BinaryBvh tree = gem::BuildBinaryBvh(std::vector<Aabb>(1000, box));
    // This covers inner nodes as well as leaves, so their count must not exceed 4 either. With
    // 1000 boxes, at least 250 leaves are needed.
    for (const auto& node : tree.nodes)
        EXPECT_LE(node.count, 4);
}

TEST(BvhTest, WideTreeFindsTheSameNearestHitAsEveryTriangle)
{
    const Mesh mesh = SphereMesh(2000);
    const gem::WideBvh wide =
        gem::CollapseToWide(gem::BuildBinaryBvh(gem::TriangleBoxes(mesh.vertices, mesh.triangles)));
    // The fixed seed repeats the same rays on each run with a given standard library, so a failing
    // ray number can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const float* v = mesh.vertices.data();
    for (int ray = 0; ray < 300; ++ray) {
        const float o[3] = {5 * unit(random), 5 * unit(random), 5 * unit(random)};
        const float target[3] = {unit(random), unit(random), unit(random)};
        // Left unnormalised, so parameter 1 is the target point. Origins lie within 5 units on
        // each axis and may fall inside or outside the mesh.
        const float d[3] = {target[0] - o[0], target[1] - o[1], target[2] - o[2]};
        // Both searches start from the same large value, so a ray that misses everything compares
        // equal too.
        float brute = 1e30f;
        for (size_t t = 0; t < mesh.triangles.size() / 3; ++t) {
            const float h = HitTriangle(o, d, v + 3 * mesh.triangles[3 * t], v + 3 * mesh.triangles[3 * t + 1],
                                        v + 3 * mesh.triangles[3 * t + 2]);
            if (h > 0 && h < brute)
                brute = h;
        }
        float best = 1e30f;
        std::vector<int> stack{0};
        while (!stack.empty()) {
            const auto& node = wide.nodes[stack.back()];
            stack.pop_back();
            for (int k = 0; k < 4; ++k) {
                // Passing best as the limit drops boxes that start beyond the nearest hit so far.
                // Visiting order therefore changes the amount of work but not the answer.
                if (node.child[k] == gem::kChildEmpty || !HitsBox(o, d, node.box[k], best))
                    continue;
                if (node.child[k] >= 0) {
                    stack.push_back(node.child[k]);
                    continue;
                }
                // Neither empty nor an index, so this slot is a leaf. That relies on the leaf
                // marker being negative.
                for (int p = node.first[k]; p < node.first[k] + node.count[k]; ++p) {
                    const int t = wide.order[p];
                    const float h = HitTriangle(o, d, v + 3 * mesh.triangles[3 * t], v + 3 * mesh.triangles[3 * t + 1],
                                                v + 3 * mesh.triangles[3 * t + 2]);
                    if (h > 0 && h < best)
                        best = h;
                }
            }
        }
        EXPECT_FLOAT_EQ(best, brute) << "ray " << ray;
    }
}

TEST(BvhTest, SurfaceAreaHeuristicBeatsASingleLeaf)
{
    const Mesh mesh = SphereMesh(5000);
    const auto boxes = gem::TriangleBoxes(mesh.vertices, mesh.triangles);
    const gem::BinaryBvh tree = gem::BuildBinaryBvh(boxes);
    // The bound grows with the mesh: 5000 boxes would allow a cost below 100.
    EXPECT_LT(gem::SahCost(tree), 0.02 * boxes.size());
    EXPECT_LT(gem::SahCost(gem::CollapseToWide(tree)), gem::SahCost(tree));
}

TEST(GeometrySetTest, LayersAndInclusionsGetTheirOwnTreesAndIdentifiers)
{
    gem::Mesh layer, inclusion;
    const Mesh sphere = SphereMesh(100);
    layer.vertices = inclusion.vertices = sphere.vertices;
    layer.triangles = inclusion.triangles = sphere.triangles;
    inclusion.material = {0.5f, 0.25f, 0, 1, 1, 0, 0, 0};
    gem::GeometrySet set;
    // The null entries are not counted: four slots go in, and MeshCount is 2.
    set.Build({&layer, nullptr}, {nullptr, &inclusion});
    EXPECT_EQ(set.MeshCount(), 2);
    EXPECT_EQ(set.LayerRoot(), 1);
    EXPECT_EQ(set.OtherRoot(), 2);
    EXPECT_GE(set.StackSize(), 4);
    const auto& a = set.Arrays();
    // The inclusion, uploaded second, has the second material and carries id -2.
    ASSERT_EQ(a.materials.size(), 2u * 8);
    // Each material takes eight floats, so index 8 is the first value of the second one, the 0.5
    // set above.
    EXPECT_FLOAT_EQ(a.materials[8], 0.5f);
    EXPECT_EQ(a.triangles.back(), -2);
    // The fourth integer of the first triangle record is its identifier, 0 for the layer.
    EXPECT_EQ(a.triangles[3], 0);
}

}  // namespace
