/*
 * Measures extents of point sets, polygons and polyhedra, and tests polygons for convexity,
 * winding and self-intersection. Directional widths all come from one projection loop, which the
 * golden-ratio searches call repeatedly through a function object that remembers the extreme
 * indexes. The convex polygon diameters instead walk an opposite vertex around the loop along with
 * the edges, which relies on counter-clockwise order. The remaining polygon tests work with signed
 * cross products, so orientation matters there as well.
 */
#include "FacetMath/planar/Extents.h"

#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolyhedron.h"
#include "FacetMath/numeric/Func1Search.h"
#include "FacetMath/planar/TriangleQuality.h"
#include "FacetMath/planar/Triangulation.h"

#include <cmath>
#include <vector>

namespace vel {

namespace {

constexpr double cDegree = 0.017453292519943295;

Vector2 turned(const Vector2& dir, double degrees)
{
    // Positive angles turn counter-clockwise, and the length of dir is kept.
    const double c = std::cos(degrees * cDegree), s = std::sin(degrees * cDegree);
    return Vector2(dir.x * c - dir.y * s, dir.x * s + dir.y * c);
}

template <class V, class Project>
double widthAlong(const V* points, unsigned n, Project project, unsigned& iMin, unsigned& iMax)
{
    // With no points the index outputs are left as they were.
    if (n == 0)
        return 0;
    iMin = iMax = 0;
    double lo = project(points[0]), hi = lo;
    for (unsigned i = 1; i < n; ++i) {
        const double t = project(points[i]);
        // Strict comparisons keep the first index among equal projections.
        if (t < lo) {
            lo = t;
            iMin = i;
        } else if (t > hi) {
            hi = t;
            iMax = i;
        }
    }
    return hi - lo;
}

// Widens [lo, hi] to hold v; a value that raises hi cannot also lower lo.
void stretch(double v, double& lo, double& hi)
{
    if (v > hi)
        hi = v;
    else if (v < lo)
        lo = v;
}

Vector2 leftNormal(const Vector2& a, const Vector2& b)
{
    Vector2 n(a.y - b.y, b.x - a.x);
    const double l = n.length();
    // A zero-length edge has no normal; the fixed unit vector avoids a division by zero.
    return l > 0 ? n / l : Vector2(1, 0);
}

}  // namespace

double DiameterFunc::operator()(double degrees) const
{
    // Each evaluation overwrites iMin and iMax even though the operator is const. The projection
    // is not normalised, so the result is a true width only for a unit dir.
    const Vector2 d = turned(dir, degrees);
    return widthAlong(
        points, count, [&d](const Vector2& p) { return p * d; }, iMin, iMax);
}

Def<Segment2> dimensions(const Vector2* points, unsigned n)
{
    if (n == 0)
        return Def<Segment2>(Segment2(), DefUndefined);
    // Both corners start at the first point, so a becomes the lower and b the upper corner
    // whatever the order of the points.
    Vector2 a = points[0], b = a;
    for (unsigned i = 1; i < n; ++i) {
        const Vector2& p = points[i];
        stretch(p.x, a.x, b.x);
        stretch(p.y, a.y, b.y);
    }
    return Def<Segment2>(Segment2(a, b));
}

Def<Segment3> dimensions(const Vector3* points, unsigned n)
{
    if (n == 0)
        return Def<Segment3>(Segment3(), DefUndefined);
    Vector3 a = points[0], b = a;
    for (unsigned i = 1; i < n; ++i) {
        const Vector3& p = points[i];
        stretch(p.x, a.x, b.x);
        stretch(p.y, a.y, b.y);
        stretch(p.z, a.z, b.z);
    }
    return Def<Segment3>(Segment3(a, b));
}

Def<Conform2> standardPosition(const Def<Segment2>& box)
{
    if (box.status != DefOk)
        return Def<Conform2>(Conform2(), DefUndefined);
    const Vector2 &a = box.value.a, &b = box.value.b;
    const double l = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    // A box shrunk to a point has no scale, so it is rejected before the division.
    if (!(l > 0))
        return Def<Conform2>(Conform2(), DefUndefined);
    // The longer side becomes 1 and the box centre moves to the origin. For (0, 0) to (4, 2), l =
    // 4 and the shift is (-0.5, -0.25), so the corners land on (-0.5, -0.25) and (0.5, 0.25).
    return Def<Conform2>(Conform2(1 / l, Spin2::fromCosSin(1, 0), (a + b) / (-2 * l)));
}

Def<Conform2> toStandardPosition(VelPolygon& polygon)
{
    const Def<Conform2> t = standardPosition(dimensions(polygon.points, polygon.count));
    // If no transform is defined, the points stay unchanged and the caller sees that from the
    // status.
    if (t.status == DefOk)
        for (Vector2& p : polygon)
            p = t.value(p);
    return t;
}

double diameterInDirection(const Vector2* points, unsigned n, const Vector2& dir, unsigned& iMin, unsigned& iMax)
{
    return widthAlong(
        points, n, [&dir](const Vector2& p) { return p * dir; }, iMin, iMax);
}

double diameterOfPoints(const Vector3* points, unsigned n, const Vector3& dir, unsigned& iMin, unsigned& iMax)
{
    return widthAlong(
        points, n, [&dir](const Vector3& p) { return p * dir; }, iMin, iMax);
}

namespace {

using GoldenSearch = void (*)(double, double, const Func1::MathFunc1<double, double>&, double, double&, double&);

// The extreme indexes are those of the last turn the search evaluated.
double searchDiameter(GoldenSearch search, const Vector2* points, unsigned n, const Vector2& dir, double range,
                      double tol, Vector2& outDir, unsigned& i1, unsigned& i2)
{
    const DiameterFunc f(points, n, dir);
    double x, fx;
    // range is in degrees to either side of dir. A golden-ratio search narrows to one local
    // extreme, so the result is the overall one only if the width has a single extreme in that
    // range.
    search(-range, range, f, tol, x, fx);
    outDir = turned(dir, x);
    i1 = f.iMin;
    i2 = f.iMax;
    return fx;
}

}  // namespace

double minDiameter(const Vector2* points, unsigned n, const Vector2& dir, double range, double tol, Vector2& outDir,
                   unsigned& i1, unsigned& i2)
{
    return searchDiameter(Func1::minimumGoldenRatio, points, n, dir, range, tol, outDir, i1, i2);
}

double maxDiameter(const Vector2* points, unsigned n, const Vector2& dir, double range, double tol, Vector2& outDir,
                   unsigned& i1, unsigned& i2)
{
    return searchDiameter(Func1::maximumGoldenRatio, points, n, dir, range, tol, outDir, i1, i2);
}

double maxConvexPolygonDiameter(const PolygonRef& polygon, unsigned& i1, unsigned& i2)
{
    i1 = i2 = 0;
    const unsigned n = polygon.count;
    const Vector2* P = polygon.points;
    if (n < 2)
        return 0;
    unsigned g = 1;
    if (n > 2) {
        const Vector2 e0 = P[0] - P[n - 1];
        // Finds the vertex farthest from the closing edge. Cross products with the bare vertices
        // suffice, because the edge's own offset is the same for all of them.
        while (g + 1 < n && e0 % P[g + 1] > e0 % P[g])
            ++g;
    }
    double best = 0;
    // Convex counter-clockwise input ends at the test below by the last edge; other
    // input must not walk past it.
    for (unsigned j = 1; j < n; ++j) {
        const Vector2 e = P[j] - P[j - 1];
        double o = e % P[g];
        unsigned off = g;
        while (off + 1 < n) {
            const double h = e % P[off + 1];
            // Only a drop stops the walk. Vertices at equal height, on an edge parallel to e, are
            // passed over and so become candidates as well.
            if (h < o)
                break;
            o = h;
            ++off;
        }
        for (unsigned v = g; v <= off; ++v) {
            const double d = (P[v] - P[j - 1]).qmod();
            // Squared lengths are compared, with the root taken once at the end. In the unit
            // square from (0, 0), the first edge records 2 for vertices 0 and 2; the equal second
            // diagonal does not replace it, and the result is 1.414.
            if (d > best) {
                best = d;
                i1 = j - 1;
                i2 = v;
            }
        }
        if (off == n - 1 && o <= e % P[0])
            break;
        // The opposite vertex only moves forward, so the next edge resumes here instead of
        // rescanning.
        g = off;
    }
    return std::sqrt(best);
}

double minConvexPolygonDiameter(const PolygonRef& polygon, Vector2& dir, unsigned& i1, unsigned& i2)
{
    i1 = i2 = 0;
    const unsigned n = polygon.count;
    const Vector2* P = polygon.points;
    if (n <= 1) {
        dir = Vector2(1, 0);
        return 0;
    }
    if (n == 2) {
        dir = Vector2(P[0].y - P[1].y, P[1].x - P[0].x);
        const double l = dir.length();
        if (l > 0)
            dir /= l;
        i2 = 1;
        return 0;
    }
    // The smallest width of a convex polygon occurs with one edge flush against a supporting line,
    // so testing the edges is enough. The closing edge supplies the starting values, and the loop
    // below takes the others.
    const Line2 base(P[0], P[n - 1]);
    unsigned f = 1;
    while (f + 1 < n && base.value(P[f + 1]) > base.value(P[f]))
        ++f;
    double width = base.value(P[f]);
    dir = base.norm;
    i2 = f;
    for (unsigned j = 1; j < n; ++j) {
        const Vector2 N = leftNormal(P[j - 1], P[j]);
        double t = N * (P[f] - P[j]);
        for (;;) {
            // The opposite vertex may pass the end of the array, so the index wraps. For the
            // rectangle (0, 0), (4, 0), (4, 2), (0, 2) the closing edge gives 4, then the first
            // edge moves f to vertex 2 and lowers the width to 2.
            const unsigned nf = f + 1 == n ? 0 : f + 1;
            const double h = N * (P[nf] - P[j]);
            if (!(h > t))
                break;
            f = nf;
            t = h;
        }
        if (t < width) {
            width = t;
            dir = N;
            i1 = j;
            i2 = f;
        }
    }
    return width;
}

bool minConvexPolyhedronDiameter(const VelPolyhedron& poly, Vector3& dir, double& lo, double& hi)
{
    if (poly.nFaces == 0 || poly.nVertexes == 0 || poly.nEdges == 0)
        return false;
    double best = cUnset;
    // The thinnest slab around a convex body rests either on a face or on two edges. This pass
    // covers the faces, projecting every vertex on each normal, and the edge pairs follow.
    for (unsigned f = 0; f < poly.nFaces; ++f) {
        const Vector3& N = poly.faces[f].plane.norm;
        double l = N * poly.vertexes[0], h = l;
        for (unsigned v = 1; v < poly.nVertexes; ++v) {
            const double t = N * poly.vertexes[v];
            if (t < l)
                l = t;
            if (t > h)
                h = t;
        }
        if (h - l < best) {
            best = h - l;
            dir = N;
            lo = l;
            hi = h;
        }
    }
    auto direction = [&poly](const Edge& e, Vector3& d) {
        d = poly.faces[e.face0].plane.norm % poly.faces[e.face1].plane.norm;
        const double l = std::sqrt(d * d);
        // Nearly parallel face normals give no usable edge direction, so such an edge is skipped.
        if (l < 1e-8)
            return false;
        d /= l;
        return true;
    };
    auto anyVertex = [&poly](const Edge& e) -> const Vector3& {
        // Either end will do, since R is perpendicular to the edge and both ends project to the
        // same value.
        return poly.vertexes[e.vertex0 != cNoIndex ? e.vertex0 : e.vertex1];
    };
    // Every pair of distinct edges, edge 0 included.
    for (unsigned a = poly.nEdges; a-- > 1;) {
        const Edge& ea = poly.edges[a];
        if (ea.vertex0 == cNoIndex && ea.vertex1 == cNoIndex)
            return false;
        if (ea.face0 == cNoIndex || ea.face1 == cNoIndex)
            continue;
        Vector3 da;
        if (!direction(ea, da))
            continue;
        const Vector3 &n0a = poly.faces[ea.face0].plane.norm, &n1a = poly.faces[ea.face1].plane.norm;
        for (unsigned b = a; b-- > 0;) {
            const Edge& eb = poly.edges[b];
            if (eb.face0 == cNoIndex || eb.face1 == cNoIndex)
                continue;
            if (eb.vertex0 == cNoIndex && eb.vertex1 == cNoIndex)
                continue;
            Vector3 db;
            if (!direction(eb, db))
                continue;
            Vector3 R = da % db;
            const double rl = std::sqrt(R * R);
            if (rl < 1e-8)
                continue;
            R /= rl;
            double V = R * anyVertex(ea), W = R * anyVertex(eb);
            // Orients R from the first edge to the second, so that V is the lower bound and the
            // sign tests below have a fixed meaning.
            if (V > W) {
                R = -R;
                V = -V;
                W = -W;
            }
            const Vector3 &n0b = poly.faces[eb.face0].plane.norm, &n1b = poly.faces[eb.face1].plane.norm;
            // The slab touches the body at both edges only if -R lies between the face normals at
            // ea and R between those at eb. Without this, two edges crossing at a small distance
            // would pass as a width the body does not have.
            if ((n0a % R) * da <= 0 && (R % n1a) * da <= 0 && (n0b % R) * db >= 0 && (R % n1b) * db >= 0 &&
                W - V < best) {
                best = W - V;
                dir = R;
                lo = V;
                hi = W;
            }
        }
    }
    return true;
}

bool isConvex(const PolygonRef& polygon)
{
    std::vector<Vector2> q;
    q.reserve(polygon.count);
    for (const Vector2& p : polygon)
        if (q.empty() || p != q.back())
            q.push_back(p);
    // Repeated points, including a repeated closing point, would give zero edges whose cross
    // product hides the real turn at that corner.
    while (q.size() > 1 && q.back() == q.front())
        q.pop_back();
    const size_t m = q.size();
    if (m <= 2)
        return true;
    for (size_t i = 0; i < m; ++i) {
        const Vector2& a = q[(i + m - 1) % m];
        const Vector2& b = q[i];
        const Vector2& c = q[(i + 1) % m];
        // Only a clockwise turn fails, so collinear points are allowed. The test looks at single
        // corners and not at the number of turns, which loopCount measures.
        if ((b - a) % (c - b) < 0)
            return false;
    }
    return true;
}

int loopCount(const PolygonRef& polygon)
{
    unsigned n = polygon.count;
    const Vector2* P = polygon.points;
    if (n < 3)
        return 0;
    // Dropping repeats of the first point makes the initial edge nonzero, so the first angle is
    // well defined.
    while (n > 1 && P[n - 1] == P[0])
        --n;
    if (n < 3)
        return 0;
    Vector2 prev = P[0] - P[n - 1];
    double sum = 0;
    for (unsigned i = 0; i < n; ++i) {
        const Vector2 e = P[i + 1 == n ? 0 : i + 1] - P[i];
        // A zero edge is skipped without replacing prev, so the turn is measured between the real
        // edges on both sides of it.
        if (e.x == 0 && e.y == 0)
            continue;
        sum += std::atan2(prev % e, prev * e);
        prev = e;
    }
    // The signed turns add up to whole revolutions, and rounding absorbs the error of the sum. A
    // counter-clockwise square gives 4 times 90 degrees, hence 1; a clockwise one gives -1 and a
    // figure of eight 0.
    return int(std::floor(sum / c2Pi + 0.5));
}

bool isSelfIntersected(const PolygonRef& polygon)
{
    // A clockwise loop or one with fewer than three points also answers true here, as its count is
    // not 1.
    if (loopCount(polygon) != 1)
        return true;
    if (!isPositiveTriangulation(TQ_MinTan<double, Vector2>(polygon.points, polygon.count), polygon))
        return true;
    // A loop of one turn can still overlap itself (a strip curling over its own end)
    // while its ear-clipped triangles all stay positive.
    return !isSimpleLoop(polygon.points, polygon.count);
}

Def<double> distance(const PolygonRef& polygon, const Vector2& p, unsigned& index, bool& onEdge)
{
    const unsigned n = polygon.count;
    const Vector2* V = polygon.points;
    if (n == 0)
        return Def<double>(cUnset, DefUndefined);
    onEdge = false;
    index = 0;
    double best = (p - V[0]).qmod();
    if (n == 1)
        return Def<double>(std::sqrt(best));
    if (n == 2) {
        const Vector2 d = V[1] - V[0], w = p - V[0];
        const double u = w * d, dd = d.qmod();
        if (dd > 0 && u > 0) {
            if (u >= dd) {
                index = 1;
                best = (p - V[1]).qmod();
            } else {
                onEdge = true;
                const double c = w % d;
                best = c * c / dd;
                // The index names the start of the side of the two-point loop that faces p: 1 when
                // p is to the left of the direction from V[0] to V[1].
                index = c < 0 ? 1 : 0;
            }
        }
        return Def<double>(std::sqrt(best));
    }
    for (unsigned i = 0; i < n; ++i) {
        const Vector2& A = V[i == 0 ? n - 1 : i - 1];
        const Vector2& B = V[i];
        const Vector2 d = B - A;
        const double dd = d.qmod();
        if (dd == 0)
            continue;
        const Vector2 w = p - A;
        const double u = w * d;
        // The foot lies before A, which is covered as the end point of the edge before it.
        if (u < 0)
            continue;
        if (u >= dd) {
            const double c = (p - B).qmod();
            if (c < best) {
                best = c;
                index = i;
                onEdge = false;
            }
        } else {
            const double c = w % d;
            const double e = c * c / dd;
            if (e < best) {
                best = e;
                index = i;
                onEdge = true;
            }
        }
    }
    const unsigned i = index, k = i == 0 ? n - 1 : i - 1;
    double test;
    if (onEdge) {
        // During the scan index was the edge's end vertex; callers get its start vertex.
        index = k;
        // Negative means p is left of the edge, which is inside a counter-clockwise loop. In the
        // unit square, p = (0.5, 0.25) is closest to the bottom edge: index 0, test = -0.25,
        // result -0.25.
        test = (V[i] - V[k]) % (V[i] - p);
    } else {
        // At a corner the turn decides: a point closest to a convex corner is outside, one closest
        // to a reflex corner is inside.
        test = (V[i] - V[k]) % (V[i + 1 == n ? 0 : i + 1] - V[i]);
    }
    const double r = std::sqrt(best);
    return Def<double>(test < 0 ? -r : r);
}

}  // namespace vel
