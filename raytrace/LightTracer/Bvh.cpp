#include "Bvh.h"

#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <limits>

namespace gem {

void Aabb::Grow(const Aabb& other)
{
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], other.lo[a]);
        hi[a] = std::max(hi[a], other.hi[a]);
    }
}

void Aabb::Grow(const float* point)
{
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], point[a]);
        hi[a] = std::max(hi[a], point[a]);
    }
}

float Aabb::Area() const
{
    if (Empty())
        return 0.0f;
    const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    return dx * dy + dy * dz + dz * dx;
}

namespace {

struct Builder {
    const std::vector<Aabb>& boxes;
    const BuildSettings& settings;
    std::vector<Aabb> centres;  // degenerate boxes of the centres, for binning bounds
    BinaryBvh result;

    // Builds node's subtree into nodes; node's own record is already there. Ranges of
    // sibling subtrees never overlap, so they may be ordered on different threads.
    void Build(std::vector<BinaryNode>& nodes, std::int32_t node, std::int32_t first, std::int32_t count, int depthLeft)
    {
        Aabb box, centreBox;
        for (std::int32_t k = first; k < first + count; ++k) {
            box.Grow(boxes[result.order[k]]);
            centreBox.Grow(centres[result.order[k]]);
        }
        nodes[node].box = box;
        nodes[node].first = first;
        nodes[node].count = count;
        if (count <= 1)
            return;

        const int bins = std::max(2, settings.binCount);
        const float leafCost = settings.intersectionCost * count;
        float bestCost = std::numeric_limits<float>::max();
        int bestAxis = -1, bestSplit = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const float extent = centreBox.hi[axis] - centreBox.lo[axis];
            if (!(extent > 0.0f))
                continue;
            const float scale = bins / extent;
            std::vector<Aabb> binBox(bins);
            std::vector<int> binCount(bins, 0);
            for (std::int32_t k = first; k < first + count; ++k) {
                const std::int32_t p = result.order[k];
                const int b = std::min(bins - 1, static_cast<int>((centres[p].lo[axis] - centreBox.lo[axis]) * scale));
                binBox[b].Grow(boxes[p]);
                ++binCount[b];
            }
            std::vector<float> rightArea(bins, 0.0f);
            std::vector<int> rightCount(bins, 0);
            Aabb accumulated;
            int accumulatedCount = 0;
            for (int b = bins - 1; b > 0; --b) {
                accumulated.Grow(binBox[b]);
                accumulatedCount += binCount[b];
                rightArea[b] = accumulated.Area();
                rightCount[b] = accumulatedCount;
            }
            Aabb left;
            int leftCount = 0;
            for (int b = 0; b < bins - 1; ++b) {
                left.Grow(binBox[b]);
                leftCount += binCount[b];
                if (leftCount == 0 || rightCount[b + 1] == 0)
                    continue;
                const float cost =
                    settings.traversalCost + settings.intersectionCost *
                                                 (left.Area() * leftCount + rightArea[b + 1] * rightCount[b + 1]) /
                                                 std::max(box.Area(), 1e-30f);
                if (cost < bestCost) {
                    bestCost = cost;
                    bestAxis = axis;
                    bestSplit = b;
                }
            }
        }

        std::int32_t middle;
        if (bestAxis < 0 || (bestCost >= leafCost && count <= settings.maxLeafSize) || depthLeft <= 0) {
            if (count <= settings.maxLeafSize || depthLeft <= 0)
                return;
            // Centres coincide: split the range in halves so that leaves stay small.
            middle = first + count / 2;
        } else {
            const float scale = bins / (centreBox.hi[bestAxis] - centreBox.lo[bestAxis]);
            auto* begin = result.order.data() + first;
            auto* split = std::partition(begin, begin + count, [&](std::int32_t p) {
                const int b =
                    std::min(bins - 1, static_cast<int>((centres[p].lo[bestAxis] - centreBox.lo[bestAxis]) * scale));
                return b <= bestSplit;
            });
            middle = static_cast<std::int32_t>(split - result.order.data());
        }
        const auto left = static_cast<std::int32_t>(nodes.size());
        nodes.emplace_back();
        nodes.emplace_back();
        nodes[node].left = left;
        nodes[node].right = left + 1;
        nodes[node].count = 0;
        if (settings.parallelGrain <= 0 || count < settings.parallelGrain) {
            Build(nodes, left, first, middle - first, depthLeft - 1);
            Build(nodes, left + 1, middle, first + count - middle, depthLeft - 1);
            return;
        }
        // Each side into its own array, spliced back left first: the layout is the
        // one the calling thread alone would have written.
        // The halves run in a context of their own: cancelling whatever started
        // the build must not leave half a tree behind.
        std::vector<BinaryNode> leftNodes(1), rightNodes(1);
        tbb::task_group_context isolated(tbb::task_group_context::isolated);
        tbb::parallel_invoke([&] { Build(leftNodes, 0, first, middle - first, depthLeft - 1); },
                             [&] { Build(rightNodes, 0, middle, first + count - middle, depthLeft - 1); }, isolated);
        Splice(nodes, left, leftNodes);
        Splice(nodes, left + 1, rightNodes);
    }

