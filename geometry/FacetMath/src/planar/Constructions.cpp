/*
 * Builds circles and spheres from points, lines and planes they must pass through or touch, and
 * measures signed distances to ellipses and ellipsoids. The tangent constructions put the centre
 * on the negative side of each line or plane, so the radius is minus the value there. Linear cases
 * reduce to a small system whose zero determinant means an undefined result; tangency through
 * points leads to a quadratic and up to two circles. The distance functions search for the zero of
 * a one-parameter function and, for inside points, finish by pulling the result back onto the
 * surface.
 */
#include "FacetMath/planar/Constructions.h"

#include "FacetMath/numeric/Func1Search.h"
#include "FacetMath/numeric/SLU.h"
#include "FacetMath/planar/Intersect2.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

Def<Circle2> undefinedCircle() { return Def<Circle2>(Circle2(), DefUndefined); }
Def<Sphere3> undefinedSphere() { return Def<Sphere3>(Sphere3(), DefUndefined); }

// Pulls a point found for an inside query onto the ellipse (or ellipsoid) along the
// gradient, when rounding left it off by more than 1e-15.
template <unsigned N>
void projectOnto(double* p, const double* e)
{
    double rho = -1;
    for (unsigned i = 0; i < N; ++i)
        rho += p[i] * p[i] * e[i];
    if (!(std::fabs(rho) > 1e-15))
        return;
    double g[N], T = 0, G = 0;
    for (unsigned i = 0; i < N; ++i) {
        g[i] = p[i] * e[i];
        T += p[i] * g[i] * e[i];
        G += g[i] * g[i] * e[i];
    }
    // Putting p + s g into the surface equation gives G s^2 + 2 T s + rho = 0, and this root is
    // the one nearer to p. For the unit circle and p = (2, 0): rho = 3, T = G = 4, d = 4, s =
    // -0.5, which moves p to (1, 0).
    const double d = T * T - G * rho;
    const double s = ((d > 0 ? std::sqrt(d) : 0) - T) / G;
    for (unsigned i = 0; i < N; ++i)
        p[i] += s * g[i];
}

// Zero counts as positive, so a point on an axis gets the positive one of two mirrored answers.
inline double signOf(double v, double magnitude) { return v < 0 ? -magnitude : magnitude; }

}  // namespace

// c1 and c2 are computed from e1 and e2, so the e members have to be declared before them in the
// class.
EllipseDistance::EllipseDistance(double a, double b, const Vector2& x)
    : e1(1 / (a * a)), e2(1 / (b * b)), c1(x.x * x.x * e1), c2(x.y * x.y * e2)
{
}

double EllipseDistance::operator()(double t) const
{
    // For a parameter t the candidate nearest point is (x / u, y / v), and the result is the
    // ellipse equation at that candidate. At t = 0 the sign therefore tells outside (positive)
    // from inside (negative). While u and v are positive the value does not rise with t, so a sign
    // change brackets a single root.
    const double u = t * e1 + 1, v = t * e2 + 1;
    return c1 / (u * u) + c2 / (v * v) - 1;
}

EllipsoidDistance::EllipsoidDistance(double a, double b, double c, const Vector3& x)
    : e1(1 / (a * a)), e2(1 / (b * b)), e3(1 / (c * c)), c1(x.x * x.x * e1), c2(x.y * x.y * e2), c3(x.z * x.z * e3)
{
}

double EllipsoidDistance::operator()(double t) const
{
    double s = -1;
    const double e[3] = {e1, e2, e3}, c[3] = {c1, c2, c3};
    for (int i = 0; i < 3; ++i) {
        // A zero coordinate must drop out: at t = -a^2 its denominator is zero too, and 0 / 0
        // would turn the sum into NaN. distanceToEllipsoid evaluates just that parameter when the
        // point lies in the plane across the shortest axis.
        if (!(c[i] > 0))
            continue;
        const double u = t * e[i] + 1;
        s += c[i] / (u * u);
    }
    return s;
}

Def<Circle2> circleBy3Points(const Vector2& p1, const Vector2& p2, const Vector2& p3)
{
    const Vector2 u = p2 - p1, v = p3 - p1;
    const double d = u % v;
    // The two equations state equal distance from p1 to p2 and to p3; d vanishes when the points
    // are collinear or two coincide.
    if (d == 0)
        return undefinedCircle();
    const double b1 = p2.qmod() - p1.qmod(), b2 = p3.qmod() - p1.qmod();
    const Vector2 o((b1 * v.y - u.y * b2) / (2 * d), (u.x * b2 - b1 * v.x) / (2 * d));
    return Def<Circle2>(Circle2(o, (p1 - o).length()));
}

