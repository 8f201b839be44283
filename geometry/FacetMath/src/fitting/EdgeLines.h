// Edge lines of a counter-clockwise polygon with unit normals pointing out of it.
#pragma once

#include <algorithm>
#include <cmath>

#include "FacetMath/Line2.h"
#include "FacetMath/VelPolygon.h"

namespace vel {

// Both ends of each edge get values <= 0; false at a zero-length edge.
inline bool edgeLinesOf(const PolygonRef& poly, Line2* out) {
  const unsigned n = poly.count;
  for (unsigned i = 0; i < n; ++i) {
    const Vector2& p = poly[i];
    const Vector2& q = poly[i + 1 == n ? 0 : i + 1];
    Vector2 d = q - p;
    double len2 = d.qmod();
    if (len2 == 0) return false;
    Vector2 nrm = Vector2(d.y, -d.x) / std::sqrt(len2);
    out[i] = Line2(nrm, -std::max(nrm * p, nrm * q));
  }
  return true;
}

}  // namespace vel
