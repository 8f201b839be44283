/*
 * Builds lines from a normal or from two points, and finds the crossing of two lines by Cramer's
 * rule.
 */
#include "Line2.h"

LINE2::LINE2() {}

LINE2::LINE2(const VECTOR2& normal_, double c_) : normal(normal_), c(c_) {}

// c is computed from normal, so normal must stay declared first in the struct.
LINE2::LINE2(const VECTOR2& p1, const VECTOR2& p2)
    : normal(VECTOR2(p2.y - p1.y, p1.x - p2.x).fix(1.0)), c(-(normal | p1))
{
}

VECTOR2 lines_intersect(const LINE2& l1, const LINE2& l2)
{
    const double det = l1.normal.x * l2.normal.y - l2.normal.x * l1.normal.y;
    if (det == 0)
        return getZeroVector2();
    // The lines x = 2 (normal (1, 0), c = -2) and y = 3 (normal (0, 1), c = -3) have det 1 and
    // give (2, 3).
    return VECTOR2((l1.normal.y * l2.c - l2.normal.y * l1.c) / det, (l1.c * l2.normal.x - l2.c * l1.normal.x) / det);
}
