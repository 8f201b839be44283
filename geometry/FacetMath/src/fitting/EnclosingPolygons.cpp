/*
 * Finds the least rectangle, triangle and parallelogram around a convex counter-clockwise polygon
 * by taking its edges in turn while a few support vertices move forward with them. The variants
 * for other polygons or loose points build a convex hull first and hand it to the convex version.
 * A property that a search cannot minimise is turned down before a hull is built. The rectangle
 * search takes its cost as a function object, so the box fitting can use it with costs of its own;
 * the other two compare candidates by area and keep the best so far.
 */
#include "FacetMath/fitting/EnclosingPolygons.h"

#include <cmath>
#include <vector>

#include "FacetMath/Spin2.h"
#include "FacetMath/planar/Hull2.h"
#include "fitting/Calipers.h"

namespace vel {

namespace {

// Point where the line through p1 along d1 meets the line through p2 along d2.
bool meet(const Vector2& p1, const Vector2& d1, const Vector2& p2, const Vector2& d2, Vector2& x)
{
    double det = cross(d1, d2);
    if (det == 0)
        return false;
    // Solves cross(p1 + t d1 - p2, d2) = 0 for t. With p1 = (0,0), d1 = (1,0), p2 = (3,-1), d2 =
    // (0,1) it gives t = 3 and x = (3,0).
    x = p1 + d1 * (cross(p2 - p1, d2) / det);
    return true;
}

// The vector must not be zero; callers skip or trim coincident points before they come here.
Vector2 unit(const Vector2& v) { return v / v.length(); }

}  // namespace

// Along is measured by direction and across by normal, which points from the chosen edge into a
// counter-clockwise polygon. The height is therefore maxAcross - base, with base on the edge
// itself.
void rectangleByCalipers(const PolygonRef& poly, const Func2::MathFunc2<double, double, double>& cost,
                         Vector2& direction, double& minAlong, double& maxAlong, Vector2& normal, double& base,
                         double& maxAcross)
{
    const Vector2* p = poly.points;
    unsigned n = poly.count;
    // Copies of the first point at the end would give the closing edge p[n-1] -> p[0], used below
    // as the first direction, no length.
    while (n >= 3 && p[n - 1] == p[0])
        --n;
    if (n < 3)
        n = std::min(poly.count, 2u);
    // No point, one point or two equal points give a rectangle of zero size along the x axis, at
    // the origin when there is no point.
    if (n == 0 || (n <= 2 && p[0] == p[n - 1])) {
        direction = Vector2(1, 0);
        normal = Vector2(0, 1);
        minAlong = maxAlong = n ? p[0].x : 0;
        base = maxAcross = n ? p[0].y : 0;
        return;
    }
    if (n == 2) {
        direction = unit(p[1] - p[0]);
        normal = Vector2(-direction.y, direction.x);
        minAlong = direction * p[0];
        maxAlong = direction * p[1];
        base = maxAcross = normal * p[0];
        return;
    }
    auto next = [n](unsigned k) { return k + 1 == n ? 0 : k + 1; };
    Vector2 d = unit(p[0] - p[n - 1]);
    Vector2 m(-d.y, d.x);
    // For the closing edge the extremes are found by a full scan: a is least along d, b greatest
    // along d, c farthest across. The later edges only push these three forward from there.
    unsigned a = 0, b = 0, c = 0;
    for (unsigned k = 1; k < n; ++k) {
        if (d * p[k] < d * p[a])
            a = k;
        if (d * p[k] > d * p[b])
            b = k;
        if (m * p[k] > m * p[c])
            c = k;
    }
    unsigned ba = a, bb = b, bc = c, edge = 0;
    Vector2 bd = d;
    double best = cost(d * p[b] - d * p[a], m * p[c] - m * p[0]);
    for (unsigned i = 1; i < n; ++i) {
        if (p[i] == p[i - 1])
            continue;
        d = unit(p[i] - p[i - 1]);
        m = Vector2(-d.y, d.x);
        // The guard limits each advance to one turn of the polygon. The comparison is strict, so
        // an index rests on the first of several equal extremes.
        for (unsigned guard = 0; guard < n && d * p[next(a)] < d * p[a]; ++guard)
            a = next(a);
        for (unsigned guard = 0; guard < n && d * p[next(b)] > d * p[b]; ++guard)
            b = next(b);
        for (unsigned guard = 0; guard < n && m * p[next(c)] > m * p[c]; ++guard)
            c = next(c);
        double value = cost(d * p[b] - d * p[a], m * p[c] - m * p[i]);
        // On a tie the earlier edge stays, so the same input order gives the same rectangle.
        if (value < best) {
            best = value;
            bd = d;
            ba = a;
            bb = b;
            bc = c;
            edge = i;
        }
    }
    direction = bd;
    normal = Vector2(-bd.y, bd.x);
    minAlong = bd * p[ba];
    maxAlong = bd * p[bb];
    base = normal * p[edge];
    maxAcross = normal * p[bc];
}

Def<Rectangle2> minRectangleAroundConvexPolygon(const PolygonRef& poly, FigureProperty prop)
{
    // Width plus height is half the perimeter, which is least for the same rectangle as the
    // perimeter itself.
    const Func2::Sum<double> sum;
    const Func2::Mul<double> product;
    const Func2::MathFunc2<double, double, double>* cost;
    if (prop == Perimeter)
        cost = &sum;
    else if (prop == Area)
        cost = &product;
    else
        return Def<Rectangle2>(Rectangle2(), DefNotOffered);
    if (poly.count == 0)
        return Def<Rectangle2>();
    Vector2 d, m;
    double lo, hi, base, top;
    rectangleByCalipers(poly, *cost, d, lo, hi, m, base, top);
    Rectangle2 r;
    // a and b are half sides. With lo = 1, hi = 5, base = 2, top = 4 they are 2 and 1, and the
    // centre lies at 3 d + 3 m.
    r.a = (hi - lo) / 2;
    r.b = (top - base) / 2;
    r.spin = Spin2(std::atan2(d.y, d.x), false);
    r.o = d * ((lo + hi) / 2) + m * ((base + top) / 2);
    return Def<Rectangle2>(r);
}

Def<Rectangle2> minRectangleAroundPolygon(const PolygonRef& poly, FigureProperty prop)
{
    if (prop != Perimeter && prop != Area)
        return Def<Rectangle2>(Rectangle2(), DefNotOffered);
    VelPolygon hull;
    convexHull(poly, hull);
    return minRectangleAroundConvexPolygon(hull, prop);
}

Def<Rectangle2> minRectangleAroundPoints(const Vector2* p, unsigned n, FigureProperty prop)
{
    if (prop != Perimeter && prop != Area)
        return Def<Rectangle2>(Rectangle2(), DefNotOffered);
    VelPolygon hull;
    convexHull_NlogN(p, n, hull);
    return minRectangleAroundConvexPolygon(hull, prop);
}

// Every side of a locally least triangle touches the polygon at its midpoint; the
// side C runs along each polygon edge in turn while a and b only move forward.
bool minTriangleAroundConvexPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop)
{
    if (prop != Area)
        return false;
    const unsigned n = poly.count;
    const Vector2* p = poly.points;
    if (n < 3)
        return false;
    if (n == 3) {
        for (unsigned k = 0; k < 3; ++k)
            out[k] = p[k];
        return true;
    }
    auto next = [n](unsigned k) { return k + 1 == n ? 0 : k + 1; };
    auto prev = [n](unsigned k) { return k == 0 ? n - 1 : k - 1; };
    unsigned a = 1, b = 2;
    double best = cUnset;
    for (unsigned i = 0; i < n; ++i) {
        // Side C lies on the edge from p[prev(i)] to p[i]. Cross products with u grow with the
        // height above C, so heights are compared without dividing by the length of u.
        const Vector2 u = p[i] - p[prev(i)];
        auto h = [&](const Vector2& x) { return cross(u, x); };
        auto hk = [&](unsigned k) { return cross(u, p[k]); };
        // Point of the line of edge a at twice the height of x above side C.
        auto doubled = [&](const Vector2& x, Vector2& g) {
            Vector2 ua = p[a] - p[prev(a)];
            double D = cross(u, ua);
            if (D == 0)
                return false;
            // The height above C changes linearly along edge a, so one division finds the point.
            // An edge a parallel to C has no such point, and the whole search then returns false,
            // possibly with an earlier candidate already in out.
            g = p[prev(a)] + ua * (cross(u, 2 * x - p[i] - p[prev(a)]) / D);
            return true;
        };
        // Edge a may not coincide with side C, and b has to stay ahead of a.
        if (a == i) {
            a = next(a);
            if (b == a)
                b = next(b);
        }
        // Equal heights are passed too, so b ends on the last of the highest vertices, but not
        // beyond the start of C.
        while (next(b) != i && hk(next(b)) >= hk(b))
            b = next(b);
        for (unsigned guard = 0; hk(b) > hk(a) && guard < 2 * n; ++guard) {
            Vector2 g;
            if (!doubled(p[a], g))
                return false;
            // A negative value means that the line from g through p[b] cuts into the polygon past
            // b, so b has to move; otherwise edge a is too low and a moves.
            if (cross(p[b] - g, p[next(b)] - p[b]) < 0) {
                if (next(b) == i)
                    break;
                b = next(b);
            } else {
                if (a == prev(b)) {
                    if (next(b) == i)
                        break;
                    b = next(b);
                }
                a = next(a);
            }
        }
        // Here a is settled, and b goes on until the line through its own doubled point leaves the
        // next vertex inside.
        for (unsigned guard = 0; next(b) != i && hk(b) >= hk(prev(a)) && guard < n; ++guard) {
            Vector2 g;
            if (!doubled(p[b], g))
                return false;
            if (cross(p[b] - g, p[next(b)] - p[b]) > 0)
                break;
            b = next(b);
        }
        Vector2 gb;
        if (!doubled(p[b], gb))
            return false;
        const Vector2 w = p[prev(b)] - p[b];
        const Vector2 ua = p[a] - p[prev(a)];
        Vector2 K, L, M;
        bool haveM = false;
        // If the line through gb and p[b] would cut off the previous vertex, or edge a starts
        // above p[b], the third side has to lie flush on the edge ending at b. Otherwise it pivots
        // on p[b].
        if (cross(p[b] - gb, w) < 0 || hk(prev(a)) > hk(b)) {
            // Neighbouring edges share the vertex p[a]; taking it directly avoids a division by a
            // small determinant.
            if (a == prev(b))
                K = p[a];
            else if (!meet(p[b], w, p[prev(a)], ua, K))
                return false;
            if (next(b) == i)
                L = p[b];
            else if (!meet(p[b], w, p[i], u, L))
                return false;
            // The midpoint of the side on edge a is as high as that of KL. If edge a starts above
            // it, that side cannot touch at its midpoint, so it is turned about p[prev(a)]: K goes
            // to twice the height of that vertex, and M follows on C.
            if (hk(prev(a)) > h((K + L) / 2)) {
                double cw = cross(u, w);
                if (cw == 0)
                    return false;
                Vector2 g2 = p[b] + w * (cross(u, 2 * p[prev(a)] - p[i] - p[b]) / cw);
                K = g2;
                if (!meet(p[i], u, p[prev(a)], g2 - p[prev(a)], M))
                    return false;
                haveM = true;
            }
        } else {
            // K is twice as high as p[b] and L lies on C, which makes p[b] the midpoint of KL. For
            // the unit square from (0,0) with i = 0 this gives K = (2,0), L = (0,2), M = (0,0).
            K = gb;
            if (!meet(p[i], u, p[b], gb - p[b], L))
                return false;
        }
        if (!haveM) {
            if (prev(a) == i)
                M = p[i];
            else if (!meet(p[i], u, p[prev(a)], ua, M))
                return false;
        }
        // Twice the signed area, positive for counter-clockwise K, L, M; 4 in the unit square, so
        // the triangle has area 2.
        double area2 = cross(L - K, M - L);
        if (area2 < best) {
            out[0] = K;
            out[1] = L;
            out[2] = M;
            best = area2;
        }
    }
    return true;
}

