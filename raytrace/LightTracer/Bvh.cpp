#include "Bvh.h"
#include "BvhBuilder.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/combinable.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/parallel_reduce.h>
#include <oneapi/tbb/task_group.h>

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <utility>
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

// A primitive as the builder moves it: its box and its index, side by side, so
// that binning and partitioning read the memory in order.
struct PrimRef {
    std::array<float, 3> lo;
    std::int32_t id;
    std::array<float, 3> hi;
    float unused;
    // As the sets give a primitive's centre: (largest + smallest) * 0.5.
    float Centre(int axis) const { return (hi[axis] + lo[axis]) * 0.5f; }
};

void GrowBox(Aabb& box, const PrimRef& p)
{
    for (int a = 0; a < 3; ++a) {
        box.lo[a] = std::min(box.lo[a], p.lo[a]);
        box.hi[a] = std::max(box.hi[a], p.hi[a]);
    }
}

// The bins per axis of the node's box, as bvh::BinnedBuilder<float, 3, 48>.
constexpr int kBins = 48;
// Ranges at least this long are binned, and bounded, by several threads.
constexpr std::int32_t kParallelBinning = 32768;
// Ranges at least this long are partitioned by several threads; the passes
// that rank the primitives to swap cost more than they save on shorter ones.
constexpr std::int32_t kParallelPartition = 1 << 18;

// A box in four lanes, the fourth unused: each bin grows with two
// instructions per primitive. The lanes take the minimum and maximum as
// std::min and std::max do, so a bin's box is the one Aabb::Grow would give.
struct LaneBox {
    __m128 lo = _mm_set1_ps(1e30f), hi = _mm_set1_ps(-1e30f);
    void Grow(__m128 boxLo, __m128 boxHi)
    {
        lo = _mm_min_ps(boxLo, lo);
        hi = _mm_max_ps(boxHi, hi);
    }
    void Grow(const LaneBox& other) { Grow(other.lo, other.hi); }
    // The heuristic's area, as bvh::BinnedBuilder weighs a box: twice the
    // surface summed in the same order, or the sum of the extents for a box too
    // flat for a surface; 0 for a box that holds nothing.
    float Area() const
    {
        alignas(16) float l[4], h[4];
        _mm_store_ps(l, lo);
        _mm_store_ps(h, hi);
        if (l[0] > h[0])
            return 0.0f;
        const float dx = h[0] - l[0], dy = h[1] - l[1], dz = h[2] - l[2];
        const float area = ((dz * dx + dy * dx) + dz * dy) * 2.0f;
        return area < std::numeric_limits<float>::epsilon() ? (dy + dx) + dz : area;
    }
    Aabb Box() const
    {
        alignas(16) float l[4], h[4];
        _mm_store_ps(l, lo);
        _mm_store_ps(h, hi);
        Aabb box;
        for (int a = 0; a < 3; ++a) {
            box.lo[a] = l[a];
            box.hi[a] = h[a];
        }
        return box;
    }
};

// The primitives of a range counted into bins along each axis, with the box of
// each bin's primitives.
struct Bins {
    LaneBox box[3 * kBins];
    std::int32_t n[3 * kBins] = {};

    void Add(const Bins& other)
    {
        for (int k = 0; k < 3 * kBins; ++k) {
            box[k].Grow(other.box[k]);
            n[k] += other.n[k];
        }
    }
};

// Where a range is split: the axis (-1 for no candidate), the candidate (the
// first bin of the right side), the counts on both sides, and the boxes of both
// sides as the bins give them.
struct Split {
    int axis = -1, candidate = 0;
    std::int32_t leftCount = 0, rightCount = 0;
    Aabb left, right;
};

struct Builder {
    const BuildSettings& settings;
    std::vector<PrimRef, HugePageAllocator<PrimRef>> prims;

