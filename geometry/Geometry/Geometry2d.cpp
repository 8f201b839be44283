/*
 * Measures polygons and intersects segments, rays and contours in the plane. Segment queries are
 * turned into rays with unit directions, so ray parameters are lengths; parallel pairs are settled
 * by projection or point tests, and the others go through SolveRayParameters to the 2x2
 * least-squares solver. IntersectRayContour runs IntersectRaySegment on each edge and merges the
 * results, and IntersectSegmentContour filters those. The boolean result of the intersection
 * functions says whether the question could be decided, while contact is reported through the
 * output arguments.
 */
#include "Geometry2d.h"

#include "Contour.h"
#include "DenseSolvers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kEps = 1e-10;
// Angles above this count as anti-parallel; deliberately a little below pi.
constexpr double kAntiParallel = 3.14159265348979;

std::vector<VECTOR2> PointsOf(const IPolygon2d& polygon)
{
    std::vector<VECTOR2> points;
    const int n = polygon.GetCount();
    points.reserve(std::max(n, 0));
    for (int i = 0; i < n; ++i)
        points.push_back(*polygon.GetPoint(i));
    return points;
}

}  // namespace

bool Segment2d::IsDegenerate() const { return (start - end).abs() < kEps; }

Ray2d::Ray2d(const VECTOR2& o, const VECTOR2& d) : origin(o), direction(d)
{
    // A direction that is too short is stored unscaled, which is how IsValid can tell later that
    // the ray has none.
    const double length = d.abs();
    if (!(length < kEps))
        direction = d / length;
}

bool Ray2d::IsValid() const { return direction.abs() > kEps; }

double SafeAcos(double c)
{
    // The cut-offs also absorb dot products that rounding pushes just past 1 or -1, where acos
    // would give NaN.
    if (c > 0.9999999999)
        return 0;
    if (c < -0.9999999999)
        return kGeometryPi;
    return std::acos(c);
}

double PolygonSignedArea(const std::vector<VECTOR2>& p)
{
    const int n = static_cast<int>(p.size());
    if (n < 3)
        return 0;
    double sum = 0;
    // Adding n - 1 instead of subtracting 1 keeps the index of the previous point from going
    // negative at i = 0. The square (0,0), (2,0), (2,2), (0,2) sums to 0 + 4 + 4 + 0, so its area
    // is 4.
    for (int i = 0; i < n; ++i)
        sum += p[i].x * (p[(i + 1) % n].y - p[(i + n - 1) % n].y);
    return sum / 2;
}

double PolygonSignedArea(const IPolygon2d& polygon) { return PolygonSignedArea(PointsOf(polygon)); }

double PolygonArea(const IPolygon2d& polygon) { return std::fabs(PolygonSignedArea(polygon)); }

