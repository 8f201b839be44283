// An incremental support-set search: a cylinder rests on at most five points; the point
// farthest from the axis joins and the cylinder of the new support set is rebuilt from
// subsets that hold it, with closed forms for three points and a search over axis
// directions through two support points, refined by Newton steps, for four and five.
// Where the search ends with a cylinder, that cylinder is polished to the thinnest one
// by a search over axis directions on the corners of the points' hull.
#include "fitting/ThinnestCylinder.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "FacetMath/CmbArray.h"
#include "FacetMath/CmbSuite.h"
#include "FacetMath/VelPolyhedron.h"
#include "FacetMath/fitting/EnclosingCircles.h"
#include "FacetMath/numeric/GaussJordan.h"
#include "FacetMath/numeric/HMatrix.h"
#include "FacetMath/planar/Constructions.h"
#include "FacetMath/planar/Hull2.h"
#include "FacetMath/solids/ConvexHull3.h"
#include "numeric/HouseholderLeastSquares.h"

namespace vel {

namespace {

// Indices of the points a cylinder rests on; never more than five.
using Support = CmbSuite<unsigned, 5>;

void setSupport(Support& T, std::initializer_list<unsigned> ids)
{
    T.count = 0;
    for (unsigned i : ids)
        T.push(i);
}

bool inSupport(const Support& S, unsigned q)
{
    for (unsigned s : S)
        if (s == q)
            return true;
    return false;
}

double dist2(const Line3& L, const Vector3& p) { return (L.project(p) - p).qmod(); }

struct Cyl {
    Line3 axis;    // every field unset until a cylinder is built
    double R = 0;  // squared radius
};

Cyl cylinderBy3Points(const Vector3* P, const Support& S)
{
    const Vector3 &A = P[S[0]], &B = P[S[1]], &C = P[S[2]];
    double ab = (A - B).qmod(), bc = (B - C).qmod(), ca = (C - A).qmod();
    Vector3 dir, o;
    const Vector3* third;
    if (ab >= bc && ab >= ca) {
        dir = A - B, o = (A + C) / 2, third = &C;
    } else if (bc >= ca) {
        dir = B - C, o = (A + B) / 2, third = &A;
    } else {
        dir = A - C, o = (A + B) / 2, third = &B;
    }
    dir.normalize();
    Cyl c;
    c.axis = Line3(dir, o);
    c.R = dist2(c.axis, *third);
    return c;
}

// Smallest circle of three points; 3 when the circumcircle, 2 when a diameter.
int minCircleOf3(const Vector2& A, const Vector2& B, const Vector2& C, Circle2& out)
{
    double g = (A - B).qmod(), h = (B - C).qmod(), f = (C - A).qmod();
    const Vector2 *P, *Q;
    double longest, others;
    if (g >= h && g >= f)
        P = &A, Q = &B, longest = g, others = h + f;
    else if (h >= f)
        P = &B, Q = &C, longest = h, others = g + f;
    else
        P = &C, Q = &A, longest = f, others = g + h;
    if (longest < others) {
        Def<Circle2> c = circleBy3Points(A, B, C);
        if (c) {
            out = c.value;
            return 3;
        }
    }
    out = Circle2((*P + *Q) / 2, std::sqrt(longest) / 2);
    return 2;
}

int minCircleOf4(const Vector2& A, const Vector2& B, const Vector2& C, const Vector2& D, Circle2& out)
{
    int rep = minCircleOf3(A, B, C, out);
    if ((D - out.o).qmod() <= out.r * out.r)
        return rep;
    const Vector2* pts[3] = {&A, &B, &C};
    int far = 0;
    for (int k = 1; k < 3; ++k)
        if ((*pts[k] - D).qmod() > (*pts[far] - D).qmod())
            far = k;
    out = Circle2((*pts[far] + D) / 2, (*pts[far] - D).length() / 2);
    int other = -1;
    double od = -1;
    for (int k = 0; k < 3; ++k) {
        if (k == far)
            continue;
        double d = (*pts[k] - out.o).qmod();
        if (d > od)
            od = d, other = k;
    }
    if (od <= out.r * out.r)
        return 2;
    Def<Circle2> c = circleBy3Points(*pts[far], *pts[other], D);
    if (c)
        out = c.value;
    return 3;
}

// Takes the axis of direction v x w when the smallest circle of the support points
// projected across it is strictly thinner than the cylinder so far: a refinement can
// only ever improve on the direction search, whether it converged or not.
void tryCylinderDirection(const Vector3* P, const Support& T, const Vector3& v, const Vector3& w, Cyl& cyl)
{
    Vector3 dir = v % w;
    double len = dir.length();
    if (!(len > 0))
        return;
    dir /= len;
    Vector3 e1 = dir.perpendicular(), e2 = dir % e1;
    CmbArray<Vector2, 5> q(T.count);
    for (unsigned k = 0; k < T.count; ++k)
        q[k] = Vector2(P[T[k]] * e1, P[T[k]] * e2);
    Def<Circle2> c = minCircleAroundPoints(q.items, q.count);
    if (!c)
        return;
    double r2 = c.value.r * c.value.r;
    if (r2 < cyl.R) {
        cyl.axis = Line3(dir, c.value.o.x * e1 + c.value.o.y * e2);
        cyl.R = r2;
    }
}

double sumSq(const double* f, unsigned from, unsigned to)
{
    double s = 0;
    for (unsigned i = from; i < to; ++i)
        s += f[i] * f[i];
    return s;
}

// The four-point refinement. One support point p_a is kept on the surface and the
// others are taken relative to it; with v along the way from p_a to the axis (length
// 1/r) and w = d x v, a relative point u lies on the surface when
// (v.u - 1)^2 + (w.u)^2 = 1. Newton's method runs on the stationarity of
// L = (|v|^2 + |w|^2)/2 + mu0 v.w + mu1 (|v|^2 - |w|^2)/2 + sum nu_k c(u_k)/2
// together with the constraints.
void refineCylinder4(const Vector3* P, const Support& T, Cyl& cyl)
{
    const Vector3& d = cyl.axis.dir;
    unsigned a = 0;
    double far = -1;
    for (unsigned k = 0; k < T.count; ++k) {
        double q = dist2(cyl.axis, P[T[k]]);
        if (q > far)
            far = q, a = k;
    }
    const Vector3& pa = P[T[a]];
    Vector3 f = d.qmod() > 0 ? cyl.axis.project(pa) : pa;
    Vector3 fa = f - pa;
    if (!(fa.qmod() > 0))
        return;
    Vector3 v = fa / fa.qmod(), w = d % v;
    CmbSuite<Vector3, 3> u;
    for (unsigned k = 0; k < T.count; ++k)
        if (k != a)
            u.push(P[T[k]] - pa);
    auto comp = [](const Vector3& x, int i) { return i == 0 ? x.x : (i == 1 ? x.y : x.z); };
    // Start multipliers: least squares of the six stationarity equations, linear in them.
    HMatrix<double> A(6, 5);
    double rhs[6] = {-v.x, -v.y, -v.z, -w.x, -w.y, -w.z};
    for (int r = 0; r < 3; ++r) {
        A[r][0] = comp(w, r), A[r + 3][0] = comp(v, r);
        A[r][1] = comp(v, r), A[r + 3][1] = -comp(w, r);
        for (int k = 0; k < 3; ++k) {
            A[r][2 + k] = (v * u[k] - 1) * comp(u[k], r);
            A[r + 3][2 + k] = (w * u[k]) * comp(u[k], r);
        }
    }
    double mult[5];
    if (!leastSquaresHouseholder(A, rhs, mult))
        return;
    // Unknowns: v (0-2), w (3-5), mu0 (6), mu1 (7), nu_k (8-10). Equations: the
    // gradients in v (0-2) and w (3-5), v.w (6), (|v|^2 - |w|^2)/2 (7), c(u_k)/2 (8-10).
    const unsigned n = 11, m = 12;
    double z[n] = {v.x, v.y, v.z, w.x, w.y, w.z, mult[0], mult[1], mult[2], mult[3], mult[4]};
    double F[n], J[n * m], dz[n];
    for (unsigned step = 0; step < 9; ++step) {
        const Vector3 V(z[0], z[1], z[2]), W(z[3], z[4], z[5]);
        const double mu0 = z[6], mu1 = z[7];
        double vu[3], wu[3];
        Vector3 gv = V + mu0 * W + mu1 * V, gw = W + mu0 * V - mu1 * W;
        for (int k = 0; k < 3; ++k) {
            vu[k] = V * u[k] - 1, wu[k] = W * u[k];
            gv += z[8 + k] * vu[k] * u[k];
            gw += z[8 + k] * wu[k] * u[k];
        }
        for (int r = 0; r < 3; ++r)
            F[r] = comp(gv, r), F[3 + r] = comp(gw, r);
        F[6] = V * W;
        F[7] = (V.qmod() - W.qmod()) / 2;
        for (int k = 0; k < 3; ++k)
            F[8 + k] = (vu[k] * vu[k] + wu[k] * wu[k] - 1) / 2;
        if (sumSq(F, 8, 11) < 1e-24 && sumSq(F, 0, 6) < 1e-18)
            break;
        for (unsigned i = 0; i < n * m; ++i)
            J[i] = 0;
        for (int r = 0; r < 3; ++r) {
            double* rv = J + r * m;        // d(gradient in v)_r
            double* rw = J + (3 + r) * m;  // d(gradient in w)_r
            rv[r] = 1 + mu1;
            rw[3 + r] = 1 - mu1;
            rv[3 + r] = mu0;
            rw[r] = mu0;
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) {
                    rv[c] += z[8 + k] * comp(u[k], r) * comp(u[k], c);
                    rw[3 + c] += z[8 + k] * comp(u[k], r) * comp(u[k], c);
                }
            rv[6] = comp(W, r), rv[7] = comp(V, r);
            rw[6] = comp(V, r), rw[7] = -comp(W, r);
            for (int k = 0; k < 3; ++k) {
                rv[8 + k] = vu[k] * comp(u[k], r);
                rw[8 + k] = wu[k] * comp(u[k], r);
            }
            J[6 * m + r] = comp(W, r), J[6 * m + 3 + r] = comp(V, r);
            J[7 * m + r] = comp(V, r), J[7 * m + 3 + r] = -comp(W, r);
            for (int k = 0; k < 3; ++k) {
                J[(8 + k) * m + r] = vu[k] * comp(u[k], r);
                J[(8 + k) * m + 3 + r] = wu[k] * comp(u[k], r);
            }
        }
        for (unsigned r = 0; r < n; ++r)
            J[r * m + n] = -F[r];
        if (!slu_gauss(J, dz, n, m))
            break;
        for (unsigned c = 0; c < n; ++c)
            z[c] += dz[c];
    }
    tryCylinderDirection(P, T, Vector3(z[0], z[1], z[2]), Vector3(z[3], z[4], z[5]), cyl);
}

// The five-point refinement in cylinder coordinates: v and w perpendicular to the axis
// and to each other, both of length 1/r, and offsets m, m', so that a point x lies on
// the surface when (v.x + m)^2 + (w.x + m')^2 = 1. w.x stays 0; the multipliers of the
// support points are written as s^2/2 so that they cannot turn negative.
void refineCylinder5(const Vector3* P, const Support& T, Cyl& cyl)
{
    const Vector3 &d = cyl.axis.dir, &o = cyl.axis.origin;
    const double r = std::sqrt(cyl.R);
    if (!(r > 0))
        return;
    const unsigned k = T.count;
    double yz = std::sqrt(d.y * d.y + d.z * d.z);
    Vector3 w = yz > 0 ? Vector3(0, d.z, -d.y) / (yz * r) : Vector3(0, 1 / r, 0);
    Vector3 v = w % d;
    double m = -(v * o), mp = -(w * o);
    // Start multipliers (mu0, mu1, lambda_i): least squares of the seven stationarity
    // equations in (v, m, w.y, w.z, m'), linear in them.
    HMatrix<double> A(7, k + 2);
    double rhs[7] = {-v.x, -v.y, -v.z, 0, -w.y, -w.z, 0};
    double col0[7] = {w.x, w.y, w.z, 0, v.y, v.z, 0}, col1[7] = {v.x, v.y, v.z, 0, -w.y, -w.z, 0};
    for (int e = 0; e < 7; ++e)
        A[e][0] = col0[e], A[e][1] = col1[e];
    CmbArray<double, 5> c(k);
    for (unsigned i = 0; i < k; ++i) {
        const Vector3& x = P[T[i]];
        double ai = v * x + m, bi = w * x + mp;
        double col[7] = {-ai * x.x, -ai * x.y, -ai * x.z, -ai, -bi * x.y, -bi * x.z, -bi};
        for (int e = 0; e < 7; ++e)
            A[e][2 + i] = col[e];
        c[i] = ai * ai + bi * bi - 1;
    }
    CmbArray<double, 7> mult(k + 2);
    if (!leastSquaresHouseholder(A, rhs, mult.items))
        return;
    double slack = 0;
    for (unsigned i = 0; i < k; ++i)
        slack += std::fabs(mult[2 + i] * c[i]);
    if (slack < 1e-12)
        return;
    // Unknowns: v (0-2), m (3), w.y, w.z (4, 5), m' (6), mu0 (7), mu1 (8), s_i (9 ...).
    // Equations: the stationarity in the seven parameters (0-6), v.w (7),
    // (|v|^2 - |w|^2)/2 (8), -s_i c_i / 2 (9 ...).
    const unsigned n = k + 9, cols = k + 10;
    CmbArray<double, 14> z(n), F(n), dz(n);
    CmbArray<double, 210> J(n * cols);
    z[0] = v.x, z[1] = v.y, z[2] = v.z, z[3] = m, z[4] = w.y, z[5] = w.z, z[6] = mp, z[7] = mult[0], z[8] = mult[1];
    for (unsigned i = 0; i < k; ++i)
        z[9 + i] = mult[2 + i] > 0 ? std::sqrt(2 * mult[2 + i]) : 0.0;
    for (unsigned step = 0; step < 40; ++step) {
        const Vector3 V(z[0], z[1], z[2]), W(0, z[4], z[5]);
        const double M = z[3], Mp = z[6], mu0 = z[7], mu1 = z[8];
        for (unsigned e = 0; e < n * cols; ++e)
            J[e] = 0;
        auto at = [&](unsigned row, unsigned col) -> double& { return J[row * cols + col]; };
        // Parameter rows: v.x v.y v.z m w.y w.z m' (0-6).
        double g[7] = {V.x + mu0 * W.x + mu1 * V.x,
                       V.y + mu0 * W.y + mu1 * V.y,
                       V.z + mu0 * W.z + mu1 * V.z,
                       0,
                       W.y + mu0 * V.y - mu1 * W.y,
                       W.z + mu0 * V.z - mu1 * W.z,
                       0};
        for (int e = 0; e < 3; ++e)
            at(e, e) = 1 + mu1;
        at(4, 4) = at(5, 5) = 1 - mu1;
        at(1, 4) = at(2, 5) = at(4, 1) = at(5, 2) = mu0;
        double dmu0[7] = {W.x, W.y, W.z, 0, V.y, V.z, 0}, dmu1[7] = {V.x, V.y, V.z, 0, -W.y, -W.z, 0};
        double comple = 0;
        for (unsigned i = 0; i < k; ++i) {
            const Vector3& x = P[T[i]];
            const double s = z[9 + i], lam = s * s / 2;
            const double ai = V * x + M, bi = W * x + Mp, ci = ai * ai + bi * bi - 1;
            // Gradient of c_i / 2 in the seven parameters.
            const double dc[7] = {ai * x.x, ai * x.y, ai * x.z, ai, bi * x.y, bi * x.z, bi};
            // The (v, m) block and the (w.y, w.z, m') block of the Hessian of c_i / 2.
            const double xa[4] = {x.x, x.y, x.z, 1}, xb[3] = {x.y, x.z, 1};
            for (int e = 0; e < 7; ++e)
                g[e] -= lam * dc[e];
            for (int p = 0; p < 4; ++p)
                for (int q = 0; q < 4; ++q)
                    at(p, q) -= lam * xa[p] * xa[q];
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q)
                    at(4 + p, 4 + q) -= lam * xb[p] * xb[q];
            for (int e = 0; e < 7; ++e) {
                at(e, 9 + i) = -s * dc[e];
                at(9 + i, e) = -s * dc[e];
            }
            at(9 + i, 9 + i) = -ci / 2;
            F[9 + i] = -s * ci / 2;
            comple += F[9 + i] * F[9 + i];
        }
        for (int e = 0; e < 7; ++e) {
            F[e] = g[e];
            at(e, 7) = dmu0[e], at(e, 8) = dmu1[e];
            at(7, e) = dmu0[e], at(8, e) = dmu1[e];
        }
        F[7] = V * W;
        F[8] = (V.qmod() - W.qmod()) / 2;
        if (sumSq(F.items, 0, 7) < 1e-24 && comple < 1e-18 && sumSq(F.items, 7, 9) < 1e-18)
            break;
        for (unsigned row = 0; row < n; ++row)
            at(row, n) = -F[row];
        if (!slu_gauss(J.items, dz.items, n, cols))
            break;
        for (unsigned e = 0; e < n; ++e)
            z[e] += dz[e];
    }
    tryCylinderDirection(P, T, Vector3(z[0], z[1], z[2]), Vector3(0, z[4], z[5]), cyl);
}

