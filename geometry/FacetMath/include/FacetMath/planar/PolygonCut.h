// A polygon (either orientation) against a line: the pieces of a line or segment
// inside it, the pieces of the polygon on the negative side of a line, and clipping
// by a convex counter-clockwise polygon as a sequence of such cuts.
#pragma once

#include "FacetMath/Line2.h"
#include "FacetMath/Segment2.h"
#include "FacetMath/VelArray.h"

#include <vector>

namespace vel {

class PolygonRef;
class VelPolygonArray;

// The chords of the line inside the polygon, each from where the boundary passes
// from the negative to the non-negative side; false for fewer than 2 points or a zero normal.
FACETMATH_API bool intersectPolygonLine(const PolygonRef& polygon, const Line2& line, VelArray<Segment2>& segments);
// The pieces of the segment inside the polygon, running along the segment.
FACETMATH_API bool intersectPolygonSegment(const PolygonRef& polygon, const Segment2& segment,
                                           VelArray<Segment2>& segments);
// The pieces of the polygon on the negative side of the line.
FACETMATH_API VelPolygonArray& cutPolygon(const PolygonRef& polygon, const Line2& line, VelPolygonArray& pieces);
// The pieces of polygon inside the convex counter-clockwise polygon convex.
FACETMATH_API VelPolygonArray& intersectPolygonConvexPolygon(const PolygonRef& polygon, const PolygonRef& convex,
                                                             VelPolygonArray& scratch, VelPolygonArray& result);
FACETMATH_API VelPolygonArray& intersectPolygonConvexPolygon(const PolygonRef& polygon, const PolygonRef& convex,
                                                             VelPolygonArray& result);

// The cut behind cutPolygon, into plain point sequences.
void cutLoop(const Vector2* points, unsigned n, const Line2& line, std::vector<std::vector<Vector2>>& pieces);

}  // namespace vel
