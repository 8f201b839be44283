#include "CubeCases.h"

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
        for (size_t k = 1; k + 1 < loop.size(); ++k) {
            triangles.push_back(loop[0]);
            triangles.push_back(loop[reversed ? k + 1 : k]);
            triangles.push_back(loop[reversed ? k : k + 1]);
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
