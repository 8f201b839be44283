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

struct BuildSettings {
    int binCount = 16;
    int maxLeafSize = 4;
    float traversalCost = 1.0f;
    float intersectionCost = 1.0f;
    // Subtrees of at least this many primitives are built on worker threads; the tree
    // is the same as one built on the calling thread. 0 keeps the whole build there.
    int parallelGrain = 4096;
    // Levels below the root that may still be split; deep enough for any balanced
    // split of 2^31 primitives, and a bound for the degenerate ones, so that the
    // tracer's stack size stays finite.
    int maxDepth = 64;
};

using BinaryTree = bvh::BVH<float, 3, 2>;
using QuadTree = bvh::BVH<float, 3, 4>;

BinaryBvh BuildBinaryBvh(const std::vector<Aabb>& boxes, const BuildSettings& settings = {});
// The builder's nodes as array-tree records: a leaf (1, first, last, level), an inner
// node (0, left, right, level). Primitive ranges refer to the builder's order.
BinaryTree ToArrayTree(const BinaryBvh& binary);
// The tracer's node layout of a QBVH: every inner node of the QBVH becomes one node
// whose slots are its children, in the QBVH's order; a QBVH that is one leaf becomes
// one node with a single slot. order maps the QBVH's primitive indices to the set's.
WideBvh WideFromQuad(const QuadTree& quad, std::vector<std::int32_t> order);
// Array tree, collapse (root children not kept) and layout in one.
WideBvh CollapseToWide(const BinaryBvh& binary);
// Surface area cost of a binary tree relative to its root box.
double SahCost(const BinaryBvh& bvh, const BuildSettings& settings = {});
double SahCost(const WideBvh& bvh, const BuildSettings& settings = {});

// Boxes of the triangles of an indexed mesh.
std::vector<Aabb> TriangleBoxes(const std::vector<float>& vertices, const std::vector<std::int32_t>& triangles);

}  // namespace gem
