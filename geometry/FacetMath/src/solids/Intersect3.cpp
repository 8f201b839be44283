// Closed-form intersections and cuts in space.
#include "FacetMath/solids/Intersect3.h"

#include "FacetMath/Spin3.h"
#include "FacetMath/numeric/SLU.h"
#include "FacetMath/solids/PolyhedronDistance.h"
#include "frame/SegmentCut.h"

#include <cmath>

namespace vel {
namespace {

// Fills the value of a result whose status is not DefOk, so the status has to be read before the
// coordinates.
const Vector3 cUnsetPoint;

Def<Segment3> undefinedSegment() { return Def<Segment3>(Segment3(cUnsetPoint, cUnsetPoint), DefUndefined); }

// The crossing of a -> b (plane values sa, sb of opposite sign or one zero): the two
// coordinates off the dominant axis interpolated, the dominant one solved from the plane.
Vector3 crossingPoint(const Plane3& plane, const Vector3& a, const Vector3& b, double sa, double sb, int axis)
{
    // Nonzero because sa and sb differ. With sa = -1 and sb = 3, t is 4 and the point is (3a + b)
    // / 4, a quarter of the way from a to b.
    const double t = sb - sa;
    Vector3 p((a.x * sb - sa * b.x) / t, (a.y * sb - sa * b.y) / t, (a.z * sb - sa * b.z) / t);
    const Vector3& n = plane.norm;
    // Solving this coordinate from the plane equation puts the point back on the plane after the
    // rounding of the interpolation. The divisor is the largest component of the normal, so errors
    // in the other two coordinates are not blown up.
    if (axis == 0)
        p.x = -(n.y * p.y + n.z * p.z + plane.dist) / n.x;
    else if (axis == 1)
        p.y = -(n.x * p.x + n.z * p.z + plane.dist) / n.y;
    else
        p.z = -(n.x * p.x + n.y * p.y + plane.dist) / n.z;
    return p;
}

// Ties go to the earlier axis: (1, -1, 0) gives 0.
int dominantAxis(const Vector3& n)
{
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax >= ay && ax >= az)
        return 0;
    return ay >= az ? 1 : 2;
}

}  // namespace

Def<Line3> intersectPlanes(const Plane3& p1, const Plane3& p2)
{
    const Vector3 u = p1.norm % p2.norm;
    const double L = u.qmod();
    // For unit normals L is the squared sine of the angle between the planes, so planes within
    // about 1e-8 radians of parallel have no line. The negated test also turns away NaN.
    if (!(L >= 1e-16))
        return Def<Line3>(Line3(cUnsetPoint, cUnsetPoint), DefUndefined);
    const Vector3 dir = u / std::sqrt(L);
    const Vector3 &n1 = p1.norm, &n2 = p2.norm;
    const int k = dominantAxis(n1);
    // Plane 2 minus (n2_k / n1_k) plane 1 leaves A p + B q + C = 0 in the two others.
    double N1[3] = {n1.x, n1.y, n1.z}, N2[3] = {n2.x, n2.y, n2.z};
    const double r = N2[k] / N1[k];
    const int ip = k == 0 ? 2 : k == 1 ? 2 : 0;  // p: z for x, z for y, x for z
    const int iq = k == 0 ? 1 : k == 1 ? 0 : 1;  // q: y for x, x for y, y for z
    const double A = N2[ip] - r * N1[ip], B = N2[iq] - r * N1[iq], C = p2.dist - r * p1.dist;
    double p, q;
    // Any point of A p + B q + C = 0 would do. Taking p = -q when the signs differ and p = q
    // otherwise makes the divisor |A| + |B| in size, so nothing cancels. With A = 3, B = -1, C =
    // 8, q is 2 and p is -2: -6 - 2 + 8 = 0.
    if (A * B < 0) {
        q = C / (A - B);
        p = -q;
    } else {
        p = q = -C / (A + B);
    }
    double c[3];
    c[ip] = p;
    c[iq] = q;
    c[k] = -(N1[ip] * p + N1[iq] * q + p1.dist) / N1[k];
    return Def<Line3>(Line3(dir, Vector3(c[0], c[1], c[2])));
}

