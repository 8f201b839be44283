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
// are compared with lowest, its lowest value that is set (256 when none is).
void PackRow(const std::uint8_t* bytes, int count, const std::uint8_t* table, int lowest, Word* out)
{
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

// A case of the tables laid out for the engine: the cell edges its triangles
// use, its triangles as places in that list, and pairs of places that join
// the vertices of each of its loops into one set, one pair fewer than the
// loop has vertices.
struct CellCase {
    std::uint8_t edgeCount = 0, cornerCount = 0, joinCount = 0;
    std::uint8_t edges[12] = {};
    std::uint8_t corners[15] = {};
    std::uint8_t joins[2 * 11] = {};
};

const CellCase* CellCases()
{
    static const std::vector<CellCase> table = [] {
        const CubeCases& cases = CubeCases::Get();
        std::vector<CellCase> built(256);
        for (int index = 0; index < 256; ++index) {
            CellCase& cell = built[index];
            int place[12], set[12];
            for (int e = 0; e < 12; ++e) {
                place[e] = -1;
                set[e] = e;
            }
            auto setOf = [&](int e) {
                while (set[e] != e)
                    e = set[e];
                return e;
            };
            const std::vector<int>& triangles = cases.triangles[index];
            for (int e : triangles) {
                if (place[e] < 0) {
                    place[e] = cell.edgeCount;
                    cell.edges[cell.edgeCount++] = static_cast<std::uint8_t>(e);
                }
                cell.corners[cell.cornerCount++] = static_cast<std::uint8_t>(place[e]);
            }
            for (size_t k = 0; k < triangles.size(); k += 3)
                for (int other = 1; other < 3; ++other) {
                    const int a = setOf(triangles[k]), b = setOf(triangles[k + other]);
                    if (a == b)
                        continue;
                    set[b] = a;
                    cell.joins[cell.joinCount++] = static_cast<std::uint8_t>(place[triangles[k]]);
                    cell.joins[cell.joinCount++] = static_cast<std::uint8_t>(place[triangles[k + other]]);
                }
        }
        return built;
    }();
    return table.data();
}

// The pieces as sets of vertices, joined from several threads at once. Each
// vertex points at a vertex of its set, a set's root at itself. Joining two
// roots hangs one under the other in the order of their scrambled numbers, a
// fixed order that the threads cannot make circular and that keeps the trees
// shallow whichever way the joins sweep the surface; the pieces never depend
// on which vertex is their root.
class VertexSets {
public:
    explicit VertexSets(size_t count) : m_up(new std::atomic<std::int32_t>[count]) {}

    // Sets the vertex above v, while no thread joins.
    void Point(std::int32_t v, std::int32_t above) { m_up[v].store(above, std::memory_order_relaxed); }
    std::int32_t Up(std::int32_t v) const { return m_up[v].load(std::memory_order_relaxed); }
    std::int32_t Find(std::int32_t v)
    {
        while (true) {
            std::int32_t parent = m_up[v].load(std::memory_order_relaxed);
            if (parent == v)
                return v;
            // Only a root's pointer is ever set by a join; any other vertex
            // may point at any vertex above it, so another thread's shortcut
            // may be overwritten by a plain store and the set stays the same.
            const std::int32_t grandparent = m_up[parent].load(std::memory_order_relaxed);
            if (grandparent != parent)
                m_up[v].store(grandparent, std::memory_order_relaxed);
            v = grandparent;
        }
    }
    void Join(std::int32_t a, std::int32_t b)
    {
        while (true) {
            a = Find(a);
            b = Find(b);
            if (a == b)
                return;
            if (Scrambled(a) > Scrambled(b))
                std::swap(a, b);
            std::int32_t expected = a;
            if (m_up[a].compare_exchange_strong(expected, b, std::memory_order_relaxed))
                return;
        }
    }

private:
    static std::uint32_t Scrambled(std::int32_t v) { return static_cast<std::uint32_t>(v) * 0x9e3779b1u; }

    std::unique_ptr<std::atomic<std::int32_t>[]> m_up;
};

// Stage 4: the triangles, whose vertices stage 3 joined into sets, split
// into pieces. Within a cell the triangles through a vertex fan out from one
// loop, and two cells around the vertex's grid edge meet on a face where both
// see the same segment from it, so triangles that share a vertex are joined
// across edges too: the sets of vertices are the pieces. Pieces are numbered
// in the order of their first triangles; each keeps its vertices and
// triangles in their order.
// The triangles of row j of cell layer p start at corner cellRows[p * rows + j].
// A vertex's number is its edge's rank in column order, so the triangles of
// one row of cells through all layers use the vertices of two rows of
// columns, close together: the triangles are read a row of cells at a time.
void SplitIntoPieces(Numbers<float>& vertices, Numbers<std::int32_t>& triangles, const std::vector<size_t>& cellRows,
                     int rows, VertexSets& sets, std::vector<Mesh>& pieces)
{
    auto started = std::chrono::steady_clock::now();
    auto elapsed = [&started] {
        const auto now = std::chrono::steady_clock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count();
        started = now;
        return std::to_string(ms);
    };
    inclusionscan::PrintScanLine("Bones");
    inclusionscan::PrintScanLine("Facet loop");
    const size_t count = triangles.size() / 3;
    const size_t vertexCount = vertices.size() / 3;
    const int layers = rows > 0 ? static_cast<int>((cellRows.size() - 1) / rows) : 0;
    auto overRowsOfCells = [&](auto&& body) {
        tbb::parallel_for(0, rows, [&](int j) {
            for (int p = 0; p < layers; ++p) {
                const size_t at = static_cast<size_t>(p) * rows + j;
                for (size_t t = cellRows[at] / 3; t < cellRows[at + 1] / 3; ++t)
                    body(t);
            }
        });
    };
    auto overVertices = [&](auto&& body) {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, vertexCount, 1 << 14),
                          [&](const tbb::blocked_range<size_t>& r) {
                              for (size_t v = r.begin(); v < r.end(); ++v)
                                  body(v);
                          });
    };
    // Each vertex's root; then its piece.
    Numbers<std::int32_t> root(vertexCount);
    inclusionscan::RunInScanArena(
        [&] { overVertices([&](size_t v) { root[v] = sets.Find(static_cast<std::int32_t>(v)); }); });
    inclusionscan::PrintScanLine("Incident " + elapsed());
    // The dense number of each root among the roots, then (once the pieces
    // are numbered) each vertex's new number in its piece.
    // Counted in blocks of vertices, then numbered from each block's first.
    Numbers<std::int32_t> dense(vertexCount);
    constexpr size_t kRootBlocks = 64;
    std::vector<std::int32_t> rootsIn(kRootBlocks, 0), rootsBefore(kRootBlocks + 1, 0);
    auto rootBlock = [&](size_t block) { return vertexCount * block / kRootBlocks; };
    auto overRootBlocks = [&](auto&& body) {
        inclusionscan::RunInScanArena([&] {
            tbb::parallel_for(size_t(0), kRootBlocks, [&](size_t block) {
                std::int32_t roots = 0;
                for (size_t v = rootBlock(block); v < rootBlock(block + 1); ++v)
                    if (root[v] == static_cast<std::int32_t>(v))
                        body(block, v, roots++);
                rootsIn[block] = roots;
            });
        });
    };
    overRootBlocks([](size_t, size_t, std::int32_t) {});
    for (size_t block = 0; block < kRootBlocks; ++block)
        rootsBefore[block + 1] = rootsBefore[block] + rootsIn[block];
    const size_t rootCount = static_cast<size_t>(rootsBefore[kRootBlocks]);
    overRootBlocks([&](size_t block, size_t v, std::int32_t inBlock) { dense[v] = rootsBefore[block] + inBlock; });
    inclusionscan::PrintScanLine("Start cycle" + elapsed());
    if (rootCount == 1) {
        // One piece holding every vertex: the numbers stay as they are.
        inclusionscan::PrintScanLine("Saving" + elapsed());
        if (count > 0) {
            pieces.resize(1);
            pieces[0].vertices = std::move(vertices);
            pieces[0].triangles = std::move(triangles);
        }
        inclusionscan::PrintScanLine("Saving" + elapsed());
        return;
    }

    // From here on root holds the dense number of each vertex's root.
    inclusionscan::RunInScanArena([&] { overVertices([&](size_t v) { root[v] = dense[root[v]]; }); });
    // Each triangle's root, and each root's first triangle; a root without
    // one (a vertex no triangle uses) starts no piece.
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::unique_ptr<std::atomic<size_t>[]> firstOf(new std::atomic<size_t>[rootCount]);
    for (size_t r = 0; r < rootCount; ++r)
        firstOf[r].store(kNone, std::memory_order_relaxed);
    Numbers<std::int32_t> rootOf(count);
    inclusionscan::RunInScanArena([&] {
        overRowsOfCells([&](size_t t) {
            const std::int32_t r = root[triangles[t * 3]];
            rootOf[t] = r;
            std::atomic<size_t>& first = firstOf[r];
            size_t seen = first.load(std::memory_order_relaxed);
            while (t < seen && !first.compare_exchange_weak(seen, t, std::memory_order_relaxed)) {
            }
        });
    });
    // The pieces in the order of their first triangles: each first triangle
    // marked in a bit per triangle, the marks read in order.
    std::vector<Word> firsts((count + kWordBits - 1) / kWordBits, 0);
    for (size_t r = 0; r < rootCount; ++r) {
        const size_t t = firstOf[r].load(std::memory_order_relaxed);
        if (t != kNone)
            firsts[t / kWordBits] |= Word(1) << t % kWordBits;
    }
    firstOf.reset();
    std::vector<std::int32_t> pieceOfRoot(rootCount, -1);
    size_t pieceCount = 0;
    for (size_t k = 0; k < firsts.size(); ++k)
        for (Word marks = firsts[k]; marks != 0; marks &= marks - 1)
            pieceOfRoot[rootOf[k * kWordBits + static_cast<size_t>(LowestBit(marks))]] =
                static_cast<std::int32_t>(pieceCount++);
    inclusionscan::PrintScanLine("Saving" + elapsed());

    pieces.resize(pieceCount);
    if (pieceCount == 0) {
        inclusionscan::PrintScanLine("Saving" + elapsed());
        return;
    }
    // A stable counting sort by piece, in blocks that count their own
    // vertices and triangles of each piece (a piece's counts side by side);
    // the blocks are few enough that their counts stay small beside the
    // surface.
    const size_t blocks = std::clamp<size_t>((size_t(1) << 21) / pieceCount, 1, 16);
    std::vector<std::int32_t> counts(blocks * pieceCount);
    auto blockStart = [&](size_t block, size_t total) { return total * block / blocks; };
    // Sorts total items by pieceOf(item) (none where negative): sizes each
    // piece by size(piece, items) and hands every item to put(item, piece,
    // place in the piece).
    auto sort = [&](size_t total, auto&& pieceOf, auto&& size, auto&& put) {
        std::fill(counts.begin(), counts.end(), 0);
        tbb::parallel_for(size_t(0), blocks, [&](size_t block) {
            for (size_t item = blockStart(block, total); item < blockStart(block + 1, total); ++item) {
                const std::int32_t piece = pieceOf(item);
                if (piece >= 0)
                    ++counts[static_cast<size_t>(piece) * blocks + block];
            }
        });
        tbb::parallel_for(size_t(0), pieceCount, [&](size_t piece) {
            std::int32_t at = 0;
            for (size_t block = 0; block < blocks; ++block) {
                std::int32_t& inBlock = counts[piece * blocks + block];
                const std::int32_t here = inBlock;
                inBlock = at;
                at += here;
            }
            size(piece, static_cast<size_t>(at));
        });
        tbb::parallel_for(size_t(0), blocks, [&](size_t block) {
            for (size_t item = blockStart(block, total); item < blockStart(block + 1, total); ++item) {
                const std::int32_t piece = pieceOf(item);
                if (piece >= 0)
                    put(item, piece, counts[static_cast<size_t>(piece) * blocks + block]++);
            }
        });
    };
    // Where each piece's vertices and triangles start, side by side.
    std::vector<float*> vertexStart(pieceCount);
    std::vector<std::int32_t*> triangleStart(pieceCount);
    inclusionscan::RunInScanArena([&] {
        Numbers<std::int32_t>& renumbered = dense;
        sort(
            vertexCount, [&](size_t v) { return pieceOfRoot[root[v]]; },
            [&](size_t piece, size_t n) {
                pieces[piece].vertices.resize(n * 3);
                vertexStart[piece] = pieces[piece].vertices.data();
            },
            [&](size_t v, std::int32_t piece, std::int32_t at) {
                renumbered[v] = at;
                std::copy(&vertices[v * 3], &vertices[v * 3] + 3, vertexStart[piece] + static_cast<size_t>(at) * 3);
            });
        overRowsOfCells([&](size_t t) {
            for (int k = 0; k < 3; ++k)
                triangles[t * 3 + k] = renumbered[triangles[t * 3 + k]];
        });
        sort(
            count, [&](size_t t) { return pieceOfRoot[rootOf[t]]; },
            [&](size_t piece, size_t n) {
                pieces[piece].triangles.resize(n * 3);
                triangleStart[piece] = pieces[piece].triangles.data();
            },
            [&](size_t t, std::int32_t piece, std::int32_t at) {
                std::copy(&triangles[t * 3], &triangles[t * 3] + 3, triangleStart[piece] + static_cast<size_t>(at) * 3);
            });
    });
    inclusionscan::PrintScanLine("Saving" + elapsed());
}

}  // namespace

