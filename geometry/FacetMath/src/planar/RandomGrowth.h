// The two drawing loops of the random polygons, over any point generator. A generator
// repeats its sequence after `period` draws; a loop whose outcome depends only on where
// in that sequence it stands never ends once it has gone through a whole period without
// success, so the loops give up there and say so.
#pragma once

#include "FacetMath/Segment2.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Hull2.h"
#include "FacetMath/planar/Intersect2.h"

namespace vel::detail {

// Grows the convex polygon by points of gen that fall outside it, taking its hull again
// after each, until it has n corners; false after `period` draws in a row inside it.
template <class Gen>
bool growConvexPolygon(VelPolygon& polygon, unsigned n, Gen& gen, unsigned long long period)
{
    unsigned long long missed = 0;
    while (polygon.count < n) {
        if (missed == period)
            return false;
        const Vector2 p = gen();
        if (isInsidePolygon(polygon, p)) {
            ++missed;
            continue;
        }
        missed = 0;
        polygon.resize(polygon.count + 1, true);
        polygon[polygon.count - 1] = p;
        convexHull_MN(polygon);
    }
    return true;
}

// Draws loops of n points of gen into P, each dropped at its first crossing of an
// earlier edge, until one closes without a crossing; false after `period` loops in vain.
template <class Gen>
bool drawSimpleLoop(Vector2* P, unsigned n, Gen& gen, unsigned long long period)
{
    auto crossing = [P](unsigned a, unsigned b, unsigned j) {
        return isIntersected(Segment2(P[j], P[j + 1]), Segment2(P[a], P[b]));
    };
    for (unsigned long long loops = 0; loops < period; ++loops) {
        bool simple = true;
        for (unsigned i = 0; i < n && simple; ++i) {
            P[i] = gen();
            for (unsigned j = 0; i >= 3 && j + 3 <= i && simple; ++j)
                simple = !crossing(i - 1, i, j);
        }
        for (unsigned j = 1; j + 3 <= n && simple; ++j)
            simple = !crossing(n - 1, 0, j);
        if (simple)
            return true;
    }
    return false;
}

}  // namespace vel::detail
