#include "CubeCases.h"

#include <array>
#include <cmath>

namespace MarchingCubes {

namespace {

constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
constexpr int kEnds[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                              {7, 6}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// The six faces, their corners in cyclic order.
constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};

int EdgeBetween(int a, int b)
{
    for (int e = 0; e < 12; ++e)
        if ((kEnds[e][0] == a && kEnds[e][1] == b) || (kEnds[e][0] == b && kEnds[e][1] == a))
            return e;
    return -1;
}

// Whether two cell edges lie on one face of the cell.
bool OnOneFace(int a, int b)
{
    for (const auto& face : kFaces) {
        int found = 0;
        for (int k = 0; k < 4; ++k) {
            const int edge = EdgeBetween(face[k], face[(k + 1) % 4]);
            found += edge == a || edge == b;
        }
        if (found == 2)
            return true;
    }
    return false;
}

using Corners = std::array<size_t, 3>;

// Splits the polygon of the loop's positions first..last (in loop order) into
// triangles whose inner sides never join two edges of one face: such a side
// would lie in the face, where the neighbouring cell may draw the same side,
// and four triangles would meet there. Tries the fan from the first position
// before the others, so a loop that needs no care keeps its plain fan.
bool Split(const std::vector<int>& loop, size_t first, size_t last, std::vector<Corners>& out)
{
    if (last - first < 2)
        return true;
    for (size_t apex = first + 1; apex < last; ++apex) {
        if (apex - first > 1 && OnOneFace(loop[first], loop[apex]))
            continue;
        if (last - apex > 1 && OnOneFace(loop[apex], loop[last]))
            continue;
        const size_t kept = out.size();
        out.push_back({first, apex, last});
        if (Split(loop, first, apex, out) && Split(loop, apex, last, out))
            return true;
        out.resize(kept);
    }
    return false;
}

std::vector<Corners> SplitLoop(const std::vector<int>& loop)
{
    const size_t n = loop.size();
    std::vector<Corners> fan;
    for (size_t start = 0; start < n; ++start) {
        bool usable = true;
        for (size_t k = 2; k + 1 < n && usable; ++k)
            usable = !OnOneFace(loop[start], loop[(start + k) % n]);
        if (!usable)
            continue;
        for (size_t k = 1; k + 1 < n; ++k)
            fan.push_back({start, (start + k) % n, (start + k + 1) % n});
        return fan;
    }
    Split(loop, 0, n - 1, fan);
    return fan;
}

std::vector<int> TrianglesOf(int index)
{
    auto inside = [index](int corner) { return (index >> corner & 1) != 0; };
    // Each crossed edge meets two others, one through each face it lies on.
    std::vector<int> link[12];
    for (const auto& face : kFaces) {
        int edge[4];
        bool crossed[4];
        int count = 0;
        for (int k = 0; k < 4; ++k) {
            edge[k] = EdgeBetween(face[k], face[(k + 1) % 4]);
            crossed[k] = inside(face[k]) != inside(face[(k + 1) % 4]);
            count += crossed[k];
        }
        auto join = [&](int a, int b) {
            link[edge[a]].push_back(edge[b]);
            link[edge[b]].push_back(edge[a]);
        };
        if (count == 2) {
            int a = -1, b = -1;
            for (int k = 0; k < 4; ++k)
                if (crossed[k])
                    (a < 0 ? a : b) = k;
            join(a, b);
        } else if (count == 4) {
            for (int k = 0; k < 4; ++k)
                if (inside(face[k]))
                    join((k + 3) % 4, k);
        }
    }
    std::vector<int> triangles;
    bool used[12] = {};
    for (int start = 0; start < 12; ++start) {
        if (used[start] || link[start].empty())
            continue;
        std::vector<int> loop;
        int previous = -1, current = start;
        while (!used[current]) {
            used[current] = true;
            loop.push_back(current);
            const int next = link[current][0] != previous ? link[current][0] : link[current][1];
            previous = current;
            current = next;
        }
        // Turn the loop so that its normal points from the corners above the
        // iso value towards those below.
        double mid[12][3], normal[3] = {0, 0, 0}, outward[3] = {0, 0, 0};
        for (size_t k = 0; k < loop.size(); ++k) {
            const int a = kEnds[loop[k]][0], b = kEnds[loop[k]][1];
            const int in = inside(a) ? a : b, out = inside(a) ? b : a;
            for (int d = 0; d < 3; ++d) {
                mid[k][d] = (kCorner[a][d] + kCorner[b][d]) / 2.0;
                outward[d] += kCorner[out][d] - kCorner[in][d];
            }
        }
        for (size_t k = 0; k < loop.size(); ++k) {
            const double* p = mid[k];
            const double* q = mid[(k + 1) % loop.size()];
            normal[0] += (p[1] - q[1]) * (p[2] + q[2]);
            normal[1] += (p[2] - q[2]) * (p[0] + q[0]);
            normal[2] += (p[0] - q[0]) * (p[1] + q[1]);
        }
        const bool reversed = normal[0] * outward[0] + normal[1] * outward[1] + normal[2] * outward[2] < 0;
        for (const auto& corners : SplitLoop(loop)) {
            triangles.push_back(loop[corners[0]]);
            triangles.push_back(loop[corners[reversed ? 2 : 1]]);
            triangles.push_back(loop[corners[reversed ? 1 : 2]]);
        }
    }
    return triangles;
}

CubeCases Build()
{
    CubeCases cases;
    for (int index = 0; index < 256; ++index) {
        for (int e = 0; e < 12; ++e)
            if ((index >> kEnds[e][0] & 1) != (index >> kEnds[e][1] & 1))
                cases.edges[index] |= static_cast<std::uint16_t>(1 << e);
        cases.triangles[index] = TrianglesOf(index);
    }
    return cases;
}

}  // namespace

const CubeCases& CubeCases::Get()
{
    static const CubeCases cases = Build();
    return cases;
}

}  // namespace MarchingCubes
