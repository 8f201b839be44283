#include "Bvh.h"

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
    float Centre(int axis) const { return 0.5f * (lo[axis] + hi[axis]); }
};

void GrowBox(Aabb& box, const PrimRef& p)
{
    for (int a = 0; a < 3; ++a) {
        box.lo[a] = std::min(box.lo[a], p.lo[a]);
        box.hi[a] = std::max(box.hi[a], p.hi[a]);
    }
}

void GrowCentre(Aabb& box, const PrimRef& p)
{
    for (int a = 0; a < 3; ++a) {
        const float c = p.Centre(a);
        box.lo[a] = std::min(box.lo[a], c);
        box.hi[a] = std::max(box.hi[a], c);
    }
}

// The box of a range of primitives and the box of their centres.
struct Bounds {
    Aabb box, centres;
    void Grow(const PrimRef& p)
    {
        GrowBox(box, p);
        GrowCentre(centres, p);
    }
    void Grow(const Bounds& other)
    {
        box.Grow(other.box);
        centres.Grow(other.centres);
    }
};

// Ranges at least this long are binned, and bounded, by several threads.
constexpr std::int32_t kParallelBinning = 32768;
// Ranges at least this long are partitioned by several threads; the passes
// that rank the primitives to swap cost more than they save on shorter ones.
constexpr std::int32_t kParallelPartition = 1 << 18;
// Bins kept on the stack; more are asked for rarely and live on the heap.
constexpr int kStackBins = 32;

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
    // As Aabb::Area.
    float Area() const
    {
        alignas(16) float l[4], h[4];
        _mm_store_ps(l, lo);
        _mm_store_ps(h, hi);
        if (l[0] > h[0])
            return 0.0f;
        const float dx = h[0] - l[0], dy = h[1] - l[1], dz = h[2] - l[2];
        return dx * dy + dy * dz + dz * dx;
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
    int count;
    LaneBox* box;     // 3 * count
    std::int32_t* n;  // 3 * count
    LaneBox stackBox[3 * kStackBins];
    std::int32_t stackN[3 * kStackBins];
    std::vector<LaneBox> heapBox;
    std::vector<std::int32_t> heapN;

    explicit Bins(int bins) : count(bins)
    {
        if (bins <= kStackBins) {
            box = stackBox;
            n = stackN;
        } else {
            heapBox.resize(3 * static_cast<size_t>(bins));
            heapN.resize(3 * static_cast<size_t>(bins));
            box = heapBox.data();
            n = heapN.data();
        }
        std::fill(n, n + 3 * bins, 0);
    }
    Bins(const Bins& other) : Bins(other.count)
    {
        std::copy(other.box, other.box + 3 * count, box);
        std::copy(other.n, other.n + 3 * count, n);
    }
    Bins& operator=(const Bins&) = delete;
    void Add(const Bins& other)
    {
        for (int k = 0; k < 3 * count; ++k) {
            box[k].Grow(other.box[k]);
            n[k] += other.n[k];
        }
    }
};

// Where a range is split: the axis (-1 for none found), the last bin of the
// left side, the cost, and the boxes of both sides as the bins give them.
struct Split {
    int axis = -1, bin = 0;
    float cost = std::numeric_limits<float>::max();
    Aabb left, right;
};

struct Builder {
    const BuildSettings& settings;
    std::vector<PrimRef, HugePageAllocator<PrimRef>> prims;
    std::vector<std::int32_t>* order = nullptr;

    Bounds Measure(std::int32_t first, std::int32_t count) const
    {
        auto measure = [&](std::int32_t from, std::int32_t to, Bounds bounds) {
            for (std::int32_t k = from; k < to; ++k)
                bounds.Grow(prims[k]);
            return bounds;
        };
        if (settings.parallelGrain <= 0 || count < kParallelBinning)
            return measure(first, first + count, Bounds{});
        return tbb::parallel_reduce(
            tbb::blocked_range<std::int32_t>(first, first + count, 8192), Bounds{},
            [&](const tbb::blocked_range<std::int32_t>& r, Bounds bounds) {
                return measure(r.begin(), r.end(), bounds);
            },
            [](Bounds a, const Bounds& b) {
                a.Grow(b);
                return a;
            });
    }