unsigned circleByLineAnd2Points(const Line2& line, const Vector2& A, const Vector2& B, Circle2* const out)
{
    const Vector2& n = line.norm;
    const double hA = line.value(A), hB = line.value(B);
    auto touchingAt = [&](const Vector2& T, const Vector2& other) -> unsigned {
        const double m = n * (other - T);
        if (m >= 0)
            return 0;
        // The circle touches the line at T, so its centre is T + n s with s < 0. With n = (0, 1),
        // T at the origin and other = (0, -2), m = -2 and s = -1: centre (0, -1), radius 1.
        const double s = (other - T).qmod() / (2 * m);
        out[0] = Circle2(T + n * s, -s);
        return 1;
    };
    // A point that is on the line, relative to the height of the other, must itself be the tangent
    // point.
    if (std::fabs(hB) * 1e-12 > std::fabs(hA))
        return touchingAt(A, B);
    if (std::fabs(hB) < std::fabs(hA) * 1e-12)
        return touchingAt(B, A);
    const Vector2 M = (A + B) / 2;
    const double g = line.value(M);
    if (g > 0)
        return 0;
    const Vector2 w(A.y - B.y, B.x - A.x);
    // Centres run along the bisector M + w s. Equating the distance to A with the distance to the
    // line gives R s^2 - 2 t s + u = 0.
    const double q = w.qmod(), k = n * w, R = q - k * k, t = k * g, u = q / 4 - g * g;
    auto circle = [&](double s) { return Circle2(M + w * s, -(s * k + g)); };
    // With A and B level above the line, w is parallel to the normal and R vanishes, so the
    // equation is linear with the one root u / (2 t).
    if (q * 1e-12 > R) {
        if (t == 0)
            return 0;
        out[0] = circle(u / (2 * t));
        return 1;
    }
    const double disc = t * t - u * R;
    if (disc < 0) {
        // For a unit normal disc equals q hA hB, so it is negative when the points lie on opposite
        // sides. If neither is on the positive side, the negative value is rounding and the double
        // root is used.
        if (hA > 0 || hB > 0)
            return 0;
        out[0] = circle(t / R);
        return 1;
    }
    if (disc > 0) {
        const double root = std::sqrt(disc);
        out[0] = circle((t - root) / R);
        out[1] = circle((t + root) / R);
        return 2;
    }
    out[0] = circle(t / R);
    return 1;
}

