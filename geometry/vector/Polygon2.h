// POLYGON2 and the polygon routines of the vector library: convexity, signed area and
// ear clipping of a simple counter-clockwise polygon.
#pragma once

#include "Triangle2.h"

// A polygon given by its edge lines in order around it. The library builds no edge list;
// it only reads the one a caller hands over.
struct POLYGON2 {
    LINE2* edges = nullptr;
    int count = 0;
};

// 1 when the edge normals turn consistently counter-clockwise, else 0.
VECTOR_API int is_convex(const POLYGON2& polygon);

// Signed area: positive for a counter-clockwise polygon.
VECTOR_API double polygonArea(const VECTOR2* points, int count);

// Writes the triangles of a counter-clockwise simple polygon to out (room for count - 2)
// and returns their number. A clockwise polygon yields none.
VECTOR_API int threeangulation(TRIANGLE2* out, const VECTOR2* points, int count);
