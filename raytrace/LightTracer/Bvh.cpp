#include "Bvh.h"
#include "BvhBuilder.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/parallel_reduce.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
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
// that binning and partitioning read the memory in order. The lane after the
// lower corner holds +infinity and the index sits after the upper corner, so
// that a box loads as two four-lane vectors that the bins can take as they are
// (see Bins).
struct PrimRef {
    std::array<float, 3> lo;
    float noCount;
    std::array<float, 3> hi;
    std::int32_t id;
    // As the sets give a primitive's centre: (largest + smallest) * 0.5.
    float Centre(int axis) const { return (hi[axis] + lo[axis]) * 0.5f; }
};

// The bins per axis of the node's box, as bvh::BinnedBuilder<float, 3, 48>.
constexpr int kBins = 48;
// Ranges at least this long are binned, and bounded, by several threads, in
// pieces of this many primitives that are joined in the order of the range.
constexpr std::int32_t kParallelBinning = 32768;
constexpr std::int32_t kBinningPiece = 16384;
// Ranges at least this long are partitioned by several threads; the passes
// that rank the primitives to swap cost more than they save on shorter ones.
constexpr std::int32_t kParallelPartition = 1 << 18;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A box in four lanes, the fourth not part of it: each box grows with two
// instructions. The lanes take the minimum and maximum as std::min and
// std::max do, the box grown so far winning a tie (a zero of the other sign),
// so that a box is the one BoundingBox::Extend gives when the same boxes are
// added in the same order. An empty box is infinitely inverted, which any
// finite box replaces.
struct LaneBox {
    __m128 lo = _mm_set1_ps(kInfinity), hi = _mm_set1_ps(-kInfinity);
    void Grow(__m128 boxLo, __m128 boxHi)
    {
        lo = _mm_min_ps(boxLo, lo);
        hi = _mm_max_ps(boxHi, hi);
    }
    void Grow(const LaneBox& other) { Grow(other.lo, other.hi); }
    void Grow(const PrimRef& p) { Grow(_mm_loadu_ps(p.lo.data()), _mm_loadu_ps(p.hi.data())); }
    // The heuristic's area, as bvh::BinnedBuilder weighs a box: twice the
    // surface summed in the same order, or the sum of the extents for a box too
    // flat for a surface; 0 for a box that holds nothing. Scalar operations on
    // the lanes, so each rounds as the builder's own. The fourth lanes, which
    // may hold a bin's count or a primitive's index, stay out of the arithmetic.
    float Area() const
    {
        if (_mm_comigt_ss(lo, hi))
            return 0.0f;
        const __m128 corner = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        const __m128 d = _mm_sub_ps(_mm_and_ps(hi, corner), _mm_and_ps(lo, corner));
        const __m128 dy = _mm_shuffle_ps(d, d, 0x55), dz = _mm_shuffle_ps(d, d, 0xaa);
        // (dz * dx + dy * dx) + dz * dy, lane 0 of each.
        const __m128 sum = _mm_add_ss(_mm_add_ss(_mm_mul_ss(dz, d), _mm_mul_ss(dy, d)), _mm_mul_ss(dz, dy));
        const float area = _mm_cvtss_f32(_mm_mul_ss(sum, _mm_set_ss(2.0f)));
        return area < std::numeric_limits<float>::epsilon() ? _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(dy, d), dz)) : area;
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
// each bin's primitives, and per axis the set of bins that hold something, so
// that the sweeps and the clearing pass over those alone: a small node fills a
// few of its 48 bins. A bin keeps its count in the fourth lane of its lower
// corner, as an integer: a primitive's +infinity there leaves the minimum
// alone, and one integer addition counts it. The count is kept above the bits
// of the smallest normal float, so that the lane never holds a subnormal
// number, which a thread that treats those as zero would lose.
struct Bins {
    static constexpr std::int32_t kCountBase = 0x00800000;

    LaneBox box[3 * kBins];
    std::uint64_t used[3] = {};

    Bins()
    {
        for (LaneBox& b : box)
            b = Empty();
    }
    static LaneBox Empty()
    {
        LaneBox b;
        b.lo = _mm_castsi128_ps(_mm_setr_epi32(0x7f800000, 0x7f800000, 0x7f800000, kCountBase));
        return b;
    }
    std::int32_t Count(int k) const
    {
        return _mm_cvtsi128_si32(_mm_shuffle_epi32(_mm_castps_si128(box[k].lo), 0xff)) - kCountBase;
    }

