// Cutting polygons into triangles given as index triples into the vertex array.
//
// The planar entry point triangulates a face with a greedy engine (ear clipping and
// quality-raising diagonal flips) or an optimal one (dynamic programming over all
// triangulations of the vertex sequence). It never rejects a polygon: a caller that
// needs a valid triangulation checks it with the positivity test.
#pragma once

#include "FacetMath/Def.h"
#include "FacetMath/Sets.h"
#include "FacetMath/Vector2.h"
#include "FacetMath/Vector3.h"
#include "FacetMath/VelArray.h"
#include "FacetMath/numeric/MathFunc.h"

// Index triple of the second, namespace-free triangulation entry point.
template <class A, class B, class C>
struct Set3 {
    A a;
    B b;
    C c;
};

namespace vel {

class PolygonRef;
class Polygon3Ref;

enum TriangulationMode { MaxMinTangent = 0, MaxMinArea = 1, MaxPositiveSum = 2, MaxAngleSum = 3 };

using TriangleIndices = Set3<unsigned, unsigned, unsigned>;

// Half-edge of the greedy engine: next semi-rib of its triangle, the semi-rib on
// the other side of its edge (or NONE = 3(n - 2)), the vertex it starts at.
struct SemiRib {
    unsigned next;
    unsigned twin;
    unsigned vertex;
};

// Boundary edge of a region of the convex decomposition.
struct GraphEdge {
    unsigned next;
    unsigned prev;
    unsigned vertex;
    unsigned region;
};

using TriangleQuality = Func3::MathFunc3<double, unsigned, unsigned, unsigned>;
using ScoreReducer = Func2::MathFunc2<double, double, double>;

// Triangulates a closed polygon, taken as counter-clockwise: n - 2 triangles for
// n >= 3 whatever the input (self-intersecting, clockwise or degenerate polygons
// included), none for fewer. False only for a mode outside 0..3, with the output
// untouched.
FACETMATH_API bool triangulate(const PolygonRef& polygon, VelArray<TriangleIndices>& out, TriangulationMode mode,
                               bool optimal = false);
FACETMATH_API bool triangulate(const PolygonRef& polygon, VelArray<::Set3<unsigned, unsigned, unsigned>>& out,
                               TriangulationMode mode, bool optimal = false);

// Whether the greedy triangulation rated by quality (min-reduced) is all positive.
FACETMATH_API bool isPositiveTriangulation(const TriangleQuality& quality, const PolygonRef& polygon);
// Defined for modes 0, 1, 2; undefined for any other mode.
FACETMATH_API Def<bool> checkPositiveTriangulation(const PolygonRef& polygon, TriangulationMode mode);

// One index array per convex part.
FACETMATH_API void splitPolygonToConvexParts(const PolygonRef& polygon, VelArray<VelArray<unsigned>>& out);

// Minimal-area triangulation of a 3D polygon.
FACETMATH_API VelArray<TriangleIndices>& triangulate(const Polygon3Ref& polygon, VelArray<TriangleIndices>& out);
// Strip of triangles between contours p (indices 0..np-1) and q (np..np+nq-1).
FACETMATH_API VelArray<TriangleIndices>& triangulate(const Polygon3Ref& p, const Polygon3Ref& q, bool closed,
                                                     VelArray<TriangleIndices>& out);
FACETMATH_API VelArray<TriangleIndices>& triangulate(const VelArray<Vector3>& p, const VelArray<Vector3>& q,
                                                     bool closed, VelArray<TriangleIndices>& out);

// The raw engines: n - 2 triangles whatever the input, without any validity check.
void triangulateGreedy(const Vector2* p, unsigned n, const TriangleQuality& q, const ScoreReducer& r,
                       VelArray<TriangleIndices>& out);
void triangulateOptimal(const Vector2* p, unsigned n, const TriangleQuality& q, const ScoreReducer& r,
                        VelArray<TriangleIndices>& out);

// True when no two edges of the loop meet other than consecutive edges at their
// shared vertex (no crossing, touching, overlap or repeated point).
bool isSimpleLoop(const Vector2* p, unsigned n);

}  // namespace vel
