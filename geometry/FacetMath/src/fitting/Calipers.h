// Rotating calipers over the edges of a convex polygon, shared with the box searches.
#pragma once

#include "FacetMath/VelPolygon.h"
#include "FacetMath/numeric/MathFunc.h"

namespace vel {

// One side of the best rectangle lies on a polygon edge; cost(width, height) is
// evaluated for every edge direction and the least wins.
void rectangleByCalipers(const PolygonRef& poly, const Func2::MathFunc2<double, double, double>& cost,
                         Vector2& direction, double& minAlong, double& maxAlong, Vector2& normal, double& base,
                         double& maxAcross);

}  // namespace vel
