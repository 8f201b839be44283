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
// A case of the tables laid out for the engine: the cell edges its triangles
// use, its triangles as places in that list, and its loops: the places of
// each loop one loop after the other, and how many places and triangles each
// has (a loop's triangles follow those of the loops before it).
struct CellCase {
    // A loop has three edges at least, so a cell has four loops at most.
    static constexpr int kMaxLoops = 4;
    std::uint8_t edgeCount = 0, cornerCount = 0, loopCount = 0;
    std::uint8_t edges[12] = {};
    std::uint8_t corners[15] = {};
    std::uint8_t loopPlaces[12] = {};
    std::uint8_t loopSize[kMaxLoops] = {}, loopTriangles[kMaxLoops] = {};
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
                    if (a != b)
                        set[b] = a;
                }
            // The tables list a loop's triangles together.
            int loopOf[CellCase::kMaxLoops];
            for (size_t k = 0; k < triangles.size(); k += 3) {
                const int loop = setOf(triangles[k]);
                if (cell.loopCount == 0 || loopOf[cell.loopCount - 1] != loop)
                    loopOf[cell.loopCount++] = loop;
                ++cell.loopTriangles[cell.loopCount - 1];
            }
            int placed = 0;
            for (int l = 0; l < cell.loopCount; ++l)
                for (int k = 0; k < cell.edgeCount; ++k)
                    if (setOf(cell.edges[k]) == loopOf[l]) {
                        cell.loopPlaces[placed++] = static_cast<std::uint8_t>(k);
                        ++cell.loopSize[l];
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

    // Once the sets are final: labels vertex v, one that others point at, with
    // a number of its set.
    void Label(std::int32_t v, std::int32_t label) { Point(v, -2 - label); }
    // The label of v's set (-1 when none was given), once every vertex that
    // another points at carries one: no vertex points at one that does not.
    std::int32_t LabelOf(std::int32_t v) const
    {
        std::int32_t up = Up(v);
        if (up >= 0)
            up = Up(up);
        return up < -1 ? -2 - up : -1;
    }

private:
    static std::uint32_t Scrambled(std::int32_t v) { return static_cast<std::uint32_t>(v) * 0x9e3779b1u; }

    std::unique_ptr<std::atomic<std::int32_t>[]> m_up;
};

// A set of the vertices of one row of cells that holds triangles, as stage 3
// leaves it: the vertex that stands for it and whether the row owns that
// vertex, its first triangle, how many triangles and how many of the row's own
// vertices it holds, the last layer it reaches, and its first and last own
// vertices (-1 without one).
struct RowSet {
    std::int32_t standing;
    bool ownStanding;
    size_t first;
    std::int32_t triangles, vertices, lastLayer, firstVertex, lastVertex;
    // Stage 4 finds the set's root here, then the number of that root, and
    // whether the set is the one that stands at its root.
    std::int32_t root;
    bool atRoot;
};

// The figures of a whole set, gathered from its rows' sets on several threads.
struct SetFigures {
    std::atomic<size_t> first;
    std::atomic<std::int32_t> triangles, vertices, lastLayer, firstVertex, lastVertex, firstRow, lastRow;
};