Cyl cylinderBySupport(const Vector3* P, const Support& T)
{
    const unsigned k = T.count;
    Cyl cyl;
    double best = cUnset;
    int report = 3;
    for (unsigned i = 1; i < k; ++i)
        for (unsigned j = 0; j < i; ++j) {
            Vector3 d = P[T[i]] - P[T[j]];
            double len = d.length();
            if (len > 0)
                d /= len;
            Vector3 e1 = d.perpendicular(), e2 = d % e1;
            CmbArray<Vector2, 5> q;
            for (unsigned s = 0; s < k; ++s)
                if (s != i) {
                    q.resize(q.count + 1);
                    q[q.count - 1] = Vector2(P[T[s]] * e1, P[T[s]] * e2);
                }
            Circle2 c;
            int rep = k == 4 ? minCircleOf3(q[0], q[1], q[2], c) : minCircleOf4(q[0], q[1], q[2], q[3], c);
            if (c.r < best) {
                best = c.r;
                cyl.axis = Line3(d, c.o.x * e1 + c.o.y * e2);
                report = rep;
            }
        }
    cyl.R = best * best;
    if (k == 5)
        refineCylinder5(P, T, cyl);
    else if (report != 2)
        refineCylinder4(P, T, cyl);
    return cyl;
}

Def<Line3> lineThrough(const Vector3& a, const Vector3& b, double* radius)
{
    Vector3 d = b - a;
    if (d.qmod() == 0)
        d = Vector3(0, 0, 1);
    else
        d.normalize();
    *radius = 0;
    return Def<Line3>(Line3(d, (a + b) / 2));
}

