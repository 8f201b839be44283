// A polygon's vertexes (not owned) as the shape of the inner-object search.
#pragma once

#include "FacetMath/fitting/InnerObject.h"

namespace vel {

class FACETMATH_API InnerPolygon : public InnerObject {
 public:
  InnerPolygon(const Vector2* p, unsigned n) : points(p), count(n) {}
  Vector2& supportPoint(Vector2& out, const Vector2& d) const override;
  int symmetryOrder() const override { return 1; }

  const Vector2* points;
  unsigned count;
};

}  // namespace vel
