// The builder of the binary trees and the sets of primitives it builds them over.
// A set answers the box, the centre and the exchange of its primitives; its builder
// turns it into a bvh::BVH<T, Dim, 2> (BvhTree.h) by a binned surface area heuristic
// with nodes waiting in a first-in-first-out queue, so that the records come out in
// breadth-first order. Each set owns its builder and its tree and rebuilds the tree
// when its contents have changed.
//
// The queue builder below builds node by node through the set's operations. The
// library's meshes are large, so bvh::BinnedBuilder<float, 3, 48> takes a faster
// road for them (Bvh.cpp): one pass reads the primitive boxes, the split rules are
// the same, and the set ends reordered as node-by-node splitting would leave it,
// under the same records.
#pragma once

#include "BvhTree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace bvh {

template <class T, int Dim>
struct BoundingBox {
    T min[Dim] = {};
    T max[Dim] = {};
    bool valid = false;

    // A box that is not valid adds nothing.
    void Extend(const BoundingBox& other)
    {
        if (!other.valid)
            return;
        if (!valid) {
            *this = other;
            return;
        }
        for (int a = 0; a < Dim; ++a) {
            min[a] = std::min(min[a], other.min[a]);
            max[a] = std::max(max[a], other.max[a]);
        }
    }
};

template <class T, int Dim>
class Builder;

template <class T, int Dim>
class Set {
public:
    using Box = BoundingBox<T, Dim>;

    virtual ~Set() = default;
    virtual Box* GetPrimitiveBounds(Box* out, std::int32_t index) = 0;
    // The union of the primitives' boxes in index order.
    virtual Box* GetBounds(Box* out)
    {
        *out = Box();
        const auto size = static_cast<std::int32_t>(GetSize());
        for (std::int32_t i = 0; i < size; ++i) {
            Box box;
            out->Extend(*GetPrimitiveBounds(&box, i));
        }
        return out;
    }
    virtual std::uint64_t GetSize() = 0;
    virtual T GetCenter(std::int32_t index, std::int32_t axis) = 0;
    virtual void Swap(std::int32_t i, std::int32_t j) = 0;
};

template <class T, int Dim>
class Geometry {
public:
    using Box = BoundingBox<T, Dim>;

    virtual ~Geometry() = default;
    virtual Box* GetBounds(Box* out) = 0;
};

// A geometry made of primitives, with its own tree over them.
template <class T, int Dim>
class PrimitiveSet : public Geometry<T, Dim>, public Set<T, Dim> {
public:
    using Box = BoundingBox<T, Dim>;

    PrimitiveSet();
    // The builder goes first, then the tree.
    ~PrimitiveSet() override
    {
        m_builder.reset();
        m_tree.reset();
    }

    // Once the contents changed, the union of the primitives' boxes, kept until the
    // next change; dirty stays set until the tree is rebuilt.
    Box* GetBounds(Box* out) override
    {
        if (m_dirty)
            Set<T, Dim>::GetBounds(&m_bounds);
        *out = m_bounds;
        return out;
    }
    virtual BVH<T, Dim, 2>* GetTree()
    {
        if (m_dirty)
            Rebuild();
        return m_tree.get();
    }
    virtual Builder<T, Dim>* GetBuilder() { return m_builder.get(); }
    virtual void SetBuilder(Builder<T, Dim>* builder)
    {
        if (builder != m_builder.get())
            m_builder.reset(builder);
    }
    virtual void Rebuild();

protected:
    bool m_dirty = true;
    Box m_bounds;
    std::unique_ptr<BVH<T, Dim, 2>> m_tree;
    std::unique_ptr<Builder<T, Dim>> m_builder;
};

// The triangles of a mesh as primitives: triangle k is corners k*3 .. k*3+2 of the
// index array, each naming a point of three values in the vertex array. The arrays
// are the caller's and are not changed: the set keeps the build's reordering as the
// order of the triangles, which Order() hands out.
template <class T, int Dim>
class Mesh : public PrimitiveSet<T, Dim> {
public:
    using Box = BoundingBox<T, Dim>;