    Aabb Measure(std::int32_t first, std::int32_t count) const
    {
        auto measure = [&](std::int32_t from, std::int32_t to, Aabb box) {
            for (std::int32_t k = from; k < to; ++k)
                GrowBox(box, prims[k]);
            return box;
        };
        if (settings.parallelGrain <= 0 || count < kParallelBinning)
            return measure(first, first + count, Aabb{});
        return tbb::parallel_reduce(
            tbb::blocked_range<std::int32_t>(first, first + count, 8192), Aabb{},
            [&](const tbb::blocked_range<std::int32_t>& r, Aabb box) { return measure(r.begin(), r.end(), box); },
            [](Aabb a, const Aabb& b) {
                a.Grow(b);
                return a;
            });
    }

    // The candidate of least cost over the 48 bins of the node's box on each
    // axis that is not too thin, as bvh::BinnedBuilder<float, 3, 48>::Split
    // chooses it: the same positions, areas and costs, the later candidate
    // winning among equal costs.
    Split FindSplit(std::int32_t first, std::int32_t count, const Aabb& node) const
    {
        float scale[3];
        bool usable[3];
        for (int axis = 0; axis < 3; ++axis) {
            const float extent = node.hi[axis] - node.lo[axis];
            usable[axis] = static_cast<double>(extent) > 1e-5;
            scale[axis] = usable[axis] ? static_cast<float>(kBins) / extent : 0.0f;
        }
        // The bin of each axis from the centre, in lanes: the same sums and
        // products, rounded alike, as the sets' centres and the partition's
        // scalar positions; clamped to the first and the last bin.
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 lowest = _mm_setr_ps(node.lo[0], node.lo[1], node.lo[2], 0.0f);
        const __m128 scaled = _mm_setr_ps(scale[0], scale[1], scale[2], 0.0f);
        const __m128 zero = _mm_setzero_ps(), last = _mm_set1_ps(static_cast<float>(kBins - 1));
        auto fill = [&](std::int32_t from, std::int32_t to, Bins& into) {
            for (std::int32_t k = from; k < to; ++k) {
                const PrimRef& p = prims[k];
                const __m128 lo = _mm_loadu_ps(p.lo.data()), hi = _mm_loadu_ps(p.hi.data());
                const __m128 centre = _mm_mul_ps(_mm_add_ps(hi, lo), half);
                const __m128 position = _mm_mul_ps(_mm_sub_ps(centre, lowest), scaled);
                alignas(16) std::int32_t bin[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(bin),
                                _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(position, zero), last)));
                for (int axis = 0; axis < 3; ++axis) {
                    if (!usable[axis])
                        continue;
                    into.box[axis * kBins + bin[axis]].Grow(lo, hi);
                    ++into.n[axis * kBins + bin[axis]];
                }
            }
        };
        Bins binned;
        if (settings.parallelGrain <= 0 || count < kParallelBinning) {
            fill(first, first + count, binned);
        } else {
            tbb::combinable<Bins> parts;
            tbb::parallel_for(
                tbb::blocked_range<std::int32_t>(first, first + count, 8192),
                [&](const tbb::blocked_range<std::int32_t>& r) { fill(r.begin(), r.end(), parts.local()); });
            parts.combine_each([&](const Bins& part) { binned.Add(part); });
        }

        Split best;
        double bestCost = std::numeric_limits<double>::max();
        float rightArea[kBins + 1];
        std::int32_t rightCount[kBins + 1];
        for (int axis = 0; axis < 3; ++axis) {
            if (!usable[axis])
                continue;
            const LaneBox* binBox = binned.box + axis * kBins;
            const std::int32_t* binCount = binned.n + axis * kBins;
            // A side's box, and so its area, changes only with a bin that holds
            // something: small nodes leave most bins empty.
            LaneBox accumulated;
            std::int32_t accumulatedCount = 0;
            float accumulatedArea = 0.0f;
            for (int j = kBins - 1; j >= 1; --j) {
                if (binCount[j] != 0) {
                    accumulated.Grow(binBox[j]);
                    accumulatedCount += binCount[j];
                    accumulatedArea = accumulated.Area();
                }
                rightArea[j] = accumulatedArea;
                rightCount[j] = accumulatedCount;
            }
            LaneBox left;
            std::int32_t leftCount = 0;
            float leftArea = 0.0f;
            for (int j = 1; j < kBins; ++j) {
                if (binCount[j - 1] != 0) {
                    left.Grow(binBox[j - 1]);
                    leftCount += binCount[j - 1];
                    leftArea = left.Area();
                }
                const double cost = static_cast<double>(leftArea) * leftCount +
                                    static_cast<double>(rightCount[j]) * static_cast<double>(rightArea[j]);
                if (bestCost >= cost) {
                    bestCost = cost;
                    best.axis = axis;
                    best.candidate = j;
                    best.leftCount = leftCount;
                    best.rightCount = rightCount[j];
                }
            }
        }
        if (best.axis >= 0) {
            const LaneBox* binBox = binned.box + best.axis * kBins;
            LaneBox sides[2];
            for (int b = 0; b < kBins; ++b)
                sides[b < best.candidate ? 0 : 1].Grow(binBox[b]);
            best.left = sides[0].Box();
            best.right = sides[1].Box();
        }
        return best;
    }

    // Splits the range in place, primitives of the left side first: from the
    // front the first of the right side, from the back the last of the left
    // side, exchanged until the two meet, as the binned split's partition
    // exchanges them.
    template <class Left>
    PrimRef* Partition(PrimRef* first, PrimRef* last, Left isLeft) const
    {
        while (true) {
            while (true) {
                if (first == last)
                    return first;
                if (!isLeft(*first))
                    break;
                ++first;
            }
            --last;
            while (true) {
                if (first == last)
                    return first;
                if (isLeft(*last))
                    break;
                --last;
            }
            std::iter_swap(first, last);
            ++first;
        }
    }

    // The same partition on several threads: the sequential one swaps the k-th
    // primitive of the right side found from the front with the k-th of the
    // left side found from the back, for as long as the first lies before the
    // second, so those pairs are ranked in blocks and swapped at once. The
    // primitives end in the same order as Partition leaves them.
    template <class Left>
    PrimRef* ParallelPartition(PrimRef* first, PrimRef* last, Left isLeft) const
    {
        constexpr std::int64_t kBlock = 8192;
        const std::int64_t n = last - first;
        const std::int64_t blocks = (n + kBlock - 1) / kBlock;
        std::unique_ptr<std::uint8_t[]> left(new std::uint8_t[n]);
        std::vector<std::int64_t> lefts(blocks), frontRank(blocks + 1, 0), backRank(blocks + 1, 0);
        auto range = [&](std::int64_t b) { return std::make_pair(b * kBlock, std::min(n, (b + 1) * kBlock)); };
        tbb::parallel_for(std::int64_t(0), blocks, [&](std::int64_t b) {
            std::int64_t inLeft = 0;
            for (std::int64_t k = range(b).first; k < range(b).second; ++k) {
                left[k] = isLeft(first[k]);
                inLeft += left[k];
            }
            lefts[b] = inLeft;
        });
        std::int64_t middle = 0;
        for (std::int64_t inLeft : lefts)
            middle += inLeft;
        // Per block the right side's primitives before the middle and the left
        // side's after it, ranked from the front and from the back.
        auto misplaced = [&](std::int64_t b, bool front) {
            std::int64_t found = 0;
            for (std::int64_t k = range(b).first; k < range(b).second; ++k)
                found += front ? (k < middle && !left[k]) : (k >= middle && left[k]);
            return found;
        };
        std::vector<std::int64_t> front(blocks), back(blocks);
        tbb::parallel_for(std::int64_t(0), blocks, [&](std::int64_t b) {
            front[b] = misplaced(b, true);
            back[b] = misplaced(b, false);
        });
        for (std::int64_t b = 0; b < blocks; ++b)
            frontRank[b + 1] = frontRank[b] + front[b];
        for (std::int64_t b = blocks; b > 0; --b)
            backRank[b - 1] = backRank[b] + back[b - 1];
        const std::int64_t swaps = frontRank[blocks];
        std::vector<std::int64_t> fromFront(swaps), fromBack(swaps);
        tbb::parallel_for(std::int64_t(0), blocks, [&](std::int64_t b) {
            std::int64_t f = frontRank[b], k = range(b).first;
            for (; k < range(b).second; ++k)
                if (k < middle && !left[k])
                    fromFront[f++] = k;
            std::int64_t r = backRank[b];
            for (k = range(b).first; k < range(b).second; ++k)
                if (k >= middle && left[k])
                    fromBack[--r] = k;
        });
        tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, swaps, kBlock),
                          [&](const tbb::blocked_range<std::int64_t>& r) {
                              for (std::int64_t k = r.begin(); k < r.end(); ++k)
                                  std::iter_swap(first + fromFront[k], first + fromBack[k]);
                          });
        return first + middle;
    }

    // The nodes while the tree grows: a pair of children takes the next two
    // slots, wherever the thread that split their parent got them.
    BinaryNode* pool = nullptr;
    std::atomic<std::int32_t> used{1};

    // Builds node's subtree over the range, whose box is known. Ranges of
    // sibling subtrees never overlap, so they may be ordered on different
    // threads; the tree is the same as one built node by node from a queue.
    void Build(std::int32_t node, std::int32_t first, std::int32_t count, std::int32_t level, const Aabb& box)
    {
        pool[node].box = box;
        pool[node].first = first;
        pool[node].count = count;
        // The root is always offered for a split; the depth limit holds for the
        // nodes below it.
        if (count <= 1 || count <= settings.leafSize || (level > 0 && level >= settings.maxDepth))
            return;

        const Split split = FindSplit(first, count, box);
        std::int32_t middle;
        Aabb sides[2];
        if (split.axis >= 0 && split.leftCount > 0 && split.rightCount > 0) {
            const int axis = split.axis;
            const float scale = static_cast<float>(kBins) / (box.hi[axis] - box.lo[axis]);
            const float lowest = box.lo[axis];
            const float end = static_cast<float>(split.candidate);
            auto isLeft = [&](const PrimRef& p) { return (p.Centre(axis) - lowest) * scale < end; };
            PrimRef* begin = prims.data() + first;
            PrimRef* partitioned = settings.parallelGrain > 0 && count >= kParallelPartition
                                       ? ParallelPartition(begin, begin + count, isLeft)
                                       : Partition(begin, begin + count, isLeft);
            middle = static_cast<std::int32_t>(partitioned - prims.data());
            sides[0] = split.left;
            sides[1] = split.right;
        } else {
            // No axis to bin along, or the best candidate leaves a side empty:
            // the range is halved by index and keeps its order.
            middle = std::max(first + 1, (first + (first + count - 1)) / 2);
            sides[0] = Measure(first, middle - first);
            sides[1] = Measure(middle, first + count - middle);
        }
        const std::int32_t left = used.fetch_add(2);
        new (&pool[left]) BinaryNode();
        new (&pool[left + 1]) BinaryNode();
        pool[node].left = left;
        pool[node].right = left + 1;
        pool[node].count = 0;
        if (settings.parallelGrain <= 0 || count < settings.parallelGrain) {
            Build(left, first, middle - first, level + 1, sides[0]);
            Build(left + 1, middle, first + count - middle, level + 1, sides[1]);
        } else {
            // The halves run in a context of their own: cancelling whatever
            // started the build must not leave half a tree behind.
            tbb::task_group_context isolated(tbb::task_group_context::isolated);
            tbb::parallel_invoke([&] { Build(left, first, middle - first, level + 1, sides[0]); },
                                 [&] { Build(left + 1, middle, first + count - middle, level + 1, sides[1]); },
                                 isolated);
        }
    }
};

}  // namespace

