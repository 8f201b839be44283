/*
 * Computes centres of mass, moments about a line or plane, and principal moments for points, rods,
 * polygons, faces and solids, then fits figures to the principal moments. The momentAboutCenter2
 * overloads share one path: take the centre, give up if it is undefined, sum products of offsets
 * from it, and let buildMoment2 or buildMoment3 diagonalise the sums. Areas and volumes are cut
 * into signed triangles or tetrahedra, so vertex order and face normals decide the sign of each
 * piece. Results are totals, not averages: they grow with mass, length, area or volume. The
 * figure, line and plane makers depend on the order in which the two builders store moments and
 * axes.
 */
#include "FacetMath/fitting/Moments.h"

#include <cmath>

#include "FacetMath/Line3.h"
#include "FacetMath/numeric/EigenSolvers.h"
#include "fitting/MomentFigures.h"

namespace vel {

namespace {

// Symmetric second-moment sums about a centre.
struct Sums2 {
    double xx = 0, xy = 0, yy = 0;
};
struct Sums3 {
    double xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
    // Adds k times the products of a and b, upper triangle only. The result is a symmetric matrix
    // only when a and b are the same vector, as in the calls here.
    void add(const Vector3& a, const Vector3& b, double k)
    {
        xx += k * a.x * b.x;
        xy += k * a.x * b.y;
        xz += k * a.x * b.z;
        yy += k * a.y * b.y;
        yz += k * a.y * b.z;
        zz += k * a.z * b.z;
    }
};

// Sum over i, j of a_i b_j with doubled diagonal: 2 sum a_i b_i + sum_{i != j} a_i b_j,
// which is (sum a)(sum b) + sum a_i b_i.
template <class V>
void addSimplex(Sums3& s, const V* d, unsigned k, double scale)
{
    // Starts from d[0] rather than a default V, whose components are unset, so k must be at least
    // 1.
    V sum = d[0];
    for (unsigned i = 1; i < k; ++i)
        sum += d[i];
    // With scale = measure / ((d+1)(d+2)) this is the exact integral of a product of linear
    // functions over a d-dimensional simplex. Callers therefore pass length/6 for rods, doubled
    // area/24 for triangles and volume/20 for tetrahedra. A vertex at the centre has offset zero
    // and can be left out of d, but the divisor still counts it.
    s.add(sum, sum, scale);
    for (unsigned i = 0; i < k; ++i)
        s.add(d[i], d[i], scale);
}

// Planar counterpart of addSimplex. The scale may be negative, which lets pieces outside the
// outline cancel.
void addSimplex2(Sums2& s, const Vector2* d, unsigned k, double scale)
{
    Vector2 sum = d[0];
    for (unsigned i = 1; i < k; ++i)
        sum += d[i];
    s.xx += scale * sum.x * sum.x;
    s.xy += scale * sum.x * sum.y;
    s.yy += scale * sum.y * sum.y;
    for (unsigned i = 0; i < k; ++i) {
        s.xx += scale * d[i].x * d[i].x;
        s.xy += scale * d[i].x * d[i].y;
        s.yy += scale * d[i].y * d[i].y;
    }
}

// Closed-form eigenvalues of a symmetric 2x2 matrix. moment2 is the greater value and axis1 is its
// direction, so the numbering is crosswise: moment2 is the spread along axis1 and moment1 the
// spread along axis2. In buildMoment3 each moment goes with the axis of the same number.
Def<Moment2> buildMoment2(const Sums2& s, const Vector2& centre)
{
    Moment2 m;
    double p = (s.yy - s.xx) / 2;
    double e = std::sqrt(p * p + s.xy * s.xy);
    m.moment2 = (s.xx + s.yy) / 2 + e;
    m.moment1 = (s.xx + s.yy) - m.moment2;
    // (xy, p - e) is the eigenvector of the smaller value. With xx = 4, xy = 0, yy = 1: p = -1.5,
    // e = 1.5, the moments are 1 and 4, u = (0, -3), axis2 = (0, -1) and axis1 = (1, 0), the
    // direction of the larger spread.
    Vector2 u(s.xy, p - e);
    double q = u * u;
    // u vanishes when xy = 0 and yy >= xx. The larger spread is then along y, or both are equal,
    // so x is a valid axis2.
    m.axis2 = q == 0 ? Vector2(1, 0) : u / std::sqrt(q);
    m.axis1 = Vector2(-m.axis2.y, m.axis2.x);
    m.o = centre;
    return Def<Moment2>(m);
}

// Diagonalises the sums and stores the eigenvalues in ascending order, so axis1 is the direction
// of least spread and axis3 of greatest. planeByMoment and lineByMoment rely on that order.
Def<Moment3> buildMoment3(const Sums3& s, const Vector3& centre)
{
    double a[3][3] = {{s.xx, s.xy, s.xz}, {s.xy, s.yy, s.yz}, {s.xz, s.yz, s.zz}};
    double v[3][3];
    double* ar[3] = {a[0], a[1], a[2]};
    double* vr[3] = {v[0], v[1], v[2]};
    double l[3];
    eigenSym(3, ar, l, vr);
    // o0, o1, o2 are the column indexes from smallest to largest eigenvalue; odd tells whether
    // that reordering is an odd permutation. For l = (5, 2, 9) the order is 1, 0, 2 and odd is
    // true, giving moments 2, 5, 9.
    int o0, o1, o2;
    bool odd;
    if (l[1] >= l[0]) {
        if (l[2] >= l[1]) {
            o0 = 0;
            o1 = 1;
            o2 = 2;
            odd = false;
        } else if (l[2] >= l[0]) {
            o0 = 0;
            o1 = 2;
            o2 = 1;
            odd = true;
        } else {
            o0 = 2;
            o1 = 0;
            o2 = 1;
            odd = false;
        }
    } else {
        if (l[1] >= l[2]) {
            o0 = 2;
            o1 = 1;
            o2 = 0;
            odd = true;
        } else if (l[2] >= l[0]) {
            o0 = 1;
            o1 = 0;
            o2 = 2;
            odd = true;
        } else {
            o0 = 1;
            o1 = 2;
            o2 = 0;
            odd = false;
        }
    }
    auto column = [&](int j) { return Vector3(v[0][j], v[1][j], v[2][j]); };
    Moment3 m;
    m.axis1 = column(o0);
    m.axis2 = column(o1);
    // An odd permutation mirrors the frame. Negating one axis restores the handedness of the
    // solver's columns, and an eigenvector stays valid with its sign reversed.
    m.axis3 = odd ? -column(o2) : column(o2);
    m.moment1 = l[o0];
    m.moment2 = l[o1];
    m.moment3 = l[o2];
    m.o = centre;
    return Def<Moment3>(m);
}

// Integral of f*g over a rod with linear end values.
double rodProduct(double len, double f, double g, double h, double k)
{
    // f and g are the end values of the first function, h and k those of the second. For len = 6
    // with both running from 0 to 1 this gives 6 * 2 / 6 = 2, the integral of a square.
    return len * (2 * f * h + f * k + g * h + 2 * g * k) / 6;
}

// The index is tested before faces[face] is read, so an index past the end counts as no loop.
bool hasLoop(const VelPolyhedron& poly, unsigned face) { return face < poly.nFaces && poly.faces[face].count >= 3; }

// Centres and moments of point sets and rod sets read the same in the plane and in
// space; zero is the origin of the vector type, whose default is unset.
template <class V>
Def<V> meanOf(const V* p, unsigned n, V s)
{
    if (n == 0)
        return Def<V>();
    for (unsigned i = 0; i < n; ++i)
        s += p[i];
    return Def<V>(s / double(n));
}

template <class V>
Def<V> meanOf(const V* p, const double* w, unsigned n, V s)
{
    double m = 0;
    for (unsigned i = 0; i < n; ++i) {
        s += w[i] * p[i];
        m += w[i];
    }
    // The total weight decides, not n: an empty set and weights that cancel, such as 1 and -1,
    // both have no centre.
    if (m == 0)
        return Def<V>();
    return Def<V>(s / m);
}

// Rods of uniform density: each weighs its length.
template <class Seg, class V>
Def<V> rodsCentre(const Seg* s, unsigned n, V c)
{
    double m = 0;
    for (unsigned i = 0; i < n; ++i) {
        double len = (s[i].b - s[i].a).length();
        // a + b is twice the midpoint, which the division by 2 * m undoes. Rods from 0 to 2 and
        // from 2 to 6 on one axis give (2 * 2 + 8 * 4) / (2 * 6) = 3.
        c += (s[i].a + s[i].b) * len;
        m += len;
    }
    // Zero-length rods weigh nothing, so a set made only of them has no centre.
    if (m == 0)
        return Def<V>();
    return Def<V>(c / (2 * m));
}

// Integral of the squared value of a line or plane along uniform rods.
template <class Seg, class Surface>
double rodsSquareMoment(const Seg* s, unsigned n, const Surface& l)
{
    double sum = 0;
    for (unsigned i = 0; i < n; ++i) {
        double f = l.value(s[i].a), g = l.value(s[i].b);
        // Exact also when the rod crosses the line or plane: end values -1 and 1 over length 2
        // give 2 * (1 - 1 + 1) / 3 = 2/3.
        sum += (s[i].b - s[i].a).length() * (f * f + f * g + g * g) / 3;
    }
    return sum;
}

}  // namespace

// ---- centres of mass ----

Def<Vector2> centerOfMass(const Vector2* p, unsigned n) { return meanOf(p, n, Vector2(0, 0)); }

Def<Vector2> centerOfMass(const Vector2* p, double* w, unsigned n) { return meanOf(p, w, n, Vector2(0, 0)); }

Def<Vector2> centerOfMass(const Segment2* s, unsigned n) { return rodsCentre(s, n, Vector2(0, 0)); }

// Shoelace sums over the edges, the first one joining the last vertex to vertex 0. a is twice the
// signed area, hence the divisor 3 * a, and the sign of the vertex order cancels in the quotient.
// The unit square from the origin gives a = 2, x = 3 and a centre at x = 3 / 6 = 0.5.
Def<Vector2> centerOfMass(const PolygonRef& poly)
{
    unsigned n = poly.count;
    if (n < 3)
        return Def<Vector2>();
    double a = 0, x = 0, y = 0;
    for (unsigned i = 0; i < n; ++i) {
        const Vector2& q = poly[i == 0 ? n - 1 : i - 1];
        const Vector2& p = poly[i];
        double c = q.x * p.y - p.x * q.y;
        a += c;
        x += (q.x + p.x) * c;
        y += (q.y + p.y) * c;
    }
    // Covers collinear vertexes and loops whose signed parts cancel; there is nothing to divide
    // by.
    if (a == 0)
        return Def<Vector2>();
    return Def<Vector2>(Vector2(x / (3 * a), y / (3 * a)));
}

Def<Vector3> centerOfMass(const Vector3* p, unsigned n) { return meanOf(p, n, Vector3(0, 0, 0)); }

Def<Vector3> centerOfMass(const Vector3* p, double* w, unsigned n) { return meanOf(p, w, n, Vector3(0, 0, 0)); }

Def<Vector3> centerOfMass(const Segment3* s, unsigned n) { return rodsCentre(s, n, Vector3(0, 0, 0)); }

Def<Vector3> centerOfMass(const VelPolyhedron& poly, unsigned face) { return poly.faceCenterOfMass(face); }

Def<Vector3> centerOfMass(const VelPolyhedron& poly) { return poly.centerOfMass(); }

// ---- moments about a line or plane ----

Def<double> momentAboutLine(const Vector2* p, unsigned n, const Line2& l, NormType t)
{
    // The two point-set overloads of momentAboutLine take Norm1 as well as Norm2. The rod and
    // polygon overloads and the plane moments take Norm2 only.
    if (t != Norm1 && t != Norm2)
        return Def<double>(cUnset, DefNotOffered);
    double s = 0;
    for (unsigned i = 0; i < n; ++i) {
        double v = l.norm * p[i] + l.dist;
        s += t == Norm1 ? std::fabs(v) : v * v;
    }
    return Def<double>(s);
}

Def<double> momentAboutLine(const Vector2* p, double* w, unsigned n, const Line2& l, NormType t)
{
    if (t != Norm1 && t != Norm2)
        return Def<double>(cUnset, DefNotOffered);
    double s = 0;
    for (unsigned i = 0; i < n; ++i) {
        double v = l.norm * p[i] + l.dist;
        s += w[i] * (t == Norm1 ? std::fabs(v) : v * v);
    }
    return Def<double>(s);
}

Def<double> momentAboutLine(const Segment2* s, unsigned n, const Line2& l, NormType t)
{
    if (t != Norm2)
        return Def<double>(cUnset, DefNotOffered);
    return Def<double>(rodsSquareMoment(s, n, l));
}

// Integrates the squared line value over a triangle fan from poly[0]. The cross products are
// signed, so the fan also holds for concave outlines, and reversing the vertex order negates the
// result.
Def<double> momentAboutLine(const PolygonRef& poly, const Line2& l, NormType t)
{
    if (t != Norm2)
        return Def<double>(cUnset, DefNotOffered);
    unsigned n = poly.count;
    double sum = 0;
    // Fewer than three vertexes enclose no area, so the moment is a defined 0, whereas the centre
    // of such a polygon is undefined.
    if (n < 3)
        return Def<double>(0.0);
    double s0 = l.value(poly[0]);
    for (unsigned k = 2; k < n; ++k) {
        double s1 = l.value(poly[k - 1]), s2 = l.value(poly[k]);
        double c = cross(poly[k - 1] - poly[0], poly[k] - poly[0]);
        sum += c * (s0 * s0 + s1 * s1 + s2 * s2 + s0 * s1 + s1 * s2 + s2 * s0) / 12;
    }
    return Def<double>(sum);
}

Def<double> momentAboutPlane(const Vector3* p, unsigned n, const Plane3& pl, NormType t)
{
    if (t != Norm2)
        return Def<double>(cUnset, DefNotOffered);
    double s = 0;
    for (unsigned i = 0; i < n; ++i) {
        double v = pl.value(p[i]);
        s += v * v;
    }
    return Def<double>(s);
}

Def<double> momentAboutPlane(const Vector3* p, double* w, unsigned n, const Plane3& pl, NormType t)
{
    if (t != Norm2)
        return Def<double>(cUnset, DefNotOffered);
    double s = 0;
    for (unsigned i = 0; i < n; ++i) {
        double v = pl.value(p[i]);
        s += w[i] * v * v;
    }
    return Def<double>(s);
}

Def<double> momentAboutPlane(const Segment3* s, unsigned n, const Plane3& pl, NormType t)
{
    if (t != Norm2)
        return Def<double>(cUnset, DefNotOffered);
    return Def<double>(rodsSquareMoment(s, n, pl));
}

Def<double> momentAboutPlane(const VelPolyhedron& poly, unsigned face, const Plane3& pl, NormType t)
{
    if (t != Norm2)
        return Def<double>(cUnset, DefNotOffered);
    if (!hasLoop(poly, face))
        return Def<double>(0.0);
    const Face& f = poly.faces[face];
    const Vector3* v = poly.vertexes;
    const Vector3& nf = f.plane.norm;
    double d0 = pl.value(v[f[0]]), sum = 0;
    for (unsigned k = 2; k < f.count; ++k) {
        const Vector3 &a = v[f[0]], &b = v[f[k - 1]], &c = v[f[k]];
        double d1 = pl.value(b), d2 = pl.value(c);
        // Doubled triangle area, signed by the face normal, so a loop running against its stored
        // normal gives a negative moment.
        double area2 = nf * ((b - a) % (c - b));
        sum += area2 * (d0 * d0 + d1 * d1 + d2 * d2 + d0 * d1 + d1 * d2 + d2 * d0) / 12;
    }
    return Def<double>(sum);
}

// Sums signed tetrahedra that join each fan triangle to the origin. For a closed surface the parts
// outside the body cancel, so the origin need not lie inside it.
Def<double> momentAboutPlane(const VelPolyhedron& poly, const Plane3& pl, NormType t)
{
    if (t != Norm2)
        return Def<double>(cUnset, DefNotOffered);
    const Vector3* v = poly.vertexes;
    // The plane's value at the origin, the apex shared by the tetrahedra, is just its dist.
    double delta = pl.dist, sum = 0;
    for (unsigned fi = 0; fi < poly.nFaces; ++fi) {
        const Face& f = poly.faces[fi];
        if (f.count < 3)
            continue;
        const Vector3& nf = f.plane.norm;
        double d0 = pl.value(v[f[0]]);
        for (unsigned k = 2; k < f.count; ++k) {
            const Vector3 &a = v[f[0]], &b = v[f[k - 1]], &c = v[f[k]];
            // Six times the signed tetrahedron volume, as f.plane.dist is the face plane's value
            // at the origin. The integral of a squared linear function is volume / 10 times the
            // squares plus pair products, hence T / 60.
            double T = nf * ((a - b) % (c - b)) * f.plane.dist;
            double d1 = pl.value(b), d2 = pl.value(c);
            double sq = d0 * d0 + d1 * d1 + d2 * d2 + delta * delta;
            double pairs = d0 * d1 + d0 * d2 + d0 * delta + d1 * d2 + d1 * delta + d2 * delta;
            sum += T * (sq + pairs) / 60;
        }
    }
    return Def<double>(sum);
}

// ---- principal moments ----

Def<Moment2> momentAboutCenter2(const Vector2* p, unsigned n)
{
    Def<Vector2> c = centerOfMass(p, n);
    if (!c)
        return Def<Moment2>();
    Sums2 s;
    for (unsigned i = 0; i < n; ++i) {
        Vector2 d = p[i] - c.value;
        s.xx += d.x * d.x;
        s.xy += d.x * d.y;
        s.yy += d.y * d.y;
    }
    return buildMoment2(s, c.value);
}

Def<Moment2> momentAboutCenter2(const Vector2* p, double* w, unsigned n)
{
    Def<Vector2> c = centerOfMass(p, w, n);
    if (!c)
        return Def<Moment2>();
    Sums2 s;
    for (unsigned i = 0; i < n; ++i) {
        Vector2 d = p[i] - c.value;
        s.xx += w[i] * d.x * d.x;
        s.xy += w[i] * d.x * d.y;
        s.yy += w[i] * d.y * d.y;
    }
    return buildMoment2(s, c.value);
}

Def<Moment2> momentAboutCenter2(const Segment2* seg, unsigned n)
{
    Def<Vector2> c = centerOfMass(seg, n);
    if (!c)
        return Def<Moment2>();
    Sums2 s;
    for (unsigned i = 0; i < n; ++i) {
        Vector2 a = seg[i].a - c.value, b = seg[i].b - c.value;
        double len = (seg[i].b - seg[i].a).length();
        s.xx += rodProduct(len, a.x, b.x, a.x, b.x);
        s.xy += rodProduct(len, a.x, b.x, a.y, b.y);
        s.yy += rodProduct(len, a.y, b.y, a.y, b.y);
    }
    return buildMoment2(s, c.value);
}

Def<Moment2> momentAboutCenter2(const PolygonRef& poly)
{
    Def<Vector2> c = centerOfMass(poly);
    if (!c)
        return Def<Moment2>();
    Sums2 s;
    unsigned n = poly.count;
    for (unsigned i = 0; i < n; ++i) {
        // Each edge forms a triangle with the centre; cross / 24 is its signed area / 12.
        Vector2 d[2] = {poly[i == 0 ? n - 1 : i - 1] - c.value, poly[i] - c.value};
        // The centre's own value is 0, so only the two edge vertexes enter the sums.
        addSimplex2(s, d, 2, cross(d[0], d[1]) / 24);
    }
    return buildMoment2(s, c.value);
}

Def<Moment3> momentAboutCenter2(const Vector3* p, unsigned n)
{
    Def<Vector3> c = centerOfMass(p, n);
    if (!c)
        return Def<Moment3>();
    Sums3 s;
    for (unsigned i = 0; i < n; ++i) {
        Vector3 d = p[i] - c.value;
        s.add(d, d, 1.0);
    }
    return buildMoment3(s, c.value);
}

Def<Moment3> momentAboutCenter2(const Vector3* p, double* w, unsigned n)
{
    Def<Vector3> c = centerOfMass(p, w, n);
    if (!c)
        return Def<Moment3>();
    Sums3 s;
    for (unsigned i = 0; i < n; ++i) {
        Vector3 d = p[i] - c.value;
        s.add(d, d, w[i]);
    }
    return buildMoment3(s, c.value);
}

Def<Moment3> momentAboutCenter2(const Segment3* seg, unsigned n)
{
    Def<Vector3> c = centerOfMass(seg, n);
    if (!c)
        return Def<Moment3>();
    Sums3 s;
    for (unsigned i = 0; i < n; ++i) {
        Vector3 d[2] = {seg[i].a - c.value, seg[i].b - c.value};
        // Rod integral of f*g: len (2 fa ga + fa gb + fb ga + 2 fb gb) / 6.
        addSimplex(s, d, 2, (seg[i].b - seg[i].a).length() / 6);
    }
    return buildMoment3(s, c.value);
}

Def<Moment3> momentAboutCenter2(const VelPolyhedron& poly, unsigned face)
{
    Def<Vector3> c = centerOfMass(poly, face);
    if (!c)
        return Def<Moment3>();
    Sums3 s;
    if (hasLoop(poly, face)) {
        const Face& f = poly.faces[face];
        const Vector3* v = poly.vertexes;
        for (unsigned k = 2; k < f.count; ++k) {
            const Vector3 &a = v[f[0]], &b = v[f[k - 1]], &e = v[f[k]];
            // Signed by the face normal, so the fan triangles of a concave face cancel where they
            // overlap.
            double area2 = f.plane.norm * ((b - a) % (e - b));
            Vector3 d[3] = {a - c.value, b - c.value, e - c.value};
            addSimplex(s, d, 3, area2 / 24);
        }
    }
    return buildMoment3(s, c.value);
}

Def<Moment3> momentAboutCenter2(const VelPolyhedron& poly)
{
    Def<Vector3> c = centerOfMass(poly);
    if (!c)
        return Def<Moment3>();
    Sums3 s;
    const Vector3* v = poly.vertexes;
    for (unsigned fi = 0; fi < poly.nFaces; ++fi) {
        const Face& f = poly.faces[fi];
        if (f.count < 3)
            continue;
        const Vector3& nf = f.plane.norm;
        // Value of the face plane at the centre, which serves as the tetrahedron apex here instead
        // of the origin. The cross product below has its second factor reversed, (b - e), so with
        // outward normals a face that has the centre behind it (h < 0) adds positive volume.
        double h = nf * c.value + f.plane.dist;
        for (unsigned k = 2; k < f.count; ++k) {
            const Vector3 &a = v[f[0]], &b = v[f[k - 1]], &e = v[f[k]];
            double vol = nf * ((b - a) % (b - e)) * h / 6;
            Vector3 d[3] = {a - c.value, b - c.value, e - c.value};
            addSimplex(s, d, 3, vol / 20);
        }
    }
    return buildMoment3(s, c.value);
}

// ---- figures from moments ----

namespace {

// Solves a^3 b = k * moment2 and a b^3 = k * moment1. Their quotient gives r = b / a, and then a^4
// * r = k * moment2. With k = 0.75 and moments 8/3 and 32/3: r = 0.5, a = (8 / 0.5)^(1/4) = 2 and
// b = 1.
template <class Figure>
Figure planeFigureByMoment(const Moment2& m, double k)
{
    Figure f;
    double big = std::fabs(m.moment2);
    // Written as a negated comparison so that NaN is turned away along with 0; the figure is then
    // returned as its default constructor leaves it.
    if (!(big > 0) || big >= cUnset || std::fabs(m.moment1) >= cUnset)
        return f;
    double r = std::sqrt(std::fabs(m.moment1) / big);
    double a = std::sqrt(std::sqrt(k * big / r));
    f.a = a;
    f.b = a * r;
    // Side a must lie along axis1, the direction to which moment2 belongs.
    f.spin = Spin2(std::atan2(m.axis1.y, m.axis1.x), false);
    f.o = m.o;
    return f;
}

// k is the factor that turns a moment of the uniform solid into a^3 b c.
template <class Solid>
Def<Solid> solidByMoment(const Moment3& m, double k)
{
    // Taking logs makes a^3 b c = k * moment1 and its two cyclic partners linear. In 4 * l1 - l2 -
    // l3 the logs of b and c drop out and ten times the log of a remains, hence the factor 0.1.
    double l1 = std::log(std::fabs(m.moment1) * k);
    double l2 = std::log(std::fabs(m.moment2) * k);
    double l3 = std::log(std::fabs(m.moment3) * k);
    double e[3] = {(4 * l1 - l2 - l3) * 0.1, (4 * l2 - l3 - l1) * 0.1, (4 * l3 - l1 - l2) * 0.1};
    for (double x : e)
        if (!(x >= -307 && x <= 308))
            return Def<Solid>();
    Solid s;
    s.a = std::exp(e[0]);
    s.b = std::exp(e[1]);
    s.c = std::exp(e[2]);
    s.spin = Spin3(m.axis1, m.axis2, m.axis3);
    s.o = m.o;
    return Def<Solid>(s);
}

}  // namespace

Ellipse2 makeEllipseByMoment(const Moment2& m) { return planeFigureByMoment<Ellipse2>(m, 1.2732395447351628); }

Rectangle2 makeRectangleByMoment(const Moment2& m) { return planeFigureByMoment<Rectangle2>(m, 0.75); }

Def<Ellipsoid3> makeEllipsoidByMoment(const Moment3& m)
{
    // For the unit ball each moment is 4 pi / 15, so the product with k is 1, the logs are 0 and
    // the semi-axes come out as 1.
    return solidByMoment<Ellipsoid3>(m, 1.1936620731892151);  // 15 / (4 pi)
}

Def<Parallelepiped3> makeParallelepipedByMoment(const Moment3& m)
{
    // The box keeps its own constant: a^3 b c = 3/4 of the moment. A uniform box of
    // half-sides a, b, c has the moment (8/3) a^3 b c, so the box given back is the
    // uniform one scaled by 2^(1/5) on every side; callers rely on these sizes.
    return solidByMoment<Parallelepiped3>(m, 0.75);
}

Def<Line3> lineByMoment(const Def<Moment3>& m)
{
    if (!m)
        return Def<Line3>(Line3(Vector3(), Vector3()), DefUndefined);
    // The line runs along the direction of greatest spread, which minimises the sum of squared
    // distances to it.
    return Def<Line3>(Line3(m.value.axis3, m.value.o));
}

Def<Plane3> planeByMoment(const Def<Moment3>& m)
{
    if (!m)
        return Def<Plane3>(Plane3(), DefUndefined);
    // The normal is the direction of least spread, and this dist makes the plane's value at
    // m.value.o zero.
    return Def<Plane3>(Plane3(m.value.axis1, -(m.value.axis1 * m.value.o)));
}

}  // namespace vel
