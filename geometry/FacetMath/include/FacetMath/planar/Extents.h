// Measurements of point sets and polygons: axis-aligned extents, widths in a
// direction and their extremes, diameters and minimal widths of convex figures, and
// tests on polygons (convexity, turn count, self-intersection, signed distance).
#pragma once

#include "FacetMath/Conform2.h"
#include "FacetMath/Def.h"
#include "FacetMath/Segment2.h"
#include "FacetMath/Segment3.h"
#include "FacetMath/numeric/MathFunc.h"

namespace vel {

class PolygonRef;
class VelPolygon;
class VelPolyhedron;

// Width of a point set in the direction turned from a base direction by an angle
// in degrees; each evaluation records the indices of the extreme points.
class FACETMATH_API DiameterFunc : public Func1::MathFunc1<double, double> {
public:
    DiameterFunc(const Vector2* p, unsigned n, const Vector2& d) : points(p), count(n), dir(d) {}
    double operator()(double degrees) const override;

    const Vector2* points;
    unsigned count;
    Vector2 dir;
    mutable unsigned iMin = 0, iMax = 0;
};

// a = least coordinates, b = greatest; undefined (all 1e300) for no points.
FACETMATH_API Def<Segment2> dimensions(const Vector2* points, unsigned n);
FACETMATH_API Def<Segment3> dimensions(const Vector3* points, unsigned n);

// Moves the box centre to the origin and scales its longer side to 1.
FACETMATH_API Def<Conform2> standardPosition(const Def<Segment2>& box);
// Applies the standard position of the polygon's own extent to it; returns that transform.
FACETMATH_API Def<Conform2> toStandardPosition(VelPolygon& polygon);

// Width along dir (scaled by its length); iMin/iMax receive the extreme points.
FACETMATH_API double diameterInDirection(const Vector2* points, unsigned n, const Vector2& dir, unsigned& iMin,
                                         unsigned& iMax);
FACETMATH_API double diameterOfPoints(const Vector3* points, unsigned n, const Vector3& dir, unsigned& iMin,
                                      unsigned& iMax);

// Least (greatest) width over dir turned by -range..range degrees, golden-section search.
FACETMATH_API double minDiameter(const Vector2* points, unsigned n, const Vector2& dir, double range, double tol,
                                 Vector2& outDir, unsigned& i1, unsigned& i2);
FACETMATH_API double maxDiameter(const Vector2* points, unsigned n, const Vector2& dir, double range, double tol,
                                 Vector2& outDir, unsigned& i1, unsigned& i2);

// Of a convex counter-clockwise polygon: largest vertex distance, and minimal width.
FACETMATH_API double maxConvexPolygonDiameter(const PolygonRef& polygon, unsigned& i1, unsigned& i2);
FACETMATH_API double minConvexPolygonDiameter(const PolygonRef& polygon, Vector2& dir, unsigned& i1, unsigned& i2);
// Minimal width direction of a convex polyhedron with the projection range lo..hi.
FACETMATH_API bool minConvexPolyhedronDiameter(const VelPolyhedron& polyhedron, Vector3& dir, double& lo, double& hi);

FACETMATH_API bool isConvex(const PolygonRef& polygon);
// Number of turns of the contour: 1 for a simple counter-clockwise loop, -1 clockwise.
FACETMATH_API int loopCount(const PolygonRef& polygon);
// True unless the loop is simple and counter-clockwise.
FACETMATH_API bool isSelfIntersected(const PolygonRef& polygon);
// Signed distance to the contour, negative inside a counter-clockwise loop and near
// reflex vertices; index names the nearest edge's start or the nearest vertex.
FACETMATH_API Def<double> distance(const PolygonRef& polygon, const Vector2& p, unsigned& index, bool& onEdge);

}  // namespace vel