    Mesh(const T* vertices, const std::int32_t* triangles, std::int32_t triangleCount)
        : m_vertices(vertices), m_triangles(triangles), m_order(static_cast<std::size_t>(std::max(triangleCount, 0)))
    {
        for (std::size_t k = 0; k < m_order.size(); ++k)
            m_order[k] = static_cast<std::int32_t>(k);
    }

    Box* GetPrimitiveBounds(Box* out, std::int32_t index) override
    {
        const std::int32_t* corner = m_triangles + 3 * static_cast<std::size_t>(m_order[index]);
        for (int a = 0; a < Dim; ++a) {
            out->min[a] = out->max[a] = Coordinate(corner[0], a);
            for (int c = 1; c < 3; ++c) {
                out->min[a] = std::min(out->min[a], Coordinate(corner[c], a));
                out->max[a] = std::max(out->max[a], Coordinate(corner[c], a));
            }
        }
        out->valid = true;
        return out;
    }
    std::uint64_t GetSize() override { return m_order.size(); }
    T GetCenter(std::int32_t index, std::int32_t axis) override
    {
        const std::int32_t* corner = m_triangles + 3 * static_cast<std::size_t>(m_order[index]);
        T smallest = Coordinate(corner[0], axis), largest = smallest;
        for (int c = 1; c < 3; ++c) {
            smallest = std::min(smallest, Coordinate(corner[c], axis));
            largest = std::max(largest, Coordinate(corner[c], axis));
        }
        return (largest + smallest) * T(0.5);
    }
    void Swap(std::int32_t i, std::int32_t j) override { std::swap(m_order[i], m_order[j]); }

    // Per position of the tree's primitive ranges, the triangle that sits there.
    const std::vector<std::int32_t>& Order() const { return m_order; }

private:
    T Coordinate(std::int32_t vertex, int axis) const
    {
        return m_vertices[static_cast<std::size_t>(Dim) * static_cast<std::size_t>(vertex) + axis];
    }

    const T* m_vertices;
    const std::int32_t* m_triangles;
    std::vector<std::int32_t> m_order;
};

// Geometries as the primitives of a tree above them; the set does not own them.
template <class T, int Dim>
class GeometrySet : public Set<T, Dim> {
public:
    using Box = BoundingBox<T, Dim>;

    GeometrySet();
    ~GeometrySet() override
    {
        m_builder.reset();
        m_tree.reset();
    }

    Box* GetPrimitiveBounds(Box* out, std::int32_t index) override { return myGeometries[index]->GetBounds(out); }
    std::uint64_t GetSize() override { return myGeometries.size(); }
    T GetCenter(std::int32_t index, std::int32_t axis) override
    {
        Box box;
        myGeometries[index]->GetBounds(&box);
        return (box.max[axis] + box.min[axis]) * T(0.5);
    }
    void Swap(std::int32_t i, std::int32_t j) override { std::swap(myGeometries[i], myGeometries[j]); }
    // Dirty when there was something to take out.
    virtual void Clear()
    {
        m_dirty = !myGeometries.empty();
        myGeometries.clear();
    }
    virtual BVH<T, Dim, 2>* GetTree()
    {
        if (m_dirty)
            Rebuild();
        return m_tree.get();
    }
    virtual Builder<T, Dim>* GetBuilder() { return m_builder.get(); }
    virtual void SetBuilder(Builder<T, Dim>* builder)
    {
        if (builder != m_builder.get())
            m_builder.reset(builder);
    }
    virtual void Rebuild();

protected:
    bool m_dirty = false;
    std::vector<Geometry<T, Dim>*> myGeometries;
    std::unique_ptr<BVH<T, Dim, 2>> m_tree;
    std::unique_ptr<Builder<T, Dim>> m_builder;
};

template <class T, int Dim>
class Builder {
public:
    virtual ~Builder() = default;
    virtual void Build(const BoundingBox<T, Dim>& bounds) = 0;
};

