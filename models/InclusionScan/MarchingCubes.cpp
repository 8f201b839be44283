#include "MarchingCubes.h"

#include "CubeCases.h"
#include "LowPriorityArena.h"
#include "ScanLog.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <cstring>
#include <string>
#include <mutex>
#include <thread>

namespace MarchingCubes {

namespace {

// Corner offsets and the cell's twelve edges (lower corner, axis) in the classic numbering.
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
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

// Eight bytes at once: a run of eight cells or samples the surface misses is
// passed over in one step.
std::uint64_t Eight(const std::uint8_t* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}
constexpr std::uint64_t kAllInside = 0x0101010101010101ull;

// Calls visit(s, index) for every cell of a layer that the surface crosses,
// its lower corner at s in the planes below and above (x samples a row, cx by
// cy cells) and index its case.
template <class Visit>
void ForEachCrossedCell(const std::uint8_t* below, const std::uint8_t* above, int x, int cx, int cy, Visit&& visit)
{
    const std::uint8_t* in[2] = {below, above};
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i) {
            const size_t s = static_cast<size_t>(j) * x + i;
            if (i + 8 <= cx) {
                const std::uint64_t corners[8] = {
                    Eight(in[0] + s), Eight(in[0] + s + 1), Eight(in[0] + s + x), Eight(in[0] + s + x + 1),
                    Eight(in[1] + s), Eight(in[1] + s + 1), Eight(in[1] + s + x), Eight(in[1] + s + x + 1)};
                std::uint64_t any = 0, all = kAllInside;
                for (std::uint64_t word : corners) {
                    any |= word;
                    all &= word;
                }
                if (any == 0 || all == kAllInside) {
                    i += 7;
                    continue;
                }
            }
            int index = 0;
            for (int c = 0; c < 8; ++c)
                index |= in[kCorner[c][2]][s + static_cast<size_t>(kCorner[c][1]) * x + kCorner[c][0]] << c;
            if (index != 0 && index != 255)
                visit(s, index);
        }
}

long Elapsed(std::chrono::steady_clock::time_point since)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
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

