#include "MarchingCubes.h"

#include "CubeCases.h"
#include "LowPriorityArena.h"
#include "ScanLog.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace MarchingCubes {

namespace {

// The cell's twelve edges (lower corner, axis) in the classic numbering.
constexpr int kEdge[12][4] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}, {1, 0, 1, 1},
                              {0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 2}, {1, 0, 0, 2}, {1, 1, 0, 2}, {0, 1, 0, 2}};

// A sample's crossed edges: bit d is set when the grid edge from the sample one
// step along axis d joins a sample at or above the iso value to one below it.
constexpr int kAxes = 3;
// The crossed edges of a sample, and those of them on a lower axis than d.
constexpr int CrossedCount(std::uint8_t edges) { return (edges & 1) + (edges >> 1 & 1) + (edges >> 2 & 1); }
constexpr int CrossedBelow(std::uint8_t edges, int axis) { return CrossedCount(edges & ((1 << axis) - 1)); }

// Slices are handled in this many slabs at most: enough for the arena's
// threads to share the work evenly, few enough that each slab's count of
// crossed edges per column stays small beside the scan.
constexpr int kSlabs = 32;

// The samples of a row as bits, 64 to a word: bit a % 64 of word a / 64 is
// set when sample a lies at or above the iso value. Whole words of cells or
// samples that the surface misses are passed over at once, and the stages
// visit only the few that it crosses.
using Word = std::uint64_t;
constexpr int kWordBits = 64;

int LowestBit(Word word) { return __builtin_ctzll(word); }

// The bits of the samples one step further along the row, at the same places.
Word Following(const Word* row, int k, int words)
{
    return row[k] >> 1 | (k + 1 < words ? row[k + 1] << (kWordBits - 1) : 0);
}

// The bits of word k standing for places below limit.
Word Below(int limit, int k)
{
    const int bits = limit - k * kWordBits;
    return bits >= kWordBits ? ~Word(0) : bits <= 0 ? 0 : (Word(1) << bits) - 1;
}

// The samples of the slices in range, as bits, and where each row lies.
struct BitGrid {
    int x = 0, y = 0, planes = 0, words = 0;
    std::unique_ptr<Word[]> bits;
    // Places of a row that start an x edge, and so also a cell: all but the last.
    std::vector<Word> starts;

    const Word* Row(int p, int b) const { return &bits[(static_cast<size_t>(p) * y + b) * words]; }
    Word* Row(int p, int b) { return &bits[(static_cast<size_t>(p) * y + b) * words]; }

    // Calls visit(a, edges) for every sample a of row b of plane p from
    // which the surface crosses a grid edge, edges as in CrossedCount.
    template <class Visit>
    void ForEachCrossingSample(int p, int b, Visit&& visit) const
    {
        const Word* row = Row(p, b);
        const Word* next = b + 1 < y ? Row(p, b + 1) : nullptr;
        const Word* above = p + 1 < planes ? Row(p + 1, b) : nullptr;
        for (int k = 0; k < words; ++k) {
            const Word here = row[k];
            const Word alongX = (here ^ Following(row, k, words)) & starts[k];
            const Word alongY = next ? here ^ next[k] : 0;
            const Word alongZ = above ? here ^ above[k] : 0;
            for (Word any = alongX | alongY | alongZ; any != 0; any &= any - 1) {
                const int bit = LowestBit(any);
                visit(k * kWordBits + bit, static_cast<std::uint8_t>((alongX >> bit & 1) | (alongY >> bit & 1) << 1 |
                                                                     (alongZ >> bit & 1) << 2));
            }
        }
    }

    // Calls visit(i, index) for every cell of row j of layer p (between planes
    // p and p + 1) that the surface crosses, index its case.
    template <class Visit>
    void ForEachCrossedCell(int p, int j, Visit&& visit) const
    {
        // The corners' rows: below at j and j + 1, then above at j and j + 1.
        const Word* rows[4] = {Row(p, j), Row(p, j + 1), Row(p + 1, j), Row(p + 1, j + 1)};
        for (int k = 0; k < words; ++k) {
            Word low[4], high[4], any = 0, all = ~Word(0);
            for (int r = 0; r < 4; ++r) {
                low[r] = rows[r][k];
                high[r] = Following(rows[r], k, words);
                any |= low[r] | high[r];
                all &= low[r] & high[r];
            }
            for (Word mixed = any & ~all & starts[k]; mixed != 0; mixed &= mixed - 1) {
                const int bit = LowestBit(mixed);
                // Corners 0 to 7 as in the classic numbering.
                const int index =
                    static_cast<int>((low[0] >> bit & 1) | (high[0] >> bit & 1) << 1 | (high[1] >> bit & 1) << 2 |
                                     (low[1] >> bit & 1) << 3 | (low[2] >> bit & 1) << 4 | (high[2] >> bit & 1) << 5 |
                                     (high[3] >> bit & 1) << 6 | (low[3] >> bit & 1) << 7);
                visit(k * kWordBits + bit, index);
            }
        }
    }
};