// Where a node is split: the boxes and the primitive ranges (both ends included) of
// its two children; all indices -1 for no split.
template <class T, int Dim>
struct SplitResult {
    BoundingBox<T, Dim> left, right;
    std::int32_t leftFirst = -1, leftLast = -1, rightFirst = -1, rightLast = -1;
};

// The nodes still to be split, and how many workers hold one.
class BuildQueue {
public:
    void Push(std::int32_t node)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nodes.push_back(node);
    }
    // The next node, or -1; busy tells whether the caller held a node before and
    // whether it holds one now.
    std::int32_t Pop(bool& busy)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::int32_t node = -1;
        if (!m_nodes.empty()) {
            node = m_nodes.front();
            m_nodes.pop_front();
            if (!busy)
                ++m_busyWorkers;
        } else if (busy) {
            --m_busyWorkers;
        }
        busy = node != -1;
        return node;
    }
    std::int32_t BusyWorkers()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_busyWorkers;
    }
    std::mutex& Mutex() { return m_mutex; }

private:
    std::mutex m_mutex;
    std::deque<std::int32_t> m_nodes;
    std::int32_t m_busyWorkers = 0;
};

class BuildTool {
public:
    virtual ~BuildTool() = default;
    virtual void Process(std::int32_t node) = 0;
};

// A worker of one build: it starts at once and drains the queue until no worker
// holds a node any more.
class BuildThread {
public:
    BuildThread(BuildTool* tool, BuildQueue* queue) : m_tool(tool), m_queue(queue), m_thread([this] { Run(); }) {}
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    ~BuildThread() { Join(); }

private:
    void Run()
    {
        bool busy = false;
        while (true) {
            const std::int32_t node = m_queue->Pop(busy);
            if (node != -1)
                m_tool->Process(node);
            else if (m_queue->BusyWorkers() == 0)
                return;
        }
    }

    BuildTool* m_tool;
    BuildQueue* m_queue;
    std::thread m_thread;
};

template <class T, int Dim>
class QueueBuilder : public Builder<T, Dim> {
public:
    QueueBuilder(Set<T, Dim>* set, BVH<T, Dim, 2>* tree, std::int32_t leafSize, std::int32_t maxDepth,
                 std::int32_t threadCount)
        : set(set), tree(tree), maxDepth(maxDepth), leafSize(leafSize), threadCount(threadCount)
    {
    }

    void Build(const BoundingBox<T, Dim>& bounds) override
    {
        tree->Clear();
        const auto n = static_cast<std::int32_t>(set->GetSize());
        if (n == 0)
            return;
        tree->AppendLeaf(Point(bounds.min), Point(bounds.max), 0, n - 1);
        if (n == 1)
            return;
        queue.Push(0);
        TypedBuildTool tool(set, tree, this);
        if (threadCount <= 1) {
            bool busy = false;
            for (std::int32_t node = queue.Pop(busy); node != -1; node = queue.Pop(busy))
                tool.Process(node);
            return;
        }
        tree->ReserveNodes(2 * static_cast<std::size_t>(n) - 1);
        std::vector<std::unique_ptr<BuildThread>> threads;
        for (std::int32_t k = 0; k < threadCount; ++k)
            threads.push_back(std::make_unique<BuildThread>(&tool, &queue));
        for (auto& thread : threads)
            thread->Join();
    }
    virtual void Split(SplitResult<T, Dim>* out, std::int32_t node) = 0;
    virtual void AddChildren(std::int32_t node, const SplitResult<T, Dim>& split)
    {
        if (split.leftFirst == -1 || split.rightFirst == -1)
            return;
        std::int32_t left, right;
        {
            std::lock_guard<std::mutex> lock(queue.Mutex());
            left = tree->AppendLeaf(Point(split.left.min), Point(split.left.max), split.leftFirst, split.leftLast);
            right = tree->AppendLeaf(Point(split.right.min), Point(split.right.max), split.rightFirst, split.rightLast);
            tree->depth = std::max(tree->depth, tree->Node(node).w + 1);
        }
        const std::int32_t level = tree->Node(node).w + 1;
        const std::int32_t children[2] = {left, right};
        for (int k = 0; k < 2; ++k) {
            NodeInfo& child = tree->Node(children[k]);
            child.w = level;
            if (k == 0)
                tree->Node(node).y = children[k];
            else
                tree->Node(node).z = children[k];
            if (child.z - child.y + 1 > leafSize && child.w < maxDepth)
                queue.Push(children[k]);
        }
    }

protected:
    class TypedBuildTool : public BuildTool {
    public:
        TypedBuildTool(Set<T, Dim>* set, BVH<T, Dim, 2>* tree, QueueBuilder* builder)
            : set(set), tree(tree), builder(builder)
        {
        }
        void Process(std::int32_t node) override
        {
            SplitResult<T, Dim> split;
            builder->Split(&split, node);
            builder->AddChildren(node, split);
        }