    // The cheapest split of the range by the surface area heuristic; the
    // sums run in the same order as for any other range, so equal ranges
    // always split alike.
    Split FindSplit(std::int32_t first, std::int32_t count, const Bounds& node) const
    {
        const int bins = std::max(2, settings.binCount);
        float scale[3];
        bool usable[3];
        for (int axis = 0; axis < 3; ++axis) {
            const float extent = node.centres.hi[axis] - node.centres.lo[axis];
            usable[axis] = extent > 0.0f;
            scale[axis] = usable[axis] ? bins / extent : 0.0f;
        }
        // The bin of each axis from the centre, in lanes: the same sums and
        // products, rounded alike, as the partition's scalar ones.
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 lowest = _mm_setr_ps(node.centres.lo[0], node.centres.lo[1], node.centres.lo[2], 0.0f);
        const __m128 scaled = _mm_setr_ps(scale[0], scale[1], scale[2], 0.0f);
        auto fill = [&](std::int32_t from, std::int32_t to, Bins& into) {
            for (std::int32_t k = from; k < to; ++k) {
                const PrimRef& p = prims[k];
                const __m128 lo = _mm_loadu_ps(p.lo.data()), hi = _mm_loadu_ps(p.hi.data());
                const __m128 centre = _mm_mul_ps(half, _mm_add_ps(lo, hi));
                alignas(16) std::int32_t bin[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(bin),
                                _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(centre, lowest), scaled)));
                for (int axis = 0; axis < 3; ++axis) {
                    if (!usable[axis])
                        continue;
                    const int b = std::min(bins - 1, bin[axis]);
                    into.box[axis * bins + b].Grow(lo, hi);
                    ++into.n[axis * bins + b];
                }
            }
        };
        Bins binned(bins);
        if (settings.parallelGrain <= 0 || count < kParallelBinning) {
            fill(first, first + count, binned);
        } else {
            tbb::combinable<Bins> parts([bins] { return Bins(bins); });
            tbb::parallel_for(
                tbb::blocked_range<std::int32_t>(first, first + count, 8192),
                [&](const tbb::blocked_range<std::int32_t>& r) { fill(r.begin(), r.end(), parts.local()); });
            parts.combine_each([&](const Bins& part) { binned.Add(part); });
        }

        Split best;
        float rightAreaStack[kStackBins];
        std::int32_t rightCountStack[kStackBins];
        std::vector<float> rightAreaHeap;
        std::vector<std::int32_t> rightCountHeap;
        float* rightArea = rightAreaStack;
        std::int32_t* rightCount = rightCountStack;
        if (bins > kStackBins) {
            rightAreaHeap.resize(bins);
            rightCountHeap.resize(bins);
            rightArea = rightAreaHeap.data();
            rightCount = rightCountHeap.data();
        }
        const float nodeArea = std::max(node.box.Area(), 1e-30f);
        for (int axis = 0; axis < 3; ++axis) {
            if (!usable[axis])
                continue;
            const LaneBox* binBox = binned.box + axis * bins;
            const std::int32_t* binCount = binned.n + axis * bins;
            LaneBox accumulated;
            int accumulatedCount = 0;
            rightArea[0] = 0.0f;
            rightCount[0] = 0;
            for (int b = bins - 1; b > 0; --b) {
                accumulated.Grow(binBox[b]);
                accumulatedCount += binCount[b];
                rightArea[b] = accumulated.Area();
                rightCount[b] = accumulatedCount;
            }
            LaneBox left;
            int leftCount = 0;
            for (int b = 0; b < bins - 1; ++b) {
                left.Grow(binBox[b]);
                leftCount += binCount[b];
                if (leftCount == 0 || rightCount[b + 1] == 0)
                    continue;
                const float cost = settings.traversalCost +
                                   settings.intersectionCost *
                                       (left.Area() * leftCount + rightArea[b + 1] * rightCount[b + 1]) / nodeArea;
                if (cost < best.cost) {
                    best.cost = cost;
                    best.axis = axis;
                    best.bin = b;
                }
            }
        }
        if (best.axis >= 0) {
            const LaneBox* binBox = binned.box + best.axis * bins;
            LaneBox sides[2];
            for (int b = 0; b < bins; ++b)
                sides[b <= best.bin ? 0 : 1].Grow(binBox[b]);
            best.left = sides[0].Box();
            best.right = sides[1].Box();
        }
        return best;
    }

    // Splits the range in place, primitives of the left side first, as
    // std::partition does, and gathers the centres of either side on the way.
    template <class Left>
    PrimRef* Partition(PrimRef* first, PrimRef* last, Left isLeft, Aabb& leftCentres, Aabb& rightCentres) const
    {
        LaneBox centres[2];
        const __m128 half = _mm_set1_ps(0.5f);
        auto grow = [&](int side, const PrimRef& p) {
            const __m128 centre = _mm_mul_ps(half, _mm_add_ps(_mm_loadu_ps(p.lo.data()), _mm_loadu_ps(p.hi.data())));
            centres[side].Grow(centre, centre);
        };
        auto done = [&](PrimRef* middle) {
            leftCentres.Grow(centres[0].Box());
            rightCentres.Grow(centres[1].Box());
            return middle;
        };
        while (true) {
            while (true) {
                if (first == last)
                    return done(first);
                if (!isLeft(*first)) {
                    grow(1, *first);
                    break;
                }
                grow(0, *first);
                ++first;
            }
            --last;
            while (true) {
                if (first == last)
                    return done(first);
                if (isLeft(*last)) {
                    grow(0, *last);
                    break;
                }
                grow(1, *last);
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
    PrimRef* ParallelPartition(PrimRef* first, PrimRef* last, Left isLeft, Aabb& leftCentres, Aabb& rightCentres) const
    {
        constexpr std::int64_t kBlock = 8192;
        const std::int64_t n = last - first;
        const std::int64_t blocks = (n + kBlock - 1) / kBlock;
        std::unique_ptr<std::uint8_t[]> left(new std::uint8_t[n]);
        std::vector<std::int64_t> lefts(blocks), frontRank(blocks + 1, 0), backRank(blocks + 1, 0);
        std::vector<LaneBox> centres(2 * blocks);
        const __m128 half = _mm_set1_ps(0.5f);
        auto range = [&](std::int64_t b) { return std::make_pair(b * kBlock, std::min(n, (b + 1) * kBlock)); };
        tbb::parallel_for(std::int64_t(0), blocks, [&](std::int64_t b) {
            std::int64_t inLeft = 0;
            for (std::int64_t k = range(b).first; k < range(b).second; ++k) {
                const PrimRef& p = first[k];
                left[k] = isLeft(p);
                inLeft += left[k];
                const __m128 centre =
                    _mm_mul_ps(half, _mm_add_ps(_mm_loadu_ps(p.lo.data()), _mm_loadu_ps(p.hi.data())));
                centres[2 * b + (left[k] ? 0 : 1)].Grow(centre, centre);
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
        LaneBox sides[2];
        for (std::int64_t b = 0; b < blocks; ++b) {
            sides[0].Grow(centres[2 * b]);
            sides[1].Grow(centres[2 * b + 1]);
        }
        leftCentres.Grow(sides[0].Box());
        rightCentres.Grow(sides[1].Box());
        return first + middle;
    }

    // The nodes while the tree grows: a pair of children takes the next two
    // slots, and below counts the nodes under each inner node.
    BinaryNode* pool = nullptr;
    std::int32_t* below = nullptr;
    std::atomic<std::int32_t> used{1};
    std::atomic<bool> forked{false};

    // Builds node's subtree; node's own record is already there, and the number
    // of nodes under it is returned. Ranges of sibling subtrees never overlap, so
    // they may be ordered on different threads. The range's bounds are given when
    // the parent's split knew them.
    std::int32_t Build(std::int32_t node, std::int32_t first, std::int32_t count, int depthLeft, const Bounds* known)
    {
        const Bounds bounds = known ? *known : Measure(first, count);
        pool[node].box = bounds.box;
        pool[node].first = first;
        pool[node].count = count;
        if (count <= 1)
            return 0;

        const float leafCost = settings.intersectionCost * count;
        const Split split = FindSplit(first, count, bounds);

        std::int32_t middle;
        Bounds sides[2];
        bool measured = false;
        if (split.axis < 0 || (split.cost >= leafCost && count <= settings.maxLeafSize) || depthLeft <= 0) {
            if (count <= settings.maxLeafSize || depthLeft <= 0)
                return 0;
            // Centres coincide: split the range in halves so that leaves stay small.
            middle = first + count / 2;
        } else {
            const int bins = std::max(2, settings.binCount);
            const int axis = split.axis;
            const float scale = bins / (bounds.centres.hi[axis] - bounds.centres.lo[axis]);
            const float lowest = bounds.centres.lo[axis];
            PrimRef* begin = prims.data() + first;
            auto isLeft = [&](const PrimRef& p) {
                return std::min(bins - 1, static_cast<int>((p.Centre(axis) - lowest) * scale)) <= split.bin;
            };
            PrimRef* end = settings.parallelGrain > 0 && count >= kParallelPartition
                               ? ParallelPartition(begin, begin + count, isLeft, sides[0].centres, sides[1].centres)
                               : Partition(begin, begin + count, isLeft, sides[0].centres, sides[1].centres);
            middle = static_cast<std::int32_t>(end - prims.data());
            sides[0].box = split.left;
            sides[1].box = split.right;
            measured = true;
        }
        const std::int32_t left = used.fetch_add(2);
        new (&pool[left]) BinaryNode();
        new (&pool[left + 1]) BinaryNode();
        pool[node].left = left;
        pool[node].right = left + 1;
        pool[node].count = 0;
        const Bounds* leftBounds = measured ? &sides[0] : nullptr;
        const Bounds* rightBounds = measured ? &sides[1] : nullptr;
        if (settings.parallelGrain <= 0 || count < settings.parallelGrain) {
            below[left] = Build(left, first, middle - first, depthLeft - 1, leftBounds);
            below[left + 1] = Build(left + 1, middle, first + count - middle, depthLeft - 1, rightBounds);
        } else {
            // The halves run in a context of their own: cancelling whatever
            // started the build must not leave half a tree behind.
            forked = true;
            tbb::task_group_context isolated(tbb::task_group_context::isolated);
            tbb::parallel_invoke(
                [&] { below[left] = Build(left, first, middle - first, depthLeft - 1, leftBounds); },
                [&] { below[left + 1] = Build(left + 1, middle, first + count - middle, depthLeft - 1, rightBounds); },
                isolated);
        }
        return 2 + below[left] + below[left + 1];
    }

    // Writes the subtree of pool node from to slot to of nodes, its children to
    // the pair at pair and their descendants after it: the layout that building
    // on the calling thread alone gives, children pairs in depth-first order.
    template <class Nodes>
    void Place(Nodes& nodes, std::int32_t from, std::int32_t to, std::int32_t pair) const
    {
        BinaryNode node = pool[from];
        const bool inner = node.count == 0 && node.left >= 0;
        const std::int32_t l = node.left, r = node.right;
        if (inner) {
            node.left = pair;
            node.right = pair + 1;
        }
        nodes[to] = node;
        if (!inner)
            return;
        const std::int32_t leftPair = pair + 2, rightPair = leftPair + below[l];
        if (settings.parallelGrain > 0 && below[l] + below[r] >= settings.parallelGrain) {
            tbb::task_group_context isolated(tbb::task_group_context::isolated);
            tbb::parallel_invoke([&] { Place(nodes, l, pair, leftPair); },
                                 [&] { Place(nodes, r, pair + 1, rightPair); }, isolated);
        } else {
            Place(nodes, l, pair, leftPair);
            Place(nodes, r, pair + 1, rightPair);
        }
    }
};

}  // namespace

BinaryBvh BuildBinaryBvh(const std::vector<Aabb>& boxes, const BuildSettings& settings)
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
    HugePageAllocator<std::int32_t> countMemory;
    std::unique_ptr<BinaryNode, std::function<void(BinaryNode*)>> pool(
        nodeMemory.allocate(capacity), [&](BinaryNode* p) { nodeMemory.deallocate(p, capacity); });
    std::unique_ptr<std::int32_t, std::function<void(std::int32_t*)>> below(
        countMemory.allocate(capacity), [&](std::int32_t* p) { countMemory.deallocate(p, capacity); });
    builder.pool = pool.get();
    builder.below = below.get();
    new (&builder.pool[0]) BinaryNode();
    const std::int32_t under = builder.Build(0, 0, static_cast<std::int32_t>(boxes.size()), settings.maxDepth, nullptr);

    BinaryBvh result;
    if (builder.forked) {
        result.nodes.resize(static_cast<size_t>(under) + 1);
        builder.Place(result.nodes, 0, 0, 1);
    } else {
        // One thread made the pairs in the order of the layout already.
        result.nodes.assign(builder.pool, builder.pool + under + 1);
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
