// Plane-geometry primitives: segments and rays over VECTOR2, polygon measures, point
// tests and intersections of segments, rays and contours. Pure functions with fixed
// absolute tolerances (1e-10 unless a function says otherwise).
#pragma once

#include "Vector2.h"

#include <vector>

class CContour2d;
class IPolygon2d;

constexpr double kGeometryPi = 3.14159265358979;

struct Segment2d {
    VECTOR2 start{0, 0}, end{0, 0};

    Segment2d() = default;
    Segment2d(const VECTOR2& s, const VECTOR2& e) : start(s), end(e) {}
    bool IsDegenerate() const;
};

struct Ray2d {
    VECTOR2 origin{0, 0}, direction{0, 0};

    Ray2d() = default;
    // The direction is made unit length unless it is shorter than 1e-10.
    Ray2d(const VECTOR2& origin, const VECTOR2& direction);
    bool IsValid() const;
    VECTOR2 PointAt(double t) const { return origin + direction * t; }
};

struct ContourHit2d {
    VECTOR2 point;
    int edge;  // the contour edge from point edge to point (edge + 1) mod count
};

// 0 above 0.9999999999, pi below -0.9999999999, else the arc cosine.
double SafeAcos(double c);

// Positive for a counter-clockwise ring (y up); 0 for fewer than 3 points.
double PolygonSignedArea(const IPolygon2d& polygon);
double PolygonArea(const IPolygon2d& polygon);
// The area centroid; one point itself, two their midpoint, none the largest double
// twice, a ring of (nearly) zero area its first point.
VECTOR2 PolygonCentroid(const IPolygon2d& polygon);
double PolygonSignedArea(const std::vector<VECTOR2>& points);
VECTOR2 PolygonCentroid(const std::vector<VECTOR2>& points);

// Whether p and q lie on the same side of the line through a and b (or on it).
bool SameSideOfLine(const double& px, const double& py, const double& qx, const double& qy, const double& ax,
                    const double& ay, const double& bx, const double& by);
// Convexity of the ring of n points, given as x[1..n] and y[1..n]; cubic in n.
bool IsConvexPolygon(int n, const double* x, const double* y);
// Indices of the queries strictly inside the ring (non-zero winding number) into
// inside; returns their number. A ring given closed is taken as it is.
int PointsInPolygon(const std::vector<VECTOR2>& polygon, const std::vector<VECTOR2>& queries, std::vector<int>& inside);

double DistancePointSegment(const Segment2d& s, const VECTOR2& p);
// kind: 1 at an end, 2 strictly inside. A tolerance <= 0 means 1e-10.
bool PointOnSegment(const Segment2d& s, const VECTOR2& p, int* kind, double tolerance);
// 0 failure, 1 collinear overlap (point = start of the overlap), 2 no contact, 3 one
// common point.
int IntersectSegments(const Segment2d& a, const Segment2d& b, VECTOR2* point);
bool IntersectSegmentContour(const Segment2d& s, const CContour2d& contour, std::vector<VECTOR2>& points);

bool AreParallel(const Ray2d& a, const Ray2d& b);
// False when the direction is too short to decide; *on tells whether p is on the ray.
bool PointOnRay(const Ray2d& r, const VECTOR2& p, bool* on);
bool SolveRayParameters(const Ray2d& a, const Ray2d& b, double t[2]);
bool IntersectRays(const Ray2d& a, const Ray2d& b, bool* hit, VECTOR2* point);
// kind: 0 none, 1 crossing, 2 the segment's start on the ray, 3 its end, 4 collinear.
bool IntersectRaySegment(const Ray2d& r, const Segment2d& s, VECTOR2* point, int* kind);
// The crossings of a ray with a contour, overlaps reduced to single hits.
bool IntersectRayContour(const Ray2d& r, const CContour2d& contour, std::vector<ContourHit2d>& hits);
