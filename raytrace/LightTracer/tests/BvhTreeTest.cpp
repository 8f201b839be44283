// The collapse of a binary tree into the four-wide tree: records, order, levels,
// depth and bounds.
#include "BvhTree.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

using Binary = bvh::BVH<float, 3, 2>;
using Record = std::array<std::int32_t, 4>;

// Gathers the four fields so one comparison checks a whole node. A leaf reads {1, first primitive,
// last primitive, level}. An inner node of the wide tree reads {0, first child, number of children
// minus one, level}, while the binary tree stores its two child indices in the middle fields.
Record Of(const bvh::NodeInfo& n) { return {n.x, n.y, n.z, n.w}; }

// Node k's box is [k, k + 1] on every axis, so bounds show where a node came from.
std::int32_t Leaf(Binary& tree, std::int32_t first, std::int32_t last)
{
    // Read before the append, so k is the index the new node is about to get.
    const float k = static_cast<float>(tree.NodeCount());
    return tree.AppendLeaf({k, k, k}, {k + 1, k + 1, k + 1}, first, last);
}

// Turns an existing leaf into an inner node and leaves its box alone. Levels are passed down from
// the parent, so calls must go from the root downwards: building node 1 before node 0 would give
// its children level 1 instead of 2.
void MakeInner(Binary& tree, std::int32_t node, std::int32_t left, std::int32_t right)
{
    tree.Node(node) = {0, left, right, tree.Level(node)};
    tree.Node(left).w = tree.Node(right).w = tree.Level(node) + 1;
}

// Root 0 with two inner children (1, 2), each over two leaves.
Binary TwoInnerChildren()
{
    Binary tree;
    // These three ranges are placeholders that MakeInner overwrites. They reserve indices 0 to 2,
    // so the real leaves become nodes 3 to 6.
    Leaf(tree, 0, 0);
    Leaf(tree, 0, 0);
    Leaf(tree, 0, 0);
    MakeInner(tree, 0, 1, 2);
    const std::int32_t a = Leaf(tree, 0, 1), b = Leaf(tree, 2, 3);
    MakeInner(tree, 1, a, b);
    const std::int32_t c = Leaf(tree, 4, 5), d = Leaf(tree, 6, 7);
    MakeInner(tree, 2, c, d);
    // The helpers do not update depth, so it is set by hand to the deepest level.
    tree.depth = 2;
    return tree;
}

TEST(BvhCollapseTest, EmptyTreeAndSingleLeaf)
{
    Binary empty;
    auto quad = bvh::Collapse(empty, false);
    EXPECT_EQ(quad->NodeCount(), 0u);
    EXPECT_EQ(quad->Depth(), 0);

    Binary leaf;
    Leaf(leaf, 0, 7);
    quad = bvh::Collapse(leaf, false);
    ASSERT_EQ(quad->NodeCount(), 1u);
    // The last primitive is inclusive, so 0 to 7 covers eight. A root that is itself a leaf stays
    // one, and its depth of 0 matches that of the empty tree.
    EXPECT_EQ(Of(quad->Node(0)), (Record{1, 0, 7, 0}));
    EXPECT_EQ(quad->Depth(), 0);
}

