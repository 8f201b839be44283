/*
 * Finds the smallest ellipse around planar points in two ways: by least area with free shape, or
 * with the ratio of the semi-axes given. The free search holds a support set of three to five
 * points, takes the point farthest outside the current ellipse, and rebuilds the smallest ellipse
 * through it from the three, four and five point solvers. The solvers report failure through an
 * unbuilt conic, and the final quadratic form is turned into axes and an angle. The fixed-ratio
 * search instead cuts a four-dimensional polytope of similarities until its best vertex maps the
 * points into a fixed ellipse.
 */
#include <cmath>
#include <vector>

#include "FacetMath/Spin2.h"
#include "FacetMath/fitting/EnclosingEllipses.h"
#include "FacetMath/numeric/Func1Search.h"
#include "FacetMath/numeric/GaussJordan.h"
#include "FacetMath/planar/Constructions.h"
#include "FacetMath/planar/Extents.h"
#include "fitting/VertexPolytope.h"

namespace vel {

namespace {

// The ellipse {p : Q(p - c) <= 1} with Q(d) = A dx^2 + 2 B dx dy + C dy^2.
struct Conic {
    double A = cUnset, B = cUnset, C = cUnset;
    Vector2 c;
    // While this is false the coefficients mean nothing, and outside() reports each point as
    // outside, which the rebuild relies on to get its first ellipse.
    bool built = false;
    double form(const Vector2& p) const
    {
        Vector2 d = p - c;
        return A * d.x * d.x + 2 * B * d.x * d.y + C * d.y * d.y;
    }
    // The margin keeps points that lie on the boundary by construction from counting as outside
    // through rounding.
    bool outside(const Vector2& p) const { return !built || form(p) >= 1.00000000000001; }
    // The area is pi / sqrt(det), so a larger determinant means a smaller ellipse.
    double det() const { return A * C - B * B; }
};

// Smallest ellipse through three points, centred on their centroid. For (0,0), (1,0), (0,1) it
// gives A = 3, B = 1.5, C = 3 about (1/3, 1/3), and the form is 1 at each corner.
Conic threePointEllipse(const Vector2& P0, const Vector2& P1, const Vector2& P2)
{
    Conic e;
    double dy1 = P2.y - P0.y, dx1 = P1.x - P2.x, ey = P1.y - P2.y, ex = P2.x - P0.x, gy = P0.y - P1.y, gx = P0.x - P1.x;
    // Twice the signed triangle area; squaring it makes the order of the points irrelevant. It is
    // 0 for collinear points, which leave the conic unbuilt.
    double D = dy1 * dx1 - ey * ex;
    D *= D;
    if (D == 0)
        return e;
    e.A = (ey * ey + gy * gy + dy1 * dy1 - dy1 * gy - ey * gy - dy1 * ey) / D;
    e.B = -1.5 * (ey * dx1 + gy * gx + dy1 * ex) / D;
    e.C = (dx1 * dx1 + gx * gx + ex * ex - ex * gx - dx1 * gx - ex * dx1) / D;
    e.c = (P0 + P1 + P2) / 3;
    e.built = true;
    return e;
}

// Conic 1/2 (A x^2 + 2 B x y + C y^2) + p x + q y = 0 through the origin, made into
// the ellipse about its centre (origin moved back to o).
Conic normalise(double A, double B, double C, double p, double q, const Vector2& o)
{
    Conic e;
    double det = A * C - B * B;
    // Only a positive determinant gives an ellipse; the negated test also turns away NaN.
    if (!(det > 0))
        return e;
    Vector2 c((B * q - C * p) / det, (B * p - A * q) / det);
    // The origin lies on the conic, so the form there, measured from the centre, must become 1; s
    // is its present value. If A and C are negative, s is negative too, and the division makes the
    // form positive.
    double s = A * c.x * c.x + 2 * B * c.x * c.y + C * c.y * c.y;
    if (s == 0)
        return e;
    e.A = A / s;
    e.B = B / s;
    e.C = C / s;
    e.c = c + o;
    e.built = true;
    return e;
}

// Stationarity of the area along the one-parameter family of conics through four
// points; the parameter is A (EA4PA) or B (EA4PB).
class EA4PA : public Func1::MathFunc1<double, double> {
public:
    // k holds intercepts first, then slopes: B = k1 + k4 x, p = k2 + k5 x, q = k3 + k6 x, with C =
    // 1 - x.
    EA4PA(const double* k) : k1(k[0]), k2(k[1]), k3(k[2]), k4(k[3]), k5(k[4]), k6(k[5]) {}
    double operator()(double x) const override
    {
        double d = k6 * x + k3, e = k5 * x + k2, f = k4 * x + k1;
        double g = d * x - e * f, h = e * (1 - x) - d * f;
        // With N = g d + h e and D = A C - B^2, the squared area is proportional to N^2 / D^3. Its
        // derivative vanishes where 1.5 N D' = N' D; this is the difference of the two sides,
        // halved.
        return (g * d + h * e) * 1.5 * (0.5 - x - k4 * f) -
               ((d * d - e * e) * 0.5 + (k6 * g + k5 * h) - k4 * e * d) * ((1 - x) * x - f * f);
    }

private:
    double k1, k2, k3, k4, k5, k6;
};

class EA4PB : public Func1::MathFunc1<double, double> {
public:
    EA4PB(const double* k) : k1(k[0]), k2(k[1]), k3(k[2]), k4(k[3]), k5(k[4]), k6(k[5]) {}
    double operator()(double x) const override
    {
        // The same condition as in EA4PA with B as the parameter: here e is A and f is p, so the
        // slope k4 belongs to A.
        double d = k6 * x + k3, e = k4 * x + k1, f = k5 * x + k2;
        double g = d * e - f * x, h = f * (1 - e) - d * x;
        return (g * d + h * f) * 1.5 * ((0.5 - e) * k4 - x) -
               ((d * d - f * f) * (k4 * 0.5) + (k6 * g + k5 * h) - d * f) * ((1 - e) * e - x * x);
    }

private:
    double k1, k2, k3, k4, k5, k6;
};

// Determinant of the 3x3 matrix with the columns a, b and c.
double det3(const double* a, const double* b, const double* c)
{
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

Conic fourPointEllipse(const Vector2& P1, const Vector2& P2, const Vector2& P3, const Vector2& P4)
{
    Vector2 v[3] = {P1 - P4, P2 - P4, P3 - P4};
    double r[3], xy[3], xs[3], ys[3], rhs0[3];
    for (int i = 0; i < 3; ++i) {
        // Fixing the free factor of the conic by C = 1 - A turns each point into the linear
        // equation A r + B xy + p x + q y = -y^2 / 2.
        r[i] = (v[i].x * v[i].x - v[i].y * v[i].y) / 2;
        xy[i] = v[i].x * v[i].y;
        xs[i] = v[i].x;
        ys[i] = v[i].y;
        rhs0[i] = -v[i].y * v[i].y / 2;
    }
    // These cross products satisfy e v[0] + f v[1] + l v[2] = 0, so weighting the three equations
    // with them removes p and q and leaves kA A + kB B = k0.
    double e = v[1].x * v[2].y - v[2].x * v[1].y, f = v[2].x * v[0].y - v[0].x * v[2].y,
           l = v[0].x * v[1].y - v[1].x * v[0].y;
    double kA = f * r[1] + e * r[0] + l * r[2];
    double kB = f * xy[1] + e * xy[0] + l * xy[2];
    double k0 = -(f * v[1].y * v[1].y + e * v[0].y * v[0].y + l * v[2].y * v[2].y) / 2;
    // Dividing by the larger of the two coefficients keeps the linear functions well scaled; if
    // both are 0 there is no relation to solve.
    bool byA = std::fabs(kB) > std::fabs(kA);
    if (!byA && kA == 0)
        return Conic();
    // For a given parameter the other coefficient, p and q solve the three point
    // equations; by Cramer's rule, with the determinant kB (unknowns B, p, q) or kA
    // (unknowns A, p, q), each is a linear function of the parameter:
    // k[0] + k[3] x (the other coefficient), k[1] + k[4] x (p), k[2] + k[5] x (q).
    const double* other = byA ? xy : r;
    const double* param = byA ? r : xy;
    const double det = byA ? kB : kA;
    // The parameter's term moves to the right-hand side, hence the minus sign.
    double slope[3] = {-param[0], -param[1], -param[2]};
    double k[6] = {k0 / det,
                   det3(other, rhs0, ys) / det,
                   det3(other, xs, rhs0) / det,
                   -(byA ? kA : kB) / det,
                   det3(other, slope, ys) / det,
                   det3(other, xs, slope) / det};
    double L, lo, hi;
    if (byA) {
        double b0 = k[0], b1 = k[3];
        // The bounds are the roots of A (1 - A) - B^2 = 0, between which the conic is an ellipse.
        // With b0 = b1 = 0 they are 0 and 1.
        L = 1 - 4 * b0 * (b0 + b1);
        if (!(L > 0))
            return Conic();
        lo = (0.5 - b0 * b1 - 0.5 * std::sqrt(L)) / (1 + b1 * b1);
        hi = (0.5 - b0 * b1 + 0.5 * std::sqrt(L)) / (1 + b1 * b1);
    } else {
        double a0 = k[0], a1 = k[3];
        L = 4 * a0 * (1 - a0) + a1 * a1;
        if (!(L > 0))
            return Conic();
        lo = ((0.5 - a0) * a1 - 0.5 * std::sqrt(L)) / (1 + a1 * a1);
        hi = ((0.5 - a0) * a1 + 0.5 * std::sqrt(L)) / (1 + a1 * a1);
    }
    // At the bounds themselves the conic has determinant 0, so the search stays just inside; an
    // interval narrower than 2e-9 yields nothing.
    lo += 1e-9;
    hi -= 1e-9;
    if (!(lo <= hi))
        return Conic();
    double x = 0;
    bool found = byA ? Func1::zeroOnInterval(lo, hi, EA4PA(k), 0, x) : Func1::zeroOnInterval(lo, hi, EA4PB(k), 0, x);
    if (!found)
        return Conic();
    double o = k[0] + k[3] * x, p = k[1] + k[4] * x, q = k[2] + k[5] * x;
    double A = byA ? x : o, B = byA ? o : x;
    return normalise(A, B, 1 - A, p, q, P4);
}

// Five points fix the conic, so A, B, p and q come straight from four equations relative to P[4].
// The result may be no ellipse, in which case normalise leaves it unbuilt.
Conic fivePointEllipse(const Vector2* P)
{
    double a[4 * 5];
    for (int i = 0; i < 4; ++i) {
        Vector2 d = P[i] - P[4];
        double* row = a + 5 * i;
        row[0] = (d.x * d.x - d.y * d.y) / 2;
        row[1] = d.x * d.y;
        row[2] = d.x;
        row[3] = d.y;
        row[4] = -d.y * d.y / 2;
    }
    double x[4];
    if (!slu_gauss(a, x, 4, 5))
        return Conic();
    return normalise(x[0], x[1], 1 - x[0], x[2], x[3], P[4]);
}

// Flat ellipse over a segment: from (0,0) to (6,8) the semi-axes are 5 and 0 and the centre is
// (3,4). The caller chooses the status, as a segment is a proper answer for two points but not for
// a larger set.
Def<Ellipse2> segmentFigure(const Vector2& a, const Vector2& b, std::int32_t status)
{
    Ellipse2 e;
    Vector2 v = b - a;
    e.a = v.length() / 2;
    e.b = 0;
    e.spin = Spin2(std::atan2(v.y, v.x), false);
    e.o = (a + b) / 2;
    return Def<Ellipse2>(e, status);
}

Def<Ellipse2> pointFigure(const Vector2& p, std::int32_t status)
{
    Ellipse2 e;
    e.a = e.b = 0;
    e.o = p;
    return Def<Ellipse2>(e, status);
}

}  // namespace

Def<Ellipse2> minEllipseAroundPoints(const Vector2* p, unsigned n, FigureProperty prop)
{
    if (prop != Area)
        return Def<Ellipse2>(Ellipse2(), DefNotOffered);
    if (n == 0)
        return Def<Ellipse2>();
    if (n == 1 || (n == 2 && p[0] == p[1]))
        return pointFigure(p[0], DefOk);
    if (n == 2)
        return segmentFigure(p[0], p[1], DefOk);
    // The start is a wide triangle: the point farthest from the origin, the point farthest from
    // that, and the one farthest from the line through both.
    unsigned i0 = 0, i1 = 0, i2 = 0;
    for (unsigned i = 1; i < n; ++i)
        if (p[i].qmod() > p[i0].qmod())
            i0 = i;
    double best = 0;
    for (unsigned i = 0; i < n; ++i)
        if ((p[i] - p[i0]).qmod() > best) {
            best = (p[i] - p[i0]).qmod();
            i1 = i;
        }
    if (best == 0)
        return pointFigure(p[i0], DefUndefined);
    Vector2 v = p[i1] - p[i0];
    best = 0;
    for (unsigned i = 0; i < n; ++i) {
        double c = std::fabs(cross(v, p[i] - p[i0]));
        if (c > best) {
            best = c;
            i2 = i;
        }
    }
    // The cross product is base times height, so this compares height with base: for a base of 10,
    // a height under 1e-11 counts as collinear.
    if (best < v.qmod() * 1e-12)
        return segmentFigure(p[i0], p[i1], DefUndefined);
    Conic E = threePointEllipse(p[i0], p[i1], p[i2]);
    if (!E.built)
        return Def<Ellipse2>();
    unsigned S[5] = {i0, i1, i2, 0, 0}, h = 3;
    // No step limit: each accepted rebuild grows the ellipse (lowers its determinant)
    // strictly, over finitely many support sets.
    for (;;) {
        unsigned F = 0;
        double far = 1;
        bool any = false;
        for (unsigned i = 0; i < n; ++i) {
            double q = E.form(p[i]);
            if (q > far) {
                far = q;
                F = i;
                any = true;
            }
        }
        bool inSupport = false;
        for (unsigned k = 0; k < h; ++k)
            inSupport = inSupport || S[k] == F;
        // A farthest point that already belongs to the support set can only be there through
        // rounding, and rebuilding around it would bring no progress.
        if (!any || far < 1.00000000000001 || inSupport)
            break;
        Conic U;
        unsigned T[5] = {0, 0, 0, 0, 0}, th = 0;
        // Each nested loop puts one more old support point on the boundary, next to F, and checks
        // the earlier ones again. With three old points, S[1] and S[0] give the first ellipse; if
        // S[2] lies outside it, S[2] is held and the others are tried anew.
        for (unsigned m1 = 1; m1 < h; ++m1) {
            if (!U.outside(p[S[m1]]))
                continue;
            // Dropping the old trial makes the m2 = 0 test succeed, so a three-point ellipse
            // through F and S[m1] is built first.
            U = Conic();
            for (unsigned m2 = 0; m2 < m1; ++m2) {
                if (!U.outside(p[S[m2]]))
                    continue;
                U = threePointEllipse(p[F], p[S[m1]], p[S[m2]]);
                // T keeps the old order with F last, so the newest point ends the support set.
                T[0] = S[m2], T[1] = S[m1], T[2] = F, th = 3;
                for (unsigned m3 = 0; m3 < m2; ++m3) {
                    if (!U.outside(p[S[m3]]))
                        continue;
                    U = fourPointEllipse(p[F], p[S[m1]], p[S[m2]], p[S[m3]]);
                    if (!U.built)
                        return Def<Ellipse2>();
                    T[0] = S[m3], T[1] = S[m2], T[2] = S[m1], T[3] = F, th = 4;
                    for (unsigned m4 = 0; m4 < m3; ++m4) {
                        if (!U.outside(p[S[m4]]))
                            continue;
                        Vector2 five[5] = {p[F], p[S[m1]], p[S[m2]], p[S[m3]], p[S[m4]]};
                        U = fivePointEllipse(five);
                        if (!U.built)
                            return Def<Ellipse2>();
                        T[0] = S[m4], T[1] = S[m3], T[2] = S[m2], T[3] = S[m1], T[4] = F, th = 5;
                    }
                }
            }
        }
        // A rebuild that does not lower the determinant has not grown the ellipse; E is kept,
        // which is what guarantees that the loop ends.
        if (!U.built || U.det() >= E.det())
            break;
        E = U;
        for (unsigned k = 0; k < th; ++k)
            S[k] = T[k];
        h = th;
    }
    // This angle removes the mixed term, leaving l1 >= l2 as the form's values along the axes, so
    // a is the shorter semi-axis. A = C = 3, B = 1.5 gives 45 degrees, l1 = 4.5 and l2 = 1.5.
    double phi = 0.5 * std::atan2(2 * E.B, E.A - E.C);
    double c = std::cos(phi), s = std::sin(phi);
    double l1 = E.A * c * c + 2 * E.B * c * s + E.C * s * s;
    double l2 = E.A * s * s - 2 * E.B * c * s + E.C * c * c;
    if (!(l1 > 0) || !(l2 > 0)) {
        Ellipse2 bad;
        bad.spin = Spin2(phi, false);
        return Def<Ellipse2>(bad, DefUndefined);
    }
    Ellipse2 r;
    r.a = 1 / std::sqrt(l1);
    r.b = 1 / std::sqrt(l2);
    r.spin = Spin2(phi, false);
    r.o = E.c;
    return Def<Ellipse2>(r);
}

// The product applies g first, then f: with f of scale 2 and shift (1,0), unturned, a g shift of
// (3,0) becomes (7,0). The spin is rescaled when rounding has moved it off unit length, so that
// long products do not drift.
Conform2 operator*(const Conform2& f, const Conform2& g)
{
    Spin2 spin = f.spin * g.spin;
    double q = spin.c * spin.c + spin.s * spin.s;
    if (std::fabs(q - 1) > 1e-14) {
        double len = std::sqrt(q);
        spin = Spin2::fromCosSin(spin.c / len, spin.s / len);
    }
    return Conform2(f.scale * g.scale, spin, f.spin(g.shift) * f.scale + f.shift);
}

// The unknown is the similarity T(x, y) = (k x + s y + tx, k y - s x + ty) that maps the
// points into the fixed ellipse of semi-axes ratio and 1; the largest scale k^2 + s^2
// gives the smallest ellipse. Each cut keeps the farthest point's image inside the
// tangent of the fixed ellipse at its nearest point.
Def<Ellipse2> minEllipseAroundPoints(const Vector2* p, unsigned n, double ratio)
{
    // Semi-axis a is the shorter one; a circle is not accepted here, and the negated test rejects
    // NaN as well.
    if (!(ratio >= 1e-6 && ratio <= 0.99))
        return Def<Ellipse2>();
    VelPolygon poly(p, n);
    Def<Conform2> S = toStandardPosition(poly);
    if (!S)
        return Def<Ellipse2>();
    VertexPolytope<4> P;
    P.initSimplex(10);
    for (int id : P.order())
        for (int k = 1; k < 4; ++k)
            P.at(id).coor[k] -= 2;
    const double* V = nullptr;
    for (unsigned cuts = 0;; ++cuts) {
        // k^2 + s^2 is convex, so its maximum over the polytope lies at a vertex. The polytope
        // still contains the similarities that the cuts allow, so a vertex that passes the test
        // below is the best one.
        const int best = P.largestLeading(2);
        if (best < 0)
            return Def<Ellipse2>();
        V = P.at(best).coor;
        auto image = [&](const Vector2& x) {
            return Vector2(V[0] * x.x + V[1] * x.y + V[2], V[0] * x.y - V[1] * x.x + V[3]);
        };
        unsigned far = 0;
        double wMax = -1;
        for (unsigned i = 0; i < n; ++i) {
            Vector2 t = image(poly[i]);
            double w = (t.x / ratio) * (t.x / ratio) + t.y * t.y;
            if (w > wMax) {
                wMax = w;
                far = i;
            }
        }
        Vector2 q;
        // Defined for every ratio this search accepts.
        const Def<double> delta = distanceToEllipse(ratio, 1, image(poly[far]), q);
        if (delta.value < 1e-8)
            break;
        if (cuts == 1000)
            return Def<Ellipse2>();
        // Half the gradient of the ellipse's form at q, hence the outward normal there. For ratio
        // 0.5 and q = (0.5, 0) the cut demands that the image's x be at most 0.5.
        Vector2 g(q.x / (ratio * ratio), q.y);
        double len = g.length();
        if (len > 0)
            g /= len;
        const Vector2& x = poly[far];
        // The product of g with the image of x, written as coefficients of k, s, tx and ty. As the
        // ellipse lies wholly behind its tangent, the cut removes no similarity that keeps this
        // point inside.
        const double row[4] = {g.x * x.x + g.y * x.y, g.x * x.y - g.y * x.x, g.x, g.y};
        P.cut(row, -(g * q));
    }
    double scale = std::sqrt(V[0] * V[0] + V[1] * V[1]);
    if (!(scale > 0))
        return Def<Ellipse2>();
    // R is the negative of T, that is T followed by a half turn, which maps the centred ellipse
    // onto itself. V is still valid, since the loop leaves before another cut.
    Conform2 R(scale, Spin2(std::atan2(V[1], -V[0]), false), Vector2(-V[2], -V[3]));
    Conform2 O = R * S.value;
    Ellipse2 e;
    // O takes the original points into the fixed ellipse, so the answer is that ellipse under the
    // inverse of O: lengths are divided by the scale, and the centre is the point that O sends to
    // the origin.
    e.a = ratio / O.scale;
    e.b = 1 / O.scale;
    e.spin = ~O.spin;
    e.o = e.spin(O.shift) * (-1 / O.scale);
    return Def<Ellipse2>(e);
}

}  // namespace vel