    // Stage 1: which samples lie at or above the iso value and which grid
    // edges the surface crosses, each sample read once.
    std::uint8_t atOrAbove[256];
    for (int value = 0; value < 256; ++value)
        atOrAbove[value] = static_cast<double>(value) >= iso;
    // Every byte of both is written below, so neither is filled beforehand.
    std::unique_ptr<std::uint8_t[]> inside(new std::uint8_t[plane * planes]);
    std::unique_ptr<std::uint8_t[]> crossed(new std::uint8_t[plane * planes]);
    // Per slab and column (a, b): first the slab's crossed edges in that
    // column, then the number of the column's first vertex in the slab.
    std::vector<std::vector<std::int32_t>> slabColumns(slabs);
    std::atomic_long finished{0};
    RunStage(
        [&](const std::function<bool()>& cancelled) {
            tbb::parallel_for(0, planes, [&](int p) {
                if (cancelled())
                    return;
                std::uint8_t* in = &inside[p * plane];
                for (int b = 0; b < m_y; ++b) {
                    std::uint8_t* row = in + static_cast<size_t>(b) * m_x;
                    if (const std::uint8_t* bytes = m_function.GetByteRow(b, firstLayer + p)) {
                        for (int a = 0; a < m_x; ++a)
                            row[a] = atOrAbove[bytes[a]];
                    } else {
                        for (int a = 0; a < m_x; ++a)
                            row[a] = m_function.GetValue(a, b, firstLayer + p) >= iso;
                    }
                }
                ++finished;
            });
            tbb::parallel_for(0, slabs, [&](int slab) {
                std::vector<std::int32_t>& count = slabColumns[slab];
                count.assign(plane, 0);
                for (int p = slabStart(slab); p < slabStart(slab + 1); ++p) {
                    if (cancelled())
                        return;
                    const std::uint8_t* in = &inside[p * plane];
                    const std::uint8_t* above = p + 1 < planes ? in + plane : nullptr;
                    std::uint8_t* edges = &crossed[p * plane];
                    for (int b = 0; b < m_y; ++b)
                        for (int a = 0; a < m_x; ++a) {
                            const size_t s = static_cast<size_t>(b) * m_x + a;
                            // Nine equal samples along the row, and equal to
                            // those beside and above them: no edge crossed.
                            if (above && b + 1 < m_y && a + 9 <= m_x) {
                                const std::uint64_t row = Eight(in + s);
                                if (Eight(in + s + 1) == row && Eight(in + s + m_x) == row && Eight(above + s) == row) {
                                    std::memset(edges + s, 0, 8);
                                    a += 7;
                                    continue;
                                }
                            }
                            const std::uint8_t here = in[s];
                            const std::uint8_t bits = static_cast<std::uint8_t>(
                                (a + 1 < m_x && in[s + 1] != here) | (b + 1 < m_y && in[s + m_x] != here) << 1 |
                                (above && above[s] != here) << 2);
                            edges[s] = bits;
                            count[s] += CrossedCount(bits);
                        }
                    ++finished;
                }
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
    // Whole columns first, walking the slabs' counts in memory order; the
    // columns are then numbered in key order and the slabs stacked up each.
    std::vector<std::int32_t> next(slabs > 0 ? plane : 0, 0);
    for (const auto& count : slabColumns)
        for (size_t s = 0; s < plane; ++s)
            next[s] += count[s];
    std::int64_t numbered = 0;
    for (int a = 0; a < m_x && slabs > 0; ++a)
        for (int b = 0; b < m_y; ++b) {
            std::int32_t& column = next[static_cast<size_t>(b) * m_x + a];
            const std::int32_t inColumn = column;
            column = static_cast<std::int32_t>(numbered);
            numbered += inColumn;
        }
    for (auto& count : slabColumns)
        for (size_t s = 0; s < plane; ++s) {
            const std::int32_t inSlab = count[s];
            count[s] = next[s];
            next[s] += inSlab;
        }
    std::vector<std::int32_t>().swap(next);
    Numbers<float> vertices(static_cast<size_t>(numbered) * 3);
    // Per slab the number of triangle corners, then where the slab's first goes.
    std::vector<size_t> slabTriangles(slabs, 0);
    finished = 0;
    RunStage(
        [&](const std::function<bool()>& cancelled) {
            tbb::parallel_for(0, slabs, [&](int slab) {
                std::vector<std::int32_t> next = slabColumns[slab];
                for (int p = slabStart(slab); p < slabStart(slab + 1); ++p) {
                    if (cancelled())
                        return;
                    const int c = firstLayer + p;
                    const std::uint8_t* edges = &crossed[p * plane];
                    for (int b = 0; b < m_y; ++b)
                        for (int a = 0; a < m_x; ++a) {
                            const size_t column = static_cast<size_t>(b) * m_x + a;
                            if (a + 8 <= m_x && Eight(edges + column) == 0) {
                                a += 7;
                                continue;
                            }
                            if (!edges[column])
                                continue;
                            const double s = m_function.GetValue(a, b, c);
                            const int q[3] = {a, b, c};
                            for (int d = 0; d < kAxes; ++d) {
                                if (!(edges[column] >> d & 1))
                                    continue;
                                int p1[3] = {a, b, c};
                                ++p1[d];
                                const double e = m_function.GetValue(p1[0], p1[1], p1[2]);
                                const float t = static_cast<float>((iso - s) / (e - s));
                                float* vertex = &vertices[static_cast<size_t>(next[column]++) * 3];
                                for (int k = 0; k < 3; ++k) {
                                    const float along = static_cast<float>(q[k]) + (k == d ? t : 0.0f);
                                    vertex[k] = static_cast<float>(static_cast<double>(along) + 0.5);
                                }
                            }
                        }
                    ++finished;
                }
                // The slab's triangles, counted so that stage 3 writes each
                // slab's straight to its place.
                size_t triangles = 0;
                for (int p = slabStart(slab); p < std::min(slabStart(slab + 1), layers); ++p) {
                    if (cancelled())
                        return;
                    ForEachCrossedCell(&inside[p * plane], &inside[(p + 1) * plane], m_x, cx, cy,
                                       [&](size_t, int index) { triangles += cases.triangles[index].size(); });
                }
                slabTriangles[slab] = triangles;
            });
        },
        25, [&] { return finished.load(); }, planes);
    m_function.ReleaseData();

    // Stage 3: the triangles of every cell, in the order of the slabs and of
    // the cells in each, so that their order never depends on the threads;
    // each slab writes from where its triangles start. A slab numbers the
    // edges of its planes again from its first vertex of each column, two
    // planes at once.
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
                Numbers<std::int32_t> first[2] = {Numbers<std::int32_t>(plane), Numbers<std::int32_t>(plane)};
                auto number = [&](int p, Numbers<std::int32_t>& ids) {
                    const std::uint8_t* edges = &crossed[p * plane];
                    for (size_t s = 0; s < plane; ++s) {
                        ids[s] = next[s];
                        next[s] += CrossedCount(edges[s]);
                    }
                };
                std::int32_t* out = triangles.data() + slabTriangles[slab];
                number(slabStart(slab), first[0]);
                for (int p = slabStart(slab); p < std::min(slabStart(slab + 1), layers); ++p) {
                    if (cancelled())
                        return;
                    number(p + 1, first[1]);
                    const std::uint8_t* edges[2] = {&crossed[p * plane], &crossed[(p + 1) * plane]};
                    ForEachCrossedCell(
                        &inside[p * plane], &inside[(p + 1) * plane], m_x, cx, cy, [&](size_t s, int index) {
                            for (int edge : cases.triangles[index]) {
                                const int upper = kEdge[edge][2];
                                const size_t at = s + edgeStart[edge];
                                *out++ = first[upper][at] + CrossedBelow(edges[upper][at], kEdge[edge][3]);
                            }
                        });
                    std::swap(first[0], first[1]);
                    ++finished;
                }
            });
        },
        50, [&] { return finished.load(); }, layers);
    if (m_cancelled)
        return true;
    inside.reset();
    crossed.reset();
    std::vector<std::vector<std::int32_t>>().swap(slabColumns);

