/*
 * Finds where planar lines, segments, circles and ellipses meet, and tests points against
 * polygons. Many results are Def values whose status separates a real intersection from none, so
 * it has to be read before the value. Signed line values do much of the work: their signs decide
 * whether a segment is crossed, and crossingPoint turns two of them into a point. Ellipses are
 * mapped to the unit circle, handed to the circle functions and mapped back.
 */
#include "FacetMath/planar/Intersect2.h"

#include "FacetMath/VelPolygon.h"
#include "frame/SegmentCut.h"

#include <cmath>

namespace vel {

namespace {

Def<Vector2> undefinedPoint() { return Def<Vector2>(Vector2(), DefUndefined); }
Def<Segment2> undefinedSegment() { return Def<Segment2>(Segment2(), DefUndefined); }

// An ellipse without area has no inverse frame; it meets nothing here.
bool hasFrame(const Ellipse2& e) { return e.a > 0 && e.b > 0; }

Vector2 toEllipse(const Ellipse2& e, const Vector2& u) { return e.o + e.spin(Vector2(e.a * u.x, e.b * u.y)); }

// Inverse of toEllipse. It divides by both half axes, so callers test hasFrame first.
Vector2 fromEllipse(const Ellipse2& e, const Vector2& p)
{
    Vector2 r = (~e.spin)(p - e.o);
    return Vector2(r.x / e.a, r.y / e.b);
}

}  // namespace

// sa and sb are the line's values at a and b and must differ. The coordinate along which the line
// runs more is interpolated and the other solved from the line equation, dividing by the larger
// normal component. For x = 2 (norm (1, 0), dist -2), a = (0, 0) and b = (4, 4), sa = -2 and sb =
// 2 give y = 8 / 4 = 2, then x = 2.
Vector2 crossingPoint(const Line2& line, const Vector2& a, const Vector2& b, double sa, double sb)
{
    Vector2 p;
    if (std::fabs(line.norm.x) > std::fabs(line.norm.y)) {
        p.y = (a.y * sb - sa * b.y) / (sb - sa);
        p.x = -(line.norm.y * p.y + line.dist) / line.norm.x;
    } else {
        p.x = (a.x * sb - sa * b.x) / (sb - sa);
        p.y = -(line.norm.x * p.x + line.dist) / line.norm.y;
    }
    return p;
}

// Even-odd count of the edges that pass left of the point; a point on the boundary counts as
// inside.
bool isInsidePolygon(const PolygonRef& polygon, const Vector2& point)
{
    const unsigned n = polygon.count;
    if (n == 0)
        return false;
    const Vector2* v = polygon.points;
    if (n == 1)
        return v[0].x == point.x && v[0].y == point.y;
    bool inside = false;
    const Vector2* q = v + n - 1;
    for (unsigned i = 0; i < n; q = v + i, ++i) {
        const Vector2& r = v[i];
        const double dx = point.x - q->x, dy = point.y - q->y;
        const double ex = point.x - r.x, ey = point.y - r.y;
        if (dy == 0 && (dx == 0 || (ey == 0 && (dx > 0) != (ex > 0))))
            return true;
        // Half-open in height: where the outline passes through a vertex level with the point,
        // just one of its two edges counts. It also keeps dy - ey from being zero.
        if ((dy > 0) != (ey > 0)) {
            const double xo = dx - (dx - ex) * dy / (dy - ey);
            if (xo == 0)
                return true;
            if (xo > 0)
                inside = !inside;
        }
    }
    return inside;
}

Def<Vector2> intersectLines(const Line2& l1, const Line2& l2)
{
    const double det = l1.norm.x * l2.norm.y - l2.norm.x * l1.norm.y;
    if (det == 0)
        return undefinedPoint();
    return Def<Vector2>(
        Vector2((l1.norm.y * l2.dist - l2.norm.y * l1.dist) / det, (l2.norm.x * l1.dist - l1.norm.x * l2.dist) / det));
}

Def<Vector2> intersectLineSegment(const Line2& line, const Segment2& segment)
{
    const double sa = line.value(segment.a), sb = line.value(segment.b);
    // The second test refuses a segment lying on the line and guards the division in
    // crossingPoint. An end that touches the line gives a product of 0 and is accepted.
    if (sa * sb > 0 || sa == sb)
        return undefinedPoint();
    return Def<Vector2>(crossingPoint(line, segment.a, segment.b, sa, sb));
}

Def<Vector2> intersectSegments(const Segment2& s1, const Segment2& s2)
{
    const Vector2 d1 = s1.b - s1.a, d2 = s2.b - s2.a;
    const double den = d2.y * d1.x - d2.x * d1.y;
    // Parallel segments are refused even when they overlap, since no single point would describe
    // the result.
    if (den == 0)
        return undefinedPoint();
    const double ox = s1.a.x - s2.a.x, oy = s1.a.y - s2.a.y;
    const double t = (oy * d2.x - ox * d2.y) / den;
    // Written as a negated range so that a NaN parameter is refused too.
    if (!(t >= 0 && t <= 1))
        return undefinedPoint();
    const double u = (oy * d1.x - ox * d1.y) / den;
    if (!(u >= 0 && u <= 1))
        return undefinedPoint();
    // Starting from the segment with the smaller parameter returns a start point exactly when the
    // segments meet there.
    return Def<Vector2>(t < u ? s1.a + d1 * t : s2.a + d2 * u);
}

bool isIntersected(const Segment2& s1, const Segment2& s2)
{
    const Vector2 d1 = s1.b - s1.a, d2 = s2.b - s2.a;
    const double den = d2.y * d1.x - d2.x * d1.y;
    if (den == 0)
        return false;
    const double ox = s1.a.x - s2.a.x, oy = s1.a.y - s2.a.y;
    const double t = (oy * d2.x - ox * d2.y) / den;
    const double u = (oy * d1.x - ox * d1.y) / den;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// Keeps the part where the line's value is negative. A segment on the line counts as empty; its
// value then still holds the whole segment.
Def<Segment2> cutSegment(const Segment2& segment, const Line2& line)
{
    Def<Segment2> r(segment);
    const double sa = line.value(segment.a), sb = line.value(segment.b);
    if (sa < 0) {
        if (sb > 0)
            r.value.b = crossingPoint(line, segment.a, segment.b, sa, sb);
    } else if (sb >= 0) {
        r.status = DefEmpty;
    } else {
        r.value.a = crossingPoint(line, segment.a, segment.b, sa, sb);
    }
    return r;
}

bool cutSegment(const Segment2& segment, const Line2& line, Segment2& removed, Segment2& kept)
{
    return splitByKeptPart(segment, cutSegment(segment, line), removed, kept);
}

Def<Segment2> intersectCircleLine(const Circle2& circle, const Line2& line)
{
    const double len = std::sqrt(line.norm.x * line.norm.x + line.norm.y * line.norm.y);
    if (len == 0)
        return undefinedSegment();
    const double g = line.value(circle.o) / len;
    if (circle.r < std::fabs(g))
        return undefinedSegment();
    const double h = std::sqrt(circle.r * circle.r - g * g);
    const Vector2 foot = circle.o - line.norm / len * g;
    const Vector2 t = Vector2(-line.norm.y, line.norm.x) / len;
    // A tangent line gives two equal ends. For radius 5 about the origin and y = 3, g = -3 and h =
    // 4 give (4, 3) to (-4, 3).
    return Def<Segment2>(Segment2(foot - t * h, foot + t * h));
}

// Clips the segment to the disc, so an end that lies inside is returned unchanged.
Def<Segment2> intersectCircleSegment(const Circle2& circle, const Segment2& segment)
{
    const Vector2 d = segment.b - segment.a, ca = circle.o - segment.a;
    const double l = d * d;
    const double m = ca * ca - circle.r * circle.r;
    const double beta = d * ca;
    if (l == 0)
        return m > 0 ? undefinedSegment() : Def<Segment2>(segment);
    const double disc = beta * beta - m * l;
    if (disc < 0)
        return undefinedSegment();
    const double root = std::sqrt(disc);
    const double t1 = (beta - root) / l, t2 = (beta + root) / l;
    if (t1 > 1 || t2 < 0)
        return undefinedSegment();
    return Def<Segment2>(Segment2(t1 > 0 ? segment.a + d * t1 : segment.a, t2 < 1 ? segment.a + d * t2 : segment.b));
}

Def<Segment2> intersectEllipseLine(const Ellipse2& ellipse, const Line2& line)
{
    if (!hasFrame(ellipse))
        return undefinedSegment();
    const Vector2 rn = (~ellipse.spin)(line.norm);
    // Substituting toEllipse into the line equation scales the turned normal by the half axes and
    // leaves the value at the centre as the new distance.
    const Line2 unitLine(Vector2(ellipse.a * rn.x, ellipse.b * rn.y), line.value(ellipse.o));
    Def<Segment2> r = intersectCircleLine(Circle2(Vector2(0, 0), 1), unitLine);
    if (r.status != DefOk)
        return r;
    return Def<Segment2>(Segment2(toEllipse(ellipse, r.value.a), toEllipse(ellipse, r.value.b)));
}

Def<Segment2> intersectEllipseSegment(const Ellipse2& ellipse, const Segment2& segment)
{
    if (!hasFrame(ellipse))
        return undefinedSegment();
    const Segment2 unitSegment(fromEllipse(ellipse, segment.a), fromEllipse(ellipse, segment.b));
    Def<Segment2> r = intersectCircleSegment(Circle2(Vector2(0, 0), 1), unitSegment);
    if (r.status != DefOk)
        return r;
    return Def<Segment2>(Segment2(toEllipse(ellipse, r.value.a), toEllipse(ellipse, r.value.b)));
}

}  // namespace vel