        Set<T, Dim>* set;
        BVH<T, Dim, 2>* tree;
        QueueBuilder* builder;
    };

    static typename Tree<T, Dim>::Point Point(const T* values)
    {
        typename Tree<T, Dim>::Point point;
        std::copy(values, values + Dim, point.begin());
        return point;
    }

    Set<T, Dim>* set;
    BVH<T, Dim, 2>* tree;
    std::int32_t maxDepth;
    std::int32_t leafSize;
    std::int32_t threadCount;
    BuildQueue queue;
};

// Splits by the surface area heuristic over Bins bins per axis of the node's box.
template <class T, int Dim, int Bins>
class BinnedBuilder : public QueueBuilder<T, Dim> {
public:
    using Box = BoundingBox<T, Dim>;
    using QueueBuilder<T, Dim>::QueueBuilder;

    void Build(const Box& bounds) override { QueueBuilder<T, Dim>::Build(bounds); }
    void Split(SplitResult<T, Dim>* out, std::int32_t node) override;

    // The area the heuristic weighs a box by: 0 for a box that is not valid, the sum
    // of the extents for a box too flat for its surface.
    static T Area(const Box& box)
    {
        if (!box.valid)
            return T(0);
        const T dx = box.max[0] - box.min[0], dy = box.max[1] - box.min[1], dz = box.max[2] - box.min[2];
        const T area = ((dz * dx + dy * dx) + dz * dy) * T(2);
        return area < std::numeric_limits<float>::epsilon() ? (dy + dx) + dz : area;
    }

    // Where a centre falls along an axis of the node's box, in bins.
    static T BinPosition(T centre, T lowest, T extent) { return (centre - lowest) * (T(Bins) / extent); }
    // The bin of that position, clamped to the first and the last.
    static std::int32_t ClampedBin(T position)
    {
        if (!(position > T(0)))
            return 0;
        if (position >= T(Bins - 1))
            return Bins - 1;
        return static_cast<std::int32_t>(std::floor(position));
    }
};

// The library's meshes take the road of Bvh.cpp; see there.
template <>
void BinnedBuilder<float, 3, 48>::Build(const BoundingBox<float, 3>& bounds);