bool minTriangleAroundPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop)
{
    if (prop != Area)
        return false;
    VelPolygon hull;
    convexHull(poly, hull);
    return minTriangleAroundConvexPolygon(hull, out, prop);
}

bool minTriangleAroundPoints(const Vector2* p, unsigned n, Vector2* out, FigureProperty prop)
{
    if (prop != Area)
        return false;
    VelPolygon hull;
    convexHull_NlogN(p, n, hull);
    return minTriangleAroundConvexPolygon(hull, out, prop);
}

namespace {

// One strip: dir is the unit direction of the edge that starts at start, and cross(dir, p[far] -
// p[start]) is the width.
struct Antipod {
    unsigned start, end, far;
    Vector2 dir;
};

// Meets the lines cross(d1, x) = c1 and cross(d2, x) = c2, pivoting on the larger |d.y|.
bool meetStrips(const Vector2& d1, double c1, const Vector2& d2, double c2, Vector2& x)
{
    // Each line reads -d.y x + d.x y = c.
    double a1 = -d1.y, b1 = d1.x, a2 = -d2.y, b2 = d2.x;
    // Dividing by the larger coefficient keeps f within [-1, 1]. If that one is 0 as well, both
    // lines are horizontal and do not meet in one point.
    if (std::fabs(a2) > std::fabs(a1)) {
        std::swap(a1, a2);
        std::swap(b1, b2);
        std::swap(c1, c2);
    }
    if (a1 == 0)
        return false;
    double f = a2 / a1;
    double bb = b2 - f * b1, cc = c2 - f * c1;
    if (bb == 0)
        return false;
    x.y = cc / bb;
    x.x = (c1 - b1 * x.y) / a1;
    return true;
}

}  // namespace