// Solves norm . x = -dist for the three planes. A singular system gives DefEmpty, not the
// DefUndefined of the two-plane overload.
Def<Vector3> intersectPlanes(const Plane3& p1, const Plane3& p2, const Plane3& p3)
{
    SLU3S s;
    s.a11 = p1.norm.x, s.a12 = p1.norm.y, s.a13 = p1.norm.z, s.b1 = -p1.dist;
    s.a21 = p2.norm.x, s.a22 = p2.norm.y, s.a23 = p2.norm.z, s.b2 = -p2.dist;
    s.a31 = p3.norm.x, s.a32 = p3.norm.y, s.a33 = p3.norm.z, s.b3 = -p3.dist;
    Def<Vector3> out(cUnsetPoint, DefUndefined);
    double x, y, z;
    if (s.gauss(x, y, z)) {
        out.value = Vector3(x, y, z);
        out.status = DefOk;
    } else {
        out.status = DefEmpty;
    }
    return out;
}

Def<Vector3> intersectPlaneLine(const Plane3& plane, const Line3& line)
{
    const double g = plane.norm * line.dir;
    // Compares squares, so the lengths of the normal and the direction do not matter: the line
    // counts as parallel when the cosine between them is below 1e-8. The test for g == 0 catches a
    // zero direction, where both sides of the first comparison are 0.
    if ((plane.norm.qmod() * 1e-16) * line.dir.qmod() > g * g || g == 0)
        return Def<Vector3>(cUnsetPoint, DefUndefined);
    const double t = plane.value(line.origin) / g;
    return Def<Vector3>(line.origin - line.dir * t);
}

Def<Vector3> intersectPlaneSegment(const Plane3& plane, const Segment3& segment)
{
    const double sa = plane.value(segment.a), sb = plane.value(segment.b);
    // Equal values include a segment lying in the plane (0 and 0), which has no single crossing;
    // past this test sb - sa is not zero.
    if (sa * sb > 0 || sa == sb)
        return Def<Vector3>(cUnsetPoint, DefUndefined);
    if (sa == 0)
        return Def<Vector3>(segment.a);
    if (sb == 0)
        return Def<Vector3>(segment.b);
    return Def<Vector3>(crossingPoint(plane, segment.a, segment.b, sa, sb, dominantAxis(plane.norm)));
}

// Keeps the part where the plane's value is negative. An end in the plane does not count as kept
// by itself, so a segment lying in the plane is DefEmpty, and its value is then still the whole
// input segment.
Def<Segment3> cutSegment(const Segment3& segment, const Plane3& plane)
{
    Def<Segment3> out(segment);
    const double sa = plane.value(segment.a), sb = plane.value(segment.b);
    const int axis = dominantAxis(plane.norm);
    if (sa < 0) {
        if (sb > 0)
            out.value.b = crossingPoint(plane, segment.a, segment.b, sa, sb, axis);
    } else if (sb >= 0) {
        out.status = DefEmpty;
    } else {
        out.value.a = crossingPoint(plane, segment.a, segment.b, sa, sb, axis);
    }
    return out;
}

bool cutSegment(const Segment3& segment, const Plane3& plane, Segment3& removed, Segment3& kept)
{
    return splitByKeptPart(segment, cutSegment(segment, plane), removed, kept);
}

Def<Segment3> intersectSphereLine(const Sphere3& sphere, const Line3& line)
{
    const Vector3& d = line.dir;
    const double L = d.qmod();
    if (L == 0)
        return undefinedSegment();
    const double t0 = d * (sphere.o - line.origin) / L;
    const Vector3 foot = line.origin + d * t0;
    const double h = sphere.r * sphere.r - (foot - sphere.o).qmod();
    // A line that just touches the sphere has h = 0 and gives a segment of zero length.
    if (!(h >= 0))
        return undefinedSegment();
    // Dividing by L turns a length into a parameter of d, which need not be a unit vector: with
    // |d| = 2 and h = 9, w is 1.5 and d * w is 3 long.
    const double w = std::sqrt(h / L);
    return Def<Segment3>(Segment3(foot - d * w, foot + d * w));
}