template <class T>
void Lower(std::atomic<T>& to, T value)
{
    T seen = to.load(std::memory_order_relaxed);
    while (value < seen && !to.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

template <class T>
void Raise(std::atomic<T>& to, T value)
{
    T seen = to.load(std::memory_order_relaxed);
    while (value > seen && !to.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

// Where a whole set's vertices and triangles go: its piece's arrays; its
// first counter of places per block of vertices, and that block; and its
// first counter of places per layer and row of cells (the counters of a
// layer side by side, one per row), that layer and row, and how many rows.
struct PieceRoom {
    float* vertices;
    std::int32_t* triangles;
    size_t vertexCounters, triangleCounters;
    std::int32_t firstBlock, firstLayer, firstRow, rows;
};

// Stage 4: the triangles, whose vertices stage 3 joined into sets, split
// into pieces. Within a cell the triangles through a vertex fan out from one
// loop, and two cells around the vertex's grid edge meet on a face where both
// see the same segment from it, so triangles that share a vertex are joined
// across edges too: the sets of vertices are the pieces. Pieces are numbered
// in the order of their first triangles; each keeps its vertices and
// triangles in their order.
// The triangles of row j of cell layer p start at corner cellRows[p * rows + j];
// rowSets[j] are the sets of row j of cells.
// Each piece's arrays are sized once from the figures of its rows' sets; the
// vertices are then counted and placed a block of vertices at a time, and the
// triangles a layer and row of cells (or a layer) at a time, each block, row
// or layer counting the places of each piece it holds from where the ones
// before it end.
void SplitIntoPieces(Numbers<float>& vertices, Numbers<std::int32_t>& triangles, const std::vector<size_t>& cellRows,
                     int rows, VertexSets& sets, std::vector<std::vector<RowSet>>& rowSets, std::vector<Mesh>& pieces)
{
    auto started = std::chrono::steady_clock::now();
    auto elapsed = [&started] {
        const auto now = std::chrono::steady_clock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count();
        started = now;
        return std::to_string(ms);
    };
    INCLUSIONSCAN_LOG_DEBUG("Bones");
    const size_t vertexCount = vertices.size() / 3;
    const int layers = rows > 0 ? static_cast<int>((cellRows.size() - 1) / rows) : 0;
    const int rowCount = static_cast<int>(rowSets.size());
    // The whole sets: each row's sets find their roots; the sets that stand
    // at a root, in the order of the rows, number the roots, which are
    // labelled with their numbers; the other sets add their figures to
    // their roots'.
    std::vector<std::int32_t> rootsBefore(static_cast<size_t>(rowCount) + 1, 0);
    inclusionscan::RunInScanArena([&] {
        tbb::parallel_for(0, rowCount, [&](int j) {
            std::int32_t roots = 0;
            for (RowSet& set : rowSets[j]) {
                set.root = sets.Find(set.standing);
                set.atRoot = set.ownStanding && set.root == set.standing;
                roots += set.atRoot;
            }
            rootsBefore[j + 1] = roots;
        });
    });
    for (int j = 0; j < rowCount; ++j)
        rootsBefore[j + 1] += rootsBefore[j];
    const size_t rootCount = static_cast<size_t>(rootsBefore[rowCount]);
    std::unique_ptr<SetFigures[]> figures(new SetFigures[rootCount]);
    inclusionscan::RunInScanArena([&] {
        tbb::parallel_for(0, rowCount, [&](int j) {
            std::int32_t number = rootsBefore[j];
            for (RowSet& set : rowSets[j]) {
                if (!set.atRoot)
                    continue;
                sets.Label(set.root, number);
                SetFigures& whole = figures[number];
                whole.first.store(set.first, std::memory_order_relaxed);
                whole.triangles.store(set.triangles, std::memory_order_relaxed);
                whole.vertices.store(set.vertices, std::memory_order_relaxed);
                whole.lastLayer.store(set.lastLayer, std::memory_order_relaxed);
                whole.firstVertex.store(set.firstVertex, std::memory_order_relaxed);
                whole.lastVertex.store(set.lastVertex, std::memory_order_relaxed);
                whole.firstRow.store(j, std::memory_order_relaxed);
                whole.lastRow.store(j, std::memory_order_relaxed);
                set.root = number++;
            }
        });
        tbb::parallel_for(0, rowCount, [&](int j) {
            for (RowSet& set : rowSets[j]) {
                if (set.atRoot)
                    continue;
                set.root = sets.LabelOf(set.root);
                SetFigures& whole = figures[set.root];
                Lower(whole.first, set.first);
                whole.triangles.fetch_add(set.triangles, std::memory_order_relaxed);
                Raise(whole.lastLayer, set.lastLayer);
                Lower(whole.firstRow, j);
                Raise(whole.lastRow, j);
                if (set.vertices == 0)
                    continue;
                whole.vertices.fetch_add(set.vertices, std::memory_order_relaxed);
                Lower(whole.firstVertex, set.firstVertex);
                Raise(whole.lastVertex, set.lastVertex);
            }
        });
    });
    INCLUSIONSCAN_LOG_DEBUG("Incident " + elapsed());

    // The pieces in the order of their first triangles: each first triangle
    // marked in a bit per triangle, a piece's number the marks before its own.
    const size_t count = triangles.size() / 3;
    std::vector<Word> firsts((count + kWordBits - 1) / kWordBits, 0);
    for (size_t r = 0; r < rootCount; ++r) {
        const size_t t = figures[r].first.load(std::memory_order_relaxed);
        firsts[t / kWordBits] |= Word(1) << t % kWordBits;
    }
    std::vector<std::int32_t> marksBefore(firsts.size() + 1, 0);
    for (size_t k = 0; k < firsts.size(); ++k)
        marksBefore[k + 1] = marksBefore[k] + __builtin_popcountll(firsts[k]);
    auto pieceOf = [&](size_t r) {
        const size_t t = figures[r].first.load(std::memory_order_relaxed);
        const Word before = (Word(1) << t % kWordBits) - 1;
        return static_cast<size_t>(marksBefore[t / kWordBits] + __builtin_popcountll(firsts[t / kWordBits] & before));
    };
    INCLUSIONSCAN_LOG_DEBUG("Start cycle " + elapsed());

    pieces.resize(rootCount);
    if (rootCount == 0)
        return;
    if (rootCount == 1 && static_cast<size_t>(figures[0].vertices.load()) == vertexCount) {
        // One piece holding every vertex: the numbers stay as they are.
        pieces[0].vertices = std::move(vertices);
        pieces[0].triangles = std::move(triangles);
        INCLUSIONSCAN_LOG_DEBUG("Saving " + elapsed());
        return;
    }
    // Blocks of 2^shift vertices, some 64 of them.
    int shift = 0;
    while ((vertexCount - 1) >> shift >= 64)
        ++shift;
    const size_t blocks = ((vertexCount - 1) >> shift) + 1;
    // The first triangle of each layer, and one past the last.
    std::vector<size_t> layerStart(static_cast<size_t>(layers) + 1);
    for (int p = 0; p <= layers; ++p)
        layerStart[p] = cellRows[static_cast<size_t>(p) * rows] / 3;
    std::vector<PieceRoom> rooms(rootCount);
    size_t vertexCounters = 0, triangleCounters = 0;
    for (size_t r = 0; r < rootCount; ++r) {
        const SetFigures& whole = figures[r];
        PieceRoom& room = rooms[r];
        room.firstBlock = whole.firstVertex.load(std::memory_order_relaxed) >> shift;
        room.firstLayer = static_cast<std::int32_t>(
            std::upper_bound(layerStart.begin(), layerStart.end(), whole.first.load(std::memory_order_relaxed)) -
            layerStart.begin() - 1);
        room.firstRow = whole.firstRow.load(std::memory_order_relaxed);
        room.rows = whole.lastRow.load(std::memory_order_relaxed) - room.firstRow + 1;
        room.vertexCounters = vertexCounters;
        room.triangleCounters = triangleCounters;
        vertexCounters +=
            static_cast<size_t>((whole.lastVertex.load(std::memory_order_relaxed) >> shift) - room.firstBlock + 1);
        triangleCounters += static_cast<size_t>(whole.lastLayer.load(std::memory_order_relaxed) - room.firstLayer + 1) *
                            static_cast<size_t>(room.rows);
    }
    // A row of cells through all layers reads the vertices of two rows of
    // columns, close together, so the triangles are read so when the pieces'
    // counters per layer and row are few beside the triangles. Pieces that
    // wind through many layers and rows in few triangles (tubes slanting
    // through the volume) would need many more: then the triangles are read
    // a layer at a time, each piece's counter of a layer serving all rows.
    const bool byRows = triangleCounters <= std::max<size_t>(count, 4096);
    if (!byRows) {
        triangleCounters = 0;
        for (size_t r = 0; r < rootCount; ++r) {
            PieceRoom& room = rooms[r];
            room.triangleCounters = triangleCounters;
            triangleCounters +=
                static_cast<size_t>(figures[r].lastLayer.load(std::memory_order_relaxed) - room.firstLayer + 1);
            room.firstRow = 0;
            room.rows = 1;
        }
    }
    std::vector<std::int32_t> placesOfVertices(vertexCounters, 0), placesOfTriangles(triangleCounters, 0);
    // Each counter of a piece starts where the piece's counters before it end.
    auto startCounters = [](std::int32_t* counter, std::int32_t* end) {
        for (std::int32_t at = 0; counter < end; ++counter) {
            const std::int32_t here = *counter;
            *counter = at;
            at += here;
        }
    };
    // The counting passes keep each vertex's and each triangle's counter
    // (-1 for none), so that the placing passes read them in order instead of
    // looking up their sets and pieces again.
    Numbers<std::int32_t> vertexCounter(vertexCount), triangleCounter(count);
    auto overTriangles = [&](auto&& body) {
        auto unit = [&](int p, int j) {
            const size_t at = static_cast<size_t>(p) * rows + j;
            for (size_t t = cellRows[at] / 3; t < cellRows[at + 1] / 3; ++t)
                body(t, p, byRows ? j : 0);
        };
        if (byRows) {
            tbb::parallel_for(0, rows, [&](int j) {
                for (int p = 0; p < layers; ++p)
                    unit(p, j);
            });
        } else {
            tbb::parallel_for(0, layers, [&](int p) {
                for (int j = 0; j < rows; ++j)
                    unit(p, j);
            });
        }
    };
    // The vertices of the piece of each counter of vertices, and where the
    // next triangle of each counter of triangles goes.
    std::vector<float*> vertexOut(vertexCounters);
    std::vector<std::int32_t*> triangleOut(triangleCounters);
    inclusionscan::RunInScanArena([&] {
        // Every vertex that others point at takes its whole set's number.
        tbb::parallel_for(0, rowCount, [&](int j) {
            for (const RowSet& set : rowSets[j])
                sets.Label(set.standing, set.root);
        });
        tbb::parallel_for(size_t(0), rootCount, [&](size_t r) {
            Mesh& piece = pieces[pieceOf(r)];
            piece.vertices.resize(3 * static_cast<size_t>(figures[r].vertices.load(std::memory_order_relaxed)));
            piece.triangles.resize(3 * static_cast<size_t>(figures[r].triangles.load(std::memory_order_relaxed)));
            rooms[r].vertices = piece.vertices.data();
            rooms[r].triangles = piece.triangles.data();
        });
        tbb::parallel_for(size_t(0), blocks, [&](size_t block) {
            const size_t end = std::min(vertexCount, (block + 1) << shift);
            for (size_t v = block << shift; v < end; ++v) {
                const std::int32_t r = sets.LabelOf(static_cast<std::int32_t>(v));
                std::int32_t counter = -1;
                if (r >= 0) {
                    counter = static_cast<std::int32_t>(rooms[r].vertexCounters + block - rooms[r].firstBlock);
                    ++placesOfVertices[counter];
                }
                vertexCounter[v] = counter;
            }
        });
        overTriangles([&](size_t t, int p, int row) {
            const std::int32_t r = sets.LabelOf(triangles[t * 3]);
            std::int32_t counter = -1;
            if (r >= 0) {
                const PieceRoom& room = rooms[r];
                counter = static_cast<std::int32_t>(
                    room.triangleCounters + static_cast<size_t>(p - room.firstLayer) * static_cast<size_t>(room.rows) +
                    static_cast<size_t>(row - room.firstRow));
                ++placesOfTriangles[counter];
            }
            triangleCounter[t] = counter;
        });
        tbb::parallel_for(size_t(0), rootCount, [&](size_t r) {
            const PieceRoom& room = rooms[r];
            const size_t vertexEnd = r + 1 < rootCount ? rooms[r + 1].vertexCounters : vertexCounters;
            startCounters(placesOfVertices.data() + room.vertexCounters, placesOfVertices.data() + vertexEnd);
            std::fill(vertexOut.begin() + static_cast<std::ptrdiff_t>(room.vertexCounters),
                      vertexOut.begin() + static_cast<std::ptrdiff_t>(vertexEnd), room.vertices);
            const size_t triangleEnd = r + 1 < rootCount ? rooms[r + 1].triangleCounters : triangleCounters;
            std::int32_t* const begin = placesOfTriangles.data() + room.triangleCounters;
            std::int32_t* const end = placesOfTriangles.data() + triangleEnd;
            startCounters(begin, end);
            for (std::int32_t* counter = begin; counter < end; ++counter)
                triangleOut[static_cast<size_t>(counter - placesOfTriangles.data())] =
                    room.triangles + static_cast<size_t>(*counter) * 3;
        });
        // A vertex's counter gives way to its place in its piece, for the
        // triangles.
        tbb::parallel_for(size_t(0), blocks, [&](size_t block) {
            const size_t end = std::min(vertexCount, (block + 1) << shift);
            for (size_t v = block << shift; v < end; ++v) {
                const std::int32_t counter = vertexCounter[v];
                if (counter < 0)
                    continue;
                const std::int32_t at = placesOfVertices[counter]++;
                std::copy(&vertices[v * 3], &vertices[v * 3] + 3, vertexOut[counter] + static_cast<size_t>(at) * 3);
                vertexCounter[v] = at;
            }
        });
        overTriangles([&](size_t t, int, int) {
            const std::int32_t counter = triangleCounter[t];
            if (counter < 0)
                return;
            std::int32_t*& out = triangleOut[counter];
            for (int k = 0; k < 3; ++k)
                out[k] = vertexCounter[triangles[t * 3 + k]];
            out += 3;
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
                ++finished;
            });
        },
        0, [&] { return finished.load(); }, static_cast<long>(planes) + m_y);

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
                            float* vertex = &vertices[static_cast<size_t>(next[a]++) * 3];
                            for (int k = 0; k < 3; ++k) {
                                const float along = static_cast<float>(q[k]) + (k == d ? t : 0.0f);
                                vertex[k] = static_cast<float>(static_cast<double>(along) + 0.5) + m_offset;
                            }
                        }
                    });
                }
                ++finished;
            });
        },
        25, [&] { return finished.load(); }, m_y);

    m_function.ReleaseData();

    // Stage 3: the triangles of every cell, in the order of the layers, of
    // the rows in each and of the cells in each row, so that their order
    // never depends on the threads. A row of cells at a time up through all
    // layers, each row of cells writing its triangles from where stage 1 put
    // them and numbering the crossed edges of two rows of columns again as it
    // goes up.
    // Each row of cells also joins the vertices of its cells' loops into
    // sets of its own, so that the sets it works on stay few and close
    // together, and counts what each set holds. Its own vertices (on the
    // edges of its lower row of columns, and of the upper one for the last
    // row of cells) then point at the vertex that stands for their set; its
    // vertices on the next row's edges are joined with that row's sets once
    // all rows are done.
    Numbers<std::int32_t> triangles(m_cancelled ? 0 : corners);
    VertexSets sets(m_cancelled ? 0 : static_cast<size_t>(numbered));
    // Per row of cells, pairs of a vertex standing for one of its sets and a
    // vertex of the next row's edges in that set; and its sets.
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> shared(layers > 0 ? cy : 0);
    std::vector<std::vector<RowSet>> rowSets(layers > 0 ? cy : 0);
    // The number of the first vertex after column (a, b).
    auto columnEnd = [&](int a, int b) {
        return b + 1 < m_y   ? columns[static_cast<size_t>(b + 1) * m_x + a]
               : a + 1 < m_x ? columns[static_cast<size_t>(a) + 1]
                             : static_cast<std::int32_t>(numbered);
    };
    finished = 0;
    RunStage(
        [&](const std::function<bool()>& cancelled) {
            tbb::parallel_for(0, layers > 0 ? cy : 0, [&](int j) {
                if (cancelled())
                    return;
                const bool lastRow = j + 1 == cy;
                // The row numbers the vertices of columns (a, j) and (a, j + 1)
                // in their own order, the columns of each a together: column
                // (a, j) starts at start[a] and holds inLower[a] vertices,
                // column (a, j + 1) follows it, and a vertex of either is
                // vertex number + shift[a] of the surface.
                std::vector<std::int32_t> start(static_cast<size_t>(m_x) + 1), inLower(m_x), shift(m_x);
                for (int a = 0; a < m_x; ++a) {
                    const std::int32_t lower = columns[static_cast<size_t>(j) * m_x + a];
                    const std::int32_t upper = columns[static_cast<size_t>(j + 1) * m_x + a];
                    inLower[a] = upper - lower;
                    shift[a] = lower - start[a];
                    start[a + 1] = start[a] + columnEnd(a, j + 1) - lower;
                }
                const std::int32_t count = start[m_x];
                // The next vertex of each column of rows j and j + 1.
                std::vector<std::int32_t> next(2 * static_cast<size_t>(m_x));
                for (int a = 0; a < m_x; ++a) {
                    next[a] = start[a];
                    next[static_cast<size_t>(m_x) + a] = start[a] + inLower[a];
                }
                // For two planes at once (by their parity) and both rows, the
                // number of each crossing sample's first vertex and its
                // crossed edges; other samples are never read.
                const size_t rowOf[2][2] = {{0, static_cast<size_t>(m_x)},
                                            {2 * static_cast<size_t>(m_x), 3 * static_cast<size_t>(m_x)}};
                Numbers<std::int32_t> first(4 * static_cast<size_t>(m_x));
                Numbers<std::uint8_t> crossed(4 * static_cast<size_t>(m_x));
                auto number = [&](int p) {
                    for (int r = 0; r < 2; ++r) {
                        const size_t row = rowOf[p & 1][r];
                        std::int32_t* column = &next[static_cast<size_t>(r) * m_x];
                        grid.ForEachCrossingSample(p, j + r, [&](int a, std::uint8_t edges) {
                            first[row + a] = column[a];
                            crossed[row + a] = edges;
                            column[a] += CrossedCount(edges);
                        });
                    }
                };
                // Per vertex the vertex above it in its set, the set's root
                // holding the smallest number; and per root what its set
                // holds: its first triangle, how many, and its last layer.
                struct Held {
                    size_t first;
                    std::int32_t triangles, lastLayer;
                };
                Numbers<std::int32_t> up(count);
                Numbers<Held> held(count);
                for (std::int32_t v = 0; v < count; ++v) {
                    up[v] = v;
                    held[v].triangles = 0;
                }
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
                // Joins the sets of two roots; the root kept.
                auto join = [&](std::int32_t a, std::int32_t b) {
                    if (b < a)
                        std::swap(a, b);
                    up[b] = a;
                    const Held& from = held[b];
                    Held& to = held[a];
                    if (to.triangles == 0) {
                        to = from;
                    } else if (from.triangles > 0) {
                        to.first = std::min(to.first, from.first);
                        to.triangles += from.triangles;
                        to.lastLayer = std::max(to.lastLayer, from.lastLayer);
                    }
                    return a;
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
                        std::int32_t own[12], id[12];
                        for (int k = 0; k < cell.edgeCount; ++k) {
                            const int e = cell.edges[k];
                            const size_t at = edgeAt[e] + i;
                            own[k] = first[at] + CrossedBelow(crossed[at], kEdge[e][3]);
                            id[k] = own[k] + shift[i + kEdge[e][0]];
                        }
                        for (int k = 0; k < cell.cornerCount; ++k)
                            out[k] = id[cell.corners[k]];
                        size_t triangle = static_cast<size_t>(out - triangles.data()) / 3;
                        out += cell.cornerCount;
                        const std::uint8_t* place = cell.loopPlaces;
                        for (int l = 0; l < cell.loopCount; ++l) {
                            std::int32_t root = find(own[place[0]]);
                            for (int k = 1; k < cell.loopSize[l]; ++k) {
                                const std::int32_t other = find(own[place[k]]);
                                if (other != root)
                                    root = join(root, other);
                            }
                            place += cell.loopSize[l];
                            Held& set = held[root];
                            if (set.triangles == 0)
                                set.first = triangle;
                            set.triangles += cell.loopTriangles[l];
                            set.lastLayer = p;
                            triangle += cell.loopTriangles[l];
                        }
                    });
                }
                // Column by column, in the order of the row's numbers, so
                // that a set's root, its smallest number, comes first.
                struct Standing {
                    std::int32_t vertex, vertices, firstVertex, lastVertex;
                    bool own;
                };
                Numbers<Standing> standing(count);
                std::vector<std::int32_t> roots;
                std::vector<std::pair<std::int32_t, std::int32_t>>& pairs = shared[j];
                for (int a = 0; a < m_x; ++a) {
                    const std::int32_t ownEnd = lastRow ? start[a + 1] : start[a] + inLower[a];
                    for (std::int32_t v = start[a]; v < start[a + 1]; ++v) {
                        const std::int32_t s = find(v);
                        const std::int32_t vertex = v + shift[a];
                        Standing& of = standing[s];
                        if (s == v) {
                            of = {vertex, 0, -1, -1, v < ownEnd};
                            if (held[v].triangles > 0)
                                roots.push_back(v);
                        }
                        if (v < ownEnd) {
                            sets.Point(vertex, of.vertex);
                            if (of.vertices++ == 0)
                                of.firstVertex = vertex;
                            of.lastVertex = vertex;
                        } else if (s != v) {
                            pairs.emplace_back(of.vertex, vertex);
                        }
                    }
                }
                std::vector<RowSet>& found = rowSets[j];
                found.reserve(roots.size());
                for (std::int32_t s : roots) {
                    const Standing& of = standing[s];
                    const Held& set = held[s];
                    found.push_back({of.vertex, of.own, set.first, set.triangles, of.vertices, set.lastLayer,
                                     of.firstVertex, of.lastVertex, -1, false});
                }
                ++finished;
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
        50, [&] { return finished.load(); }, layers > 0 ? cy : 0);
    if (m_cancelled)
        return true;
    grid.bits.reset();
    Numbers<std::int32_t>().swap(columns);

    SplitIntoPieces(vertices, triangles, cellRows, cy, sets, rowSets, pieces);
    if (m_progress)
        m_progress(100);
    return true;
}

}  // namespace MarchingCubes
