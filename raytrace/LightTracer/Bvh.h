// Bounding-volume hierarchies over triangles: a binary tree built by binned surface
// area heuristic, taken into the array tree of one record per node, collapsed
// breadth-first into the four-wide tree (QBVH), and laid out as the tracer reads it.
#pragma once

#include "BvhTree.h"
#include "HugePages.h"

#include <array>
#include <cstdint>
#include <vector>

namespace gem {

struct Aabb {
    std::array<float, 3> lo{{1e30f, 1e30f, 1e30f}};
    std::array<float, 3> hi{{-1e30f, -1e30f, -1e30f}};

    void Grow(const Aabb& other);
    void Grow(const float* point);
    float Area() const;  // half the surface area; 0 for an empty box
    bool Empty() const { return lo[0] > hi[0]; }
    float Centre(int axis) const { return 0.5f * (lo[axis] + hi[axis]); }
};

struct BinaryNode {
    Aabb box;
    std::int32_t left = -1, right = -1;  // children of an inner node
    std::int32_t first = 0, count = 0;   // primitives of a leaf (count > 0)
};

struct BinaryBvh {
    std::vector<BinaryNode, HugePageAllocator<BinaryNode>> nodes;  // root at 0
    std::vector<std::int32_t> order;                               // primitive indices in leaf order
};

constexpr std::int32_t kChildLeaf = -1;
constexpr std::int32_t kChildEmpty = -2;

// One node of the four-wide tree: per slot the child's box and either an inner node
// index (>= 0), or kChildLeaf with the leaf's primitive range, or kChildEmpty.
struct WideNode {
    std::array<Aabb, 4> box;
    std::array<std::int32_t, 4> child{{kChildEmpty, kChildEmpty, kChildEmpty, kChildEmpty}};
    std::array<std::int32_t, 4> first{};
    std::array<std::int32_t, 4> count{};
};

struct WideBvh {
    std::vector<WideNode> nodes;  // root at 0; empty for no primitives
    std::vector<std::int32_t> order;
    int depth = 0;  // levels of inner nodes
};

// How the mesh trees are built (bvh::BinnedBuilder<float, 3, 48>, BvhBuilder.h):
// 48 bins per axis of a node's box, the surface area heuristic without
// constants, nodes of leafSize primitives or fewer left as leaves, no node below
// the root split at level maxDepth.
struct BuildSettings {
    int leafSize = 4;
    int maxDepth = 32;
    // Subtrees of at least this many primitives are built on worker threads; the tree
    // is the same as one built on the calling thread. 0 keeps the whole build there.
    int parallelGrain = 4096;
};

using BinaryTree = bvh::BVH<float, 3, 2>;
using QuadTree = bvh::BVH<float, 3, 4>;

// The tree over the boxes, the root's box their union or the box given; the nodes in
// the order of a queue of nodes to split (breadth first), order the primitives as
// the splits left them.
BinaryBvh BuildBinaryBvh(const std::vector<Aabb>& boxes, const BuildSettings& settings = {});
BinaryBvh BuildBinaryBvh(const std::vector<Aabb>& boxes, const Aabb& root, const BuildSettings& settings = {});
// The builder's nodes as array-tree records: a leaf (1, first, last, level), an inner
// node (0, left, right, level). Primitive ranges refer to the builder's order.
BinaryTree ToArrayTree(const BinaryBvh& binary);
// The tracer's node layout of a QBVH: every inner node of the QBVH becomes one node
// whose slots are its children, in the QBVH's order; a QBVH that is one leaf becomes
// one node with a single slot. order maps the QBVH's primitive indices to the set's.
WideBvh WideFromQuad(const QuadTree& quad, std::vector<std::int32_t> order);
// Array tree, collapse (root children not kept) and layout in one.
WideBvh CollapseToWide(const BinaryBvh& binary);
// Surface area cost of a tree relative to its root box, a traversal and an
// intersection costing one each: how the trees compare with other builders'.
double SahCost(const BinaryBvh& bvh);
double SahCost(const WideBvh& bvh);

// Boxes of the triangles of an indexed mesh.
std::vector<Aabb> TriangleBoxes(const std::vector<float>& vertices, const std::vector<std::int32_t>& triangles);

}  // namespace gem