    // Stage 4: pieces of triangles joined across shared edges. Within a cell
    // the triangles through a vertex fan out from one loop, and two cells
    // around the vertex's grid edge meet on a face where both see the same
    // segment from it, so triangles that share a vertex are joined across
    // edges too: joining the vertices of each triangle finds the same pieces.
    auto started = std::chrono::steady_clock::now();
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
    inclusionscan::RunInScanArena([&] {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, vertexCount, 1 << 14),
                          [&](const tbb::blocked_range<size_t>& r) {
                              for (size_t v = r.begin(); v < r.end(); ++v)
                                  up[v].store(static_cast<std::int32_t>(v), std::memory_order_relaxed);
                          });
        tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 1 << 13), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t t = r.begin(); t < r.end(); ++t) {
                join(triangles[t * 3], triangles[t * 3 + 1]);
                join(triangles[t * 3], triangles[t * 3 + 2]);
            }
        });
        tbb::parallel_for(tbb::blocked_range<size_t>(0, vertexCount, 1 << 14),
                          [&](const tbb::blocked_range<size_t>& r) {
                              for (size_t v = r.begin(); v < r.end(); ++v)
                                  root[v] = find(static_cast<std::int32_t>(v));
                          });
    });
    up.reset();
    INCLUSIONSCAN_LOG_DEBUG("Incident " + std::to_string(Elapsed(started)));
    started = std::chrono::steady_clock::now();
    // Pieces are numbered in the order of their first triangles. All
    // triangles through a vertex lie in its piece; a vertex without one
    // belongs to none.
    std::vector<std::int32_t> pieceOfRoot(vertexCount, -1);
    std::vector<size_t> verticesIn, trianglesIn;
    for (size_t t = 0; t < count; ++t) {
        std::int32_t& piece = pieceOfRoot[root[triangles[t * 3]]];
        if (piece < 0) {
            piece = static_cast<std::int32_t>(trianglesIn.size());
            trianglesIn.push_back(0);
        }
        ++trianglesIn[piece];
    }
    // From here on root holds each vertex's piece.
    Numbers<std::int32_t>& vertexPiece = root;
    verticesIn.assign(trianglesIn.size(), 0);
    for (size_t v = 0; v < vertexCount; ++v) {
        vertexPiece[v] = pieceOfRoot[root[v]];
        if (vertexPiece[v] >= 0)
            ++verticesIn[vertexPiece[v]];
    }
    INCLUSIONSCAN_LOG_DEBUG("Start cycle " + std::to_string(Elapsed(started)));
    started = std::chrono::steady_clock::now();
    pieces.resize(trianglesIn.size());
    if (pieces.size() == 1 && verticesIn[0] == vertexCount) {
        // One piece holding every vertex: the numbers stay as they are.
        pieces[0].vertices = std::move(vertices);
        pieces[0].triangles = std::move(triangles);
    } else {
        std::vector<std::int32_t>& renumbered = pieceOfRoot;
        for (size_t p = 0; p < pieces.size(); ++p) {
            pieces[p].vertices.resize(verticesIn[p] * 3);
            pieces[p].triangles.resize(trianglesIn[p] * 3);
            verticesIn[p] = 0;
            trianglesIn[p] = 0;
        }
        for (size_t v = 0; v < vertexCount; ++v) {
            if (vertexPiece[v] < 0)
                continue;
            Mesh& mesh = pieces[vertexPiece[v]];
            const size_t at = verticesIn[vertexPiece[v]]++;
            renumbered[v] = static_cast<std::int32_t>(at);
            std::copy(&vertices[v * 3], &vertices[v * 3] + 3, &mesh.vertices[at * 3]);
        }
        for (size_t t = 0; t < count; ++t) {
            const std::int32_t piece = vertexPiece[triangles[t * 3]];
            std::int32_t* corner = &pieces[piece].triangles[trianglesIn[piece]++ * 3];
            for (int k = 0; k < 3; ++k)
                corner[k] = renumbered[triangles[t * 3 + k]];
        }
    }
    INCLUSIONSCAN_LOG_DEBUG("Saving " + std::to_string(Elapsed(started)));
    if (m_progress)
        m_progress(100);
    return true;
}

}  // namespace MarchingCubes
