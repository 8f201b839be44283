// Closed-form intersections and cuts in the plane: point in polygon, lines,
// segments, circles and ellipses. Undefined results hold 1e300 and status -2.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Figures.h"
#include "FacetMath/Line2.h"
#include "FacetMath/Segment2.h"

namespace vel {

class PolygonRef;

// True when the point lies inside the loop or on its boundary (even-odd rule).
FACETMATH_API bool isInsidePolygon(const PolygonRef& polygon, const Vector2& point);

// Crossing point of two lines; undefined for parallel lines.
FACETMATH_API Def<Vector2> intersectLines(const Line2& l1, const Line2& l2);
// Crossing point of a line with a segment; undefined when both ends lie on one side
// or the segment lies on the line.
FACETMATH_API Def<Vector2> intersectLineSegment(const Line2& line, const Segment2& segment);
// Crossing point of two segments (ends included); undefined for parallel segments.
FACETMATH_API Def<Vector2> intersectSegments(const Segment2& s1, const Segment2& s2);
FACETMATH_API bool isIntersected(const Segment2& s1, const Segment2& s2);

// The part of the segment on the negative side of the line; status -1 when none.
FACETMATH_API Def<Segment2> cutSegment(const Segment2& segment, const Line2& line);
// Both parts; false (outputs untouched) when the line cuts nothing off.
FACETMATH_API bool cutSegment(const Segment2& segment, const Line2& line, Segment2& removed, Segment2& kept);

FACETMATH_API Def<Segment2> intersectCircleLine(const Circle2& circle, const Line2& line);
FACETMATH_API Def<Segment2> intersectCircleSegment(const Circle2& circle, const Segment2& segment);
FACETMATH_API Def<Segment2> intersectEllipseLine(const Ellipse2& ellipse, const Line2& line);
FACETMATH_API Def<Segment2> intersectEllipseSegment(const Ellipse2& ellipse, const Segment2& segment);

// Crossing point of the segment a-b with the line, solving the coordinate along the
// larger normal component from the line equation; sa, sb are the line values of a, b.
Vector2 crossingPoint(const Line2& line, const Vector2& a, const Vector2& b, double sa, double sb);

}  // namespace vel