    // The bins of the range that follows this one's.
    void Append(const Bins& other)
    {
        const __m128 counts = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
        const __m128i base = _mm_set1_epi32(kCountBase);
        for (int axis = 0; axis < 3; ++axis) {
            for (std::uint64_t rest = other.used[axis]; rest != 0; rest &= rest - 1) {
                LaneBox& to = box[axis * kBins + __builtin_ctzll(rest)];
                const LaneBox& from = other.box[axis * kBins + __builtin_ctzll(rest)];
                const __m128 sum = _mm_castsi128_ps(
                    _mm_sub_epi32(_mm_add_epi32(_mm_castps_si128(to.lo), _mm_castps_si128(from.lo)), base));
                to.Grow(from);
                to.lo = _mm_or_ps(_mm_andnot_ps(counts, to.lo), _mm_and_ps(counts, sum));
            }
            used[axis] |= other.used[axis];
        }
    }
    void Clear()
    {
        for (int axis = 0; axis < 3; ++axis) {
            for (std::uint64_t rest = used[axis]; rest != 0; rest &= rest - 1)
                box[axis * kBins + __builtin_ctzll(rest)] = Empty();
            used[axis] = 0;
        }
    }
    // The bins that hold something, from the counts.
    void MarkUsed()
    {
        for (int axis = 0; axis < 3; ++axis)
            for (int b = 0; b < kBins; ++b)
                if (Count(axis * kBins + b) != 0)
                    used[axis] |= std::uint64_t(1) << b;
    }
};

// Counts the primitives into the bins of a node's box, the bin of each axis from
// the centre in lanes: the same sums and products, rounded alike, as the sets'
// centres and the partition's scalar positions, clamped to the first and the
// last bin. Every axis is binned, one too thin to take part (scaled by 0) into
// its first bin, which the sweep passes over. The fourth lanes, the index and
// the +infinity, are cleared for the centre: an index read as a float is a
// subnormal number, on which the arithmetic runs many times slower, and
// infinity times a scale of 0 would raise the invalid-operation flag. A short
// range marks the bins it fills as it goes; a long one finds them from the
// counts afterwards.
template <bool kMarks>
void FillRange(const PrimRef* p, const PrimRef* end, __m128 lowest, __m128 scaled, Bins& into)
{
    const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps(), last = _mm_set1_ps(static_cast<float>(kBins - 1));
    const __m128 corner = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128i one = _mm_setr_epi32(0, 0, 0, 1);
    const __m128i axes = _mm_setr_epi32(0, kBins, 2 * kBins, 0);
    char* const base = reinterpret_cast<char*>(into.box);
    std::uint64_t usedX = 0, usedY = 0, usedZ = 0;
    for (; p != end; ++p) {
        const __m128 lo = _mm_loadu_ps(p->lo.data()), hi = _mm_loadu_ps(p->hi.data());
        const __m128 centre = _mm_mul_ps(_mm_add_ps(_mm_and_ps(hi, corner), _mm_and_ps(lo, corner)), half);
        const __m128i k =
            _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_sub_ps(centre, lowest), scaled), zero), last));
        // Byte offsets of the bins of the three axes.
        const __m128i offset = _mm_slli_epi32(_mm_add_epi32(k, axes), 5);
        auto grow = [&](__m128i at) {
            LaneBox& b = *reinterpret_cast<LaneBox*>(base + static_cast<std::uint32_t>(_mm_cvtsi128_si32(at)));
            b.lo = _mm_castsi128_ps(_mm_add_epi32(_mm_castps_si128(_mm_min_ps(lo, b.lo)), one));
            b.hi = _mm_max_ps(hi, b.hi);
        };
        grow(offset);
        grow(_mm_shuffle_epi32(offset, 0x55));
        grow(_mm_shuffle_epi32(offset, 0xaa));
        if (kMarks) {
            usedX |= std::uint64_t(1) << _mm_cvtsi128_si32(k);
            usedY |= std::uint64_t(1) << _mm_cvtsi128_si32(_mm_shuffle_epi32(k, 0x55));
            usedZ |= std::uint64_t(1) << _mm_cvtsi128_si32(_mm_shuffle_epi32(k, 0xaa));
        }
    }
    into.used[0] |= usedX;
    into.used[1] |= usedY;
    into.used[2] |= usedZ;
}