template <class T, int Dim, int Bins>
void BinnedBuilder<T, Dim, Bins>::Split(SplitResult<T, Dim>* out, std::int32_t node)
{
    *out = SplitResult<T, Dim>();
    Set<T, Dim>& set = *this->set;
    BVH<T, Dim, 2>& tree = *this->tree;
    const std::int32_t first = tree.Node(node).y, last = tree.Node(node).z;
    if (last - first < this->leafSize)
        return;
    const auto nodeMin = tree.MinPoint(node), nodeMax = tree.MaxPoint(node);
    T extent[Dim];
    bool takesPart[Dim];
    for (int a = 0; a < Dim; ++a) {
        extent[a] = nodeMax[a] - nodeMin[a];
        takesPart[a] = static_cast<double>(extent[a]) > 1e-5;
    }

    struct Bin {
        std::int32_t count = 0;
        Box box;
    };
    Bin bins[Dim][Bins];
    for (std::int32_t i = first; i <= last; ++i) {
        Box box;
        set.GetPrimitiveBounds(&box, i);
        for (int a = 0; a < Dim; ++a) {
            if (!takesPart[a])
                continue;
            const std::int32_t b = ClampedBin(BinPosition((box.max[a] + box.min[a]) * T(0.5), nodeMin[a], extent[a]));
            ++bins[a][b].count;
            bins[a][b].box.Extend(box);
        }
    }

    // Candidate j puts bins 0 .. j-1 on the left and j .. Bins-1 on the right; among
    // equal costs the later candidate wins.
    Bin left[Dim][Bins + 1], right[Dim][Bins + 1];
    double best = std::numeric_limits<double>::max();
    int bestAxis = -1, bestCandidate = 0;
    for (int a = 0; a < Dim; ++a) {
        if (!takesPart[a])
            continue;
        for (int j = 1; j < Bins; ++j) {
            left[a][j] = left[a][j - 1];
            left[a][j].count += bins[a][j - 1].count;
            left[a][j].box.Extend(bins[a][j - 1].box);
        }
        for (int j = Bins - 1; j >= 1; --j) {
            right[a][j] = right[a][j + 1];
            right[a][j].count += bins[a][j].count;
            right[a][j].box.Extend(bins[a][j].box);
        }
        for (int j = 1; j < Bins; ++j) {
            const double cost = static_cast<double>(Area(left[a][j].box)) * left[a][j].count +
                                static_cast<double>(right[a][j].count) * static_cast<double>(Area(right[a][j].box));
            if (best >= cost) {
                best = cost;
                bestAxis = a;
                bestCandidate = j;
            }
        }
    }

    tree.Node(node).x = 0;
    if (bestAxis >= 0 && left[bestAxis][bestCandidate].count > 0 && right[bestAxis][bestCandidate].count > 0) {
        const int a = bestAxis;
        // The left part holds the bins up to bestCandidate - 1: a position below
        // bestCandidate, whose floor is at most that bin.
        const T end = T(bestCandidate);
        auto isLeft = [&](std::int32_t i) { return BinPosition(set.GetCenter(i, a), nodeMin[a], extent[a]) < end; };
        std::int32_t i = first, j = last;
        while (true) {
            while (i < last && isLeft(i))
                ++i;
            while (j > first && !isLeft(j))
                --j;
            if (i > j)
                break;
            if (i < j)
                set.Swap(i, j);
            ++i;
            --j;
            if (i > j)
                break;
        }
        *out = {left[a][bestCandidate].box, right[a][bestCandidate].box, first, i - 1, i, last};
        return;
    }
    const std::int32_t mid = std::max(first + 1, (first + last) / 2);
    Box leftBox, rightBox;
    for (std::int32_t k = first; k <= last; ++k) {
        Box box;
        (k < mid ? leftBox : rightBox).Extend(*set.GetPrimitiveBounds(&box, k));
    }
    *out = {leftBox, rightBox, first, mid - 1, mid, last};
}

template <class T, int Dim>
PrimitiveSet<T, Dim>::PrimitiveSet() : m_tree(new BVH<T, Dim, 2>)
{
    m_builder.reset(new BinnedBuilder<T, Dim, 48>(this, m_tree.get(), 4, 32, 4));
}

template <class T, int Dim>
void PrimitiveSet<T, Dim>::Rebuild()
{
    if (!m_dirty)
        return;
    Box bounds;
    GetBounds(&bounds);
    m_builder->Build(bounds);
    m_dirty = false;
}

template <class T, int Dim>
GeometrySet<T, Dim>::GeometrySet() : m_tree(new BVH<T, Dim, 2>)
{
    m_builder.reset(new BinnedBuilder<T, Dim, 48>(this, m_tree.get(), 5, 32, 4));
}

template <class T, int Dim>
void GeometrySet<T, Dim>::Rebuild()
{
    if (!m_dirty)
        return;
    Box bounds;
    this->GetBounds(&bounds);
    m_builder->Build(bounds);
    m_dirty = false;
}

}  // namespace bvh
