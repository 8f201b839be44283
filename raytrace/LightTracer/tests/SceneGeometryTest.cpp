// The two-level hierarchy as the tracer reads it: top-level trees over the layer and
// inclusion meshes leading into each mesh's own tree, trees built on worker threads
// equal to those built on one, and meshes whose trees survive other meshes' changes.
#include "Bvh.h"
#include "GeometrySet.h"
#include "Log.h"
#include "SampleStone.h"
#include <PlantedFiles.h>

#include <gtest/gtest.h>
#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>
#include <xmmintrin.h>

namespace {

using gem::Aabb;

std::unique_ptr<gem::Mesh> MeshOf(const gem::samples::TriangleMesh& source)
{
    auto mesh = std::make_unique<gem::Mesh>();
    mesh->vertices.assign(source.vertices.begin(), source.vertices.end());
    mesh->triangles.assign(source.triangles.begin(), source.triangles.end());
    return mesh;
}

std::unique_ptr<gem::Mesh> BoxMesh(double x, double y, double z, double size)
{
    const double lo[3] = {x, y, z}, hi[3] = {x + size, y + size, z + size};
    return MeshOf(gem::samples::Box(lo, hi));
}

bool Holds(const float* lo, const float* hi, const float* point)
{
    for (int a = 0; a < 3; ++a)
        if (point[a] < lo[a] || point[a] > hi[a])
            return false;
    return true;
}

// Where the walk stands: the first node, vertex and triangle of the mesh whose tree
// it is in, all zero in the top level.
struct Subtree {
    std::int32_t nodes = 0, vertices = 0, triangles = 0;
    bool inMesh = false;
};

// Walks the arrays from a node as the tracer does when the ray meets every box: an
// inner node leads to its children, which follow one another from its first child
// counted from its own tree's first node; a top-level leaf leads into its mesh's tree.
// Counts how often each triangle is reached, checks that the box of every node on
// the way holds the triangles below it, and raises deepest to the inner nodes on the
// path, each of which may hold one stack entry.
void Walk(const gem::GpuSceneArrays& a, std::int32_t node, const Subtree& at, std::vector<std::int32_t> boxes,
          int inner, std::vector<int>& reached, int& deepest)
{
    const auto nodeCount = static_cast<std::int32_t>(a.nodeInfo.size() / 4);
    ASSERT_TRUE(node >= 0 && node < nodeCount) << node;
    ASSERT_EQ(a.minPoints.size(), 3 * a.nodeInfo.size() / 4);
    boxes.push_back(node);
    const std::int32_t* info = &a.nodeInfo[4 * static_cast<std::size_t>(node)];
    if (info[0] == 0) {
        EXPECT_TRUE(info[2] >= 1 && info[2] <= 3) << "two to four children at node " << node;
        deepest = std::max(deepest, inner + 1);
        for (std::int32_t k = 0; k <= info[2]; ++k)
            Walk(a, at.nodes + info[1] + k, at, boxes, inner + 1, reached, deepest);
        return;
    }
    if (info[0] > 0) {
        EXPECT_FALSE(at.inMesh) << "a mesh inside a mesh at node " << node;
        Walk(a, info[1], {info[1], info[2], info[3], true}, boxes, inner, reached, deepest);
        return;
    }
    EXPECT_EQ(info[0], -1) << "node " << node;
    EXPECT_TRUE(at.inMesh) << "triangles outside a mesh at node " << node;
    for (std::int32_t t = at.triangles + info[1]; t <= at.triangles + info[2]; ++t) {
        ++reached.at(t);
        for (int corner = 0; corner < 3; ++corner) {
            const auto vertex = static_cast<std::size_t>(at.vertices + a.triangles[4 * t + corner]);
            for (std::int32_t b : boxes)
                EXPECT_TRUE(Holds(&a.minPoints[3 * b], &a.maxPoints[3 * b], &a.vertices.at(3 * vertex)))
                    << "triangle " << t << " outside the box of node " << b;
        }
    }
}

int Walk(const gem::GpuSceneArrays& a, std::int32_t root, std::vector<int>& reached)
{
    int deepest = 0;
    if (root >= 0)
        Walk(a, root, {}, {}, 0, reached, deepest);
    return deepest;
}

struct SceneCase {
    const char* name;
    int layers;
    int inclusions;
    bool nested;   // inclusions in boxes that double in size, all from one corner
    int topDepth;  // split levels of the top-level trees; 0 for the usual
};

class TwoLevelTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(TwoLevelTest, EveryTriangleIsReachedOnceFromItsGroupsRoot)
{
    const SceneCase& c = GetParam();
    std::vector<std::unique_ptr<gem::Mesh>> owned;
    std::vector<const gem::Mesh*> layers, inclusions;
    for (int k = 0; k < c.layers; ++k) {
        owned.push_back(MeshOf(gem::samples::RoundStone(12 + 4 * k, 5.0 - k, 1.6, 4.3)));
        layers.push_back(owned.back().get());
    }
    for (int k = 0; k < c.inclusions; ++k) {
        owned.push_back(c.nested ? BoxMesh(0, 0, 0, std::ldexp(1.0, k % 60)) : BoxMesh(k % 7, k / 7, -k % 3, 0.5));
        inclusions.push_back(owned.back().get());
    }
    gem::GeometrySet set;
    if (c.topDepth != 0)
        set.SetBuilder(new gem::BinnedBuilder(&set, set.GetTree(), 1, std::max(c.topDepth, 0), 1));
    set.Build(layers, inclusions);
    const gem::GpuSceneArrays& a = set.Arrays();
    EXPECT_EQ(set.MeshCount(), c.layers + c.inclusions);
    // One group starts at the root; with both, the root's two children hold them.
    const bool mixed = c.layers > 0 && c.inclusions > 0;
    EXPECT_EQ(set.LayerRoot(), mixed ? 1 : c.layers > 0 ? 0 : -1);
    EXPECT_EQ(set.OtherRoot(), mixed ? 2 : c.inclusions > 0 ? 0 : -1);
    const gem::QuadTree& quad = set.QuadBVH();
    if (mixed) {
        ASSERT_GE(quad.NodeCount(), 3u);
        EXPECT_FALSE(quad.IsLeaf(0));
        EXPECT_EQ(quad.FirstChild(0), 1);
        EXPECT_EQ(quad.ChildCount(0), 2);
    } else {
        EXPECT_EQ(quad.NodeCount() == 0, c.layers + c.inclusions == 0);
    }