BinaryBvh BuildBinaryBvh(const std::vector<Aabb>& boxes, const BuildSettings& settings)
{
    Aabb root;
    for (const Aabb& box : boxes)
        root.Grow(box);
    return BuildBinaryBvh(boxes, root, settings);
}

BinaryBvh BuildBinaryBvh(const std::vector<Aabb>& boxes, const Aabb& root, const BuildSettings& settings)
{
    if (boxes.empty())
        return {};
    Builder builder{settings, {}};
    builder.prims.resize(boxes.size());
    for (size_t k = 0; k < boxes.size(); ++k)
        builder.prims[k] = {boxes[k].lo, static_cast<std::int32_t>(k), boxes[k].hi, 0.0f};
    // A binary tree over n primitives has at most 2n - 1 nodes; the pool's
    // memory is only touched where nodes are made.
    const size_t capacity = 2 * boxes.size();
    HugePageAllocator<BinaryNode> nodeMemory;
    std::unique_ptr<BinaryNode, std::function<void(BinaryNode*)>> pool(
        nodeMemory.allocate(capacity), [&](BinaryNode* p) { nodeMemory.deallocate(p, capacity); });
    builder.pool = pool.get();
    new (&builder.pool[0]) BinaryNode();
    builder.Build(0, 0, static_cast<std::int32_t>(boxes.size()), 0, root);

    // The records in the order a queue of nodes to split gives them: each split
    // node's two children take the next two records, split nodes in the order of
    // their records.
    BinaryBvh result;
    const std::int32_t count = builder.used.load();
    result.nodes.resize(static_cast<size_t>(count));
    std::vector<std::int32_t> from(static_cast<size_t>(count));
    from[0] = 0;
    std::int32_t next = 1;
    for (std::int32_t n = 0; n < count; ++n) {
        BinaryNode node = builder.pool[from[n]];
        if (node.count == 0 && node.left >= 0) {
            from[next] = node.left;
            from[next + 1] = node.right;
            node.left = next;
            node.right = next + 1;
            next += 2;
        }
        result.nodes[n] = node;
    }
    result.order.resize(boxes.size());
    for (size_t k = 0; k < boxes.size(); ++k)
        result.order[k] = builder.prims[k].id;
    return result;
}