VECTOR2 PolygonCentroid(const std::vector<VECTOR2>& p)
{
    const int n = static_cast<int>(p.size());
    if (n <= 0)
        return VECTOR2(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    if (n == 1)
        return p[0];
    if (n == 2)
        return (p[0] + p[1]) / 2;
    const double area = PolygonSignedArea(p);
    // The sums below are divided by the area, so a flat ring has to leave here.
    if (std::fabs(area) < kEps)
        return p[0];
    double x = 0, y = 0;
    for (int i = 0; i < n; ++i) {
        const VECTOR2& a = p[i];
        const VECTOR2& b = p[(i + 1) % n];
        const double c = a.x * b.y - b.x * a.y;
        x += (a.x + b.x) * c;
        y += (a.y + b.y) * c;
    }
    // The area keeps its sign: for a clockwise ring both the sums and the divisor are negative,
    // and the centroid comes out the same.
    return VECTOR2(x / (6 * area), y / (6 * area));
}

VECTOR2 PolygonCentroid(const IPolygon2d& polygon) { return PolygonCentroid(PointsOf(polygon)); }

bool SameSideOfLine(const double& px, const double& py, const double& qx, const double& qy, const double& ax,
                    const double& ay, const double& bx, const double& by)
{
    if (ax != bx) {
        // Height of a point above the line at its own x. For the line through (0,0) and (2,2), the
        // point (0,1) gives 1 and (2,0) gives -2; the negative product puts them on opposite
        // sides.
        auto offset = [&](double rx, double ry) { return (rx - ax) * (ay - by) / (bx - ax) + (ry - ay); };
        return offset(px, py) * offset(qx, qy) >= -1e-8;
    }
    // A vertical line has no height at a given x, so horizontal distances are compared; ax and bx
    // are equal here.
    return (px - ax) * (qx - bx) >= -1e-8;
}

// Each edge line must have all other vertices on one side, tested pair by pair. Both arrays need n
// + 1 readable entries, because slot 0 is copied before it is overwritten.
bool IsConvexPolygon(int n, const double* x, const double* y)
{
    // Index 0 repeats point n, so that the edge 0 -> 1 is the closing edge.
    std::vector<double> xs(x, x + n + 1), ys(y, y + n + 1);
    xs[0] = x[n];
    ys[0] = y[n];
    for (int e = 0; e < n; ++e)
        for (int j = 0; j < n; ++j)
            for (int k = j + 1; k <= n; ++k) {
                // The edge's own ends lie on its line and say nothing about sides.
                if (j == e || j == e + 1 || k == e || k == e + 1)
                    continue;
                if (!SameSideOfLine(xs[k], ys[k], xs[j], ys[j], xs[e], ys[e], xs[e + 1], ys[e + 1]))
                    return false;
            }
    return true;
}

int PointsInPolygon(const std::vector<VECTOR2>& polygon, const std::vector<VECTOR2>& queries, std::vector<int>& inside)
{
    // Works on a copy that ends with its first point, so edge w always runs from ring[w] to ring[w
    // + 1] and the loops need no modulus.
    std::vector<VECTOR2> ring(polygon);
    if (!ring.empty() && (ring.back() - ring.front()).abs() > kEps)
        ring.push_back(ring.front());
    if (ring.size() < 3)
        return 0;
    const size_t m = ring.size() - 1;
    double minX = 1e10, minY = 1e10, maxX = -1e10, maxY = -1e10;
    std::vector<VECTOR2> edges;
    edges.reserve(m);
    for (size_t w = 0; w < m; ++w) {
        minX = std::min(minX, ring[w].x);
        maxX = std::max(maxX, ring[w].x);
        minY = std::min(minY, ring[w].y);
        maxY = std::max(maxY, ring[w].y);
        edges.push_back(ring[w + 1] - ring[w]);
    }
    inside.clear();
    for (size_t i = 0; i < queries.size(); ++i) {
        const VECTOR2& q = queries[i];
        // Cheap rejection by the bounding box before the walk over the edges.
        if (q.x < minX || q.x > maxX || q.y < minY || q.y > maxY)
            continue;
        int winding = 0;
        for (size_t w = 0; w < m; ++w) {
            const VECTOR2 d = q - ring[w];
            // Rising edges include their lower end and exclude the upper one, and falling edges do
            // the same. A vertex level with the query is thus counted once where two rising edges
            // meet, and horizontal edges do not count.
            if (ring[w].y <= q.y) {
                if (ring[w + 1].y > q.y && (edges[w] & d) > 0)
                    ++winding;
            } else if (ring[w + 1].y <= q.y && (edges[w] & d) < 0) {
                --winding;
            }
        }
        if (winding != 0)
            inside.push_back(static_cast<int>(i));
    }
    return static_cast<int>(inside.size());
}

double DistancePointSegment(const Segment2d& s, const VECTOR2& p)
{
    if (s.IsDegenerate())
        return (p - s.start).abs();
    const VECTOR2 d = s.end - s.start;
    // Scaled projection onto the segment: 0 at the start, dd at the end. With d = (4,0) and p -
    // start = (1,3), a is 4 and dd is 16, so the closest point lies a quarter along and the
    // distance is 3.
    const double a = (p - s.start) | d;
    const double dd = d | d;
    VECTOR2 closest = s.start;
    if (a > 0)
        closest = dd <= a ? s.end : s.start + d * (a / dd);
    return (p - closest).abs();
}

bool PointOnSegment(const Segment2d& s, const VECTOR2& p, int* kind, double tolerance)
{
    if (!(tolerance > 0))
        tolerance = kEps;
    if (kind != nullptr)
        *kind = 0;
    if ((p - s.start).abs() < tolerance || (p - s.end).abs() < tolerance) {
        if (kind != nullptr)
            *kind = 1;
        return true;
    }
    const double u = (s.start - s.end).abs();
    // A segment this short can be met at its ends alone, which were tested above; leaving also
    // avoids dividing by a tiny length.
    if (u < tolerance)
        return false;
    const VECTOR2 n(s.start.y - s.end.y, s.end.x - s.start.x);
    // The normal n is as long as the segment, so dividing by u yields the true distance from the
    // line.
    if (std::fabs((n | p) - (n | s.end)) / u > tolerance)
        return false;
    const VECTOR2 dir = (s.start - s.end) / u;
    const double s0 = dir | (p - s.start), s1 = dir | (p - s.end);
    // Catches points beside an end whose offsets along and across the line are each within
    // tolerance, though their combined distance was too large for the first test.
    if (std::fabs(s0) < tolerance || std::fabs(s1) < tolerance) {
        if (kind != nullptr)
            *kind = 1;
        return true;
    }
    // The offsets from the two ends have opposite signs just between them: on a segment from x = 0
    // to x = 4, the point x = 1 gives -1 and 3.
    if (s0 * s1 < 0) {
        if (kind != nullptr)
            *kind = 2;
        return true;
    }
    return false;
}

bool AreParallel(const Ray2d& a, const Ray2d& b)
{
    // SafeAcos snaps to 0 or pi, and that decides the matter: its cut-off corresponds to about
    // 1.4e-5 radians, so directions closer than that count as parallel although kEps is far
    // smaller.
    const double angle = SafeAcos(a.direction | b.direction);
    return angle < kEps || angle > kAntiParallel;
}

bool PointOnRay(const Ray2d& r, const VECTOR2& p, bool* on)
{
    *on = false;
    double t;
    // Dividing by the larger component keeps t accurate and avoids a zero divisor on axis-parallel
    // rays. The distance check at the end then covers the other coordinate.
    if (std::fabs(r.direction.x) > std::fabs(r.direction.y)) {
        if (std::fabs(r.direction.x) < kEps)
            return false;
        t = (p.x - r.origin.x) / r.direction.x;
    } else {
        if (std::fabs(r.direction.y) < kEps)
            return false;
        t = (p.y - r.origin.y) / r.direction.y;
    }
    if (t < -kEps)
        return true;
    *on = (r.PointAt(t) - p).abs() < kEps;
    return true;
}

bool SolveRayParameters(const Ray2d& a, const Ray2d& b, double t[2])
{
    // Rearranged from a.origin + t[0] * a.direction = b.origin + t[1] * b.direction, hence the
    // minus signs in the second column.
    const double m[2][2] = {{a.direction.x, -b.direction.x}, {a.direction.y, -b.direction.y}};
    const VECTOR2 rhs = b.origin - a.origin;
    const double values[2] = {rhs.x, rhs.y};
    return SolveLeastSquares2x2(m, values, t);
}

bool IntersectRays(const Ray2d& a, const Ray2d& b, bool* hit, VECTOR2* point)
{
    *hit = false;
    *point = VECTOR2(0, 0);
    if (!a.IsValid() || !b.IsValid())
        return false;
    // Parallel rays meet if one origin lies on the other ray. With both pointing right from x = 0
    // and x = 5, the point is 5, where the overlap begins. If each holds the other's origin, the
    // second test wins and a.origin is reported.
    if (AreParallel(a, b)) {
        bool on = false;
        if (!PointOnRay(a, b.origin, &on))
            return false;
        if (on) {
            *point = b.origin;
            *hit = true;
        }
        if (!PointOnRay(b, a.origin, &on))
            return false;
        if (on) {
            *point = a.origin;
            *hit = true;
        }
        return true;
    }
    double t[2];
    if (!SolveRayParameters(a, b, t))
        return false;
    if (t[0] >= -kEps && t[1] >= -kEps) {
        *hit = true;
        *point = (a.PointAt(t[0]) + b.PointAt(t[1])) / 2;
    }
    return true;
}

int IntersectSegments(const Segment2d& a, const Segment2d& b, VECTOR2* point)
{
    *point = VECTOR2(0, 0);
    const bool aDegenerate = a.IsDegenerate(), bDegenerate = b.IsDegenerate();
    // Degenerate segments go first, since they give no direction for the rays built further down.
    if (aDegenerate && bDegenerate) {
        if ((a.start - b.start).abs() < kEps) {
            *point = a.start;
            return 3;
        }
        return 2;
    }
    if (aDegenerate || bDegenerate) {
        const Segment2d& line = aDegenerate ? b : a;
        const VECTOR2& dot = aDegenerate ? a.start : b.start;
        if (PointOnSegment(line, dot, nullptr, 0)) {
            *point = dot;
            return 3;
        }
        return 2;
    }
    const Ray2d ra(a.start, a.end - a.start), rb(b.start, b.end - b.start);
    if (AreParallel(ra, rb)) {
        const VECTOR2 n(-ra.direction.y, ra.direction.x);
        if (std::fabs((n | b.start) - (n | a.start)) > kEps)
            return 2;
        // The common axis averages both directions, with b's flipped if it runs the other way, so
        // u points along a and a.start has coordinate 0.
        const VECTOR2 u =
            (ra.direction | rb.direction) > 0 ? (ra.direction + rb.direction) / 2 : (ra.direction - rb.direction) / 2;
        const double a0 = 0, a1 = u | (a.end - a.start);
        const double b0 = u | (b.start - a.start), b1 = u | (b.end - a.start);
        const double min1 = std::min(a0, a1), max1 = std::max(a0, a1);
        const double min2 = std::min(b0, b1), max2 = std::max(b0, b1);
        double first, last;
        // Here last is the far end of whichever segment begins first, which need not be the end of
        // the overlap. For 0..4 and 3..6, first is 3 and last is 4, an overlap; for 0..4 and 4..6
        // both are 4, a touch. For 0..10 and 2..3, last is 10, which still compares correctly, and
        // only the start is reported.
        if (min2 > min1) {
            first = min2;
            last = max1;
        } else {
            first = min1;
            last = max2;
        }
        if (std::fabs(last - first) < kEps) {
            *point = a.start + u * last;
            return 3;
        }
        if (first < last) {
            *point = a.start + u * first;
            return 1;
        }
        return 2;
    }
    bool hit = false;
    VECTOR2 p(0, 0);
    if (!IntersectRays(ra, rb, &hit, &p))
        return 0;
    // The rays run on past the segments' ends, so a common point counts only if it lies on both
    // segments.
    if (hit && PointOnSegment(a, p, nullptr, 0) && PointOnSegment(b, p, nullptr, 0)) {
        *point = p;
        return 3;
    }
    return 2;
}

bool IntersectRaySegment(const Ray2d& r, const Segment2d& s, VECTOR2* point, int* kind)
{
    *kind = 0;
    *point = VECTOR2(0, 0);
    bool startOn = false, endOn = false;
    if ((s.end - s.start).abs() < kEps) {
        if (!PointOnRay(r, s.start, &startOn) || !PointOnRay(r, s.end, &endOn))
            return false;
        if (startOn) {
            *point = s.start;
            *kind = 2;
        } else if (endOn) {
            *point = s.end;
            *kind = 3;
        }
        return true;
    }
    const VECTOR2 v = s.end - s.start;
    const Ray2d rs(s.start, v);
    if (!PointOnRay(r, s.start, &startOn) || !PointOnRay(r, s.end, &endOn))
        return false;
    // When just one end is on a collinear ray, the ray starts inside the segment or at that end.
    // Starting at the end is mere contact, kind 2 or 3; otherwise it is an overlap, kind 4.
    if (AreParallel(r, rs)) {
        if (startOn && endOn) {
            *point = (s.start + s.end) / 2;
            *kind = 4;
        } else if (endOn) {
            *point = s.end;
            *kind = (s.end - r.origin).abs() < kEps ? 3 : 4;
        } else if (startOn) {
            *point = s.start;
            *kind = (s.start - r.origin).abs() < kEps ? 2 : 4;
        }
        return true;
    }
    // Ends are reported before solving, so two edges sharing a corner return the same vertex and
    // IntersectRayContour can recognise the duplicate.
    if (startOn) {
        *point = s.start;
        *kind = 2;
        return true;
    }
    if (endOn) {
        *point = s.end;
        *kind = 3;
        return true;
    }
    double t[2];
    if (!SolveRayParameters(r, rs, t))
        return false;
    // The second ray has unit direction, so t[1] is a length and is compared with that of the
    // segment.
    if (t[0] >= 0 && t[1] >= 0 && t[1] <= v.abs()) {
        *point = (r.PointAt(t[0]) + rs.PointAt(t[1])) / 2;
        *kind = 1;
    }
    return true;
}

bool IntersectRayContour(const Ray2d& r, const CContour2d& contour, std::vector<ContourHit2d>& hits)
{
    hits.clear();
    if (!r.IsValid())
        return false;
    const int count = contour.GetCount();
    struct Hit {
        VECTOR2 point;
        int edge, kind;
        bool kept;
    };
    std::vector<Hit> recorded;
    bool crossing = false;
    for (int i = 0; i < count; ++i) {
        const Segment2d edge(*contour.GetPoint(i), *contour.GetPoint((i + 1) % count));
        VECTOR2 p(0, 0);
        int kind = 0;
        if (!IntersectRaySegment(r, edge, &p, &kind))
            return false;
        if (kind == 0)
            continue;
        // A corner belongs to two edges; the first edge that reports it keeps the hit.
        const bool known =
            std::any_of(recorded.begin(), recorded.end(), [&](const Hit& h) { return (h.point - p).abs() < kEps; });
        if (known)
            continue;
        recorded.push_back({p, i, kind, true});
        crossing = crossing || kind != 4;
    }
    // Without any crossing or end contact the result is an empty list, even if the ray overlaps an
    // edge.
    if (!crossing)
        return true;
    const int n = static_cast<int>(recorded.size());
    for (int h = 0; h < n; ++h) {
        if (recorded[h].kind != 4)
            continue;
        const VECTOR2 e0 = *contour.GetPoint(recorded[h].edge);
        const VECTOR2 e1 = *contour.GetPoint((recorded[h].edge + 1) % count);
        // Drops a neighbouring hit that is an end of the overlapped edge, leaving the overlap's
        // own point to stand for both. For the square (0,0), (2,0), (2,2), (0,2) and a ray from
        // (-1,0) to the right, the records (1,0), (2,0), (0,0) reduce to (1,0).
        auto dropsNext = [&](int k) {
            Hit& other = recorded[k];
            if (other.kind == 4 || !other.kept ||
                ((other.point - e0).abs() >= kEps && (other.point - e1).abs() >= kEps))
                return false;
            other.kept = false;
            return true;
        };
        // The loops work through their condition: they walk backwards, then forwards, around the
        // records until one does not qualify, and step < n keeps them from reaching h itself.
        for (int step = 1; step < n && dropsNext((h - step + n) % n); ++step) {
        }
        for (int step = 1; step < n && dropsNext((h + step) % n); ++step) {
        }
    }
    for (const Hit& h : recorded)
        if (h.kept)
            hits.push_back({h.point, h.edge});
    return true;
}

bool IntersectSegmentContour(const Segment2d& s, const CContour2d& contour, std::vector<VECTOR2>& points)
{
    points.clear();
    if (s.IsDegenerate())
        return false;
    std::vector<ContourHit2d> hits;
    if (!IntersectRayContour(Ray2d(s.start, s.end - s.start), contour, hits))
        return false;
    // The ray continues beyond s.end, so hits past it are removed here.
    for (const ContourHit2d& h : hits)
        if (PointOnSegment(s, h.point, nullptr, 0))
            points.push_back(h.point);
    return true;
}