    std::vector<int> fromLayers(a.triangles.size() / 4, 0), fromOthers(a.triangles.size() / 4, 0);
    const int deepest = std::max(Walk(a, set.LayerRoot(), fromLayers), Walk(a, set.OtherRoot(), fromOthers));
    EXPECT_LE(deepest, set.StackSize()) << "the tracer would drop nodes";
    for (std::size_t t = 0; t < fromLayers.size(); ++t) {
        const bool layer = a.triangles[4 * t + 3] >= 0;
        EXPECT_EQ(fromLayers[t], layer ? 1 : 0) << "triangle " << t;
        EXPECT_EQ(fromOthers[t], layer ? 0 : 1) << "triangle " << t;
    }
    // The top level leads to every mesh through one leaf, the layer bit set for a layer.
    std::vector<int> meshLeaves(static_cast<std::size_t>(c.layers + c.inclusions), 0);
    for (std::size_t n = 0; n < quad.NodeCount(); ++n) {
        const std::int32_t x = a.nodeInfo[4 * n];
        if (x == 0)
            continue;
        const std::int32_t position = (x & 0xFFFFFF) - 1;
        ++meshLeaves.at(position);
        EXPECT_EQ((x >> 24) != 0, position < c.layers) << "leaf " << n;
    }
    EXPECT_TRUE(std::all_of(meshLeaves.begin(), meshLeaves.end(), [](int n) { return n == 1; }));
    EXPECT_EQ(a.vertices.size(), a.normals.size());
}

INSTANTIATE_TEST_SUITE_P(Scenes, TwoLevelTest,
                         ::testing::Values(SceneCase{"Empty", 0, 0, false, 0}, SceneCase{"OneLayer", 1, 0, false, 0},
                                           SceneCase{"OnlyInclusions", 0, 3, false, 0},
                                           SceneCase{"LayersAndInclusions", 3, 2, false, 0},
                                           SceneCase{"ManyInclusions", 1, 300, false, 0},
                                           SceneCase{"NestedInclusions", 1, 90, true, 0},
                                           // Leaves of many meshes, which get nodes of their own.
                                           SceneCase{"ShallowTopLevel", 5, 300, false, 2},
                                           SceneCase{"SingleLeafTopLevel", 1, 17, false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever first starts the worker threads, a library that computes with
// subnormal numbers taken as zero for one, leaves its floating-point settings to
// them; the build's threads compute in the caller's, so that boxes with
// subnormal corners come out as on the calling thread alone.
bool WorkersBuildAsTheCallerAfterATaintedStart()
{
    const unsigned settings = _mm_getcsr();
    _mm_setcsr(settings | 0x8040);  // flush to zero, subnormals are zero
    tbb::parallel_for(0, 1000, [](int) {});
    _mm_setcsr(settings);
    std::vector<Aabb> boxes;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> place(0.0f, 4.0f);
    for (int k = 0; k < 20000; ++k) {
        Aabb box;
        for (int a = 0; a < 3; ++a) {
            // A quarter of the corners a few subnormal steps from zero.
            box.lo[a] = k % 4 == 0 ? 1e-40f * static_cast<float>(k % 7) : place(random);
            box.hi[a] = box.lo[a] + (k % 4 == 0 ? 1e-41f : 0.1f);
        }
        boxes.push_back(box);
    }
    gem::BuildSettings serial, parallel;
    serial.parallelGrain = 0;
    parallel.parallelGrain = 64;
    const gem::BinaryBvh one = gem::BuildBinaryBvh(boxes, serial);
    const gem::BinaryBvh many = gem::BuildBinaryBvh(boxes, parallel);
    bool same = one.nodes.size() == many.nodes.size() && one.order == many.order;
    for (std::size_t n = 0; same && n < one.nodes.size(); ++n)
        same = std::memcmp(&one.nodes[n], &many.nodes[n], sizeof(gem::BinaryNode)) == 0;
    return same;
}

// A process of its own, in which the test starts the worker threads first.
TEST(ParallelBuildDeathTest, WorkerThreadsComputeInTheCallersFloatingPointSettings)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(WorkersBuildAsTheCallerAfterATaintedStart() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(TwoLevelTest, IdentifiersAndMaterialsFollowPositions)
{
    const auto layer = BoxMesh(0, 0, 0, 4);
    const auto inclusion = BoxMesh(1, 1, 1, 1);
    inclusion->material = {0.5f, 0.25f, 0, 1, 1, 0, 0, 0};
    gem::GeometrySet set;
    set.Build({layer.get(), nullptr}, {nullptr, inclusion.get()});
    const gem::GpuSceneArrays& a = set.Arrays();
    // Two texels for each uploaded mesh, in upload order: the inclusion is the second.
    ASSERT_EQ(a.materials.size(), 2u * 8);
    EXPECT_FLOAT_EQ(a.materials[8], 0.5f);
    EXPECT_FLOAT_EQ(a.materials[12], 1.0f);
    ASSERT_EQ(a.triangles.size(), 4u * 24);
    for (std::size_t t = 0; t < 24; ++t)
        EXPECT_EQ(a.triangles[4 * t + 3], t < 12 ? 0 : -2);
}

// A mesh says what it is by the id its triangles carry: a layer's number, an
// inclusion's complemented index, or, without triangles, 2147483647, which counts as
// a layer. The mark of an inclusion is element 4 of its material.
TEST(TwoLevelTest, MeshesAnswerForTheirIdAndMark)
{
    struct Case {
        const char* name;
        bool withTriangles;
        std::int32_t id;
        std::int32_t expectedId;
        bool layer;
    };
    const Case cases[] = {
        {"layer 0", true, 0, 0, true},
        {"layer 3", true, 3, 3, true},
        {"inclusion 0", true, -1, -1, false},
        {"inclusion 1", true, -2, -2, false},
        {"empty inclusion", false, -1, 2147483647, true},
    };
    for (const Case& c : cases) {
        auto mesh = c.withTriangles ? BoxMesh(0, 0, 0, 1) : std::make_unique<gem::Mesh>();
        mesh->SetId(c.id);
        EXPECT_EQ(mesh->Id(), c.expectedId) << c.name;
        EXPECT_EQ(mesh->IsLayer(), c.layer) << c.name;
    }
    gem::Mesh mesh;
    EXPECT_FALSE(mesh.IsMarked());
    mesh.SetMarked(true);
    EXPECT_EQ(mesh.material[4], 1.0f);
    EXPECT_TRUE(mesh.IsMarked());
    mesh.material[4] = 0.5f;
    EXPECT_TRUE(mesh.IsMarked()) << "any value but 0 is a mark";
    mesh.SetMarked(false);
    EXPECT_EQ(mesh.material[4], 0.0f);
    EXPECT_FALSE(mesh.IsMarked());
}

// Every top-level leaf names its mesh (position + 1, bit 24 for a layer) and where the
// arrays hold its tree, first vertex and first triangle: the meshes follow the top
// level's nodes in the order of their leaves. Inner nodes and indices outside the tree
// have no offsets and no mesh.
TEST(TwoLevelTest, TopLevelLeavesHoldTheirMeshesOffsets)
{
    const auto layer = BoxMesh(0, 0, 0, 4);
    const auto first = BoxMesh(1, 1, 1, 1);
    const auto second = BoxMesh(2, 1, 1, 1);
    gem::GeometrySet set;
    set.Build({layer.get()}, {first.get(), second.get()});
    const gem::QuadTree& quad = set.QuadBVH();
    // Root, the layer leaf (node 1) and the inclusions' node (2) with its two leaves.
    ASSERT_EQ(quad.NodeCount(), 5u);
    const gem::GpuSceneArrays& a = set.Arrays();
    const std::int32_t boxNodes = static_cast<std::int32_t>(a.nodeInfo.size() / 4 - 5) / 3;
    ASSERT_GT(boxNodes, 0);
    EXPECT_EQ(quad.Node(1).x, 1 | (1 << 24));
    EXPECT_EQ(set.BvhOffset(1), 5);
    EXPECT_EQ(set.VerticesOffset(1), 0);
    EXPECT_EQ(set.ElementsOffset(1), 0);
    EXPECT_EQ(set.GeometryAt(1), layer.get());
    std::vector<const gem::Mesh*> seen;
    for (std::int32_t k = 1; k <= 2; ++k) {
        const std::int32_t q = 2 + k;
        const std::int32_t g = quad.Node(q).x - 1;  // no layer bit
        ASSERT_TRUE(g == 1 || g == 2) << quad.Node(q).x;
        EXPECT_EQ(set.BvhOffset(q), 5 + k * boxNodes);
        EXPECT_EQ(set.VerticesOffset(q), 8 * k);
        EXPECT_EQ(set.ElementsOffset(q), 12 * k);
        seen.push_back(set.GeometryAt(q));
    }
    EXPECT_TRUE(std::is_permutation(seen.begin(), seen.end(),
                                    std::vector<const gem::Mesh*>{first.get(), second.get()}.begin()));
    // The arrays hold the top level's records as they are, the mesh trees' records
    // with leaves of -1, the vertices three floats each and the triangles' corners
    // counted from their mesh's first vertex.
    for (std::size_t n = 0; n < quad.NodeCount(); ++n) {
        const bvh::NodeInfo& node = quad.Node(n);
        EXPECT_EQ(std::vector<std::int32_t>(a.nodeInfo.begin() + 4 * n, a.nodeInfo.begin() + 4 * n + 4),
                  (std::vector<std::int32_t>{node.x, node.y, node.z, node.w}))
            << "node " << n;
        EXPECT_EQ(a.minPoints[3 * n], quad.MinPoint(n)[0]);
        EXPECT_EQ(a.maxPoints[3 * n + 2], quad.MaxPoint(n)[2]);
    }
    EXPECT_EQ(a.nodeInfo[4 * 0], 0);
    EXPECT_EQ(a.nodeInfo[4 * 0 + 1], 1);
    EXPECT_EQ(a.nodeInfo[4 * 0 + 2], 1) << "two children";
    EXPECT_EQ(a.vertices.size(), 3u * 24);
    EXPECT_EQ(a.vertices[3 * 8], static_cast<float>(set.GeometryAt(3)->vertices[0]));
    for (std::size_t t = 0; t < a.triangles.size() / 4; ++t)
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(a.triangles[4 * t + c] >= 0 && a.triangles[4 * t + c] < 8) << "triangle " << t;
    for (const std::int32_t node : {0, 2, -1, 5, 1000}) {
        EXPECT_EQ(set.BvhOffset(node), gem::GeometrySet::INVALID_OFFSET) << node;
        EXPECT_EQ(set.VerticesOffset(node), gem::GeometrySet::INVALID_OFFSET) << node;
        EXPECT_EQ(set.ElementsOffset(node), gem::GeometrySet::INVALID_OFFSET) << node;
        EXPECT_EQ(set.GeometryAt(node), nullptr) << node;
    }
}

// The traversal keeps one stack entry for every inner node on its path: the depth of
// the top level and of the deepest mesh tree.
TEST(TwoLevelTest, StackSizeIsBothLevelsDepths)
{
    const auto single = BoxMesh(0, 0, 0, 1);
    gem::GeometrySet set;
    set.Build({single.get()}, {});
    EXPECT_EQ(set.QuadBVH().Depth(), 0) << "the top level is the mesh's leaf";
    EXPECT_EQ(set.StackSize(), single->tree->QuadBVH().Depth());
    EXPECT_GE(set.StackSize(), 1);

    const auto stone = MeshOf(gem::samples::RoundStone(64, 5.0, 1.6, 4.3));
    const auto inclusion = BoxMesh(0, 0, 0, 1);
    set.Build({stone.get()}, {inclusion.get()});
    EXPECT_EQ(set.StackSize(), set.QuadBVH().Depth() + stone->tree->QuadBVH().Depth());
    EXPECT_GE(set.StackSize(), 3);
}

// A mesh keeps its tree while others come and go; only a new mesh is built.
TEST(TwoLevelTest, UnchangedMeshesKeepTheirTrees)
{
    const auto stone = MeshOf(gem::samples::RoundStone(32, 5.0, 1.6, 4.3));
    const auto first = BoxMesh(0, 0, 0, 1);
    const auto second = BoxMesh(2, 0, 0, 1);
    gem::GeometrySet set;
    set.Build({stone.get()}, {first.get()});
    const auto stoneTree = stone->tree;
    ASSERT_TRUE(stoneTree);
    set.Build({stone.get()}, {first.get(), second.get()});
    EXPECT_EQ(stone->tree, stoneTree);
    ASSERT_TRUE(second->tree);
    EXPECT_EQ(set.Arrays().triangles.size() / 4,
              static_cast<std::size_t>(stone->TriangleCount() + first->TriangleCount() + second->TriangleCount()));
}

// A mesh's tree is the four-wide collapse of the built binary tree: children of an
// inner node follow one another, two to four of them, one level down and inside its
// box; the leaves cover every triangle once; the depth counts the inner levels.
TEST(TwoLevelTest, MeshTreesAreFourWideCollapses)
{
    for (const int triangles : {1, 3, 500, 5000}) {
        const auto sphere = gem::samples::Sphere(triangles, 3.0);
        gem::Mesh mesh;
        mesh.vertices.assign(sphere.vertices.begin(), sphere.vertices.end());
        mesh.triangles.assign(sphere.triangles.begin(), sphere.triangles.end());
        const auto tree = gem::BuildMeshTree(mesh);
        const gem::QuadTree& quad = tree->QuadBVH();
        ASSERT_GT(quad.NodeCount(), 0u);
        EXPECT_EQ(quad.Level(0), 0);
        std::vector<int> covered(static_cast<std::size_t>(mesh.TriangleCount()), 0);
        std::vector<int> parents(quad.NodeCount(), 0);
        int deepestInner = -1;
        for (std::size_t n = 0; n < quad.NodeCount(); ++n) {
            if (quad.IsLeaf(n)) {
                EXPECT_EQ(quad.Node(n).x, -1) << "a bottom-level leaf";
                for (std::int32_t p = quad.StartPrimitive(n); p <= quad.FinalPrimitive(n); ++p)
                    ++covered.at(tree->order.at(p));
                continue;
            }
            deepestInner = std::max(deepestInner, quad.Level(n));
            EXPECT_GE(quad.ChildCount(n), 2);
            EXPECT_LE(quad.ChildCount(n), 4);
            for (int k = 0; k < quad.ChildCount(n); ++k) {
                const auto c = static_cast<std::size_t>(quad.FirstChild(n) + k);
                ASSERT_LT(c, quad.NodeCount());
                ++parents[c];
                EXPECT_EQ(quad.Level(c), quad.Level(n) + 1);
                for (int a = 0; a < 3; ++a)
                    EXPECT_TRUE(quad.MinPoint(n)[a] <= quad.MinPoint(c)[a] &&
                                quad.MaxPoint(c)[a] <= quad.MaxPoint(n)[a]);
            }
        }
        EXPECT_EQ(quad.Depth(), deepestInner + 1) << triangles << " triangles";
        EXPECT_TRUE(std::all_of(covered.begin(), covered.end(), [](int k) { return k == 1; }));
        EXPECT_EQ(std::count(parents.begin(), parents.end(), 0), 1) << "only the root has no parent";
    }
}

// Asking for a four-wide tree that was never made is a broken invariant: the record
// is written and the process ends.
TEST(TwoLevelDeathTest, MissingFourWideTreeEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The record goes to standard output and the log; the death test reads standard error.
    const auto toStderr = [] { dup2(STDERR_FILENO, STDOUT_FILENO); };
    EXPECT_DEATH((toStderr(), gem::MeshTree{}.QuadBVH()),
                 "GEM ASSERT: m_QBVH != NULL\n  msg=Error! BVH was not collapsed into QBVH\n  file=Code/Mesh");
    EXPECT_DEATH((toStderr(), gem::GeometrySet{}.QuadBVH()),
                 "GEM ASSERT: m_QBVH != NULL\n  msg=Error! BVH was not collapsed into QBVH\n  file=Code/Geometry");
}

struct NormalCase {
    const char* name;
    std::vector<float> vertices;
    std::vector<std::int32_t> triangles;
    std::vector<float> normals;  // expected, x, y, z per vertex
};

class VertexNormalTest : public ::testing::TestWithParam<NormalCase> {};

TEST_P(VertexNormalTest, MeanOfTheUnitNormalsAround)
{
    const NormalCase& c = GetParam();
    gem::Mesh mesh;
    mesh.vertices = c.vertices;
    mesh.triangles = c.triangles;
    const auto tree = gem::BuildMeshTree(mesh);
    ASSERT_EQ(tree->normals.size(), c.normals.size());
    for (std::size_t k = 0; k < c.normals.size(); ++k)
        EXPECT_NEAR(tree->normals[k], c.normals[k], 1e-6f) << "vertex " << k / 3 << " axis " << k % 3;
}

const float kHalf = 0.70710678f;

INSTANTIATE_TEST_SUITE_P(
    Meshes, VertexNormalTest,
    ::testing::Values(
        // A large and a small triangle around vertex 0 weigh the same.
        NormalCase{"UnequalAreas",
                   {0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 0.1f, 0.1f, 0, 0},
                   {0, 1, 2, 0, 4, 3},
                   {0, -kHalf, kHalf, 0, 0, 1, 0, 0, 1, 0, -1, 0, 0, -1, 0}},
        // Vertex 3 is used by no triangle; the degenerate triangle adds nothing.
        NormalCase{"UnusedAndDegenerate",
                   {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5},
                   {0, 1, 2, 0, 1, 1},
                   {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}},
        // Opposite faces over one edge cancel on that edge.
        NormalCase{"OppositeFaces", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BuildCase {
    const char* name;
    int triangles;
    int grain;
};

class ParallelBuildTest : public ::testing::TestWithParam<BuildCase> {};

// Worker threads must give the very tree the calling thread alone gives, so that a
// picture does not depend on how the build was scheduled.
TEST_P(ParallelBuildTest, WorkerThreadsBuildTheSameTree)
{
    const BuildCase& c = GetParam();
    const auto sphere = gem::samples::Sphere(c.triangles, 3.0);
    const std::vector<float> vertices(sphere.vertices.begin(), sphere.vertices.end());
    const std::vector<std::int32_t> triangles(sphere.triangles.begin(), sphere.triangles.end());
    std::vector<Aabb> boxes = gem::TriangleBoxes(vertices, triangles);
    // Coincident boxes as well, which split by halves instead of by position.
    boxes.insert(boxes.end(), 600, boxes.front());
    gem::BuildSettings serial, parallel;
    serial.parallelGrain = 0;
    parallel.parallelGrain = c.grain;
    const gem::BinaryBvh one = gem::BuildBinaryBvh(boxes, serial);
    const gem::BinaryBvh many = gem::BuildBinaryBvh(boxes, parallel);
    ASSERT_EQ(one.nodes.size(), many.nodes.size());
    EXPECT_EQ(one.order, many.order);
    for (std::size_t n = 0; n < one.nodes.size(); ++n) {
        const gem::BinaryNode &x = one.nodes[n], &y = many.nodes[n];
        // The boxes to the bit: pieces binned on other threads join in the
        // order of the range, so a zero keeps the sign it has on one thread.
        EXPECT_TRUE(x.left == y.left && x.right == y.right && x.first == y.first && x.count == y.count &&
                    std::memcmp(&x.box, &y.box, sizeof(x.box)) == 0)
            << "node " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, ParallelBuildTest,
                         ::testing::Values(BuildCase{"EveryNodeOnWorkers", 500, 2},
                                           BuildCase{"LargeSubtreesOnWorkers", 20000, 1024},
                                           // Ranges long enough to be binned and
                                           // partitioned by several threads.
                                           BuildCase{"LargeRangesSplitOnWorkers", 300000, 4096},
                                           BuildCase{"BelowTheGrain", 300, 4096}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The log of a process starts afresh at its first message and holds every message as
// it was formatted, with no marks of its own.
TEST(TracerLogDeathTest, MessagesReplaceAnEarlierLogAndStayUnchanged)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = ::testing::TempDir() + "tracer-log";
    std::filesystem::create_directories(folder + "/FacetDesk");
    const std::string path = folder + "/FacetDesk/LightTracer.log";
    std::ofstream(path) << "an earlier run\n";
    EXPECT_EXIT(
        {
            unsetenv("QVL_LOG_DIR");
            setenv("XDG_CACHE_HOME", folder.c_str(), 1);
            gem::LogError("%s is not implemented\n", "FixLayer");
            gem::LogInfo("Set layer color: %f %f %f (%f)\n", 1.0, 0.5, 0.25, 1.0);
            gem::LogError("no line break");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text,
              "FixLayer is not implemented\nSet layer color: 1.000000 0.500000 0.250000 (1.000000)\nno line break");
}

// A relative XDG_CACHE_HOME names no cache folder: the log goes to the
// user's ~/.cache/FacetDesk, and nothing is written into the folder the
// process was started from.
TEST(TracerLogDeathTest, ARelativeCacheFolderIsPassedOver)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string root = ::testing::TempDir() + "tracer-relative-cache";
    const std::string start = root + "/start";
    const std::string home = root + "/home";
    std::filesystem::create_directories(start);
    std::filesystem::create_directories(home);
    EXPECT_EXIT(
        {
            if (chdir(start.c_str()) != 0)
                std::exit(2);
            unsetenv("QVL_LOG_DIR");
            setenv("XDG_CACHE_HOME", "relative-cache", 1);
            setenv("HOME", home.c_str(), 1);
            gem::LogInfo("traced from %s\n", "the start folder");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(std::filesystem::is_empty(start));
    std::ifstream in(home + "/.cache/FacetDesk/LightTracer.log");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "traced from the start folder\n");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

// A FIFO or a link planted under the log's name: the first message neither
// waits for a reader (the first ray-traced frame would hang the window) nor
// writes over the file a link points at; it still reaches standard output.
TEST(TracerLogDeathTest, PlantedLogFilesAreNeitherFollowedNorWaitedOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "link");
        // The death test's child runs the test again up to its statement: it
        // plants the same files in the same folder.
        const std::string folder = ::testing::TempDir() + (fifo ? "tracer-planted-fifo" : "tracer-planted-link");
        const std::string planted = folder + "/FacetDesk/LightTracer.log";
        const std::string linked = folder + "/elsewhere/notes.txt";
        ASSERT_TRUE(fifo ? qvltest::PlantFifo(planted) : qvltest::PlantLink(planted, linked));
        // A message that waits on the FIFO is ended by the alarm.
        EXPECT_EXIT(
            {
                alarm(60);
                unsetenv("QVL_LOG_DIR");
                setenv("XDG_CACHE_HOME", folder.c_str(), 1);
                gem::LogInfo("Set layer color: %f\n", 0.5);
                gem::LogError("and another\n");
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        if (!fifo) {
            EXPECT_TRUE(qvltest::LinkKeptItsFile(planted, linked));
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

}  // namespace
