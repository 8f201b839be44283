// Small solids shared by the solid tests.
#pragma once

#include "FacetMath/VelPolyhedron.h"
#include "FacetMath/VelPolygon3.h"

#include <algorithm>
#include <cmath>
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