// The thinnest cylinder of one axis direction around a set of points: the smallest
// circle around them projected across it.
class DirectionFit {
public:
    DirectionFit(const Vector3* P, unsigned n) : P_(P), n_(n), q_(n) {}

    // The radius along d (of length 1), with the axis in `axis`; cUnset when the circle
    // cannot be formed.
    double fit(const Vector3& d, Line3& axis)
    {
        const Vector3 e1 = d.perpendicular(), e2 = d % e1;
        for (unsigned i = 0; i < n_; ++i)
            q_[i] = Vector2(P_[i] * e1, P_[i] * e2);
        const Def<Circle2> c = minCircleAroundPoints(q_.data(), n_);
        if (!c)
            return cUnset;
        axis = Line3(d, c.value.o.x * e1 + c.value.o.y * e2);
        return c.value.r;
    }

    const Vector3* points() const { return P_; }
    unsigned count() const { return n_; }

private:
    const Vector3* P_;
    unsigned n_;
    std::vector<Vector2> q_;
};

// The corners of the points' convex hull, which alone decide the largest distance from
// any line; when the points are flat, the corners of their hull in the plane of the
// points c, b and a.
std::vector<Vector3> hullCorners(const Vector3* P, unsigned n, const Vector3& c, const Vector3& b, const Vector3& a)
{
    std::vector<Vector3> corners;
    // Many points are first thinned out: a point well inside the hull of their extreme
    // points along thirteen axes is no corner (nor is one inside the largest ball
    // about their mean that this hull holds, the quicker test).
    std::vector<Vector3> kept;
    if (n > 4096) {
        const double axes[13][3] = {{1, 0, 0}, {0, 1, 0},  {0, 0, 1}, {1, 1, 0},  {1, -1, 0}, {1, 0, 1}, {1, 0, -1},
                                    {0, 1, 1}, {0, 1, -1}, {1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {-1, 1, 1}};
        unsigned lo[13] = {}, hi[13] = {};
        double low[13], high[13];
        for (int k = 0; k < 13; ++k)
            low[k] = high[k] = P[0].x * axes[k][0] + P[0].y * axes[k][1] + P[0].z * axes[k][2];
        for (unsigned i = 1; i < n; ++i)
            for (int k = 0; k < 13; ++k) {
                const double t = P[i].x * axes[k][0] + P[i].y * axes[k][1] + P[i].z * axes[k][2];
                if (t < low[k])
                    low[k] = t, lo[k] = i;
                if (t > high[k])
                    high[k] = t, hi[k] = i;
            }
        std::vector<Vector3> extremes;
        for (int k = 0; k < 13; ++k) {
            extremes.push_back(P[lo[k]]);
            extremes.push_back(P[hi[k]]);
        }
        VelArray<Plane3> inner;
        convexHull(extremes.data(), unsigned(extremes.size()), inner);
        if (inner.count) {
            Vector3 mid(0, 0, 0);
            double extent = 0;
            for (const Vector3& x : extremes) {
                mid += x;
                extent = std::max(extent, (x - extremes[0]).length());
            }
            mid /= double(extremes.size());
            const double margin = 1e-9 * extent;
            double ball = cUnset;
            for (unsigned f = 0; f < inner.count; ++f)
                ball = std::min(ball, -inner.items[f].value(mid) - margin);
            const double ball2 = ball > 0 ? ball * ball : -1;
            for (unsigned i = 0; i < n; ++i) {
                const Vector3& x = P[i];
                const double dx = x.x - mid.x, dy = x.y - mid.y, dz = x.z - mid.z;
                if (dx * dx + dy * dy + dz * dz < ball2)
                    continue;
                bool inside = true;
                for (unsigned f = 0; f < inner.count && inside; ++f) {
                    const Plane3& q = inner.items[f];
                    inside = q.norm.x * x.x + q.norm.y * x.y + q.norm.z * x.z + q.dist < -margin;
                }
                if (!inside)
                    kept.push_back(x);
            }
        }
    }
    VelPolyhedron hull;
    if (kept.size() >= 4)
        convexHull(kept.data(), unsigned(kept.size()), hull);
    else
        convexHull(P, n, hull);
    if (hull.nFaces) {
        corners.assign(hull.vertexes, hull.vertexes + hull.nVertexes);
        return corners;
    }
    Vector3 e1 = b - c;
    e1.normalize();
    Vector3 e2 = ((b - c) % (a - c)) % e1;
    e2.normalize();
    std::vector<Vector2> flat(n);
    for (unsigned i = 0; i < n; ++i)
        flat[i] = Vector2((P[i] - c) * e1, (P[i] - c) * e2);
    VelArray<unsigned> idx;
    convexHull_NlogN(flat.data(), n, idx);
    for (unsigned k = 0; k < idx.count; ++k)
        corners.push_back(P[idx.items[k]]);
    if (corners.size() < 3)
        corners.assign(P, P + n);
    return corners;
}

// The support search ends at a cylinder whose support set admits no thinner rebuild,
// which is not always the thinnest one. Its direction and the best directions of a
// scan of the half-sphere start descents on the radius over directions, measured on
// the hull's corners, which alone decide it; Newton's method on the optimality
// conditions of the corners that hold the best cylinder found settles the last digits.
class CylinderPolish {
public:
    explicit CylinderPolish(const std::vector<Vector3>& corners) : fit_(corners.data(), unsigned(corners.size()))
    {
        Vector3 lo = corners[0], hi = corners[0];
        for (const Vector3& x : corners) {
            lo = Vector3(std::min(lo.x, x.x), std::min(lo.y, x.y), std::min(lo.z, x.z));
            hi = Vector3(std::max(hi.x, x.x), std::max(hi.y, x.y), std::max(hi.z, x.z));
        }
        scale_ = std::max((hi - lo).length(), 1e-300);
    }

    // A thinner axis than `axis` (radius r on the corners), by more than a relative
    // 1e-12, into `axis`; false when there is none.
    bool thinner(Line3& axis, double r)
    {
        if (!(r > 0))
            return false;
        struct Start {
            double r;
            Line3 axis;
            double h;  // the first turn of its descent
        };
        // Fibonacci directions over the half-sphere z >= 0 (a direction and its
        // opposite give the same cylinder), about 0.13 apart.
        const unsigned scan = 200;
        std::vector<Start> starts;
        for (unsigned i = 0; i < scan; ++i) {
            const double z = (i + 0.5) / scan, rho = std::sqrt(1 - z * z), phi = i * M_PI * (3 - std::sqrt(5.0));
            Start s{0, Line3(), 0.1};
            s.r = fit_.fit(Vector3(rho * std::cos(phi), rho * std::sin(phi), z), s.axis);
            if (s.r < cUnset)
                starts.push_back(s);
        }
        const unsigned keep = std::min(4u, unsigned(starts.size()));
        auto thinnest = [](const Start& x, const Start& y) { return x.r < y.r; };
        std::partial_sort(starts.begin(), starts.begin() + keep, starts.end(), thinnest);
        starts.resize(keep);
        starts.push_back(Start{r, axis, 0.02});
        // Every start to turns of 1e-3; the best two that end apart (and within 1e-3
        // of each other) on to turns of 1e-9 and Newton's method.
        for (Start& s : starts)
            descend(s.r, s.axis, s.h, 1e-3, 200);
        std::sort(starts.begin(), starts.end(), thinnest);
        std::vector<Start> ends;
        for (const Start& s : starts) {
            bool apart = s.r <= starts[0].r * (1 + 1e-3);
            for (const Start& e : ends)
                apart = apart && (s.axis.dir % e.axis.dir).length() > 1e-2;
            if (apart && ends.size() < 2)
                ends.push_back(s);
        }
        double best = r;
        Line3 bestAxis = axis;
        for (Start s : ends) {
            descend(s.r, s.axis, 1e-3, 1e-9, 300);
            for (int pass = 0; pass < 4 && settle(s.r, s.axis); ++pass)
                descend(s.r, s.axis, 1e-7, 1e-9, 100);
            if (s.r < best)
                best = s.r, bestAxis = s.axis;
        }
        if (!(best < r * (1 - 1e-12)))
            return false;
        axis = bestAxis;
        return true;
    }

private:
    // Squared distance of x from the line of chart coordinates z = (a, b, s, t): the
    // direction d0 + a e1 + b e2 through o0 + s e1 + t e2; its gradient in z into grad.
    struct Chart {
        Vector3 d0, o0, e1, e2;
        double g(const Vector3& x, const double* z, double* grad) const
        {
            const Vector3 d = d0 + e1 * z[0] + e2 * z[1], u = x - (o0 + e1 * z[2] + e2 * z[3]);
            const double dd = d * d, ud = u * d;
            const Vector3 e[2] = {e1, e2};
            for (int k = 0; k < 2; ++k) {
                grad[k] = -2 * ud * ((u * e[k]) * dd - ud * (d * e[k])) / (dd * dd);
                grad[2 + k] = -2 * (u * e[k]) + 2 * ud * (e[k] * d) / dd;
            }
            return u * u - ud * ud / dd;
        }
    };

    // Newton's method from z = 0 and rho for the cylinder of squared radius rho on
    // which the corners T lie: five corners fix it (g_i = rho); fewer give the least
    // such cylinder, whose conditions are sum l_i grad g_i = 0, sum l_i = 1 and
    // g_i = rho. False when it does not settle.
    bool onSurface(const Chart& ch, const std::vector<unsigned>& T, double* z, double& rho)
    {
        const Vector3* C = fit_.points();
        const unsigned k = unsigned(T.size());
        const bool least = k < 5;
        // Unknowns: z (0-3), rho (4), with the least cylinder l_i (5 ...). Equations:
        // g_i - rho (0 ... k-1), then sum l_i - 1 (k) and the gradient in z (k+1 ...).
        const unsigned n = least ? 5 + k : 5, m = n + 1;
        std::vector<double> J(n * m), dy(n), lam(k, 1.0 / k), grad(4 * k);
        const double hs[4] = {1e-6, 1e-6, 1e-6 * scale_, 1e-6 * scale_};
        double gp[4], gm[4];
        for (int it = 0; it < 40; ++it) {
            std::fill(J.begin(), J.end(), 0.0);
            for (unsigned i = 0; i < k; ++i) {
                const double gi = ch.g(C[T[i]], z, &grad[4 * i]);
                for (int c = 0; c < 4; ++c)
                    J[i * m + c] = grad[4 * i + c];
                J[i * m + 4] = -1;
                J[i * m + n] = rho - gi;
            }
            if (least) {
                double sum = 0;
                for (unsigned i = 0; i < k; ++i) {
                    J[k * m + 5 + i] = 1;
                    sum += lam[i];
                }
                J[k * m + n] = 1 - sum;
                double* rows = J.data() + (k + 1) * m;
                for (unsigned i = 0; i < k; ++i) {
                    for (int c = 0; c < 4; ++c) {
                        rows[c * m + 5 + i] = grad[4 * i + c];
                        rows[c * m + n] -= lam[i] * grad[4 * i + c];
                    }
                    // The Hessian of g_i by central differences of its gradient.
                    for (int c = 0; c < 4; ++c) {
                        double zp[4] = {z[0], z[1], z[2], z[3]}, zm[4] = {z[0], z[1], z[2], z[3]};
                        zp[c] += hs[c], zm[c] -= hs[c];
                        ch.g(C[T[i]], zp, gp);
                        ch.g(C[T[i]], zm, gm);
                        for (int e = 0; e < 4; ++e)
                            rows[e * m + c] += lam[i] * (gp[e] - gm[e]) / (2 * hs[c]);
                    }
                }
            }
            if (!slu_gauss(J.data(), dy.data(), n, m))
                return false;
            double size = 0;
            for (unsigned c = 0; c < n; ++c) {
                if (!std::isfinite(dy[c]))
                    return false;
                if (c < 4)
                    size = std::max(size, std::fabs(dy[c]) / (c < 2 ? 1 : scale_));
            }
            if (size > 1)
                return false;
            for (int c = 0; c < 4; ++c)
                z[c] += dy[c];
            rho += dy[4];
            for (unsigned i = 0; least && i < k; ++i)
                lam[i] += dy[5 + i];
            if (size < 1e-15)
                return true;
        }
        return true;
    }

    // Newton's method from the best axis for the corners that may hold the thinnest
    // cylinder near it: those on its surface, with one or two of the corners nearest
    // to it. True when one of them gives a thinner cylinder (measured on every
    // corner), which then replaces it.
    bool settle(double& r, Line3& axis)
    {
        const Vector3* C = fit_.points();
        const unsigned n = fit_.count();
        std::vector<std::pair<double, unsigned>> order;
        for (unsigned i = 0; i < n; ++i)
            order.emplace_back(-dist2(axis, C[i]), i);
        const unsigned m = std::min(n, 13u);
        std::partial_sort(order.begin(), order.begin() + m, order.end());
        std::vector<unsigned> on, near;
        Vector3 mid(0, 0, 0);
        for (unsigned j = 0; j < m; ++j) {
            if (-order[j].first >= r * r * (1 - 1e-9) && on.size() < 5) {
                on.push_back(order[j].second);
                mid += C[order[j].second];
            } else if (near.size() < 8) {
                near.push_back(order[j].second);
            }
        }
        if (on.size() < 3)
            return false;
        Chart ch;
        ch.d0 = axis.dir;
        ch.e1 = ch.d0.perpendicular();
        ch.e2 = ch.d0 % ch.e1;
        ch.o0 = axis.project(mid / double(on.size()));
        std::vector<std::vector<unsigned>> sets = {on};
        for (unsigned p = 0; p < near.size() && on.size() < 5; ++p) {
            sets.push_back(on);
            sets.back().push_back(near[p]);
            for (unsigned q = 0; q < p && on.size() < 4; ++q) {
                sets.push_back(on);
                sets.back().push_back(near[q]);
                sets.back().push_back(near[p]);
            }
        }
        bool thinner = false;
        for (const std::vector<unsigned>& T : sets) {
            double z[4] = {0, 0, 0, 0}, rho = r * r;
            if (!onSurface(ch, T, z, rho))
                continue;
            Vector3 d = ch.d0 + ch.e1 * z[0] + ch.e2 * z[1];
            Line3 t;
            const double rt = fit_.fit(d.normalize(), t);
            if (rt < r) {
                r = rt, axis = t;
                thinner = true;
            }
        }
        return thinner;
    }

    // A pattern search: turns the direction by h towards 16 headings (shifted by half a
    // heading every other round, so that a narrow valley is not missed), doubling h
    // (up to its start) after a thinner one and halving it after two rounds without,
    // until h is below `end`.
    void descend(double& r, Line3& axis, double h, double end, unsigned rounds)
    {
        const double top = h;
        for (unsigned round = 0, failed = 0; h >= end && round < rounds; ++round) {
            const Vector3 d = axis.dir, e1 = d.perpendicular(), e2 = d % e1;
            const double shift = (round % 2) * M_PI / 16;
            bool better = false;
            for (int k = 0; k < 16; ++k) {
                const double a = shift + k * M_PI / 8;
                Vector3 e = d + (std::cos(a) * e1 + std::sin(a) * e2) * h;
                Line3 t;
                const double rt = fit_.fit(e.normalize(), t);
                if (rt < r) {
                    r = rt, axis = t;
                    better = true;
                }
            }
            if (better) {
                failed = 0;
                h = std::min(2 * h, top);
            } else if (++failed == 2) {
                failed = 0;
                h /= 2;
            }
        }
    }

    DirectionFit fit_;
    double scale_ = 1;
};

double largestDistance(const Vector3* P, unsigned n, const Line3& axis)
{
    double d = 0;
    for (unsigned i = 0; i < n; ++i)
        d = std::max(d, dist2(axis, P[i]));
    return std::sqrt(d);
}

}  // namespace

