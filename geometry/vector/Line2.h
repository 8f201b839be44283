// LINE2: the points p with normal . p + c = 0; the normal points out of the figure the line bounds.
#pragma once

#include "Vector2.h"

struct VECTOR_API LINE2 {
    VECTOR2 normal;
    double c;

    LINE2();  // left unset
    LINE2(const VECTOR2& normal, double c);
    // The line through p1 and p2 with the unit normal on the right of the way from p1 to p2,
    // which is the outside of a counter-clockwise polygon.
    LINE2(const VECTOR2& p1, const VECTOR2& p2);
};

// The common point of two lines; (0, 0) for parallel lines.
VECTOR_API VECTOR2 lines_intersect(const LINE2& l1, const LINE2& l2);