// Treats the sphere as a solid ball: the result is the part of the segment inside it, from the
// roots of L t^2 - 2 beta t + m = 0 clipped to [0, 1]. For the unit sphere at the origin and a
// segment from (0, 0, 0) to (2, 0, 0), the roots are -0.5 and 0.5, so it runs from a to (1, 0, 0).
Def<Segment3> intersectSphereSegment(const Sphere3& sphere, const Segment3& segment)
{
    const Vector3 D = segment.b - segment.a, ca = sphere.o - segment.a;
    const double L = D.qmod(), m = ca.qmod() - sphere.r * sphere.r, beta = D * ca;
    // A segment of zero length is a point, returned when it is in or on the sphere; the division
    // by L below needs it gone.
    if (L == 0)
        return m > 0 ? undefinedSegment() : Def<Segment3>(segment);
    const double disc = beta * beta - m * L;
    if (!(disc >= 0))
        return undefinedSegment();
    const double root = std::sqrt(disc);
    const double t1 = (beta - root) / L, t2 = (beta + root) / L;
    if (t1 > 1 || t2 < 0)
        return undefinedSegment();
    return Def<Segment3>(Segment3(t1 > 0 ? segment.a + D * t1 : segment.a, t2 < 1 ? segment.a + D * t2 : segment.b));
}

// The map that takes the unit sphere at the origin to the ellipsoid. The factors a, b and c go
// with the x, y and z components of the three vectors, not one factor to each vector.
Affin3 toAffin3(const Ellipsoid3& e)
{
    Vector3 e0, e1, e2;
    e.spin.getReper(e0, e1, e2);
    const LinTran3 m(e0.x * e.a, e0.y * e.b, e0.z * e.c, e1.x * e.a, e1.y * e.b, e1.z * e.c, e2.x * e.a, e2.y * e.b,
                     e2.z * e.c);
    return Affin3(m, e.o);
}

Def<Segment3> intersectEllipsoidLine(const Ellipsoid3& ellipsoid, const Line3& line)
{
    const Affin3 T = toAffin3(ellipsoid);
    const Affin3 inv = ~T;
    // The direction goes through the linear part alone, since the shift of the centre must not
    // change it. Its length changes, which intersectSphereLine allows for.
    const Line3 local(inv.lin(line.dir), inv(line.origin));
    Def<Segment3> s = intersectSphereLine(Sphere3(Vector3(0, 0, 0), 1.0), local);
    if (!s.isDefined())
        return s;
    return Def<Segment3>(Segment3(T(s.value.a), T(s.value.b)));
}

Def<Segment3> intersectEllipsoidSegment(const Ellipsoid3& ellipsoid, const Segment3& segment)
{
    const Affin3 T = toAffin3(ellipsoid);
    const Affin3 inv = ~T;
    // An affine map keeps ratios along a segment, so clipping in the unit sphere's space is
    // clipping in the original one. Ends that were not clipped also make the trip there and back,
    // and may differ from the input by rounding.
    Def<Segment3> s = intersectSphereSegment(Sphere3(Vector3(0, 0, 0), 1.0), Segment3(inv(segment.a), inv(segment.b)));
    if (!s.isDefined())
        return s;
    return Def<Segment3>(Segment3(T(s.value.a), T(s.value.b)));
}

bool isInside(const VelPolyhedron& polyhedron, const Vector3& point)
{
    double d2 = 0;
    unsigned index;
    // d2 starts at 0, which the last line would take for inside, so NoFeature has to be ruled out
    // first. A point at distance 0, on the surface, counts as inside.
    if (solids::nearestFeature(polyhedron, point, d2, index) == solids::NoFeature)
        return false;
    return d2 <= 0;
}

}  // namespace vel