BinaryTree ToArrayTree(const BinaryBvh& binary)
{
    BinaryTree tree;
    tree.ReserveNodes(binary.nodes.size());
    // Children always come after their parent, so one pass in index order sets the levels.
    std::vector<std::int32_t> level(binary.nodes.size(), 0);
    for (std::size_t n = 0; n < binary.nodes.size(); ++n) {
        const BinaryNode& node = binary.nodes[n];
        tree.AppendLeaf(node.box.lo, node.box.hi, node.first, node.first + node.count - 1);
        bvh::NodeInfo& record = tree.Node(n);
        record.w = level[n];
        if (node.count == 0 && node.left >= 0) {
            record = {0, node.left, node.right, level[n]};
            level[node.left] = level[node.right] = level[n] + 1;
            tree.depth = std::max(tree.depth, level[n] + 1);
        }
    }
    return tree;
}

WideBvh WideFromQuad(const QuadTree& quad, std::vector<std::int32_t> order)
{
    WideBvh wide;
    wide.order = std::move(order);
    if (quad.NodeCount() == 0)
        return wide;
    const auto leafSlot = [&](WideNode& node, int k, std::size_t q) {
        node.box[k].lo = quad.MinPoint(q);
        node.box[k].hi = quad.MaxPoint(q);
        node.child[k] = kChildLeaf;
        node.first[k] = quad.StartPrimitive(q);
        node.count[k] = quad.FinalPrimitive(q) - quad.StartPrimitive(q) + 1;
    };
    if (quad.IsLeaf(0)) {
        wide.nodes.resize(1);
        leafSlot(wide.nodes[0], 0, 0);
        wide.depth = 1;
        return wide;
    }
    // Inner nodes keep their breadth-first order.
    std::vector<std::int32_t> index(quad.NodeCount(), -1);
    std::int32_t inner = 0;
    for (std::size_t q = 0; q < quad.NodeCount(); ++q)
        if (!quad.IsLeaf(q))
            index[q] = inner++;
    wide.nodes.resize(inner);
    for (std::size_t q = 0; q < quad.NodeCount(); ++q) {
        if (quad.IsLeaf(q))
            continue;
        WideNode& node = wide.nodes[index[q]];
        for (int k = 0; k < quad.ChildCount(q); ++k) {
            const std::size_t c = static_cast<std::size_t>(quad.FirstChild(q) + k);
            if (quad.IsLeaf(c)) {
                leafSlot(node, k, c);
            } else {
                node.box[k].lo = quad.MinPoint(c);
                node.box[k].hi = quad.MaxPoint(c);
                node.child[k] = index[c];
            }
        }
    }
    wide.depth = quad.Depth();
    return wide;
}