    // Moves a subtree built with its root at index 0 under slot at, its descendants
    // to the end of nodes.
    static void Splice(std::vector<BinaryNode>& nodes, std::int32_t at, std::vector<BinaryNode>& subtree)
    {
        const auto shift = static_cast<std::int32_t>(nodes.size()) - 1;
        for (BinaryNode& n : subtree)
            if (n.count == 0 && n.left >= 0) {
                n.left += shift;
                n.right += shift;
            }
        nodes[at] = subtree[0];
        nodes.insert(nodes.end(), subtree.begin() + 1, subtree.end());
    }
};

}  // namespace

BinaryBvh BuildBinaryBvh(const std::vector<Aabb>& boxes, const BuildSettings& settings)
{
    Builder builder{boxes, settings, {}, {}};
    if (boxes.empty())
        return {};
    builder.centres.resize(boxes.size());
    for (size_t k = 0; k < boxes.size(); ++k) {
        const float centre[3] = {boxes[k].Centre(0), boxes[k].Centre(1), boxes[k].Centre(2)};
        builder.centres[k].Grow(centre);
    }
    builder.result.order.resize(boxes.size());
    for (size_t k = 0; k < boxes.size(); ++k)
        builder.result.order[k] = static_cast<std::int32_t>(k);
    builder.result.nodes.reserve(2 * boxes.size() / std::max(1, settings.maxLeafSize) + 1);
    builder.result.nodes.emplace_back();
    builder.Build(builder.result.nodes, 0, 0, static_cast<std::int32_t>(boxes.size()), settings.maxDepth);
    return std::move(builder.result);
}

WideBvh CollapseToWide(const BinaryBvh& binary)
{
    WideBvh wide;
    if (binary.nodes.empty())
        return wide;
    wide.order = binary.order;
    struct Pending {
        std::int32_t binaryNode, wideNode;
        int depth;
    };
    std::vector<Pending> stack{{0, 0, 1}};
    wide.nodes.emplace_back();
    while (!stack.empty()) {
        const Pending pending = stack.back();
        stack.pop_back();
        wide.depth = std::max(wide.depth, pending.depth);
        const BinaryNode& root = binary.nodes[pending.binaryNode];
        std::vector<std::int32_t> children;
        if (root.count > 0)
            children.push_back(pending.binaryNode);  // a lone leaf under the root slot
        else
            children = {root.left, root.right};
        // Open the largest inner child until four slots are used.
        while (children.size() < 4) {
            int best = -1;
            float bestArea = -1.0f;
            for (int k = 0; k < static_cast<int>(children.size()); ++k) {
                const BinaryNode& c = binary.nodes[children[k]];
                if (c.count == 0 && c.box.Area() > bestArea) {
                    bestArea = c.box.Area();
                    best = k;
                }
            }
            if (best < 0)
                break;
            const BinaryNode& opened = binary.nodes[children[best]];
            children[best] = opened.left;
            children.push_back(opened.right);
        }
        for (int k = 0; k < static_cast<int>(children.size()); ++k) {
            const BinaryNode& c = binary.nodes[children[k]];
            WideNode& node = wide.nodes[pending.wideNode];
            node.box[k] = c.box;
            if (c.count > 0) {
                node.child[k] = kChildLeaf;
                node.first[k] = c.first;
                node.count[k] = c.count;
            } else {
                const auto index = static_cast<std::int32_t>(wide.nodes.size());
                node.child[k] = index;
                wide.nodes.emplace_back();  // invalidates node
                stack.push_back({children[k], index, pending.depth + 1});
            }
        }
    }
    return wide;
}

double SahCost(const BinaryBvh& bvh, const BuildSettings& settings)
{
    if (bvh.nodes.empty())
        return 0.0;
    const double rootArea = std::max(bvh.nodes[0].box.Area(), 1e-30f);
    double cost = 0.0;
    for (const BinaryNode& node : bvh.nodes)
        cost += node.box.Area() / rootArea *
                (node.count > 0 ? settings.intersectionCost * node.count : settings.traversalCost);
    return cost;
}

double SahCost(const WideBvh& bvh, const BuildSettings& settings)
{
    if (bvh.nodes.empty())
        return 0.0;
    Aabb root;
    for (int k = 0; k < 4; ++k)
        if (bvh.nodes[0].child[k] != kChildEmpty)
            root.Grow(bvh.nodes[0].box[k]);
    const double rootArea = std::max(root.Area(), 1e-30f);
    double cost = settings.traversalCost;
    for (const WideNode& node : bvh.nodes)
        for (int k = 0; k < 4; ++k) {
            if (node.child[k] == kChildLeaf)
                cost += node.box[k].Area() / rootArea * settings.intersectionCost * node.count[k];
            else if (node.child[k] >= 0)
                cost += node.box[k].Area() / rootArea * settings.traversalCost;
        }
    return cost;
}

std::vector<Aabb> TriangleBoxes(const std::vector<float>& vertices, const std::vector<std::int32_t>& triangles)
{
    std::vector<Aabb> boxes(triangles.size() / 3);
    for (size_t t = 0; t < boxes.size(); ++t)
        for (int c = 0; c < 3; ++c)
            boxes[t].Grow(&vertices[3 * static_cast<size_t>(triangles[3 * t + c])]);
    return boxes;
}

}  // namespace gem
