// Small solids shared by the solid tests.
#pragma once

#include "FacetMath/VelPolyhedron.h"
#include "FacetMath/VelPolygon3.h"
#include "FacetMath/solids/PolyhedronBuilders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace solidtest {

// A polyhedron from vertexes and loops, planes by Newell's method and edges built.
inline vel::VelPolyhedron makeSolid(const std::vector<vel::Vector3>& v, const std::vector<std::vector<unsigned>>& loops)
{
    vel::VelPolyhedron p;
    p.resizeVertexes(unsigned(v.size()), false);
    std::copy(v.begin(), v.end(), p.vertexes);
    p.resizeFaces(unsigned(loops.size()), false);
    for (unsigned f = 0; f < loops.size(); ++f) {
        p.faces[f].copyFrom(loops[f].data(), unsigned(loops[f].size()));
        p.faces[f].calcPlane(p.vertexes);
    }
    p.initEdges();
    return p;
}

// The unit cube [0, 1]^3 with the vertex and face numbering of the section examples.
inline vel::VelPolyhedron unitCube()
{
    return makeSolid({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                     {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
}

// The axis-parallel box between the corners lo and hi.
inline vel::VelPolyhedron box(const vel::Vector3& lo, const vel::Vector3& hi)
{
    vel::VelPolyhedron p;
    vel::makeParallelepiped(p, (hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2);
    vel::translate(p, (lo + hi) / 2);
    return p;
}

// A prism of height h over a counter-clockwise outline in the xy plane.
inline vel::VelPolyhedron prism(const std::vector<std::pair<double, double>>& outline, double h)
{
    const unsigned n = unsigned(outline.size());
    std::vector<vel::Vector3> v;
    for (auto& p : outline)
        v.emplace_back(p.first, p.second, 0.0);
    for (auto& p : outline)
        v.emplace_back(p.first, p.second, h);
    std::vector<std::vector<unsigned>> loops;
    std::vector<unsigned> bottom, top;
    for (unsigned i = 0; i < n; ++i)
        bottom.push_back(n - 1 - i), top.push_back(n + i);
    loops.push_back(bottom);
    loops.push_back(top);
    for (unsigned i = 0; i < n; ++i)
        loops.push_back({i, (i + 1) % n, n + (i + 1) % n, n + i});
    return makeSolid(v, loops);
}

// The same polyhedron with its faces in another order (and edges rebuilt).
inline vel::VelPolyhedron permuteFaces(const vel::VelPolyhedron& p, const std::vector<unsigned>& order)
{
    vel::VelPolyhedron q(p);
    for (unsigned f = 0; f < order.size(); ++f)
        q.faces[f] = p.faces[order[f]];
    q.initEdges();
    return q;
}

// Bumps on a sphere of radius 1: r = 1 + amplitude * sin(thetaWaves * theta) * sin(phiWaves * phi).
struct Bumps {
    double amplitude = 0.25;
    int thetaWaves = 6, phiWaves = 5;
};

// A bumpy sphere on a rings x sectors grid, turned about the x axis and shifted: 2 * rings
// * (sectors - 1) + 2 * sectors triangles, closed, outward, listed in an order shuffled
// by the sizes (meshes from scanners list their triangles in no particular order).
inline vel::VelPolyhedron bumpySphere(unsigned rings, unsigned sectors, double turn, const vel::Vector3& shift,
                                      const Bumps& bumps = Bumps())
{
    std::vector<vel::Vector3> v;
    auto at = [&](double theta, double phi) {
        const double r = 1 + bumps.amplitude * std::sin(bumps.thetaWaves * theta) * std::sin(bumps.phiWaves * phi);
        const double x = r * std::sin(theta) * std::cos(phi), y = r * std::sin(theta) * std::sin(phi),
                     z = r * std::cos(theta);
        return vel::Vector3(x, y * std::cos(turn) - z * std::sin(turn), y * std::sin(turn) + z * std::cos(turn)) +
               shift;
    };
    v.push_back(at(0, 0));
    for (unsigned i = 1; i < rings; ++i)
        for (unsigned j = 0; j < sectors; ++j)
            v.push_back(at(M_PI * i / rings, 2 * M_PI * j / sectors));
    v.push_back(at(M_PI, 0));
    const unsigned south = unsigned(v.size() - 1);
    auto ring = [&](unsigned i, unsigned j) { return 1 + (i - 1) * sectors + j % sectors; };
    std::vector<std::array<unsigned, 3>> t;
    for (unsigned j = 0; j < sectors; ++j) {
        t.push_back({0, ring(1, j), ring(1, j + 1)});
        t.push_back({south, ring(rings - 1, j + 1), ring(rings - 1, j)});
    }
    for (unsigned i = 1; i + 1 < rings; ++i)
        for (unsigned j = 0; j < sectors; ++j) {
            t.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
            t.push_back({ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
        }
    std::shuffle(t.begin(), t.end(), std::mt19937(rings * 1000 + sectors));
    vel::VelPolyhedron p;
    p.resizeVertexes(unsigned(v.size()), false);
    std::copy(v.begin(), v.end(), p.vertexes);
    p.resizeFaces(unsigned(t.size()), false);
    for (unsigned f = 0; f < t.size(); ++f)
        p.faces[f].copyFrom(t[f].data(), 3);
    p.initEdges();
    p.calcPlanes();
    return p;
}

// Unit cubes stacked over a grid to heights[i][j], shifted; every exposed unit square is
// two triangles. Heights that never fall along +i or +j keep the surface a closed
// manifold (no two cubes meet at an edge alone).
inline vel::VelPolyhedron staircaseSolid(const std::vector<std::vector<int>>& heights, const vel::Vector3& shift)
{
    const int n = int(heights.size());
    auto filled = [&](int i, int j, int k) {
        return i >= 0 && j >= 0 && i < n && j < int(heights[size_t(i)].size()) && k >= 0 &&
               k < heights[size_t(i)][size_t(j)];
    };
    std::vector<vel::Vector3> v;
    std::vector<std::vector<unsigned>> loops;
    std::map<std::tuple<int, int, int>, unsigned> index;
    auto vertex = [&](const int* c) {
        const auto key = std::make_tuple(c[0], c[1], c[2]);
        const auto found = index.find(key);
        if (found != index.end())
            return found->second;
        v.push_back(vel::Vector3(c[0], c[1], c[2]) + shift);
        return index[key] = unsigned(v.size() - 1);
    };
    const int dirs[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < int(heights[size_t(i)].size()); ++j)
            for (int k = 0; k < heights[size_t(i)][size_t(j)]; ++k)
                for (const auto& d : dirs) {
                    if (filled(i + d[0], j + d[1], k + d[2]))
                        continue;
                    // The side facing d, counter-clockwise seen from outside.
                    const int axis = d[0] ? 0 : d[1] ? 1 : 2, s = d[0] + d[1] + d[2];
                    const int u = (axis + 1) % 3, w = (axis + 2) % 3;
                    unsigned q[4];
                    for (int c = 0; c < 4; ++c) {
                        const int cc = s > 0 ? c : 3 - c;
                        int p[3] = {i, j, k};
                        p[axis] += s > 0 ? 1 : 0;
                        p[u] += corners[cc][0];
                        p[w] += corners[cc][1];
                        q[c] = vertex(p);
                    }
                    loops.push_back({q[0], q[1], q[2]});
                    loops.push_back({q[0], q[2], q[3]});
                }
    return makeSolid(v, loops);
}

// Random heights over an n x n grid that never fall along +i or +j.
inline std::vector<std::vector<int>> risingHeights(int n, std::mt19937& rng)
{
    std::vector<std::vector<int>> h(size_t(n), std::vector<int>(size_t(n), 1));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int below = std::max(i ? h[size_t(i - 1)][size_t(j)] : 1, j ? h[size_t(i)][size_t(j - 1)] : 1);
            h[size_t(i)][size_t(j)] = below + int(rng() % 3);
        }
    return h;
}

// A closed loop as a canonical sequence: rotated to start at its smallest point.
inline std::vector<vel::Vector3> canonicalLoop(const vel::VelPolygon3& c)
{
    std::vector<vel::Vector3> v(c.begin(), c.end());
    auto less = [](const vel::Vector3& a, const vel::Vector3& b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    };
    std::rotate(v.begin(), std::min_element(v.begin(), v.end(), less), v.end());
    return v;
}

}  // namespace solidtest