// Row bits from bytes: bit a set when table[bytes[a]] is. The table is
// monotonic (a value at or above an iso value), so sixteen bytes at a time
// are compared with its lowest value that is set.
void PackRow(const std::uint8_t* bytes, int count, const std::uint8_t* table, Word* out)
{
    int lowest = 0;
    while (lowest < 256 && !table[lowest])
        ++lowest;
    int a = 0;
    for (int k = 0; a < count; ++k) {
        Word word = 0;
        int bit = 0;
#ifdef __SSE2__
        if (lowest >= 1 && lowest <= 255) {
            const __m128i threshold = _mm_set1_epi8(static_cast<char>(lowest));
            for (; bit < kWordBits && a + 16 <= count; bit += 16, a += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + a));
                const int above = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, threshold), v));
                word |= static_cast<Word>(static_cast<std::uint16_t>(above)) << bit;
            }
        }
#endif
        for (; bit < kWordBits && a < count; ++bit, ++a)
            word |= static_cast<Word>(table[bytes[a]]) << bit;
        out[k] = word;
    }
}

// Stage 4: pieces of triangles joined across shared edges. Within a cell
// the triangles through a vertex fan out from one loop, and two cells
// around the vertex's grid edge meet on a face where both see the same
// segment from it, so triangles that share a vertex are joined across
// edges too: joining the vertices of each triangle finds the same pieces.
// Pieces are numbered in the order of their first triangles; each keeps its
// vertices and triangles in their order.
void SplitIntoPieces(Numbers<float>& vertices, Numbers<std::int32_t>& triangles, std::vector<Mesh>& pieces)
{
    auto started = std::chrono::steady_clock::now();
    auto elapsed = [&started] {
        const auto now = std::chrono::steady_clock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count();
        started = now;
        return std::to_string(ms);
    };
    INCLUSIONSCAN_LOG_DEBUG("Bones");
    const size_t count = triangles.size() / 3;
    const size_t vertexCount = vertices.size() / 3;
    // Each vertex points at a vertex of its piece numbered no higher, and a
    // piece's root is its lowest vertex: joining two roots always hangs the
    // higher under the lower, so the roots do not depend on the order in which
    // the threads join the triangles.
    Numbers<std::int32_t> root(vertexCount);
    std::unique_ptr<std::atomic<std::int32_t>[]> up(new std::atomic<std::int32_t>[vertexCount]);
    auto find = [&](std::int32_t v) {
        while (true) {
            std::int32_t parent = up[v].load(std::memory_order_relaxed);
            if (parent == v)
                return v;
            const std::int32_t grandparent = up[parent].load(std::memory_order_relaxed);
            if (grandparent != parent)
                up[v].compare_exchange_weak(parent, grandparent, std::memory_order_relaxed);
            v = grandparent;
        }
    };
    auto join = [&](std::int32_t a, std::int32_t b) {
        while (true) {
            a = find(a);
            b = find(b);
            if (a == b)
                return;
            if (a < b)
                std::swap(a, b);
            std::int32_t expected = a;
            if (up[a].compare_exchange_strong(expected, b, std::memory_order_relaxed))
                return;
        }
    };
    auto overVertices = [&](auto&& body) {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, vertexCount, 1 << 14),
                          [&](const tbb::blocked_range<size_t>& r) {
                              for (size_t v = r.begin(); v < r.end(); ++v)
                                  body(v);
                          });
    };
    // The dense number of each root among the roots, then (once the pieces
    // are numbered) each vertex's new number in its piece.
    Numbers<std::int32_t> dense(vertexCount);
    std::vector<std::int32_t> roots;
    inclusionscan::RunInScanArena([&] {
        overVertices([&](size_t v) { up[v].store(static_cast<std::int32_t>(v), std::memory_order_relaxed); });
        tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 1 << 13), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t t = r.begin(); t < r.end(); ++t) {
                join(triangles[t * 3], triangles[t * 3 + 1]);
                join(triangles[t * 3], triangles[t * 3 + 2]);
            }
        });
        overVertices([&](size_t v) { root[v] = find(static_cast<std::int32_t>(v)); });
    });
    up.reset();
    for (size_t v = 0; v < vertexCount; ++v)
        if (root[v] == static_cast<std::int32_t>(v)) {
            dense[v] = static_cast<std::int32_t>(roots.size());
            roots.push_back(static_cast<std::int32_t>(v));
        }
    INCLUSIONSCAN_LOG_DEBUG("Incident " + elapsed());

    // Each root's first triangle; a root without one (a vertex no triangle
    // uses) starts no piece.
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::unique_ptr<std::atomic<size_t>[]> firstOf(new std::atomic<size_t>[roots.size()]);
    for (size_t r = 0; r < roots.size(); ++r)
        firstOf[r].store(kNone, std::memory_order_relaxed);
    inclusionscan::RunInScanArena([&] {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 1 << 13), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t t = r.begin(); t < r.end(); ++t) {
                std::atomic<size_t>& first = firstOf[dense[root[triangles[t * 3]]]];
                size_t seen = first.load(std::memory_order_relaxed);
                while (t < seen && !first.compare_exchange_weak(seen, t, std::memory_order_relaxed)) {
                }
            }
        });
    });
    std::vector<std::int32_t> order(roots.size());
    for (size_t r = 0; r < roots.size(); ++r)
        order[r] = static_cast<std::int32_t>(r);
    std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return firstOf[a].load(std::memory_order_relaxed) < firstOf[b].load(std::memory_order_relaxed);
    });
    std::vector<std::int32_t> pieceOfRoot(roots.size(), -1);
    size_t pieceCount = 0;
    for (std::int32_t r : order)
        if (firstOf[r].load(std::memory_order_relaxed) != kNone)
            pieceOfRoot[r] = static_cast<std::int32_t>(pieceCount++);
    firstOf.reset();
    INCLUSIONSCAN_LOG_DEBUG("Start cycle " + elapsed());

    pieces.resize(pieceCount);
    if (pieceCount == 0)
        return;
    if (pieceCount == 1 && roots.size() == 1) {
        // One piece holding every vertex: the numbers stay as they are.
        pieces[0].vertices = std::move(vertices);
        pieces[0].triangles = std::move(triangles);
        INCLUSIONSCAN_LOG_DEBUG("Saving " + elapsed());
        return;
    }
    // From here on root holds each vertex's piece.
    Numbers<std::int32_t>& vertexPiece = root;
    // A stable counting sort by piece, in blocks that count their own
    // vertices and triangles of each piece; the blocks are few enough that
    // their counts stay small beside the surface.
    const size_t blocks =
        std::clamp<size_t>((size_t(1) << 21) / pieceCount, 1, std::max<size_t>(1, std::min(count, size_t(16))));
    std::vector<std::int32_t> counts(blocks * pieceCount);
    auto blockStart = [&](size_t block, size_t total) { return total * block / blocks; };
    // Counts each block's items of each piece, then turns the counts into the
    // places where each block's first item of each piece goes.
    auto place = [&](size_t total, auto&& pieceOf, auto&& size) {
        std::fill(counts.begin(), counts.end(), 0);
        tbb::parallel_for(size_t(0), blocks, [&](size_t block) {
            std::int32_t* own = &counts[block * pieceCount];
            for (size_t item = blockStart(block, total); item < blockStart(block + 1, total); ++item) {
                const std::int32_t piece = pieceOf(item);
                if (piece >= 0)
                    ++own[piece];
            }
        });
        tbb::parallel_for(size_t(0), pieceCount, [&](size_t piece) {
            std::int32_t at = 0;
            for (size_t block = 0; block < blocks; ++block) {
                std::int32_t& inBlock = counts[block * pieceCount + piece];
                const std::int32_t here = inBlock;
                inBlock = at;
                at += here;
            }
            size(piece, static_cast<size_t>(at));
        });
    };
    inclusionscan::RunInScanArena([&] {
        overVertices([&](size_t v) { vertexPiece[v] = pieceOfRoot[dense[root[v]]]; });
        auto pieceOfVertex = [&](size_t v) { return vertexPiece[v]; };
        place(vertexCount, pieceOfVertex, [&](size_t piece, size_t n) { pieces[piece].vertices.resize(n * 3); });
        Numbers<std::int32_t>& renumbered = dense;
        tbb::parallel_for(size_t(0), blocks, [&](size_t block) {
            std::int32_t* next = &counts[block * pieceCount];
            for (size_t v = blockStart(block, vertexCount); v < blockStart(block + 1, vertexCount); ++v) {
                const std::int32_t piece = vertexPiece[v];
                if (piece < 0)
                    continue;
                const std::int32_t at = next[piece]++;
                renumbered[v] = at;
                std::copy(&vertices[v * 3], &vertices[v * 3] + 3, &pieces[piece].vertices[static_cast<size_t>(at) * 3]);
            }
        });
        auto pieceOfTriangle = [&](size_t t) { return vertexPiece[triangles[t * 3]]; };
        place(count, pieceOfTriangle, [&](size_t piece, size_t n) { pieces[piece].triangles.resize(n * 3); });
        tbb::parallel_for(size_t(0), blocks, [&](size_t block) {
            std::int32_t* next = &counts[block * pieceCount];
            for (size_t t = blockStart(block, count); t < blockStart(block + 1, count); ++t) {
                const std::int32_t piece = vertexPiece[triangles[t * 3]];
                std::int32_t* corner = &pieces[piece].triangles[static_cast<size_t>(next[piece]++) * 3];
                for (int k = 0; k < 3; ++k)
                    corner[k] = renumbered[triangles[t * 3 + k]];
            }
        });
    });
    INCLUSIONSCAN_LOG_DEBUG("Saving " + elapsed());
}

}  // namespace

