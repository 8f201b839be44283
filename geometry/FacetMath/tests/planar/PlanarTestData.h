// Shared inputs and small helpers of the planar tests: fixed shapes, seeded random
// polygons, and views and areas of point lists.
#pragma once

#include "FacetMath/Vector2.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolygonArray.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace planar_test {

using Points = std::vector<vel::Vector2>;

inline Points square(double s = 1) { return {{0, 0}, {s, 0}, {s, s}, {0, s}}; }
inline Points lShape() { return {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}; }
inline Points bowTie() { return {{0, 0}, {1, 1}, {1, 0}, {0, 1}}; }
// A ring strip bent through 370 degrees: one turn, all-positive ear-clipped
// triangles, yet its end lies over its start.
inline Points curledStrip()
{
    Points p;
    const double step = 370.0 / 7 * 0.017453292519943295;
    for (int k = 0; k <= 7; ++k)
        p.emplace_back(2 * std::cos(k * step), 2 * std::sin(k * step));
    for (int k = 7; k >= 0; --k)
        p.emplace_back(0.6 * std::cos(k * step), 0.6 * std::sin(k * step));
    return p;
}
// A polygon's points, and an index array's entries, as plain vectors.
inline Points points(const vel::VelPolygon& p) { return Points(p.begin(), p.end()); }
inline std::vector<unsigned> indices(const vel::VelArray<unsigned>& a)
{
    return std::vector<unsigned>(a.begin(), a.end());
}

inline Points reversed(Points p) { return Points(p.rbegin(), p.rend()); }
inline Points moved(Points p, double dx, double dy, double scale = 1)
{
    for (vel::Vector2& v : p)
        v = vel::Vector2(v.x * scale + dx, v.y * scale + dy);
    return p;
}
inline vel::PolygonRef view(const Points& p) { return vel::PolygonRef(p.data(), unsigned(p.size())); }

inline double totalArea(const vel::VelPolygonArray& a)
{
    double s = 0;
    for (unsigned i = 0; i < a.count; ++i)
        s += a[i].area();
    return s;
}

// Star-shaped counter-clockwise polygon around the origin: one jittered angle per
// sector of 2pi/n (so every gap is below pi), random radii in [rmin, 1].
inline Points starPolygon(std::mt19937& rng, unsigned n, double rmin = 0.2)
{
    std::uniform_real_distribution<double> jitter(0, 0.9), radius(rmin, 1);
    Points p;
    for (unsigned i = 0; i < n; ++i) {
        const double a = (i + jitter(rng)) * 6.283185307179586 / n;
        const double r = radius(rng);
        p.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return p;
}

// Star polygon snapped to an integer grid: collinear runs, vertices on the lines of
// other edges and repeated points appear often. May be non-simple.
inline Points gridStarPolygon(std::mt19937& rng, unsigned n, int grid = 8)
{
    Points p = starPolygon(rng, n, 0.3);
    for (vel::Vector2& v : p) {
        v.x = std::round(v.x * grid);
        v.y = std::round(v.y * grid);
    }
    return p;
}

// Points in the unit square, some repeated and some on a common line.
inline Points randomPoints(std::mt19937& rng, unsigned n, bool degenerate)
{
    std::uniform_real_distribution<double> u(-1, 1);
    Points p;
    for (unsigned i = 0; i < n; ++i) {
        if (degenerate && i % 7 == 3 && !p.empty()) {
            p.push_back(p[rng() % p.size()]);
        } else if (degenerate && i % 5 == 1) {
            const double t = u(rng);
            p.emplace_back(t, 0.5 * t + 0.25);
        } else {
            p.emplace_back(u(rng), u(rng));
        }
    }
    return p;
}

}  // namespace planar_test