unsigned circleBy2LinesAndPoint(const Line2& l1, const Line2& l2, const Vector2& P, Circle2* const out)
{
    const Vector2 &N1 = l1.norm, &N2 = l2.norm;
    const double f = l1.value(P), m = l2.value(P);
    if (f > 0 || m > 0)
        return 0;
    const double o = N1 * N2, R = 1 - o;
    if (f == 0 || m == 0) {
        if (R < 8e-16)
            return 0;
        // P lies on the line and is the tangent point, so only the radius t is open: the other
        // line's value at the centre, m - o t, has to equal -t.
        if (f == 0) {
            const double t = -m / R;
            out[0] = Circle2(P - N1 * t, t);
        } else {
            const double t = -f / R;
            out[0] = Circle2(P - N2 * t, t);
        }
        return 1;
    }
    const double u = N1 % N2;
    // The lines nearly coincide, so the pair is treated as one line with the mean normal that
    // touches the circle at their intersection.
    if (o > 0 && R < 1e-12) {
        if (u == 0)
            return 0;
        const Def<Vector2> X = intersectLines(l1, l2);
        Vector2 v = N1 + N2;
        v.normalize();
        const double w = v * (X.value - P);
        if (w < 1e-12)
            return 0;
        const double r = (X.value - P).qmod() / (2 * w);
        out[0] = Circle2(X.value - v * r, r);
        return 1;
    }
    if (o > 0) {
        // The centre offset d satisfies N1 d = -(rho + f) and N2 d = -(rho + m). Requiring its
        // length to be rho gives (V - W) / R and (V + W) / R.
        const double V = -(m + f), W = o + 1 > 0 ? std::sqrt(2 * f * m * (o + 1)) : 0;
        auto circle = [&](double rho) {
            const Vector2 d(-((rho + f) * N2.y - (rho + m) * N1.y) / u, -((rho + m) * N1.x - (rho + f) * N2.x) / u);
            return Circle2(P + d, rho);
        };
        out[0] = circle((V - W) / R);
        if (W == 0)
            return 1;
        out[1] = circle((V + W) / R);
        return 2;
    }
    const double dy = N2.y - N1.y, dx = N2.x - N1.x;
    const double V = dy * dy + dx * dx - u * u;
    if (std::fabs(V) < 1e-12)
        return 0;
    const double delta = m - f;
    // Centres lie on the bisector dx X + dy Y + delta = 0, with X and Y measured from P. Solving
    // for the coordinate with the larger factor keeps the divisor away from zero; with o <= 0 it
    // is at least 1 for unit normals.
    const bool alongX = std::fabs(dy) > std::fabs(dx);
    double U, disc;
    if (alongX) {
        const double beta = N1.y * m - N2.y * f;
        U = beta * u + delta * dx;
        disc = U * U - (delta * delta - beta * beta) * V;
    } else {
        const double gamma = N1.x * m - N2.x * f;
        U = delta * dy - gamma * u;
        disc = U * U - (delta * delta - gamma * gamma) * V;
    }
    auto circle = [&](double alpha) {
        const Vector2 c = alongX ? Vector2(P.x + alpha, P.y - (alpha * dx + delta) / dy)
                                 : Vector2(P.x - (alpha * dy + delta) / dx, P.y + alpha);
        return Circle2(c, -l1.value(c));
    };
    if (disc <= 0) {
        out[0] = circle(-U / V);
        return 1;
    }
    const double root = std::sqrt(disc);
    // For normals (1, 0) and (0, 1) through the origin and P = (-1, -1): U = 1, V = 1, disc = 2,
    // giving alpha = 0.414 and -2.414 and the radii 0.586 and 3.414.
    out[0] = circle((root - U) / V);
    out[1] = circle(-(root + U) / V);
    return 2;
}

Def<Circle2> circleBy3Lines(const Line2& l1, const Line2& l2, const Line2& l3)
{
    const Vector2 a = l2.norm - l1.norm, b = l3.norm - l1.norm;
    const double det = a % b;
    if (det == 0)
        return undefinedCircle();
    // Subtracting the first line's tangency equation from the other two removes the radius. For
    // the triangle (0, 0), (4, 0), (0, 3) with outward normals, det = 2.4 and the centre is (1, 1)
    // with radius 1.
    const double r1 = l1.dist - l2.dist, r2 = l1.dist - l3.dist;
    const Vector2 o((r1 * b.y - a.y * r2) / det, (a.x * r2 - r1 * b.x) / det);
    const double d = l1.value(o);
    if (d > 0)
        return undefinedCircle();
    return Def<Circle2>(Circle2(o, -d));
}

bool sphereBy3PointsSq(const Vector3& p1, const Vector3& p2, const Vector3& p3, Vector3& centre, double& r2)
{
    const Vector3 u = p1 - p3, v = p2 - p3;
    // The centre is sought in the plane of the points as p3 + alpha u + beta v. m is the squared
    // length of the cross product of u and v, so it is zero for collinear points.
    const double h = u * u, d = v * v, l = u * v, m = d * h - l * l;
    if (m == 0)
        return false;
    const double alpha = (h - l) * d / (2 * m), beta = (d - l) * h / (2 * m);
    const Vector3 w = u * alpha + v * beta;
    centre = p3 + w;
    r2 = w * w;
    return true;
}

Def<Sphere3> sphereBy3Points(const Vector3& p1, const Vector3& p2, const Vector3& p3)
{
    Vector3 o;
    double r2;
    if (!sphereBy3PointsSq(p1, p2, p3, o, r2))
        return undefinedSphere();
    return Def<Sphere3>(Sphere3(o, std::sqrt(r2)));
}

bool sphereBy4PointsSq(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4, Vector3& centre,
                       double& r2)
{
    const Vector3 a = p1 - p4, b = p2 - p4, c = p3 - p4;
    const SLU3S s{a.x, a.y, a.z, a * a, b.x, b.y, b.z, b * b, c.x, c.y, c.z, c * c};
    Vector3 x;
    if (!s.gauss(x.x, x.y, x.z))
        return false;
    // The system has a * a on its right side instead of half of it, so its solution is twice the
    // offset from p4. Coplanar points make it singular.
    x /= 2;
    centre = p4 + x;
    r2 = x * x;
    return true;
}