TEST(BvhCollapseTest, LeafChildrenStayAndInnerChildrenArePulledUp)
{
    Binary twoLeaves;
    Leaf(twoLeaves, 0, 0);
    const std::int32_t a = Leaf(twoLeaves, 0, 3), b = Leaf(twoLeaves, 4, 5);
    MakeInner(twoLeaves, 0, a, b);
    auto quad = bvh::Collapse(twoLeaves, false);
    ASSERT_EQ(quad->NodeCount(), 3u);
    // Two leaf children: the first is node 1 and one more follows it.
    EXPECT_EQ(Of(quad->Node(0)), (Record{0, 1, 1, 0}));
    EXPECT_EQ(Of(quad->Node(1)), (Record{1, 0, 3, 1}));
    EXPECT_EQ(Of(quad->Node(2)), (Record{1, 4, 5, 1}));
    EXPECT_EQ(quad->Depth(), 1);

    Binary mixed;
    Leaf(mixed, 0, 0);
    const std::int32_t left = Leaf(mixed, 0, 1), right = Leaf(mixed, 0, 0);
    // The node called right becomes an inner node two lines on, once its own leaves exist.
    MakeInner(mixed, 0, left, right);
    const std::int32_t c = Leaf(mixed, 2, 3), d = Leaf(mixed, 4, 5);
    MakeInner(mixed, right, c, d);
    quad = bvh::Collapse(mixed, false);
    ASSERT_EQ(quad->NodeCount(), 4u);
    // The right child gives way to its two leaves, which makes three children: nodes 1 to 3. Those
    // two leaves move from level 2 to level 1.
    EXPECT_EQ(Of(quad->Node(0)), (Record{0, 1, 2, 0}));
    EXPECT_EQ(Of(quad->Node(1)), (Record{1, 0, 1, 1})) << "the left leaf first";
    EXPECT_EQ(Of(quad->Node(2)), (Record{1, 2, 3, 1}));
    EXPECT_EQ(Of(quad->Node(3)), (Record{1, 4, 5, 1}));

    quad = bvh::Collapse(TwoInnerChildren(), false);
    ASSERT_EQ(quad->NodeCount(), 5u);
    // Both inner children disappear, so seven binary nodes become a root with four leaves.
    EXPECT_EQ(Of(quad->Node(0)), (Record{0, 1, 3, 0}));
    EXPECT_EQ(quad->Depth(), 1);
}

// With the flag set, the root keeps its own two children and nothing is pulled up past them. In
// this tree all seven nodes remain, with siblings next to each other: the children of node 1 start
// at 3 and those of node 2 at 5.
TEST(BvhCollapseTest, KeepRootChildren)
{
    const Binary binary = TwoInnerChildren();
    auto quad = bvh::Collapse(binary, true);
    ASSERT_EQ(quad->NodeCount(), 7u);
    EXPECT_EQ(Of(quad->Node(0)), (Record{0, 1, 1, 0}));
    EXPECT_EQ(Of(quad->Node(1)), (Record{0, 3, 1, 1}));
    EXPECT_EQ(Of(quad->Node(2)), (Record{0, 5, 1, 1}));
    EXPECT_EQ(Of(quad->Node(3)), (Record{1, 0, 1, 2}));
    EXPECT_EQ(Of(quad->Node(6)), (Record{1, 6, 7, 2}));
    EXPECT_EQ(quad->Depth(), 2);
}

// Bounds are copied from the binary node, and every binary leaf appears once.
TEST(BvhCollapseTest, BoundsAndLeavesSurvive)
{
    const Binary binary = TwoInnerChildren();
    for (const bool keep : {false, true}) {
        auto quad = bvh::Collapse(binary, keep);
        std::map<std::pair<std::int32_t, std::int32_t>, int> leaves;
        for (std::size_t i = 0; i < quad->NodeCount(); ++i) {
            // The box tells which binary node this one came from.
            const auto from = static_cast<std::size_t>(quad->MinPoint(i)[0]);
            EXPECT_EQ(quad->MaxPoint(i), binary.MaxPoint(from));
            // Together with the box check, this ties each wide node to its source even though the
            // indices differ. Without kept root children, only binary nodes 0 and 3 to 6 should
            // appear.
            EXPECT_EQ(quad->IsLeaf(i), binary.IsLeaf(from));
            if (quad->IsLeaf(i))
                ++leaves[{quad->StartPrimitive(i), quad->FinalPrimitive(i)}];
        }
        // Counting by range catches both a missing leaf and a repeated one, since either makes the
        // maps differ.
        const std::map<std::pair<std::int32_t, std::int32_t>, int> expected{
            {{0, 1}, 1}, {{2, 3}, 1}, {{4, 5}, 1}, {{6, 7}, 1}};
        EXPECT_EQ(leaves, expected) << keep;
    }
}

TEST(BvhTreeTest, ClearEmptiesAndKeepsCapacity)
{
    Binary tree = TwoInnerChildren();
    const std::size_t capacity = tree.nodeInfo.capacity();
    tree.Clear();
    EXPECT_EQ(tree.NodeCount(), 0u);
    EXPECT_TRUE(tree.minPoints.empty() && tree.maxPoints.empty());
    EXPECT_EQ(tree.Depth(), 0);
    // Unchanged capacity lets a tree be refilled to the same size without allocating its node
    // records again.
    EXPECT_EQ(tree.nodeInfo.capacity(), capacity);
}

}  // namespace