CMarchingCubes::CMarchingCubes(IFunctionToPolygonize& function, int first, int last, ProgressCallback progress)
    : m_function(function), m_first(first), m_last(last), m_progress(std::move(progress))
{
}

bool CMarchingCubes::RunStage(const std::function<void(const std::function<bool()>&)>& work, int base,
                              const std::function<long()>& done, long total, int intervalMs)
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
    // The polls end once the stage's counter has reached its total (the
    // stage's remaining work is then waited for) or the stage is cancelled.
    std::unique_lock<std::mutex> guard(lock);
    while (!cancel && done() < total &&
           !ended.wait_for(guard, std::chrono::milliseconds(intervalMs), [&] { return finished; })) {
        if (m_progress) {
            // A count read past the total still shows the stage's end, never
            // a share of the next stage.
            const long part = 25 * std::min(done(), total) / total;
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
    const CellCase* cases = CellCases();

    // Stage 1: which samples lie at or above the iso value, each sample read
    // once; then, a row of columns at a time up through all planes, the
    // crossed edges of each column and the triangles of each row of cells.
    std::uint8_t atOrAbove[256];
    for (int value = 0; value < 256; ++value)
        atOrAbove[value] = static_cast<double>(value) >= iso;
    int lowest = 0;
    while (lowest < 256 && !atOrAbove[lowest])
        ++lowest;
    BitGrid grid;
    grid.x = m_x;
    grid.y = m_y;
    grid.planes = planes;
    grid.words = (m_x + kWordBits - 1) / kWordBits;
    grid.bits.reset(new Word[static_cast<size_t>(planes) * m_y * grid.words]);
    for (int k = 0; k < grid.words; ++k)
        grid.starts.push_back(Below(m_x - 1, k));
    // Per column (a, b) its crossed edges, then the number of its first vertex.
    Numbers<std::int32_t> columns(planes > 0 ? plane : 0);
    // Per row j of layer p (at p * cy + j) its triangle corners, then where
    // the first of them goes; the last entry ends the triangles.
    std::vector<size_t> cellRows(static_cast<size_t>(layers) * cy + 1, 0);
    // Stages 1 and 3 count their progress in slices of the range, stage 2 in
    // crossed edges: stage 1 by the slices whose samples it has classified,
    // stage 3 by the layers' worth of rows of cells it has finished.
    const long slices = static_cast<long>(m_last) - m_first + 1;
    std::atomic_long finished{0};
    RunStage(
        [&](const std::function<bool()>& cancelled) {
            tbb::parallel_for(0, planes, [&](int p) {
                if (cancelled())
                    return;
                for (int b = 0; b < m_y; ++b) {
                    Word* row = grid.Row(p, b);
                    if (const std::uint8_t* bytes = m_function.GetByteRow(b, firstLayer + p)) {
                        PackRow(bytes, m_x, atOrAbove, lowest, row);
                    } else {
                        std::fill(row, row + grid.words, 0);
                        for (int a = 0; a < m_x; ++a)
                            row[a / kWordBits] |= static_cast<Word>(m_function.GetValue(a, b, firstLayer + p) >= iso)
                                                  << a % kWordBits;
                    }
                }
                ++finished;
            });
            tbb::parallel_for(0, planes > 0 ? m_y : 0, [&](int b) {
                if (cancelled())
                    return;
                std::int32_t* column = &columns[static_cast<size_t>(b) * m_x];
                std::fill(column, column + m_x, 0);
                for (int p = 0; p < planes; ++p)
                    grid.ForEachCrossingSample(p, b,
                                               [&](int a, std::uint8_t edges) { column[a] += CrossedCount(edges); });
                for (int p = 0; b < cy && p < layers; ++p) {
                    size_t corners = 0;
                    grid.ForEachCrossedCell(p, b, [&](int, int index) { corners += cases[index].cornerCount; });
                    cellRows[static_cast<size_t>(p) * cy + b] = corners;
                }
            });
        },
        0, [&] { return finished.load(); }, slices);
    if (m_cancelled) {
        m_function.ReleaseData();
        return true;
    }

    // Stage 2: one vertex per crossed edge, numbered in the order of the
    // edges' keys ((a * y + b) * z + c) * 3 + axis: column by column, up the
    // column slice by slice, axis by axis.
    std::int64_t numbered = 0;
    for (int a = 0; a < m_x && planes > 0; ++a)
        for (int b = 0; b < m_y; ++b) {
            std::int32_t& column = columns[static_cast<size_t>(b) * m_x + a];
            const std::int32_t inColumn = column;
            column = static_cast<std::int32_t>(numbered);
            numbered += inColumn;
        }
    size_t corners = 0;
    for (size_t& row : cellRows) {
        const size_t inRow = row;
        row = corners;
        corners += inRow;
    }
    Numbers<float> vertices(static_cast<size_t>(numbered) * 3);
    finished = 0;
    RunStage(
        [&](const std::function<bool()>& cancelled) {
            // A row of columns at a time, up through all planes: the
            // vertices of each column are written one after the other, and
            // the row's columns write to few places at once.
            tbb::parallel_for(0, planes > 0 ? m_y : 0, [&](int b) {
                if (cancelled())
                    return;
                std::vector<std::int32_t> next(&columns[static_cast<size_t>(b) * m_x],
                                               &columns[static_cast<size_t>(b) * m_x] + m_x);
                long made = 0;
                for (int p = 0; p < planes; ++p) {
                    const int c = firstLayer + p;
                    // The row, the next row and the row above as bytes where
                    // the function has them.
                    const std::uint8_t* bytes[kAxes] = {m_function.GetByteRow(b, c), nullptr, nullptr};
                    if (bytes[0]) {
                        bytes[1] = b + 1 < m_y ? m_function.GetByteRow(b + 1, c) : nullptr;
                        bytes[2] = p + 1 < planes ? m_function.GetByteRow(b, c + 1) : nullptr;
                    }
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
                            ++made;
                            float* vertex = &vertices[static_cast<size_t>(next[a]++) * 3];
                            for (int k = 0; k < 3; ++k) {
                                const float along = static_cast<float>(q[k]) + (k == d ? t : 0.0f);
                                vertex[k] = static_cast<float>(static_cast<double>(along) + 0.5) + m_offset;
                            }
                        }
                    });
                }
                finished += made;
            });
        },
        25, [&] { return finished.load(); }, static_cast<long>(numbered), 200);
    m_function.ReleaseData();

    // Stage 3: the triangles of every cell, in the order of the layers, of
    // the rows in each and of the cells in each row, so that their order
    // never depends on the threads. A row of cells at a time up through all
    // layers, each row of cells writing its triangles from where stage 1 put
    // them and numbering the crossed edges of two rows of columns again as it
    // goes up.
    // Each row of cells also joins the vertices of its cells' loops into
    // sets of its own, numbered as it meets them, so that the sets it works
    // on stay few and close together. Its own vertices (on the edges of its
    // lower row of columns, and of the upper one for the last row of cells)
    // then point at the vertex that stands for their set; its vertices on
    // the next row's edges are joined with that row's sets once all rows are
    // done.
    Numbers<std::int32_t> triangles(m_cancelled ? 0 : corners);
    VertexSets sets(m_cancelled ? 0 : static_cast<size_t>(numbered));
    // Per row of cells, pairs of a vertex standing for one of its sets and a
    // vertex of the next row's edges in that set.
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> shared(layers > 0 ? cy : 0);
    finished = 0;
    RunStage(
        [&](const std::function<bool()>& cancelled) {
            tbb::parallel_for(0, layers > 0 ? cy : 0, [&](int j) {
                if (cancelled())
                    return;
                // The next vertex of each column of rows j and j + 1.
                std::vector<std::int32_t> next(&columns[static_cast<size_t>(j) * m_x],
                                               &columns[static_cast<size_t>(j) * m_x] + 2 * m_x);
                // For two planes at once (by their parity) and both rows, the
                // number of each crossing sample's first vertex, the same in
                // the row's own numbering, and its crossed edges; other
                // samples are never read.
                const size_t rowOf[2][2] = {{0, static_cast<size_t>(m_x)},
                                            {2 * static_cast<size_t>(m_x), 3 * static_cast<size_t>(m_x)}};
                Numbers<std::int32_t> first(4 * static_cast<size_t>(m_x)), local(4 * static_cast<size_t>(m_x));
                Numbers<std::uint8_t> crossed(4 * static_cast<size_t>(m_x));
                // Per vertex met: the vertex above it in its set, its number
                // and whose it is.
                enum Owner : std::uint8_t { kOwn, kNextRows, kUnused };
                // As many as the crossed edges of the two rows of columns.
                size_t met = 0;
                for (int a = 0; a < m_x; ++a) {
                    const size_t end = j + 2 < m_y ? static_cast<size_t>(columns[static_cast<size_t>(j + 2) * m_x + a])
                                       : a + 1 < m_x ? static_cast<size_t>(columns[a + 1])
                                                     : static_cast<size_t>(numbered);
                    met += end - static_cast<size_t>(columns[static_cast<size_t>(j) * m_x + a]);
                }
                Numbers<std::int32_t> up(met), vertex(met);
                Numbers<std::uint8_t> owner(met);
                std::int32_t count = 0;
                const bool lastRow = j + 1 == cy;
                auto number = [&](int p) {
                    for (int r = 0; r < 2; ++r) {
                        const size_t row = rowOf[p & 1][r];
                        std::int32_t* column = &next[static_cast<size_t>(r) * m_x];
                        grid.ForEachCrossingSample(p, j + r, [&](int a, std::uint8_t edges) {
                            first[row + a] = column[a];
                            local[row + a] = count;
                            crossed[row + a] = edges;
                            for (int d = 0; d < kAxes; ++d)
                                if (edges >> d & 1) {
                                    up[count] = count;
                                    vertex[count] = column[a]++;
                                    // The upper row's edges along y belong to
                                    // the next row of cells alone.
                                    owner[count++] = r == 0 || lastRow ? kOwn : d == 1 ? kUnused : kNextRows;
                                }
                        });
                    }
                };
                // Nearly every vertex is its set's vertex or two steps below
                // it at most, which is tried first without a loop.
                auto find = [&](std::int32_t v) {
                    const std::int32_t parent = up[v], grandparent = up[parent];
                    if (up[grandparent] == grandparent) {
                        up[v] = grandparent;
                        return grandparent;
                    }
                    while (up[v] != v) {
                        up[v] = up[up[v]];
                        v = up[v];
                    }
                    return v;
                };
                // Where each cell edge of a layer's first cell is found, by
                // the layer's parity.
                size_t edgesAt[2][12];
                for (int parity = 0; parity < 2; ++parity)
                    for (int e = 0; e < 12; ++e)
                        edgesAt[parity][e] = rowOf[(parity + kEdge[e][2]) & 1][kEdge[e][1]] + kEdge[e][0];
                number(0);
                for (int p = 0; p < layers; ++p) {
                    number(p + 1);
                    const size_t* edgeAt = edgesAt[p & 1];
                    std::int32_t* out = &triangles[cellRows[static_cast<size_t>(p) * cy + j]];
                    grid.ForEachCrossedCell(p, j, [&](int i, int index) {
                        const CellCase& cell = cases[index];
                        std::int32_t id[12], own[12];
                        for (int k = 0; k < cell.edgeCount; ++k) {
                            const int e = cell.edges[k];
                            const size_t at = edgeAt[e] + i;
                            const int below = CrossedBelow(crossed[at], kEdge[e][3]);
                            id[k] = first[at] + below;
                            own[k] = local[at] + below;
                        }
                        for (int k = 0; k < cell.cornerCount; ++k)
                            out[k] = id[cell.corners[k]];
                        out += cell.cornerCount;
                        // A loop's pairs mostly start at the same vertex, whose
                        // set is then looked up once.
                        int from = -1;
                        std::int32_t set = -1;
                        for (int k = 0; k < cell.joinCount; k += 2) {
                            if (cell.joins[k] != from) {
                                from = cell.joins[k];
                                set = find(own[from]);
                            }
                            const std::int32_t other = find(own[cell.joins[k + 1]]);
                            if (other < set) {
                                up[set] = other;
                                set = other;
                            } else if (other > set) {
                                up[other] = set;
                            }
                        }
                    });
                    finished.fetch_add(1, std::memory_order_relaxed);
                }
                std::vector<std::pair<std::int32_t, std::int32_t>>& pairs = shared[j];
                for (std::int32_t v = 0; v < count; ++v) {
                    const std::int32_t standing = vertex[find(v)];
                    if (owner[v] == kOwn)
                        sets.Point(vertex[v], standing);
                    else if (owner[v] == kNextRows && standing != vertex[v])
                        pairs.emplace_back(standing, vertex[v]);
                }
            });
            // The sets of neighbouring rows of cells joined through the
            // vertices they share; a pair whose sets were joined by the pair
            // before needs no join.
            tbb::parallel_for(0, static_cast<int>(shared.size()), [&](int j) {
                std::pair<std::int32_t, std::int32_t> last(-1, -1);
                for (const auto& pair : shared[j]) {
                    const std::pair<std::int32_t, std::int32_t> joined(pair.first, sets.Up(pair.second));
                    if (joined == last)
                        continue;
                    sets.Join(pair.first, pair.second);
                    last = joined;
                }
            });
        },
        50, [&] { return layers > 0 ? finished.load() / cy : 0L; }, slices);
    if (m_cancelled)
        return true;
    // A cancel asked for once the triangles are made still leaves no pieces.
    if (m_progress && m_progress(kOnlyAskCancelled))
        return true;
    grid.bits.reset();
    Numbers<std::int32_t>().swap(columns);

    SplitIntoPieces(vertices, triangles, cellRows, cy, sets, pieces);
    if (m_progress)
        m_progress(100);
    return true;
}

}  // namespace MarchingCubes