// The least parallelogram is the meet of two strips, each bounded by the line of a
// polygon edge and the parallel line through the vertex farthest from it.
bool minParallelogramAroundConvexPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop)
{
    if (prop != Area)
        return false;
    const unsigned n = poly.count;
    const Vector2* p = poly.points;
    if (n < 3)
        return false;
    auto next = [n](unsigned k) { return k + 1 == n ? 0 : k + 1; };
    std::vector<Antipod> strips;
    unsigned prevVertex = n - 1, far = 1;
    for (unsigned j = 0; j < n; ++j) {
        Vector2 e = p[j] - p[prevVertex];
        // prevVertex stays put here, so the next edge still starts from the same place and dir is
        // never taken from a zero vector.
        if (e.x == 0 && e.y == 0)
            continue;
        Vector2 d = unit(e);
        for (unsigned guard = 0; guard < n && cross(d, p[next(far)]) > cross(d, p[far]); ++guard)
            far = next(far);
        strips.push_back(Antipod{prevVertex, j, far, d});
        prevVertex = j;
    }
    const unsigned S = unsigned(strips.size());
    if (S < 3)
        return false;
    unsigned partner = 1, bk = 0, bj = 0;
    double best = cUnset;
    for (unsigned k = 0; k < S; ++k) {
        const Vector2& dk = strips[k].dir;
        if (partner == k)
            partner = (partner + 1) % S;
        // partner moves on until the next strip has its edge higher above edge k than its far
        // vertex. It carries over from one k to the next and never becomes k itself.
        for (unsigned guard = 0; guard < S; ++guard) {
            unsigned nx = (partner + 1) % S;
            if (nx == k)
                break;
            if (!(cross(dk, p[strips[nx].start]) <= cross(dk, p[strips[nx].far])))
                break;
            partner = nx;
        }
        const Antipod& sk = strips[k];
        const Antipod& sj = strips[partner];
        double g = cross(dk, sj.dir);
        if (g == 0)
            continue;
        // The directions have unit length, so g is the sine of the angle between the strips.
        // Widths 2 and 3 at 30 degrees give 2 * 3 / 0.5 = 12.
        double area = std::fabs(cross(dk, p[sk.far] - p[sk.start]) * cross(sj.dir, p[sj.far] - p[sj.start]) / g);
        if (area < best) {
            best = area;
            bk = k;
            bj = partner;
        }
    }
    if (best == cUnset)
        return false;
    const Antipod& sk = strips[bk];
    const Antipod& sj = strips[bj];
    // The e values are the lines on the edges, the f values those through the far vertices.
    // Successive corners below change one line at a time, which puts them in order around the
    // outline.
    double ek = cross(sk.dir, p[sk.start]), fk = cross(sk.dir, p[sk.far]);
    double ej = cross(sj.dir, p[sj.start]), fj = cross(sj.dir, p[sj.far]);
    Vector2 x;
    if (meetStrips(sk.dir, ek, sj.dir, ej, x))
        out[0] = x;
    if (meetStrips(sk.dir, fk, sj.dir, ej, x))
        out[1] = x;
    if (meetStrips(sk.dir, fk, sj.dir, fj, x))
        out[2] = x;
    if (meetStrips(sk.dir, ek, sj.dir, fj, x))
        out[3] = x;
    return true;
}

bool minParallelogramAroundPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop)
{
    if (prop != Area)
        return false;
    VelPolygon hull;
    convexHull(poly, hull);
    return minParallelogramAroundConvexPolygon(hull, out, prop);
}

bool minParallelogramAroundPoints(const Vector2* p, unsigned n, Vector2* out, FigureProperty prop)
{
    if (prop != Area)
        return false;
    VelPolygon hull;
    convexHull_NlogN(p, n, hull);
    return minParallelogramAroundConvexPolygon(hull, out, prop);
}

}  // namespace vel
