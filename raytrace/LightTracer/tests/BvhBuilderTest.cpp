// The tree builder: the records its splits give, node by node as the queue hands
// them out, and the same records and primitive order on the fast road that the
// meshes take.
#include "BvhBuilder.h"
#include "GeometrySet.h"
#include "SampleStone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Bounds = bvh::BoundingBox<float, 3>;
using Tree = bvh::BVH<float, 3, 2>;

Bounds MakeBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    Bounds box;
    box.min[0] = x0, box.min[1] = y0, box.min[2] = z0;
    box.max[0] = x1, box.max[1] = y1, box.max[2] = z1;
    box.valid = true;
    return box;
}

Bounds CubeBounds(float x, float y, float z, float size = 1.0f)
{
    return MakeBox(x, y, z, x + size, y + size, z + size);
}

// Primitives that are nothing but boxes, each remembering where it started.
class BoxSet : public bvh::PrimitiveSet<float, 3> {
public:
    explicit BoxSet(std::vector<Bounds> boxes) : m_boxes(std::move(boxes))
    {
        for (std::size_t k = 0; k < m_boxes.size(); ++k)
            m_names.push_back(static_cast<int>(k));
    }
    Bounds* GetPrimitiveBounds(Bounds* out, std::int32_t index) override
    {
        *out = m_boxes[index];
        return out;
    }
    std::uint64_t GetSize() override { return m_boxes.size(); }
    float GetCenter(std::int32_t index, std::int32_t axis) override
    {
        return (m_boxes[index].max[axis] + m_boxes[index].min[axis]) * 0.5f;
    }
    void Swap(std::int32_t i, std::int32_t j) override
    {
        std::swap(m_boxes[i], m_boxes[j]);
        std::swap(m_names[i], m_names[j]);
    }
    Tree* OwnTree() { return m_tree.get(); }
    const std::vector<int>& Names() const { return m_names; }

private:
    std::vector<Bounds> m_boxes;
    std::vector<int> m_names;
};

// The binned builder taking every node from the queue, as the top level does.
class NodeByNode : public bvh::BinnedBuilder<float, 3, 48> {
public:
    using bvh::BinnedBuilder<float, 3, 48>::BinnedBuilder;
    void Build(const Bounds& bounds) override { QueueBuilder<float, 3>::Build(bounds); }
};

std::string Records(const Tree& tree)
{
    std::string text;
    for (std::size_t n = 0; n < tree.NodeCount(); ++n) {
        const bvh::NodeInfo& r = tree.Node(n);
        text += "(" + std::to_string(r.x != 0 ? 1 : 0) + "," + std::to_string(r.y) + "," + std::to_string(r.z) + "," +
                std::to_string(r.w) + ")";
    }
    return text;
}

