// The array-based tree of a bounding-volume hierarchy, one record per node, and its
// breadth-first collapse from a binary tree into a four-wide one (the QBVH).
//
// Node record (x, y, z, w): x is 0 for an inner node and non-zero for a leaf; a leaf
// holds its first and last primitive (inclusive) in y and z; an inner node of the
// binary tree holds its left and right child, one of the QBVH its first child and
// its number of children minus one (the children are consecutive). w is the level.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace bvh {

struct NodeInfo {
    std::int32_t x = 0, y = 0, z = 0, w = 0;
};

template <class T, int Dim>
class Tree {
public:
    using Point = std::array<T, Dim>;

    virtual ~Tree() = default;

    std::size_t NodeCount() const { return nodeInfo.size(); }
    bool IsLeaf(std::size_t i) const { return nodeInfo[i].x != 0; }
    std::int32_t StartPrimitive(std::size_t i) const { return nodeInfo[i].y; }
    std::int32_t FinalPrimitive(std::size_t i) const { return nodeInfo[i].z; }
    std::int32_t Level(std::size_t i) const { return nodeInfo[i].w; }
    std::int32_t Depth() const { return depth; }
    const Point& MinPoint(std::size_t i) const { return minPoints[i]; }
    const Point& MaxPoint(std::size_t i) const { return maxPoints[i]; }
    NodeInfo& Node(std::size_t i) { return nodeInfo[i]; }
    const NodeInfo& Node(std::size_t i) const { return nodeInfo[i]; }

    std::int32_t AppendLeaf(const Point& min, const Point& max, std::int32_t first, std::int32_t last)
    {
        minPoints.push_back(min);
        maxPoints.push_back(max);
        nodeInfo.push_back({1, first, last, 0});
        return static_cast<std::int32_t>(nodeInfo.size() - 1);
    }

    void Clear()
    {
        depth = 0;
        nodeInfo.clear();
        minPoints.clear();
        maxPoints.clear();
    }

    void ReserveNodes(std::size_t n)
    {
        nodeInfo.reserve(n);
        minPoints.reserve(n);
        maxPoints.reserve(n);
    }

    std::vector<NodeInfo> nodeInfo;
    std::vector<Point> minPoints;
    std::vector<Point> maxPoints;
    std::int32_t depth = 0;
};

template <class T, int Dim, int Arity>
class BVH : public Tree<T, Dim> {
public:
    // Binary tree: the children of an inner node.
    std::int32_t Left(std::size_t i) const { return this->nodeInfo[i].y; }
    std::int32_t Right(std::size_t i) const { return this->nodeInfo[i].z; }
    // QBVH: the first child of an inner node and how many there are.
    std::int32_t FirstChild(std::size_t i) const { return this->nodeInfo[i].y; }
    std::int32_t ChildCount(std::size_t i) const { return this->nodeInfo[i].z + 1; }
};

// One breadth-first pass: every inner node takes the leaf children of its binary node
// and the children of its inner ones, so that it has two to four children. With
// keepRootChildren the root keeps its own two children. The binary tree is only read;
// bounds are copied, and every binary leaf appears once with its primitive range.
template <class T, int Dim>
std::unique_ptr<BVH<T, Dim, 4>> Collapse(const BVH<T, Dim, 2>& binary, bool keepRootChildren)
{
    auto quad = std::make_unique<BVH<T, Dim, 4>>();
    if (binary.NodeCount() == 0)
        return quad;
    quad->ReserveNodes(binary.NodeCount());
    std::deque<std::pair<std::int32_t, std::int32_t>> queue{{0, 0}};
    std::int32_t nextIndex = 1;
    while (!queue.empty()) {
        const auto [n, level] = queue.front();
        quad->minPoints.push_back(binary.MinPoint(n));
        quad->maxPoints.push_back(binary.MaxPoint(n));
        NodeInfo record;
        if (binary.IsLeaf(n)) {
            record = {1, binary.StartPrimitive(n), binary.FinalPrimitive(n), level};
        } else {
            std::int32_t list[4];
            std::int32_t length = 0;
            for (const std::int32_t c : {binary.Left(n), binary.Right(n)}) {
                if (binary.IsLeaf(c) || (keepRootChildren && n == 0)) {
                    list[length++] = c;
                } else {
                    list[length++] = binary.Left(c);
                    list[length++] = binary.Right(c);
                }
            }
            for (std::int32_t k = 0; k < length; ++k)
                queue.emplace_back(list[k], level + 1);
            record = {0, nextIndex, length - 1, level};
            if (level >= quad->depth)
                quad->depth = level + 1;
            nextIndex += length;
        }
        quad->nodeInfo.push_back(record);
        queue.pop_front();
    }
    return quad;
}

}  // namespace bvh
