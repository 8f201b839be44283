#include "FacetMath/fitting/InnerPolygon.h"

namespace vel {

Vector2& InnerPolygon::supportPoint(Vector2& out, const Vector2& d) const {
  unsigned best = 0;
  for (unsigned i = 1; i < count; ++i)
    if (d * points[i] > d * points[best]) best = i;
  out = count ? points[best] : Vector2(0, 0);
  return out;
}

}  // namespace vel