TEST(BvhBuilderTest, SplitsFollowTheBinnedSurfaceAreaHeuristic)
{
    struct Case {
        const char* name;
        std::vector<Bounds> boxes;
        int leafSize;
        int maxDepth;
        std::string records;
        std::vector<int> order;  // which box sits where afterwards
    };
    const Bounds unit = CubeBounds(0, 0, 0);
    const Case cases[] = {
        {"one primitive", {unit}, 4, 32, "(1,0,0,0)", {0}},
        {"no more than a leaf holds",
         {unit, CubeBounds(5, 0, 0), CubeBounds(0, 5, 0), CubeBounds(0, 0, 5)},
         4,
         32,
         "(1,0,3,0)",
         {0, 1, 2, 3}},
        // Every candidate from 3 to 45 costs 12 on every axis: the left child
        // takes the cube nearer the origin, whichever order they had.
        {"two cubes far apart", {CubeBounds(9, 9, 9), unit}, 1, 32, "(0,1,2,0)(1,0,0,1)(1,1,1,1)", {1, 0}},
        // Identical boxes fall into one bin: the best candidate leaves a side
        // empty and the range is halved by index, at the larger of first + 1 and
        // the middle.
        {"three identical boxes",
         {unit, unit, unit},
         1,
         32,
         "(0,1,2,0)(1,0,0,1)(0,3,4,1)(1,1,1,2)(1,2,2,2)",
         {0, 1, 2}},
        {"nine identical boxes",
         std::vector<Bounds>(9, unit),
         4,
         32,
         "(0,1,2,0)(1,0,3,1)(0,3,4,1)(1,4,5,2)(1,6,8,2)",
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        // Points give a node thinner than 1e-5 on every axis: no axis takes part.
        {"six points",
         std::vector<Bounds>(6, CubeBounds(2, 2, 2, 0)),
         1,
         32,
         "(0,1,2,0)(0,3,4,1)(0,5,6,1)(1,0,0,2)(1,1,1,2)(1,2,2,2)(0,7,8,2)(1,3,3,3)(0,9,10,3)(1,4,4,4)(1,5,5,4)",
         {0, 1, 2, 3, 4, 5}},
        // x and y split at equal cost; the later axis wins, so the two cubes on
        // the x axis go left together.
        {"equal cost on two axes",
         {CubeBounds(0, 0, 0), CubeBounds(0, 9, 0), CubeBounds(9, 0, 0)},
         1,
         32,
         "(0,1,2,0)(0,3,4,1)(1,2,2,1)(1,0,0,2)(1,1,1,2)",
         {0, 2, 1}},
        // The depth limit: nothing at level 1 is split, the root still is.
        {"depth limit", std::vector<Bounds>(8, unit), 1, 1, "(0,1,2,0)(1,0,2,1)(1,3,7,1)", {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool fast : {false, true}) {
            SCOPED_TRACE(fast ? "fast road" : "node by node");
            BoxSet set(c.boxes);
            if (fast)
                set.SetBuilder(new bvh::BinnedBuilder<float, 3, 48>(&set, set.OwnTree(), c.leafSize, c.maxDepth, 1));
            else
                set.SetBuilder(new NodeByNode(&set, set.OwnTree(), c.leafSize, c.maxDepth, 1));
            const Tree& tree = *set.GetTree();
            EXPECT_EQ(c.records, Records(tree));
            EXPECT_EQ(c.order, set.Names());
        }
    }
}

TEST(BvhBuilderTest, ChildBoxesAreTheBoxesOfTheirSides)
{
    BoxSet set({CubeBounds(9, 9, 9), CubeBounds(0, 0, 0), CubeBounds(0, 9, 0)});
    set.SetBuilder(new NodeByNode(&set, set.OwnTree(), 1, 32, 1));
    const Tree& tree = *set.GetTree();
    ASSERT_EQ(5u, tree.NodeCount());
    const auto point = [](float x, float y, float z) { return std::array<float, 3>{{x, y, z}}; };
    EXPECT_EQ(point(0, 0, 0), tree.MinPoint(0));
    EXPECT_EQ(point(10, 10, 10), tree.MaxPoint(0));
    EXPECT_EQ(point(0, 0, 0), tree.MinPoint(1));
    EXPECT_EQ(point(1, 10, 1), tree.MaxPoint(1));
    EXPECT_EQ(point(9, 9, 9), tree.MinPoint(2));
    EXPECT_EQ(point(10, 10, 10), tree.MaxPoint(2));
    EXPECT_EQ(2, tree.Depth());
}

TEST(BvhBuilderTest, AreaOfAFlatBoxIsTheSumOfItsExtents)
{
    using Builder = bvh::BinnedBuilder<float, 3, 48>;
    EXPECT_EQ(0.0f, Builder::Area(Bounds()));
    EXPECT_EQ(6.0f, Builder::Area(CubeBounds(0, 0, 0)));
    EXPECT_EQ(2.0f * (2 * 3 + 4 * 2 + 4 * 3), Builder::Area(MakeBox(0, 0, 0, 2, 4, 3)));
    EXPECT_EQ(5.0f, Builder::Area(MakeBox(0, 0, 0, 5, 0, 0)));
    EXPECT_EQ(0.0f, Builder::Area(CubeBounds(1, 1, 1, 0)));
}

// Whether two trees hold the very same records and the same bits in every box: a
// zero keeps its sign, as the union of the boxes in the builder's order gives it.
::testing::AssertionResult SameTree(const Tree& a, const Tree& b)
{
    if (a.NodeCount() != b.NodeCount() || a.Depth() != b.Depth())
        return ::testing::AssertionFailure()
               << a.NodeCount() << " and " << b.NodeCount() << " records, depth " << a.Depth() << " and " << b.Depth();
    std::size_t differing = 0;
    for (std::size_t n = 0; n < a.NodeCount(); ++n) {
        const bvh::NodeInfo &x = a.Node(n), &y = b.Node(n);
        if ((x.x != 0) != (y.x != 0) || x.y != y.y || x.z != y.z || x.w != y.w ||
            std::memcmp(a.MinPoint(n).data(), b.MinPoint(n).data(), sizeof(float) * 3) != 0 ||
            std::memcmp(a.MaxPoint(n).data(), b.MaxPoint(n).data(), sizeof(float) * 3) != 0)
            ++differing;
    }
    if (differing != 0)
        return ::testing::AssertionFailure() << differing << " of " << a.NodeCount() << " records differ";
    return ::testing::AssertionSuccess();
}

// Triangles of a sphere (whose poles give zeros of both signs), a soup, a height
// field, coincident boxes, boxes on zeros of either sign, and boxes that reach
// infinity: the fast road, on the calling thread and on four, gives the very
// records, boxes and order that splitting node by node gives.
TEST(BvhBuilderTest, TheFastRoadBuildsTheTreeOfTheQueue)
{
    std::map<std::string, std::vector<Bounds>> sets;
    auto triangles = [](const std::vector<double>& vertices, const std::vector<int>& corners) {
        std::vector<Bounds> boxes;
        for (std::size_t t = 0; t < corners.size() / 3; ++t) {
            Bounds box;
            for (int c = 0; c < 3; ++c) {
                const std::size_t v = static_cast<std::size_t>(corners[3 * t + c]);
                Bounds corner;
                for (int a = 0; a < 3; ++a)
                    corner.min[a] = corner.max[a] = static_cast<float>(vertices[3 * v + a]);
                corner.valid = true;
                box.Extend(corner);
            }
            boxes.push_back(box);
        }
        return boxes;
    };
    const auto sphere = gem::samples::Sphere(40000, 3.0);
    sets["sphere"] = triangles(sphere.vertices, sphere.triangles);
    {
        std::vector<double> vertices;
        std::vector<int> corners;
        const int side = 120;
        for (int j = 0; j <= side; ++j)
            for (int i = 0; i <= side; ++i)
                vertices.insert(vertices.end(), {double(i), double(j), 3 * std::sin(0.05 * i) * std::cos(0.037 * j)});
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                const int a = j * (side + 1) + i;
                corners.insert(corners.end(), {a, a + 1, a + side + 2, a, a + side + 2, a + side + 1});
            }
        sets["height field"] = triangles(vertices, corners);
    }
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(0.0f, 10.0f), size(0.0f, 0.4f);
    for (int k = 0; k < 60000; ++k) {
        const float x = place(random), y = place(random), z = place(random);
        sets["soup"].push_back(MakeBox(x, y, z, x + size(random), y + size(random), z + size(random)));
    }
    sets["coincident and flat"] = std::vector<Bounds>(3000, CubeBounds(1, 2, 3));
    for (int k = 0; k < 3000; ++k)
        sets["coincident and flat"].push_back(
            MakeBox(static_cast<float>(k % 17), 0, 0, static_cast<float>(k % 17), 0, 0));
    std::uniform_int_distribution<int> corner(-2, 2);
    for (int k = 0; k < 40000; ++k) {
        // Corners on -1, -0, +0 and 1, each box at least as large as a point.
        auto value = [&] {
            const int c = corner(random);
            return c == 0 ? -0.0f : c == 1 ? 0.0f : static_cast<float>(c / 2);
        };
        const float x = value(), y = value(), z = value();
        sets["signed zeros"].push_back(MakeBox(x, y, z, std::max(x, value()), std::max(y, value()), z));
    }
    sets["infinite"] = std::vector<Bounds>(sets["soup"].begin(), sets["soup"].begin() + 2000);
    sets["infinite"][700].max[1] = std::numeric_limits<float>::infinity();
    sets["infinite"][900].min[2] = -std::numeric_limits<float>::infinity();

    for (const auto& named : sets) {
        SCOPED_TRACE(named.first);
        BoxSet slow(named.second);
        slow.SetBuilder(new NodeByNode(&slow, slow.OwnTree(), 4, 32, 1));
        for (int threads : {1, 4}) {
            // Boxes at infinity go node by node, on four threads in the order
            // the workers take the nodes.
            if (threads > 1 && named.first == "infinite")
                continue;
            SCOPED_TRACE(std::to_string(threads) + " threads");
            BoxSet fast(named.second);
            fast.SetBuilder(new bvh::BinnedBuilder<float, 3, 48>(&fast, fast.OwnTree(), 4, 32, threads));
            EXPECT_TRUE(SameTree(*slow.GetTree(), *fast.GetTree()));
            EXPECT_EQ(slow.Names(), fast.Names());
        }
    }
}

// A shape that does not depend on how the records were numbered: per node its
// range, box and children.
std::string Shape(const Tree& tree, std::int32_t node = 0)
{
    const bvh::NodeInfo& r = tree.Node(node);
    std::string text = "[" + std::to_string(tree.MinPoint(node)[0]) + " " + std::to_string(tree.MaxPoint(node)[2]);
    if (r.x != 0)
        return text + " " + std::to_string(r.y) + ".." + std::to_string(r.z) + "]";
    return text + " " + Shape(tree, r.y) + " " + Shape(tree, r.z) + "]";
}

TEST(BvhBuilderTest, WorkerThreadsShareTheQueueAndBuildTheSameShape)
{
    std::vector<Bounds> boxes;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(0.0f, 50.0f);
    for (int k = 0; k < 20000; ++k) {
        const float x = place(random), y = place(random), z = place(random);
        boxes.push_back(MakeBox(x, y, z, x + 1, y + 0.5f, z + 0.25f));
    }
    BoxSet one(boxes), four(boxes);
    one.SetBuilder(new NodeByNode(&one, one.OwnTree(), 4, 32, 1));
    four.SetBuilder(new NodeByNode(&four, four.OwnTree(), 4, 32, 4));
    EXPECT_EQ(Shape(*one.GetTree()), Shape(*four.GetTree()));
    EXPECT_EQ(one.Names(), four.Names());
    EXPECT_EQ(one.GetTree()->Depth(), four.GetTree()->Depth());
}

TEST(BvhBuilderTest, SetsRebuildOnlyWhenDirty)
{
    struct Counting : bvh::Builder<float, 3> {
        explicit Counting(int* builds) : builds(builds) {}
        void Build(const Bounds&) override { ++*builds; }
        int* builds;
    };
    int builds = 0;
    BoxSet set({CubeBounds(0, 0, 0), CubeBounds(3, 0, 0)});
    set.SetBuilder(new Counting(&builds));
    set.GetTree();
    set.GetTree();
    EXPECT_EQ(1, builds);
    Bounds bounds;
    set.GetBounds(&bounds);
    EXPECT_EQ(4.0f, bounds.max[0]);

    // A geometry set that was empty stays clean after Clear; one that held
    // something is built again.
    gem::GeometrySet meshes;
    int topBuilds = 0;
    meshes.SetBuilder(new Counting(&topBuilds));
    meshes.Clear();
    meshes.GetTree();
    EXPECT_EQ(0, topBuilds);
}

// The top level's root puts the leading layers on its left.
TEST(BvhBuilderTest, TheTopLevelRootSplitsOffTheLeadingLayers)
{
    auto cube = [](double x) {
        const double lo[3] = {x, 0, 0}, hi[3] = {x + 1, 1, 1};
        const auto box = gem::samples::Box(lo, hi);
        auto mesh = std::make_unique<gem::Mesh>();
        mesh->vertices.assign(box.vertices.begin(), box.vertices.end());
        mesh->triangles.assign(box.triangles.begin(), box.triangles.end());
        return mesh;
    };
    struct Case {
        const char* name;
        std::vector<bool> layers;  // in upload order
        std::string root;          // the ranges of the root's two children
    };
    // Meshes far apart along x in upload order; an inclusion before the layers
    // gives the ordinary split, and later layers stay on the right.
    const Case cases[] = {
        {"layers, then inclusions", {true, true, false, false}, "0..1 2..3"},
        {"inclusion, then layer", {false, true}, "0..0 1..1"},
        {"layer, inclusion, layer", {true, false, true}, "0..0 1..2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<gem::Mesh>> owned;
        std::vector<const gem::Mesh*> layers, inclusions;
        for (std::size_t k = 0; k < c.layers.size(); ++k) {
            owned.push_back(cube(10.0 * static_cast<double>(k)));
            owned.back()->Tree();
        }
        // The meshes in the order of the case, laid out along x.
        std::vector<std::unique_ptr<gem::MeshInstance>> instances;
        for (std::size_t k = 0; k < c.layers.size(); ++k)
            instances.push_back(std::make_unique<gem::MeshInstance>(owned[k].get(), c.layers[k] ? 0 : -1,
                                                                    static_cast<std::int32_t>(k)));
        struct Top : gem::GeometrySet {
            void Hold(const std::vector<std::unique_ptr<gem::MeshInstance>>& list)
            {
                for (const auto& instance : list)
                    myGeometries.push_back(instance.get());
                m_dirty = true;
            }
        } top;
        top.Hold(instances);
        const Tree& tree = *top.GetTree();
        ASSERT_GE(tree.NodeCount(), 3u);
        // The primitives under a node, from its first leaf's first to its last
        // leaf's last.
        std::function<std::string(std::int32_t, bool)> end = [&](std::int32_t node, bool last) -> std::string {
            const bvh::NodeInfo& r = tree.Node(node);
            if (r.x != 0)
                return std::to_string(last ? r.z : r.y);
            return end(last ? r.z : r.y, last);
        };
        const std::int32_t left = tree.Node(0).y, right = tree.Node(0).z;
        EXPECT_EQ(c.root,
                  end(left, false) + ".." + end(left, true) + " " + end(right, false) + ".." + end(right, true));
    }
}

}  // namespace
