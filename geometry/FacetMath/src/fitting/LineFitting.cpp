// Lines and planes under L1, L2 and the maximum norm.
#include <algorithm>
#include <cmath>

#include "FacetMath/CmbArray.h"
#include "FacetMath/Sets.h"
#include "FacetMath/fitting/Fitting.h"
#include "FacetMath/fitting/Moments.h"
#include "FacetMath/planar/Extents.h"
#include "FacetMath/planar/Hull2.h"
#include "FacetMath/solids/ConvexHull3.h"
#include "fitting/MomentFigures.h"
#include "fitting/NotOffered.h"
#include "fitting/ThinnestCylinder.h"

namespace vel {

namespace {

// An undefined moment is passed on as an undefined line. Otherwise axis2 serves as the normal and
// the offset puts the line through o.
Def<Line2> lineByMoment2(const Def<Moment2>& m)
{
    if (!m)
        return Def<Line2>();
    return Def<Line2>(Line2(m.value.axis2, -(m.value.axis2 * m.value.o)));
}

// u must be a unit vector from a towards b, since n is u turned by a quarter and is not normalised
// again. Points (0,0) and (2,0) with u = (1,0) give n = (0,1) and offset 0.
Line2 lineThrough(const Vector2& a, const Vector2& b, Vector2 u)
{
    Vector2 n(-u.y, u.x);
    Vector2 mid = (a + b) / 2;
    return Line2(n, -(n * mid));
}

// The descent visits lines through two of the points: each pass turns a line about
// its pivot point and moves the pivot to the point the best line reaches.
Def<Line2> approximateLineNorm1(const Vector2* p, const double* w, unsigned n)
{
    if (n < 2)
        return Def<Line2>();
    // c is the current pivot and q the one before it; q = n means there is none yet.
    unsigned c = 0, q = n;
    double best = cUnset;  // objective (exhaustive) or its square (sweep)
    Def<Line2> result;
    // Per-point directions and the sweep's (key, point) records; up to 64 points they
    // stay in the arrays' own storage.
    CmbArray<Vector2, 64> v;
    CmbArray<SortItem<double, unsigned>, 64> keys;
    // best carries over from pass to pass, so a new pivot must beat the lines seen so far, and the
    // descent ends at a pivot that brings no gain.
    for (unsigned pass = 0; pass <= n; ++pass) {
        unsigned b = n;
        if (n < 20) {
            for (unsigned k = 0; k < n; ++k) {
                // A copy of the pivot gives no direction and would divide by zero below.
                if (k == c || p[k] == p[c])
                    continue;
                Vector2 u = p[k] - p[c];
                u /= u.length();
                Line2 cand = lineThrough(p[c], p[k], u);
                Vector2 mid = (p[c] + p[k]) / 2;
                double value = 0;
                for (unsigned i = 0; i < n; ++i)
                    value += (w ? w[i] : 1.0) * std::fabs(cand.norm * (p[i] - mid));
                if (value < best) {
                    best = value;
                    b = k;
                    result = Def<Line2>(cand);
                }
            }
        } else {
            v.resize(n);
            keys.resize(n);
            Vector2 S(0, 0);
            for (unsigned i = 0; i < n; ++i) {
                if (i == c) {
                    keys[i] = {1.7e308, i};
                    continue;
                }
                // Weighting the vector scales its cross products, and so its distance term, by the
                // point's weight. Turning it into the upper half-plane leaves the line it spans
                // unchanged and lets x / y, the cotangent, order directions by falling angle.
                Vector2 vi = (p[i] - p[c]) * (w ? w[i] : 1.0);
                if (vi.y < 0)
                    vi = -vi;
                v[i] = vi;
                keys[i] = {vi.y == 0 ? cUnset : vi.x / vi.y, i};
                S += vi;
            }
            std::stable_sort(
                keys.data(), keys.data() + n,
                [](const SortItem<double, unsigned>& a, const SortItem<double, unsigned>& b) { return a.key < b.key; });
            for (unsigned s = 0; s < n; ++s) {
                unsigned k = keys[s].value;
                if (k == c)
                    continue;
                const Vector2& vk = v[k];
                // A zero vector, from a copy of the pivot or a zero weight, would make the
                // division below 0 / 0.
                if (vk.x == 0 && vk.y == 0)
                    continue;
                // For vectors with y > 0, those already passed lie left of vk and the rest right
                // of it. Reversing the passed ones gives their cross products one sign, so a
                // single product with S replaces a sum over the points. With (-1,1), (0,1) and
                // (1,1), S starts at (0,3); at (-1,1) it becomes (2,1), t is -3 and the value 9 /
                // 2, the square of the summed distances 0.707 + 1.414.
                S -= 2 * vk;
                double t = S.y * vk.x - S.x * vk.y;
                double value = t * t / vk.qmod();
                if (value < best) {
                    best = value;
                    b = k;
                }
            }
            if (b != n && b != q) {
                Vector2 u = v[b];
                u /= u.length();
                result = Def<Line2>(lineThrough(p[c], p[b], u));
            }
        }
        // b == n means no line was better. b == q means the best line leads back to the previous
        // pivot, so going on would retrace it.
        if (b == n || b == q)
            break;
        q = c;
        c = b;
    }
    return result;
}

Def<Line2> approximateLineNormInf(const Vector2* p, unsigned n)
{
    VelPolygon hull;
    convexHull_NlogN(p, n, hull);
    if (hull.count < 2)
        return Def<Line2>();
    Vector2 u;
    unsigned i = 0, j = 0;
    minConvexPolygonDiameter(hull, u, i, j);
    // The line runs midway between the supporting points: with u = (0,1) and heights 0 and 4 the
    // offset is -2, which is the line y = 2.
    return Def<Line2>(Line2(u, -(u * (hull[i] + hull[j])) / 2));
}

// Centring the slab on the range of the four projections gives the smallest possible largest
// distance for this normal. Projections 0, 1, 3 and 6 give -3.
double slabOffset(const Vector3& normal, const Vector3* four)
{
    double lo = normal * four[0], hi = lo;
    for (unsigned i = 1; i < 4; ++i) {
        double s = normal * four[i];
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    return -(lo + hi) / 2;
}

// The thinnest slab of four points is parallel to a face of their tetrahedron or to a
// pair of opposite edges.
Def<Plane3> thinnestSlabOf4(const Vector3* p)
{
    double best = cUnset;
    Def<Plane3> result;
    // Candidates compete on half the slab's thickness, which compares fairly between unit normals;
    // the edge-pair normals are therefore divided by their length first.
    auto consider = [&](const Vector3& normal) {
        double d = slabOffset(normal, p);
        double value = 0;
        for (unsigned i = 0; i < 4; ++i)
            value = std::max(value, std::fabs(normal * p[i] + d));
        if (value < best) {
            best = value;
            result = Def<Plane3>(Plane3(normal, d));
        }
    };
    for (unsigned m = 0; m < 4; ++m) {
        const Vector3* t[3];
        for (unsigned i = 0, k = 0; i < 4; ++i)
            if (i != m)
                t[k++] = &p[i];
        if (*t[0] == *t[1] || *t[1] == *t[2] || *t[0] == *t[2])
            continue;
        // Three collinear points still give a normal (one across their line).
        consider(Plane3(*t[0], *t[1], *t[2]).norm);
    }
    // Nothing was accepted, as happens when each triple contains two equal points.
    if (best == cUnset)
        return Def<Plane3>();
    const unsigned pairs[3][4] = {{3, 0, 2, 1}, {3, 1, 2, 0}, {3, 2, 0, 1}};
    for (const auto& e : pairs) {
        Vector3 first = p[e[0]] - p[e[1]], second = p[e[2]] - p[e[3]];
        if (first.qmod() == 0 || second.qmod() == 0)
            continue;
        Vector3 normal = second % first;
        double len = normal.length();
        // Parallel opposite edges have a zero cross product and define no slab direction.
        if (len > 0)
            consider(normal / len);
    }
    return result;
}

Def<Plane3> approximatePlaneNormInf(const Vector3* p, unsigned n)
{
    if (n <= 2)
        return Def<Plane3>();
    if (n == 4)
        return thinnestSlabOf4(p);
    VelPolyhedron hull;
    convexHull(p, n, hull);
    Vector3 normal;
    double lo = 0, hi = 0;
    if (hull.nFaces > 0 && minConvexPolyhedronDiameter(hull, normal, lo, hi))
        return Def<Plane3>(Plane3(normal, -(lo + hi) / 2));
    // No solid hull: the points are flat, and the slab is their plane.
    auto farthestFrom = [&](const Vector3& o) {
        unsigned k = 0;
        // Starting at -1 lets the first point count even at distance 0; among equally far points
        // the first wins.
        double far = -1;
        for (unsigned i = 0; i < n; ++i) {
            double d = (p[i] - o).qmod();
            if (d > far) {
                far = d;
                k = i;
            }
        }
        return k;
    };
    unsigned e = farthestFrom(Vector3(0, 0, 0));
    unsigned f = farthestFrom(p[e]);
    // A squared tolerance relative to the point farthest from the origin: at distance 1000 it is
    // 1e-18, so points e and f closer than 1e-9 count as one.
    double tol = 1e-24 * p[e].qmod();
    Vector3 ef = p[f] - p[e];
    if (ef.qmod() < tol)
        return Def<Plane3>();
    unsigned g = 0;
    double far = -1;
    for (unsigned i = 0; i < n; ++i) {
        Vector3 d = p[i] - p[e];
        double s = d * ef;
        // By Lagrange's identity this is the squared cross product of d and ef, largest for the
        // point farthest from the line through e and f. For d = (1,2,0) and ef = (3,0,0) it is 5 *
        // 9 - 9 = 36, the square of 2 * 3.
        double value = d.qmod() * ef.qmod() - s * s;
        if (value > far) {
            far = value;
            g = i;
        }
    }
    if (far < tol)
        return Def<Plane3>();
    return Def<Plane3>(Plane3(p[e], p[f], p[g]));
}

}  // namespace

Def<Line2> approximateLine(const Vector2* points, unsigned n, NormType t)
{
    switch (t) {
    case NormInf:
        // Fewer than two points are turned away before a hull is built.
        return n < 2 ? Def<Line2>() : approximateLineNormInf(points, n);
    case Norm1:
        return approximateLineNorm1(points, nullptr, n);
    case Norm2:
        return lineByMoment2(momentAboutCenter2(points, n));
    default:
        return notOffered<Line2>();
    }
}

// With weights the maximum norm is reported as not offered, although the unweighted overload has
// it.
Def<Line2> approximateLine(const Vector2* points, double* weights, unsigned n, NormType t)
{
    if (t == Norm1)
        return approximateLineNorm1(points, weights, n);
    if (t == Norm2)
        return lineByMoment2(momentAboutCenter2(points, weights, n));
    return notOffered<Line2>();
}

Def<Line2> approximateLine(const Segment2* segments, unsigned n, NormType t)
{
    if (t == Norm2)
        return lineByMoment2(momentAboutCenter2(segments, n));
    return notOffered<Line2>();
}

Def<Line3> approximateLine(const Vector3* points, unsigned n, NormType t)
{
    if (t == NormInf) {
        // The radius is a required output of the cylinder search but has no place in this result,
        // so it is dropped.
        double radius = 0;
        return minCylinderAxisAroundPoints(points, n, &radius);
    }
    if (t == Norm2)
        return lineByMoment(momentAboutCenter2(points, n));
    return notOffered<Line3>();
}

Def<Line3> approximateLine(const Vector3* points, double* weights, unsigned n, NormType t)
{
    if (t == Norm2)
        return lineByMoment(momentAboutCenter2(points, weights, n));
    return notOffered<Line3>();
}

Def<Line3> approximateLine(const Segment3* segments, unsigned n, NormType t)
{
    if (t == Norm2)
        return lineByMoment(momentAboutCenter2(segments, n));
    return notOffered<Line3>();
}

Def<Plane3> approximatePlane(const Vector3* points, unsigned n, NormType t)
{
    if (t == NormInf)
        return approximatePlaneNormInf(points, n);
    if (t == Norm2)
        return planeByMoment(momentAboutCenter2(points, n));
    return notOffered<Plane3>();
}

Def<Plane3> approximatePlane(const Vector3* points, double* weights, unsigned n, NormType t)
{
    if (t == Norm2)
        return planeByMoment(momentAboutCenter2(points, weights, n));
    return notOffered<Plane3>();
}

// As with lines, segments are reduced to their moments, so the L2 norm is the one on offer.
Def<Plane3> approximatePlane(const Segment3* segments, unsigned n, NormType t)
{
    if (t == Norm2)
        return planeByMoment(momentAboutCenter2(segments, n));
    return notOffered<Plane3>();
}

}  // namespace vel