Def<Sphere3> sphereBy4Points(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4)
{
    Vector3 o;
    double r2;
    if (!sphereBy4PointsSq(p1, p2, p3, p4, o, r2))
        return undefinedSphere();
    return Def<Sphere3>(Sphere3(o, std::sqrt(r2)));
}

Def<Sphere3> sphereBy4Planes(const Plane3& p1, const Plane3& p2, const Plane3& p3, const Plane3& p4)
{
    const Vector3 a = p1.norm - p4.norm, b = p2.norm - p4.norm, c = p3.norm - p4.norm;
    const SLU3S s{a.x, a.y, a.z, p4.dist - p1.dist, b.x, b.y, b.z, p4.dist - p2.dist, c.x, c.y, c.z, p4.dist - p3.dist};
    Vector3 o;
    if (!s.gauss(o.x, o.y, o.z))
        return undefinedSphere();
    const double r = -(p4.norm * o + p4.dist);
    // A negative radius means the common point is on the positive side of the planes; the sphere
    // is still returned, marked undefined.
    return Def<Sphere3>(Sphere3(o, r), r >= 0 ? DefOk : DefUndefined);
}

Def<double> distanceToEllipse(double a, double b, const Vector2& x, Vector2& nearest)
{
    if (!(a > 0) || !(b > 0))
        return Def<double>(cUnset, DefUndefined);
    const EllipseDistance F(a, b, x);
    const double e = F.e1, f = F.e2;
    const double f0 = F(0);
    if (f0 > 0) {
        // At this t even the slowest shrinking term brings F to zero or below, so the root lies in
        // [0, t]. For a = 2, b = 1, x = (4, 0): t = 4, nearest (2, 0), distance 2.
        double t = (std::sqrt(x.x * x.x * e + x.y * x.y * f) - 1) / std::min(e, f);
        Func1::zeroOnInterval(0, t, F, 0, t);
        nearest = Vector2(x.x / (t * e + 1), x.y / (t * f + 1));
        return Def<double>((x - nearest).length());
    }
    if (f0 == 0) {
        nearest = x;
        return Def<double>(0);
    }
    double p[2];
    if (a <= b) {
        if (x.x != 0) {
            // Here t e + 1 equals |x.x| / a, which makes the first term of F exactly 1, so F is
            // not negative at t while F(0) is. The shorter axis must be used, or a denominator
            // could reach zero inside the bracket.
            double t = (std::fabs(x.x) - a) * a;
            Func1::zeroOnInterval(0, t, F, 0, t);
            p[1] = x.y / (t * f + 1);
            // When the x denominator is relatively tiny, dividing by it magnifies the error of t,
            // so the coordinate is taken from the ellipse equation.
            p[0] = t * f + 1 > 100 * (t * e + 1) ? signOf(x.x, a * std::sqrt(1 - p[1] * p[1] * f)) : x.x / (t * e + 1);
        } else {
            const double mu = 1 - f / e;
            // On the longer axis, the vertex is nearest only beyond mu b. A circle has mu = 0 and
            // returns here, ahead of the division by mu. For a = 1, b = 2, x = (0, 0.75): mu =
            // 0.75, and the nearest point is (0.866, 1) at distance -0.901.
            if (std::fabs(x.y) >= mu * b) {
                nearest = Vector2(0, signOf(x.y, b));
                return Def<double>(-std::fabs(x.y - nearest.y));
            }
            p[1] = x.y / mu;
            p[0] = a * std::sqrt(1 - p[1] * p[1] * f);
        }
    } else {
        if (x.y != 0) {
            double t = (std::fabs(x.y) - b) * b;
            Func1::zeroOnInterval(0, t, F, 0, t);
            p[0] = x.x / (t * e + 1);
            p[1] = t * e + 1 > 100 * (t * f + 1) ? signOf(x.y, b * std::sqrt(1 - p[0] * p[0] * e)) : x.y / (t * f + 1);
        } else {
            const double mu = 1 - e / f;
            if (mu * a <= std::fabs(x.x)) {
                nearest = Vector2(signOf(x.x, a), 0);
                return Def<double>(-std::fabs(x.x - nearest.x));
            }
            p[0] = x.x / mu;
            p[1] = b * std::sqrt(1 - p[0] * p[0] * e);
        }
    }
    const double ee[2] = {e, f};
    projectOnto<2>(p, ee);
    nearest = Vector2(p[0], p[1]);
    return Def<double>(-(x - nearest).length());
}