WideBvh CollapseToWide(const BinaryBvh& binary)
{
    return WideFromQuad(*bvh::Collapse(ToArrayTree(binary), false), binary.order);
}

double SahCost(const BinaryBvh& bvh)
{
    if (bvh.nodes.empty())
        return 0.0;
    const double rootArea = std::max(bvh.nodes[0].box.Area(), 1e-30f);
    double cost = 0.0;
    for (const BinaryNode& node : bvh.nodes)
        cost += node.box.Area() / rootArea * (node.count > 0 ? node.count : 1.0);
    return cost;
}

double SahCost(const WideBvh& bvh)
{
    if (bvh.nodes.empty())
        return 0.0;
    Aabb root;
    for (int k = 0; k < 4; ++k)
        if (bvh.nodes[0].child[k] != kChildEmpty)
            root.Grow(bvh.nodes[0].box[k]);
    const double rootArea = std::max(root.Area(), 1e-30f);
    double cost = 1.0;
    for (const WideNode& node : bvh.nodes)
        for (int k = 0; k < 4; ++k) {
            if (node.child[k] == kChildLeaf)
                cost += node.box[k].Area() / rootArea * node.count[k];
            else if (node.child[k] >= 0)
                cost += node.box[k].Area() / rootArea;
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

namespace bvh {

// A mesh's tree on the fast road: the boxes are read once into an array that the
// builder bins and partitions in place, on several threads for large ranges, with
// the splits of Split above; then the set is reordered as those splits leave it.
// A set with a primitive whose box is not valid is built node by node.
template <>
void BinnedBuilder<float, 3, 48>::Build(const BoundingBox<float, 3>& bounds)
{
    tree->Clear();
    const auto n = static_cast<std::int32_t>(set->GetSize());
    if (n == 0)
        return;
    std::vector<gem::Aabb> boxes(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        BoundingBox<float, 3> box;
        set->GetPrimitiveBounds(&box, i);
        if (!box.valid) {
            QueueBuilder<float, 3>::Build(bounds);
            return;
        }
        std::copy(box.min, box.min + 3, boxes[i].lo.begin());
        std::copy(box.max, box.max + 3, boxes[i].hi.begin());
    }
    gem::Aabb root;
    std::copy(bounds.min, bounds.min + 3, root.lo.begin());
    std::copy(bounds.max, bounds.max + 3, root.hi.begin());
    gem::BuildSettings settings;
    settings.leafSize = leafSize;
    settings.maxDepth = maxDepth;
    const gem::BinaryBvh built = gem::BuildBinaryBvh(boxes, root, settings);
    *tree = gem::ToArrayTree(built);

    // Primitive order[p] goes to position p, by exchanges as the splits make them.
    std::vector<std::int32_t> at(static_cast<std::size_t>(n)), where(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        at[i] = where[i] = i;
    for (std::int32_t p = 0; p < n; ++p) {
        const std::int32_t wanted = built.order[p], q = where[wanted];
        if (q == p)
            continue;
        set->Swap(p, q);
        const std::int32_t displaced = at[p];
        at[p] = wanted;
        at[q] = displaced;
        where[wanted] = p;
        where[displaced] = q;
    }
}

}  // namespace bvh
