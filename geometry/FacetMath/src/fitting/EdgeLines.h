// Edge lines of a counter-clockwise polygon with unit normals pointing out of it.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "FacetMath/Line2.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Extents.h"

namespace vel {

// Both ends of each edge get values <= 0; false at a zero-length edge.
inline bool edgeLinesOf(const PolygonRef& poly, Line2* out)
{
    const unsigned n = poly.count;
    for (unsigned i = 0; i < n; ++i) {
        const Vector2& p = poly[i];
        const Vector2& q = poly[i + 1 == n ? 0 : i + 1];
        Vector2 d = q - p;
        double len2 = d.qmod();
        if (len2 == 0)
            return false;
        Vector2 nrm = Vector2(d.y, -d.x) / std::sqrt(len2);
        out[i] = Line2(nrm, -std::max(nrm * p, nrm * q));
    }
    return true;
}

// The polygon scaled into a box of largest side 1 about the origin: x' = s x + h.
struct UnitBox {
    double s = 0;
    Vector2 h;
    std::vector<Line2> lines;
};

inline bool unitBoxEdgeLines(const PolygonRef& poly, UnitBox& box)
{
    Def<Segment2> dim = dimensions(poly.points, poly.count);
    if (!dim)
        return false;
    double w = dim.value.b.x - dim.value.a.x, hgt = dim.value.b.y - dim.value.a.y;
    double area = doubleSignedArea(poly.points, poly.count) / 2;
    if (w * 1e-9 * hgt > area)
        return false;  // thin or clockwise
    double e = std::max(w, hgt);
    if (e == 0)
        return false;
    box.s = 1 / e;
    box.h = Vector2(-(dim.value.a.x + dim.value.b.x) / (2 * e), -(dim.value.a.y + dim.value.b.y) / (2 * e));
    std::vector<Vector2> q(poly.count);
    for (unsigned i = 0; i < poly.count; ++i)
        q[i] = poly[i] * box.s + box.h;
    box.lines.resize(poly.count);
    return edgeLinesOf(PolygonRef(q.data(), poly.count), box.lines.data());
}

}  // namespace vel