Def<double> distanceToEllipsoid(double a, double b, double c, const Vector3& x, Vector3& nearest)
{
    if (!(a > 0) || !(b > 0) || !(c > 0))
        return Def<double>(cUnset, DefUndefined);
    const EllipsoidDistance F(a, b, c, x);
    const double e[3] = {F.e1, F.e2, F.e3}, ax[3] = {a, b, c}, q[3] = {x.x, x.y, x.z};
    const double f0 = F(0);
    if (f0 > 0) {
        double t = (std::sqrt(q[0] * q[0] * e[0] + q[1] * q[1] * e[1] + q[2] * q[2] * e[2]) - 1) /
                   std::min({e[0], e[1], e[2]});
        Func1::zeroOnInterval(0, t, F, 0, t);
        nearest = Vector3(q[0] / (t * e[0] + 1), q[1] / (t * e[1] + 1), q[2] / (t * e[2] + 1));
        return Def<double>(std::sqrt((x - nearest) * (x - nearest)));
    }
    if (f0 == 0) {
        nearest = x;
        return Def<double>(0);
    }
    // k is the shortest axis, the lower index winning ties; i1 and i2 are the other two in
    // ascending order.
    const unsigned k = (a <= b && a <= c) ? 0 : (b <= a && b <= c) ? 1 : 2;
    const unsigned i1 = k == 0 ? 1 : 0, i2 = k == 2 ? 1 : 2;
    const double t0 = (std::fabs(q[k]) - ax[k]) * ax[k];
    double p[3];
    if (q[k] != 0) {
        double t = t0;
        Func1::zeroOnInterval(0, t0, F, 0, t);
        p[i1] = q[i1] / (t * e[i1] + 1);
        p[i2] = q[i2] / (t * e[i2] + 1);
        const double dk = t * e[k] + 1;
        if (t * e[i1] + 1 > 1000 * dk || t * e[i2] + 1 > 1000 * dk)
            p[k] = signOf(q[k], ax[k] * std::sqrt(1 - p[i1] * p[i1] * e[i1] - p[i2] * p[i2] * e[i2]));
        else
            p[k] = q[k] / dk;
    } else {
        // With q[k] = 0 the nearest point stays in that plane if F is already positive at t0.
        // Another axis of equal length also has to go this way, since its denominator at t0 would
        // be zero.
        const bool flat = F(t0) > 0 || (k == 0 && (a == b || a == c)) || (k == 1 && b == c);
        if (flat) {
            Vector2 n2;
            const Def<double> d = distanceToEllipse(ax[i1], ax[i2], Vector2(q[i1], q[i2]), n2);
            double r[3];
            r[k] = 0;
            r[i1] = n2.x;
            r[i2] = n2.y;
            nearest = Vector3(r[0], r[1], r[2]);
            return d;
        }
        p[i1] = q[i1] / (t0 * e[i1] + 1);
        p[i2] = q[i2] / (t0 * e[i2] + 1);
        // The point leaves the plane symmetrically to both sides; the positive side is returned.
        p[k] = ax[k] * std::sqrt(1 - p[i1] * p[i1] * e[i1] - p[i2] * p[i2] * e[i2]);
    }
    projectOnto<3>(p, e);
    nearest = Vector3(p[0], p[1], p[2]);
    return Def<double>(-std::sqrt((x - nearest) * (x - nearest)));
}

double volume(const Sphere3& s) { return 4.1887902047863905 * s.r * s.r * s.r; }
double volume(const Ellipsoid3& e) { return 4.1887902047863905 * e.a * e.b * e.c; }
// The formula takes a, b and c as half edges: 2a, 2b and 2c multiply to 8abc. In the cylinder, h
// is likewise half the height.
double volume(const Parallelepiped3& p) { return 8 * p.a * p.b * p.c; }
double volume(const Cylinder3& c) { return c2Pi * c.r * c.r * c.h; }
double volume(const Cone3& c) { return 2.0943951023931953 * c.r * c.r * c.h; }

}  // namespace vel
