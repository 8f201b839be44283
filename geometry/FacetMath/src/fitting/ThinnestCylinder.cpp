// An incremental support-set search: a cylinder rests on at most five points; the point
// farthest from the axis joins and the cylinder of the new support set is rebuilt from
// subsets that hold it, with closed forms for three points and a search over axis
// directions through two support points, refined by Newton steps, for four and five.
#include "fitting/ThinnestCylinder.h"

#include <cmath>
#include <initializer_list>

#include "FacetMath/CmbArray.h"
#include "FacetMath/CmbSuite.h"
#include "FacetMath/fitting/EnclosingCircles.h"
#include "FacetMath/numeric/GaussJordan.h"
#include "FacetMath/numeric/HMatrix.h"
#include "FacetMath/planar/Constructions.h"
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
            // The circle of four projected points need not hold all four, so a support
            // point can lie outside the cylinder built on it: the radius is then that
            // point's distance, so that the cylinder reported holds every point.
            *radius = std::sqrt(D < cur.R * 1.000000000001 ? cur.R : D);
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
