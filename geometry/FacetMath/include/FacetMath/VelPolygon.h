// Closed point loops in the plane: PolygonRef views points, VelPolygon owns them.
// Point n - 1 is joined to point 0; counter-clockwise loops have positive area.
#pragma once

#include "FacetMath/Vector2.h"

namespace vel {

struct Conform2;
struct Line2;

class FACETMATH_API PolygonRef {
public:
    PolygonRef() = default;
    PolygonRef(const Vector2* p, unsigned n) : points(p), count(n) {}

    // Signed area; 0 for fewer than three points.
    double area() const;
    // Length of the closed loop; 0 for fewer than two points.
    double perimeter() const;
    // The line of each edge of a counter-clockwise loop, its normal pointing out and
    // both ends of the edge at values <= 0, into count lines; false at the first edge of
    // length 0.
    bool edgeLines(Line2* lines) const;
    // N maps the loop's bounding box onto a box of largest side 1 about the origin, and
    // lines receives the count edge lines of the loop's image; false for no points, a
    // thin or clockwise loop and a box of no size.
    bool unitBoxEdgeLines(Conform2& N, Line2* lines) const;

    const Vector2& operator[](unsigned i) const { return points[i]; }
    const Vector2* begin() const { return points; }
    const Vector2* end() const { return points + count; }

    const Vector2* points = nullptr;
    unsigned count = 0;
};

class FACETMATH_API VelPolygon : public PolygonRef {
public:
    VelPolygon() = default;
    // n points, each (1e300, 1e300); no buffer for 0.
    explicit VelPolygon(unsigned n);
    // n points copied from p (left at 1e300 when p is null).
    VelPolygon(const Vector2* p, unsigned n);
    VelPolygon(const PolygonRef& p);
    VelPolygon(const VelPolygon& p);
    ~VelPolygon();

    VelPolygon& operator=(const PolygonRef& p);
    VelPolygon& operator=(const VelPolygon& p);

    // Nothing when n equals the count; otherwise a fresh buffer of n unset points,
    // the first min(count, n) copied with keep.
    VelPolygon& resize(unsigned n, bool keep);
    // n points from p; a null p or n == 0 empties the polygon.
    VelPolygon& copyFrom(const Vector2* p, unsigned n);

    Vector2* data() { return const_cast<Vector2*>(points); }
    Vector2& operator[](unsigned i) { return data()[i]; }
    const Vector2& operator[](unsigned i) const { return points[i]; }
    Vector2* begin() { return data(); }
    Vector2* end() { return data() + count; }
    const Vector2* begin() const { return points; }
    const Vector2* end() const { return points + count; }
};

FACETMATH_API void swap(VelPolygon& a, VelPolygon& b);

// Twice the signed area of the loop of n points.
FACETMATH_API double doubleSignedArea(const Vector2* points, unsigned n);

}  // namespace vel