CMarchingCubes::CMarchingCubes(IFunctionToPolygonize& function, int first, int last, ProgressCallback progress)
    : m_function(function), m_first(first), m_last(last), m_progress(std::move(progress))
{
}

bool CMarchingCubes::RunStage(const std::function<void(const std::function<bool()>&)>& work, int base,
                              const std::function<long()>& done, long total)
{
    std::atomic_bool cancel{m_cancelled};
    std::mutex lock;
    std::condition_variable ended;
    bool finished = false;
    std::thread runner([&] {
        inclusionscan::RunInScanArena([&] { work([&] { return cancel.load(); }); });
        std::lock_guard<std::mutex> guard(lock);
        finished = true;
        ended.notify_all();
    });
    std::unique_lock<std::mutex> guard(lock);
    while (!ended.wait_for(guard, std::chrono::milliseconds(100), [&] { return finished; })) {
        if (m_progress && !cancel) {
            const long part = total > 0 ? 25 * std::min(done(), total) / total : 25;
            if (m_progress(base + static_cast<int>(part)))
                cancel = true;
        }
    }
    guard.unlock();
    runner.join();
    m_cancelled = cancel;
    return !m_cancelled;
}

bool CMarchingCubes::Polygonize(double iso, std::vector<Mesh>& pieces)
{
    pieces.clear();
    m_x = m_function.GetSize(0);
    m_y = m_function.GetSize(1);
    m_z = m_function.GetSize(2);
    const int firstLayer = std::max(m_first, 1) - 1;
    const int lastLayer = std::min(m_last, m_z - 2);
    const int cx = std::max(0, m_x - 1), cy = std::max(0, m_y - 1);
    const int layers = cx > 0 && cy > 0 ? std::max(0, lastLayer - firstLayer + 1) : 0;
    // Plane p holds the samples of slice firstLayer + p; layer p lies between planes p and p + 1.
    const int planes = layers > 0 ? layers + 1 : 0;
    const size_t plane = static_cast<size_t>(m_x) * m_y;
    const int slabs = std::min(planes, kSlabs);
    auto slabStart = [&](int slab) { return static_cast<int>(static_cast<long>(planes) * slab / slabs); };
    const CubeCases& cases = CubeCases::Get();

    // Stage 1: which samples lie at or above the iso value, each sample read
    // once, then each slab's crossed edges per column and triangles.
    std::uint8_t atOrAbove[256];
    for (int value = 0; value < 256; ++value)
        atOrAbove[value] = static_cast<double>(value) >= iso;
    BitGrid grid;
    grid.x = m_x;
    grid.y = m_y;
    grid.planes = planes;
    grid.words = (m_x + kWordBits - 1) / kWordBits;
    grid.bits.reset(new Word[static_cast<size_t>(planes) * m_y * grid.words]);
    for (int k = 0; k < grid.words; ++k)
        grid.starts.push_back(Below(m_x - 1, k));
    // Per slab and column (a, b): first the slab's crossed edges in that
    // column, then the number of the column's first vertex in the slab.
    std::vector<std::vector<std::int32_t>> slabColumns(slabs);
    // Per slab the number of triangle corners, then where the slab's first goes.
    std::vector<size_t> slabTriangles(slabs, 0);
    std::atomic_long finished{0};
    RunStage(
        [&](const std::function<bool()>& cancelled) {
            tbb::parallel_for(0, planes, [&](int p) {
                if (cancelled())
                    return;
                for (int b = 0; b < m_y; ++b) {
                    Word* row = grid.Row(p, b);
                    if (const std::uint8_t* bytes = m_function.GetByteRow(b, firstLayer + p)) {
                        PackRow(bytes, m_x, atOrAbove, row);
                    } else {
                        std::fill(row, row + grid.words, 0);
                        for (int a = 0; a < m_x; ++a)
                            row[a / kWordBits] |= static_cast<Word>(m_function.GetValue(a, b, firstLayer + p) >= iso)
                                                  << a % kWordBits;
                    }
                }
                ++finished;
            });
            tbb::parallel_for(0, slabs, [&](int slab) {
                std::vector<std::int32_t>& count = slabColumns[slab];
                count.assign(plane, 0);
                size_t triangles = 0;
                for (int p = slabStart(slab); p < slabStart(slab + 1); ++p) {
                    if (cancelled())
                        return;
                    for (int b = 0; b < m_y; ++b) {
                        std::int32_t* columns = &count[static_cast<size_t>(b) * m_x];
                        grid.ForEachCrossingSample(
                            p, b, [&](int a, std::uint8_t edges) { columns[a] += CrossedCount(edges); });
                    }
                    // The slab's triangles, counted so that stage 3 writes
                    // each slab's straight to its place.
                    for (int j = 0; p < layers && j < cy; ++j)
                        grid.ForEachCrossedCell(p, j,
                                                [&](int, int index) { triangles += cases.triangles[index].size(); });
                    ++finished;
                }
                slabTriangles[slab] = triangles;
            });
        },
        0, [&] { return finished.load(); }, 2L * planes);
    if (m_cancelled) {
        m_function.ReleaseData();
        return true;
    }

    // Stage 2: one vertex per crossed edge, numbered in the order of the
    // edges' keys ((a * y + b) * z + c) * 3 + axis: column by column, up the
    // column slice by slice, axis by axis.
    // Whole columns first, adding up the slabs' counts; the columns are then
    // numbered in key order and the slabs stacked up each.
    std::vector<std::int32_t> next(slabs > 0 ? plane : 0, 0);
    auto overColumns = [&](auto&& body) {
        inclusionscan::RunInScanArena([&] {
            tbb::parallel_for(tbb::blocked_range<size_t>(0, next.size(), 1 << 12),
                              [&](const tbb::blocked_range<size_t>& r) {
                                  for (auto& count : slabColumns)
                                      for (size_t s = r.begin(); s < r.end(); ++s)
                                          body(count, s);
                              });
        });
    };
    overColumns([&](std::vector<std::int32_t>& count, size_t s) { next[s] += count[s]; });
    std::int64_t numbered = 0;
    for (int a = 0; a < m_x && slabs > 0; ++a)
        for (int b = 0; b < m_y; ++b) {
            std::int32_t& column = next[static_cast<size_t>(b) * m_x + a];
            const std::int32_t inColumn = column;
            column = static_cast<std::int32_t>(numbered);
            numbered += inColumn;
        }
    overColumns([&](std::vector<std::int32_t>& count, size_t s) {
        const std::int32_t inSlab = count[s];
        count[s] = next[s];
        next[s] += inSlab;
    });
    std::vector<std::int32_t>().swap(next);
    Numbers<float> vertices(static_cast<size_t>(numbered) * 3);
    finished = 0;
    RunStage(
        [&](const std::function<bool()>& cancelled) {
            tbb::parallel_for(0, slabs, [&](int slab) {
                std::vector<std::int32_t> next = slabColumns[slab];
                for (int p = slabStart(slab); p < slabStart(slab + 1); ++p) {
                    if (cancelled())
                        return;
                    const int c = firstLayer + p;
                    for (int b = 0; b < m_y; ++b) {
                        // The row, the next row and the row above as bytes
                        // where the function has them.
                        const std::uint8_t* bytes[kAxes] = {m_function.GetByteRow(b, c), nullptr, nullptr};
                        if (bytes[0]) {
                            bytes[1] = b + 1 < m_y ? m_function.GetByteRow(b + 1, c) : nullptr;
                            bytes[2] = p + 1 < planes ? m_function.GetByteRow(b, c + 1) : nullptr;
                        }
                        std::int32_t* columns = &next[static_cast<size_t>(b) * m_x];
                        grid.ForEachCrossingSample(p, b, [&](int a, std::uint8_t edges) {
                            const double s = bytes[0] ? bytes[0][a] : m_function.GetValue(a, b, c);
                            const int q[3] = {a, b, c};
                            for (int d = 0; d < kAxes; ++d) {
                                if (!(edges >> d & 1))
                                    continue;
                                double e;
                                if (bytes[0]) {
                                    e = d == 0 ? bytes[0][a + 1] : bytes[d][a];
                                } else {
                                    int p1[3] = {a, b, c};
                                    ++p1[d];
                                    e = m_function.GetValue(p1[0], p1[1], p1[2]);
                                }
                                const float t = static_cast<float>((iso - s) / (e - s));
                                float* vertex = &vertices[static_cast<size_t>(columns[a]++) * 3];
                                for (int k = 0; k < 3; ++k) {
                                    const float along = static_cast<float>(q[k]) + (k == d ? t : 0.0f);
                                    vertex[k] = static_cast<float>(static_cast<double>(along) + 0.5);
                                }
                            }
                        });
                    }
                    ++finished;
                }
            });
        },
        25, [&] { return finished.load(); }, planes);
    m_function.ReleaseData();

    // Stage 3: the triangles of every cell, in the order of the slabs and of
    // the cells in each, so that their order never depends on the threads;
    // each slab writes from where its triangles start. A slab numbers the
    // crossed edges of its planes again from its first vertex of each column,
    // two planes at once.
    size_t corners = 0;
    for (size_t& slab : slabTriangles) {
        const size_t inSlab = slab;
        slab = corners;
        corners += inSlab;
    }
    Numbers<std::int32_t> triangles(m_cancelled ? 0 : corners);
    // Where a cell edge starts, relative to the cell's lower corner in its plane.
    size_t edgeStart[12];
    for (int e = 0; e < 12; ++e)
        edgeStart[e] = static_cast<size_t>(kEdge[e][1]) * m_x + kEdge[e][0];
    finished = 0;
    RunStage(
        [&](const std::function<bool()>& cancelled) {
            tbb::parallel_for(0, slabs, [&](int slab) {
                if (cancelled())
                    return;
                std::vector<std::int32_t> next = slabColumns[slab];
                // Per plane the number of each crossing sample's first
                // vertex, and its crossed edges; other samples are never read.
                Numbers<std::int32_t> first[2] = {Numbers<std::int32_t>(plane), Numbers<std::int32_t>(plane)};
                Numbers<std::uint8_t> crossed[2] = {Numbers<std::uint8_t>(plane), Numbers<std::uint8_t>(plane)};
                auto number = [&](int p, int which) {
                    for (int b = 0; b < m_y; ++b) {
                        const size_t row = static_cast<size_t>(b) * m_x;
                        grid.ForEachCrossingSample(p, b, [&](int a, std::uint8_t edges) {
                            first[which][row + a] = next[row + a];
                            crossed[which][row + a] = edges;
                            next[row + a] += CrossedCount(edges);
                        });
                    }
                };
                std::int32_t* out = triangles.data() + slabTriangles[slab];
                number(slabStart(slab), 0);
                for (int p = slabStart(slab); p < std::min(slabStart(slab + 1), layers); ++p) {
                    if (cancelled())
                        return;
                    number(p + 1, 1);
                    for (int j = 0; j < cy; ++j) {
                        const size_t row = static_cast<size_t>(j) * m_x;
                        grid.ForEachCrossedCell(p, j, [&](int i, int index) {
                            for (int edge : cases.triangles[index]) {
                                const int upper = kEdge[edge][2];
                                const size_t at = row + i + edgeStart[edge];
                                *out++ = first[upper][at] + CrossedBelow(crossed[upper][at], kEdge[edge][3]);
                            }
                        });
                    }
                    std::swap(first[0], first[1]);
                    std::swap(crossed[0], crossed[1]);
                    ++finished;
                }
            });
        },
        50, [&] { return finished.load(); }, layers);
    if (m_cancelled)
        return true;
    grid.bits.reset();
    std::vector<std::vector<std::int32_t>>().swap(slabColumns);

    SplitIntoPieces(vertices, triangles, pieces);
    if (m_progress)
        m_progress(100);
    return true;
}

}  // namespace MarchingCubes