Def<Line3> minCylinderAxisAroundPoints(const Vector3* P, unsigned n, double* radius)
{
    if (n == 0)
        return Def<Line3>();
    if (n == 1) {
        *radius = 0;
        return Def<Line3>(Line3(Vector3(0, 0, 1), P[0]));
    }
    if (n == 2)
        return lineThrough(P[0], P[1], radius);
    unsigned c = 0, b = 0, a = 0;
    for (unsigned i = 1; i < n; ++i)
        if (P[i].qmod() > P[c].qmod())
            c = i;
    double far = 0;
    for (unsigned i = 0; i < n; ++i)
        if ((P[i] - P[c]).qmod() > far)
            far = (P[i] - P[c]).qmod(), b = i;
    if (far == 0) {
        *radius = 0;
        return Def<Line3>(Line3(Vector3(0, 0, 1), P[0]));
    }
    far = 0;
    for (unsigned i = 0; i < n; ++i) {
        double q = ((P[i] - P[c]) % (P[b] - P[c])).qmod();
        if (q > far)
            far = q, a = i;
    }
    if (far == 0)
        return lineThrough(P[c], P[b], radius);
    Support S;
    setSupport(S, {c, b, a});
    Cyl cur = cylinderBy3Points(P, S);
    // No pass limit: R grows strictly with every pass, and there are finitely many
    // support sets.
    for (;;) {
        unsigned q = 0;
        double D = -1;
        for (unsigned i = 0; i < n; ++i) {
            double d = dist2(cur.axis, P[i]);
            if (d > D)
                D = d, q = i;
        }
        if (D < cur.R * 1.000000000001 || inSupport(S, q)) {
            double r = std::sqrt(cur.R);
            // Where the search ends with a result, that result is made the thinnest;
            // the polished axis reports the distance of its farthest point.
            const std::vector<Vector3> corners = hullCorners(P, n, P[c], P[b], P[a]);
            Line3 axis = cur.axis;
            if (CylinderPolish(corners).thinner(axis,
                                                largestDistance(corners.data(), unsigned(corners.size()), axis))) {
                cur.axis = axis;
                r = largestDistance(P, n, axis);
            }
            *radius = r;
            return Def<Line3>(cur.axis);
        }
        // Rebuild with q: the subsets of the old support set that hold it, deepest
        // first wherever a support point falls outside the cylinder built so far.
        Support T;
        setSupport(T, {q});
        Cyl next;
        bool built = false;
        auto outside = [&](unsigned s) { return built && dist2(next.axis, P[s]) > next.R; };
        for (unsigned i = 1; i < S.count; ++i) {
            if (!(T.count < 3 || outside(S[i])))
                continue;
            setSupport(T, {q, S[i]});
            for (unsigned j = 0; j < i; ++j) {
                if (!(T.count < 3 || outside(S[j])))
                    continue;
                setSupport(T, {q, S[i], S[j]});
                next = cylinderBy3Points(P, T);
                built = true;
                for (unsigned l = 0; l < j; ++l) {
                    if (!outside(S[l]))
                        continue;
                    setSupport(T, {q, S[i], S[j], S[l]});
                    next = cylinderBySupport(P, T);
                    for (unsigned e = 0; e < l; ++e) {
                        if (!outside(S[e]))
                            continue;
                        setSupport(T, {q, S[i], S[j], S[l], S[e]});
                        next = cylinderBySupport(P, T);
                    }
                }
            }
        }
        // A rebuild that does not thicken the cylinder ends the search without a result.
        if (next.R <= cur.R)
            return Def<Line3>();
        S = T;
        cur = next;
    }
}

}  // namespace vel