void FillBins(const PrimRef* p, const PrimRef* end, __m128 lowest, __m128 scaled, Bins& into)
{
    if (end - p >= 256) {
        FillRange<false>(p, end, lowest, scaled, into);
        into.MarkUsed();
    } else {
        FillRange<true>(p, end, lowest, scaled, into);
    }
}

// A context for the build's tasks, which compute in the floating-point settings
// of the thread that makes it: the worker threads keep those of whatever started
// them, which may take subnormal numbers for zero, and so would not bound, bin and
// split as the calling thread does.
tbb::task_group_context OwnContext()
{
    return tbb::task_group_context(tbb::task_group_context::isolated,
                                   tbb::task_group_context::default_traits | tbb::task_group_context::fp_settings);
}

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

    // The union of the primitives' boxes in the order of the range.
    Aabb Measure(std::int32_t first, std::int32_t count) const
    {
        auto measure = [&](std::int32_t from, std::int32_t to, LaneBox box) {
            for (std::int32_t k = from; k < to; ++k)
                box.Grow(prims[k]);
            return box;
        };
        if (settings.parallelGrain <= 0 || count < kParallelBinning)
            return measure(first, first + count, LaneBox()).Box();
        return tbb::parallel_reduce(
                   tbb::blocked_range<std::int32_t>(first, first + count, kBinningPiece), LaneBox(),
                   [&](const tbb::blocked_range<std::int32_t>& r, LaneBox box) {
                       return measure(r.begin(), r.end(), box);
                   },
                   [](LaneBox front, const LaneBox& back) {
                       front.Grow(back);
                       return front;
                   })
            .Box();
    }

    // The candidate of least cost over the 48 bins of the node's box on each
    // axis that is not too thin, as bvh::BinnedBuilder<float, 3, 48>::Split
    // chooses it: the same positions, areas and costs, the later candidate
    // winning among equal costs.
    Split FindSplit(std::int32_t first, std::int32_t count, const Aabb& node, Bins& bins) const
    {
        float scale[3];
        bool usable[3];
        for (int axis = 0; axis < 3; ++axis) {
            const float extent = node.hi[axis] - node.lo[axis];
            usable[axis] = static_cast<double>(extent) > 1e-5;
            scale[axis] = usable[axis] ? static_cast<float>(kBins) / extent : 0.0f;
        }
        const __m128 lowest = _mm_setr_ps(node.lo[0], node.lo[1], node.lo[2], 0.0f);
        const __m128 scaled = _mm_setr_ps(scale[0], scale[1], scale[2], 0.0f);
        const PrimRef* const begin = prims.data() + first;
        if (settings.parallelGrain <= 0 || count < kParallelBinning) {
            FillBins(begin, begin + count, lowest, scaled, bins);
            const Split best = Sweep(bins, usable);
            bins.Clear();
            return best;
        }
        const std::int32_t pieces = (count + kBinningPiece - 1) / kBinningPiece;
        std::vector<Bins> parts(static_cast<std::size_t>(pieces));
        tbb::parallel_for(std::int32_t(0), pieces, [&](std::int32_t k) {
            FillBins(begin + k * kBinningPiece, begin + std::min(count, (k + 1) * kBinningPiece), lowest, scaled,
                     parts[k]);
        });
        for (std::int32_t k = 1; k < pieces; ++k)
            parts[0].Append(parts[k]);
        return Sweep(parts[0], usable);
    }

    // The sweeps over the bins. Between two bins that hold something the
    // candidates share their sides and so their cost, and the later of them
    // wins: the one at the next bin that holds something (or the last
    // candidate, past the last such bin) stands for them all.
    static Split Sweep(const Bins& bins, const bool usable[3])
    {
        Split best;
        double bestCost = std::numeric_limits<double>::max();
        for (int axis = 0; axis < 3; ++axis) {
            if (!usable[axis])
                continue;
            const LaneBox* binBox = bins.box + axis * kBins;
            const std::uint64_t used = bins.used[axis];
            float rightArea[kBins];
            std::int32_t rightCount[kBins];
            LaneBox right;
            std::int32_t total = 0;
            for (std::uint64_t rest = used & ~std::uint64_t(1); rest != 0;) {
                const int b = 63 - __builtin_clzll(rest);
                rest &= ~(std::uint64_t(1) << b);
                right.Grow(binBox[b]);
                total += bins.Count(axis * kBins + b);
                rightArea[b] = right.Area();
                rightCount[b] = total;
            }
            auto consider = [&](int j, float leftArea, std::int32_t leftCount, float area, std::int32_t count) {
                const double cost =
                    static_cast<double>(leftArea) * leftCount + static_cast<double>(count) * static_cast<double>(area);
                if (bestCost >= cost) {
                    bestCost = cost;
                    best.axis = axis;
                    best.candidate = j;
                    best.leftCount = leftCount;
                    best.rightCount = count;
                }
            };
            if (used == 0) {
                consider(kBins - 1, 0.0f, 0, 0.0f, 0);
                continue;
            }
            int b = __builtin_ctzll(used);
            if (b >= 1)
                consider(b, 0.0f, 0, rightArea[b], rightCount[b]);
            LaneBox left;
            std::int32_t leftCount = 0;
            for (std::uint64_t rest = used;;) {
                left.Grow(binBox[b]);
                leftCount += bins.Count(axis * kBins + b);
                const float leftArea = left.Area();
                rest &= rest - 1;
                if (rest == 0) {
                    if (b < kBins - 1)
                        consider(kBins - 1, leftArea, leftCount, 0.0f, 0);
                    break;
                }
                b = __builtin_ctzll(rest);
                consider(b, leftArea, leftCount, rightArea[b], rightCount[b]);
            }
        }
        if (best.axis >= 0) {
            // The sides as the running unions give them: the left one from the
            // first bin up, the right one from the last bin down.
            const LaneBox* binBox = bins.box + best.axis * kBins;
            const std::uint64_t used = bins.used[best.axis];
            const std::uint64_t below = (std::uint64_t(1) << best.candidate) - 1;
            LaneBox sides[2];
            for (std::uint64_t rest = used & below; rest != 0; rest &= rest - 1)
                sides[0].Grow(binBox[__builtin_ctzll(rest)]);
            for (std::uint64_t rest = used & ~below; rest != 0;) {
                const int b = 63 - __builtin_clzll(rest);
                rest &= ~(std::uint64_t(1) << b);
                sides[1].Grow(binBox[b]);
            }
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

    // The same partition without a branch on where a primitive belongs: the
    // exchanges pair the k-th primitive of the right side found from the front
    // with the k-th of the left side found from the back, so blocks from both
    // ends are scanned for them into lists of positions, which are paired in
    // order; the rest, from the first position still to pair on either side,
    // is left to Partition, which pairs on from there.
    template <class Left>
    PrimRef* BlockPartition(PrimRef* first, PrimRef* last, Left isLeft) const
    {
        constexpr int kBlock = 64;
        std::uint8_t front[kBlock], back[kBlock];
        int frontCount = 0, frontStart = 0, backCount = 0, backStart = 0;
        while (last - first > 2 * kBlock) {
            if (frontCount == 0) {
                frontStart = 0;
                for (int i = 0; i < kBlock; ++i) {
                    front[frontCount] = static_cast<std::uint8_t>(i);
                    frontCount += !isLeft(first[i]);
                }
            }
            if (backCount == 0) {
                backStart = 0;
                for (int i = 0; i < kBlock; ++i) {
                    back[backCount] = static_cast<std::uint8_t>(i);
                    backCount += isLeft(last[-1 - i]);
                }
            }
            const int pairs = std::min(frontCount, backCount);
            for (int k = 0; k < pairs; ++k)
                std::iter_swap(first + front[frontStart + k], last - 1 - back[backStart + k]);
            frontCount -= pairs;
            backCount -= pairs;
            frontStart += pairs;
            backStart += pairs;
            if (frontCount == 0)
                first += kBlock;
            if (backCount == 0)
                last -= kBlock;
        }
        if (frontCount != 0)
            first += front[frontStart];
        if (backCount != 0)
            last -= back[backStart];
        return Partition(first, last, isLeft);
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

    // The nodes while the tree grows. On the calling thread alone they take the
    // slots in order; on several threads a subtree that is built on one takes
    // as many slots as it could need at once, 2 for each of at most count - 1
    // splits, so that the threads neither contend for one counter at every
    // split nor write nodes into each other's cache lines. The few nodes above
    // those subtrees take their slots one pair at a time.
    BinaryNode* pool = nullptr;
    std::atomic<std::int32_t> used{1};

    struct Slots {
        std::int32_t next = 0, end = 0;
    };
    Slots SlotsFor(std::int32_t count)
    {
        Slots slots;
        if (count < settings.parallelGrain && count > 1) {
            slots.next = used.fetch_add(2 * (count - 1));
            slots.end = slots.next + 2 * (count - 1);
        }
        return slots;
    }

    // Builds node's subtree over the range, whose box is known, and returns its
    // number of nodes. Ranges of sibling subtrees never overlap, so they may be
    // ordered on different threads; the tree is the same as one built node by
    // node from a queue.
    std::int32_t Build(std::int32_t node, std::int32_t first, std::int32_t count, std::int32_t level, const Aabb& box,
                       Bins& bins, Slots& slots)
    {
        pool[node].box = box;
        pool[node].first = first;
        pool[node].count = count;
        // The root is always offered for a split; the depth limit holds for the
        // nodes below it.
        if (count <= 1 || count <= settings.leafSize || (level > 0 && level >= settings.maxDepth))
            return 1;

        const Split split = FindSplit(first, count, box, bins);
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
                                       : BlockPartition(begin, begin + count, isLeft);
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
        std::int32_t left;
        if (slots.next < slots.end) {
            left = slots.next;
            slots.next += 2;
        } else {
            left = used.fetch_add(2);
        }
        new (&pool[left]) BinaryNode();
        new (&pool[left + 1]) BinaryNode();
        pool[node].left = left;
        pool[node].right = left + 1;
        pool[node].count = 0;
        const std::int32_t counts[2] = {middle - first, first + count - middle};
        if (settings.parallelGrain <= 0 || count < settings.parallelGrain)
            return 1 + Build(left, first, counts[0], level + 1, sides[0], bins, slots) +
                   Build(left + 1, middle, counts[1], level + 1, sides[1], bins, slots);
        // The halves run in a context of their own: cancelling whatever started
        // the build must not leave half a tree behind. The left half goes on
        // with these bins, the right one has its own.
        std::int32_t nodes[2];
        tbb::task_group_context isolated = OwnContext();
        tbb::parallel_invoke(
            [&] {
                Slots own = SlotsFor(counts[0]);
                nodes[0] = Build(left, first, counts[0], level + 1, sides[0], bins, own);
            },
            [&] {
                Bins ownBins;
                Slots own = SlotsFor(counts[1]);
                nodes[1] = Build(left + 1, middle, counts[1], level + 1, sides[1], ownBins, own);
            },
            isolated);
        return 1 + nodes[0] + nodes[1];
    }
};

// The pool's nodes as records in the order a queue of nodes to split gives them:
// each split node's two children take the next two records, split nodes in the
// order of their records. That is one level after the other, so a wide level is
// laid out by several threads: each block of it counts its split nodes, and the
// counts before it place its children. Blocks are short enough that the levels
// of a tree over 100,000 primitives, a few thousand nodes wide, are shared out
// too.
void Relayout(const BinaryNode* pool, BinaryNode* records, std::int32_t count, bool parallel)
{
    constexpr std::int32_t kBlock = 1024;
    std::vector<std::int32_t> from(static_cast<std::size_t>(count));
    from[0] = 0;
    auto place = [&](std::int32_t begin, std::int32_t end, std::int32_t next) {
        for (std::int32_t n = begin; n < end; ++n) {
            BinaryNode node = pool[from[n]];
            if (node.count == 0 && node.left >= 0) {
                from[next] = node.left;
                from[next + 1] = node.right;
                node.left = next;
                node.right = next + 1;
                next += 2;
            }
            records[n] = node;
        }
        return next;
    };
    std::vector<std::int32_t> splits;
    for (std::int32_t begin = 0, end = 1; begin < end;) {
        const std::int32_t width = end - begin;
        if (!parallel || width < 4 * kBlock) {
            const std::int32_t next = place(begin, end, end);
            begin = end;
            end = next;
            continue;
        }
        const std::int32_t blocks = (width + kBlock - 1) / kBlock;
        splits.assign(static_cast<std::size_t>(blocks) + 1, 0);
        tbb::parallel_for(std::int32_t(0), blocks, [&](std::int32_t b) {
            std::int32_t split = 0;
            for (std::int32_t n = begin + b * kBlock; n < std::min(end, begin + (b + 1) * kBlock); ++n) {
                const BinaryNode& node = pool[from[n]];
                split += node.count == 0 && node.left >= 0;
            }
            splits[b + 1] = split;
        });
        for (std::int32_t b = 0; b < blocks; ++b)
            splits[b + 1] += splits[b];
        tbb::parallel_for(std::int32_t(0), blocks, [&](std::int32_t b) {
            place(begin + b * kBlock, std::min(end, begin + (b + 1) * kBlock), end + 2 * splits[b]);
        });
        begin = end;
        end += 2 * splits[blocks];
    }
}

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
    auto take = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            builder.prims[k] = {boxes[k].lo, kInfinity, boxes[k].hi, static_cast<std::int32_t>(k)};
    };
    if (settings.parallelGrain <= 0 || boxes.size() < static_cast<std::size_t>(kParallelBinning))
        take(0, boxes.size());
    else
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, boxes.size(), kBinningPiece),
                          [&](const tbb::blocked_range<std::size_t>& r) { take(r.begin(), r.end()); });
    // A binary tree over n primitives has at most 2n - 1 nodes, and no more
    // slots are taken: a subtree over count primitives takes at most the
    // 2 (count - 1) that a tree splitting it into single primitives would. The
    // pool's memory is only touched where nodes are made.
    const size_t capacity = 2 * boxes.size();
    HugePageAllocator<BinaryNode> nodeMemory;
    std::unique_ptr<BinaryNode, std::function<void(BinaryNode*)>> pool(
        nodeMemory.allocate(capacity), [&](BinaryNode* p) { nodeMemory.deallocate(p, capacity); });
    builder.pool = pool.get();
    new (&builder.pool[0]) BinaryNode();
    std::int32_t nodes = 0;
    auto build = [&] {
        auto bins = std::make_unique<Bins>();
        // The root has slot 0.
        Builder::Slots slots{1, static_cast<std::int32_t>(capacity)};
        if (settings.parallelGrain > 0)
            slots = builder.SlotsFor(static_cast<std::int32_t>(boxes.size()));
        nodes = builder.Build(0, 0, static_cast<std::int32_t>(boxes.size()), 0, root, *bins, slots);
    };
    if (settings.parallelGrain <= 0) {
        build();
    } else {
        tbb::task_group_context context = OwnContext();
        tbb::task_group group(context);
        group.run_and_wait(build);
    }

    BinaryBvh result;
    result.nodes.resize(static_cast<size_t>(nodes));
    Relayout(builder.pool, result.nodes.data(), static_cast<std::int32_t>(result.nodes.size()),
             settings.parallelGrain > 0);
    result.order.resize(boxes.size());
    auto order = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            result.order[k] = builder.prims[k].id;
    };
    if (settings.parallelGrain <= 0 || boxes.size() < static_cast<std::size_t>(kParallelBinning))
        order(0, boxes.size());
    else
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, boxes.size(), kBinningPiece),
                          [&](const tbb::blocked_range<std::size_t>& r) { order(r.begin(), r.end()); });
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
// builder bins and partitions in place, with the splits of Split above; then the
// set is reordered as those splits leave it. A builder of one thread builds on the
// calling thread alone; one of more threads bins, partitions and builds subtrees
// on as many. A set with a primitive whose box is not valid, or not finite, is
// built node by node: there the lanes' minimum and maximum, and the bins of
// centres at infinity, would not be those of the boxes' own operations.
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
        bool finite = box.valid;
        for (int a = 0; a < 3; ++a)
            finite = finite && std::isfinite(box.min[a]) && std::isfinite(box.max[a]);
        if (!finite) {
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
    gem::BinaryBvh built;
    if (threadCount <= 1) {
        settings.parallelGrain = 0;
        built = gem::BuildBinaryBvh(boxes, root, settings);
    } else {
        tbb::task_arena threads(threadCount);
        threads.execute([&] { built = gem::BuildBinaryBvh(boxes, root, settings); });
    }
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
