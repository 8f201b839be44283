#include "MarchingCubes.h"

#include "CubeCases.h"
#include "LowPriorityArena.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <map>
#include <mutex>
#include <numeric>
#include <thread>

namespace MarchingCubes {

namespace {

// Corner offsets and the cell's twelve edges (lower corner, axis) in the classic numbering.
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
constexpr int kEdge[12][4] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}, {1, 0, 1, 1},
                              {0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 2}, {1, 0, 0, 2}, {1, 1, 0, 2}, {0, 1, 0, 2}};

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

std::uint64_t CMarchingCubes::Key(int a, int b, int c, int axis) const
{
    return ((static_cast<std::uint64_t>(a) * m_y + b) * m_z + c) * 3 + axis;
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
    const int layers = std::max(0, lastLayer - firstLayer + 1);
    const int cx = std::max(0, m_x - 1), cy = std::max(0, m_y - 1);
    const CubeCases& cases = CubeCases::Get();

    // Stage 1: the case of every cell and the grid edges the surface crosses.
    // Runs cell(layer, i, j, k) over every cell of every layer, layers in parallel.
    auto overCells = [&](int base, auto&& cell) {
        std::atomic_long finished{0};
        RunStage(
            [&](const std::function<bool()>& cancelled) {
                tbb::parallel_for(0, layers, [&](int layer) {
                    if (cancelled())
                        return;
                    for (int j = 0; j < cy; ++j)
                        for (int i = 0; i < cx; ++i)
                            cell(layer, i, j, firstLayer + layer);
                    ++finished;
                });
            },
            base, [&] { return finished.load(); }, layers);
    };
    std::vector<std::vector<std::uint8_t>> caseOf(layers, std::vector<std::uint8_t>(static_cast<size_t>(cx) * cy));
    std::vector<std::vector<std::uint64_t>> crossedOf(layers);
    // Each layer reads its two planes of samples once, not eight times per cell.
    std::vector<std::vector<double>> planesOf(layers);
    overCells(0, [&](int layer, int i, int j, int k) {
        std::vector<double>& planes = planesOf[layer];
        if (planes.empty()) {
            planes.resize(static_cast<size_t>(m_x) * m_y * 2);
            for (int c = 0; c < 2; ++c)
                for (int b = 0; b < m_y; ++b)
                    for (int a = 0; a < m_x; ++a)
                        planes[(static_cast<size_t>(c) * m_y + b) * m_x + a] = m_function.GetValue(a, b, k + c);
        }
        int index = 0;
        for (int c = 0; c < 8; ++c)
            if (planes[(static_cast<size_t>(kCorner[c][2]) * m_y + j + kCorner[c][1]) * m_x + i + kCorner[c][0]] >= iso)
                index |= 1 << c;
        caseOf[layer][static_cast<size_t>(j) * cx + i] = static_cast<std::uint8_t>(index);
        if (i == cx - 1 && j == cy - 1)
            std::vector<double>().swap(planes);
        for (int e = 0; e < 12; ++e)
            if (cases.edges[index] & (1 << e))
                crossedOf[layer].push_back(Key(i + kEdge[e][0], j + kEdge[e][1], k + kEdge[e][2], kEdge[e][3]));
    });
    std::vector<std::uint64_t> crossed;
    for (auto& keys : crossedOf) {
        crossed.insert(crossed.end(), keys.begin(), keys.end());
        std::vector<std::uint64_t>().swap(keys);
    }
    std::sort(crossed.begin(), crossed.end());
    crossed.erase(std::unique(crossed.begin(), crossed.end()), crossed.end());

    // Stage 2: one vertex per crossed edge, numbered in key order.
    std::vector<float> vertices(crossed.size() * 3);
    std::atomic_long placed{0};
    RunStage(
        [&](const std::function<bool()>& cancelled) {
            tbb::parallel_for(size_t(0), crossed.size(), [&](size_t v) {
                if (cancelled())
                    return;
                const std::uint64_t key = crossed[v];
                const int d = static_cast<int>(key % 3);
                const int c = static_cast<int>((key / 3) % m_z);
                const int b = static_cast<int>((key / 3 / m_z) % m_y);
                const int a = static_cast<int>(key / 3 / m_z / m_y);
                int p[3] = {a, b, c};
                const double s = m_function.GetValue(a, b, c);
                ++p[d];
                const double e = m_function.GetValue(p[0], p[1], p[2]);
                const float t = static_cast<float>((iso - s) / (e - s));
                const int q[3] = {a, b, c};
                for (int k = 0; k < 3; ++k) {
                    const float along = static_cast<float>(q[k]) + (k == d ? t : 0.0f);
                    vertices[v * 3 + k] = static_cast<float>(static_cast<double>(along) + 0.5);
                }
                ++placed;
            });
        },
        25, [&] { return placed.load(); }, static_cast<long>(crossed.size()));
    m_function.ReleaseData();

    // Stage 3: the triangles of every cell, gathered layer by layer so that
    // their order never depends on the threads.
    auto vertexOf = [&](std::uint64_t key) {
        return static_cast<std::int32_t>(std::lower_bound(crossed.begin(), crossed.end(), key) - crossed.begin());
    };
    std::vector<std::vector<std::int32_t>> trianglesOf(layers);
    overCells(50, [&](int layer, int i, int j, int k) {
        for (int edge : cases.triangles[caseOf[layer][static_cast<size_t>(j) * cx + i]])
            trianglesOf[layer].push_back(
                vertexOf(Key(i + kEdge[edge][0], j + kEdge[edge][1], k + kEdge[edge][2], kEdge[edge][3])));
    });
    if (m_cancelled)
        return true;
    std::vector<std::vector<std::uint8_t>>().swap(caseOf);
    std::vector<std::int32_t> triangles;
    for (auto& part : trianglesOf) {
        triangles.insert(triangles.end(), part.begin(), part.end());
        std::vector<std::int32_t>().swap(part);
    }

    // Stage 4: pieces of triangles joined across shared edges.
    auto started = std::chrono::steady_clock::now();
    std::cout << "Bones" << std::endl;
    const size_t count = triangles.size() / 3;
    // Triangles that share an edge meet in runs of equal edge keys.
    std::vector<std::pair<std::uint64_t, std::int32_t>> sides;
    sides.reserve(count * 3);
    for (size_t t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k) {
            std::uint64_t a = static_cast<std::uint32_t>(triangles[t * 3 + k]);
            std::uint64_t b = static_cast<std::uint32_t>(triangles[t * 3 + (k + 1) % 3]);
            if (a > b)
                std::swap(a, b);
            sides.emplace_back((a << 32) | b, static_cast<std::int32_t>(t));
        }
    std::sort(sides.begin(), sides.end());
    std::cout << "Incident " << Elapsed(started) << std::endl;
    started = std::chrono::steady_clock::now();
    std::vector<std::int32_t> root(count);
    std::iota(root.begin(), root.end(), 0);
    auto find = [&](std::int32_t t) {
        while (root[t] != t)
            t = root[t] = root[root[t]];
        return t;
    };
    for (size_t s = 1; s < sides.size(); ++s)
        if (sides[s].first == sides[s - 1].first) {
            const std::int32_t a = find(sides[s].second), b = find(sides[s - 1].second);
            if (a != b)
                root[std::max(a, b)] = std::min(a, b);
        }
    std::vector<std::pair<std::uint64_t, std::int32_t>>().swap(sides);
    // Pieces are numbered in the order of their first triangles; a vertex
    // reached from two pieces belongs to the later one.
    std::vector<std::int32_t> pieceOf(count, -1);
    std::vector<std::int32_t> vertexPiece(vertices.size() / 3, -1);
    int piecesFound = 0;
    for (size_t t = 0; t < count; ++t) {
        const std::int32_t r = find(static_cast<std::int32_t>(t));
        pieceOf[t] = r == static_cast<std::int32_t>(t) ? piecesFound++ : pieceOf[r];
    }
    for (size_t t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k)
            vertexPiece[triangles[t * 3 + k]] = std::max(vertexPiece[triangles[t * 3 + k]], pieceOf[t]);
    std::cout << "Start cycle " << Elapsed(started) << std::endl;
    started = std::chrono::steady_clock::now();
    pieces.resize(piecesFound);
    std::vector<std::int32_t> renumbered(vertexPiece.size(), -1);
    for (size_t v = 0; v < vertexPiece.size(); ++v) {
        if (vertexPiece[v] < 0)
            continue;
        Mesh& mesh = pieces[vertexPiece[v]];
        renumbered[v] = static_cast<std::int32_t>(mesh.vertices.size() / 3);
        mesh.vertices.insert(mesh.vertices.end(), &vertices[v * 3], &vertices[v * 3] + 3);
    }
    for (size_t t = 0; t < count; ++t) {
        Mesh& mesh = pieces[pieceOf[t]];
        std::int32_t c[3];
        bool usable = true;
        for (int k = 0; k < 3; ++k) {
            const std::int32_t v = triangles[t * 3 + k];
            usable = usable && vertexPiece[v] == pieceOf[t];
            c[k] = renumbered[v];
        }
        if (usable && c[0] != c[1] && c[1] != c[2] && c[0] != c[2])
            mesh.triangles.insert(mesh.triangles.end(), c, c + 3);
    }
    std::cout << "Saving " << Elapsed(started) << std::endl;
    if (m_progress)
        m_progress(100);
    return true;
}

}  // namespace MarchingCubes
