// Planar regions represented only by their boundaries: sets of directed segments,
// outer boundaries counter-clockwise and holes clockwise. Segments are chained into
// contours, clipped by contours, and the boundaries of intersections, differences and
// unions of two contours are formed; sets of outer and hole contours become simple
// contours by joining each hole into its outer contour.
//
// Two points match when both coordinates differ by less than 1e-9; a segment whose
// ends match has zero length.
#pragma once

#include "FacetMath/KelpList.h"
#include "FacetMath/Segment2.h"

// A directed segment that is also a list item; new ones hold the unset value 1e300.
class FACETMATH_API Otrezok : public SL::KelpItem, public vel::Segment2 {
public:
    Otrezok() = default;
    Otrezok(const vel::Vector2& a_, const vel::Vector2& b_) : vel::Segment2(a_, b_) {}
};

// A list of segments; it owns them.
class FACETMATH_API OList : public SL::List<Otrezok> {};
// A list holding one closed contour: each segment ends where the next begins.
class FACETMATH_API ZOList : public OList {};
// A list of contours.
class FACETMATH_API ZOListList : public SL::List<ZOList> {};

// Whether the two segments lie on one line (cross products below 1e-9, in squared units).
FACETMATH_API bool collinearSegments(const vel::Segment2& s, const vel::Segment2& o);
// Squared distance from p to the contour, negative inside a counter-clockwise contour.
FACETMATH_API double signedDistanceSquared(const OList& contour, const vel::Vector2& p);
// Moves all segments of source into target; zero-length ones are deleted and overlaps
// of collinear segments running in opposite directions cancel.
FACETMATH_API void addCancelling(OList& target, OList& source);
// Chains segments taken out of source into one closed contour.
FACETMATH_API void extractContour(OList& source, OList& contour);
// Chords inside the contour of the line X*y - Y*x + Z = 0, ordered along (X, Y).
FACETMATH_API void lineChords(const OList& contour, double X, double Y, double Z, OList& out);
// Inserts the parts of s inside the contour after out's current item.
FACETMATH_API void clipSegment(const OList& contour, const vel::Segment2& s, OList& out);
FACETMATH_API void intersectContours(const OList& c1, const OList& c2, OList& out);
FACETMATH_API void subtractContours(const OList& c1, const OList& c2, OList& out);
FACETMATH_API void uniteContours(const OList& c1, const OList& c2, OList& out);
// Exchanges the ends of every segment and reverses the list's order.
FACETMATH_API void reverseList(OList& list);
// Deletes segments from the end or appends unset ones until the list has n.
FACETMATH_API void resizeList(OList& list, unsigned n);
// Joins hole l2 into outer contour l1 at r (of l1) and m (of l2); l2 keeps the piece
// cut off between them, or is left empty.
FACETMATH_API void joinHole(OList& l1, OList& l2, Otrezok* r, Otrezok* m);
// Consumes source and appends simple closed contours to out.
FACETMATH_API void buildFaceContours(ZOListList& out, OList& source);
