#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "FacetMath/fitting/EnclosingSpheres.h"
#include "FacetMath/fitting/NearestPoint.h"
#include "FacetMath/numeric/GaussJordan.h"
#include "FacetMath/numeric/SLU.h"
#include "FacetMath/planar/Constructions.h"
#include "fitting/EnclosingSearch.h"

namespace vel {

namespace {

struct Ball {
    Vector3 o;
    double r2;
};

Ball ballOf2(const Vector3& a, const Vector3& b) { return Ball{(a + b) / 2, (a - b).qmod() / 4}; }

// Support sets of up to four indices, newest last, as the rebuild found them.
struct Support {
    unsigned idx[4];
    unsigned h;
    bool has(unsigned i) const
    {
        for (unsigned k = 0; k < h; ++k)
            if (idx[k] == i)
                return true;
        return false;
    }
};

// The rebuild of the exchange search: the smallest sphere with element m on its
// boundary that holds the old support set. Element specifics come from the policy.
template <class Policy>
void rebuild(const Policy& P, unsigned m, const Support& S, typename Policy::Trial& trial, Support& out)
{
    trial = P.pair(m, S.idx[0]);
    unsigned sk = S.idx[0], sl = 0, sj = 0;
    unsigned depth = 2;
    for (unsigned k = 1; k < S.h; ++k) {
        if (!P.outside(trial, S.idx[k]))
            continue;
        trial = P.pair(m, S.idx[k]);
        sk = S.idx[k];
        depth = 2;
        for (unsigned l = 0; l < k; ++l) {
            if (!P.outside(trial, S.idx[l]))
                continue;
            P.triple(m, S.idx[k], S.idx[l], trial);
            sl = S.idx[l];
            depth = 3;
            for (unsigned j = 0; j < l; ++j) {
                if (!P.outside(trial, S.idx[j]))
                    continue;
                P.quad(m, S.idx[k], S.idx[l], S.idx[j], trial);
                sj = S.idx[j];
                depth = 4;
            }
        }
    }
    out.h = depth;
    out.idx[0] = sk;
    if (depth >= 3)
        out.idx[1] = sl;
    if (depth == 4)
        out.idx[2] = sj;
    out.idx[depth - 1] = m;
}

struct PointPolicy {
    const Vector3* p;
    using Trial = Ball;
    Ball pair(unsigned a, unsigned b) const { return ballOf2(p[a], p[b]); }
    bool outside(const Ball& t, unsigned i) const { return (p[i] - t.o).qmod() > t.r2; }
    void triple(unsigned a, unsigned b, unsigned c, Ball& t) const
    {
        Vector3 o;
        double r2;
        if (sphereBy3PointsSq(p[a], p[b], p[c], o, r2))
            t = Ball{o, r2};
    }
    void quad(unsigned a, unsigned b, unsigned c, unsigned d, Ball& t) const
    {
        Vector3 o;
        double r2;
        if (sphereBy4PointsSq(p[a], p[b], p[c], p[d], o, r2))
            t = Ball{o, r2};
    }
};

}  // namespace

Def<Sphere3> minSphereAroundPoints(const Vector3* p, unsigned n)
{
    if (n == 0)
        return Def<Sphere3>();
    if (n == 1)
        return Def<Sphere3>(Sphere3(p[0], 0));
    if (n == 2) {
        Vector3 m = (p[0] + p[1]) / 2;
        return Def<Sphere3>(Sphere3(m, (p[0] - m).length()));
    }
    unsigned a = farthestPoint(p, n, p[0]);
    if (a == 0)
        return Def<Sphere3>(Sphere3(p[0], 0));
    PointPolicy policy{p};
    Support S{{0, a, 0, 0}, 2};
    Ball cur = ballOf2(p[0], p[a]);
    // No step limit: each accepted step strictly grows the sphere, over finitely many
    // support sets.
    for (;;) {
        double w;
        unsigned m = farthestPoint(p, n, cur.o, w);
        if (cur.r2 >= w || S.has(m))
            break;
        Ball trial;
        Support next;
        rebuild(policy, m, S, trial, next);
        if (cur.r2 >= trial.r2)
            break;
        cur = trial;
        S = next;
    }
    return Def<Sphere3>(Sphere3(cur.o, std::sqrt(cur.r2)));
}

namespace {

double farExtent(const Vector3& o, const Sphere3& s) { return (s.o - o).length() + s.r; }

Def<Sphere3> finishTangent(const Vector3& c1, double r1, const Vector3& T, const Vector3& U)
{
    double q = 1 - T.qmod(), pp = U * T + r1, s = r1 * r1 - U.qmod();
    double R;
    if (q != 0) {
        double disc = pp * pp - s * q;
        if (disc < 0)
            return Def<Sphere3>();
        R = (pp + std::sqrt(disc)) / q;
    } else {
        if (pp == 0)
            return Def<Sphere3>();
        R = s / (2 * pp);
    }
    return Def<Sphere3>(Sphere3(c1 + U + R * T, R));
}

Def<Sphere3> sphereAround3Spheres(const Sphere3& s1, const Sphere3& s2, const Sphere3& s3)
{
    Vector3 v2 = s2.o - s1.o, v3 = s3.o - s1.o;
    double a = v2.qmod(), b = v2 * v3, c = v3.qmod();
    double G = a * c - b * b;
    if (G == 0)
        return Def<Sphere3>();
    // X = alpha v2 + beta v3 with X.v2 = e2, X.v3 = e3.
    auto inPlane = [&](double e2, double e3) {
        double alpha = (e2 * c - e3 * b) / G, beta = (a * e3 - b * e2) / G;
        return alpha * v2 + beta * v3;
    };
    Vector3 T = inPlane(s2.r - s1.r, s3.r - s1.r);
    Vector3 U = inPlane((a - s2.r * s2.r + s1.r * s1.r) / 2, (c - s3.r * s3.r + s1.r * s1.r) / 2);
    return finishTangent(s1.o, s1.r, T, U);
}

Def<Sphere3> sphereAround4Spheres(const Sphere3& s1, const Sphere3& s2, const Sphere3& s3, const Sphere3& s4)
{
    Vector3 v[3] = {s2.o - s1.o, s3.o - s1.o, s4.o - s1.o};
    const Sphere3* s[3] = {&s2, &s3, &s4};
    auto solve = [&](const double* rhs, Vector3& x) {
        SLU3S m{v[0].x, v[0].y, v[0].z, rhs[0], v[1].x, v[1].y, v[1].z, rhs[1], v[2].x, v[2].y, v[2].z, rhs[2]};
        return m.gauss(x.x, x.y, x.z);
    };
    double rt[3], ru[3];
    for (int k = 0; k < 3; ++k) {
        rt[k] = s[k]->r - s1.r;
        ru[k] = (v[k].qmod() - s[k]->r * s[k]->r + s1.r * s1.r) / 2;
    }
    Vector3 T(0, 0, 0), U(0, 0, 0);
    if (!solve(rt, T) || !solve(ru, U))
        return Def<Sphere3>();
    return finishTangent(s1.o, s1.r, T, U);
}

struct SpherePolicy {
    const Sphere3* s;
    struct Trial {
        Vector3 o;
        double r;
    };
    Trial pair(unsigned u, unsigned v) const
    {
        double d = (s[u].o - s[v].o).length();
        double E = (d + s[u].r + s[v].r) / 2;
        return Trial{s[u].o + (s[v].o - s[u].o) * ((E - s[u].r) / d), E};
    }
    bool outside(const Trial& t, unsigned i) const { return t.r < farExtent(t.o, s[i]); }
    void triple(unsigned a, unsigned b, unsigned c, Trial& t) const
    {
        Def<Sphere3> x = sphereAround3Spheres(s[a], s[b], s[c]);
        if (x)
            t = Trial{x.value.o, x.value.r};
    }
    void quad(unsigned a, unsigned b, unsigned c, unsigned d, Trial& t) const
    {
        Def<Sphere3> x = sphereAround4Spheres(s[a], s[b], s[c], s[d]);
        if (x)
            t = Trial{x.value.o, x.value.r};
    }
};

}  // namespace

Def<Sphere3> minSphereAroundSpheres(const Sphere3* s, unsigned n)
{
    if (n == 0)
        return Def<Sphere3>();
    if (n == 1)
        return Def<Sphere3>(s[0]);
    unsigned b = 0;
    for (unsigned i = 1; i < n; ++i)
        if (s[i].r > s[b].r)
            b = i;
    unsigned g = b;
    double gf = 0;
    for (unsigned i = 0; i < n; ++i) {
        double f = farExtent(s[b].o, s[i]);
        if (f > gf) {
            gf = f;
            g = i;
        }
    }
    double m = (gf - s[b].r) / 2;
    if (g == b || !(m > 0))
        return Def<Sphere3>(s[b]);
    SpherePolicy policy{s};
    SpherePolicy::Trial cur{s[b].o + (s[g].o - s[b].o) * (m / (s[g].o - s[b].o).length()), s[b].r + m};
    Support S{{b, g, 0, 0}, 2};
    // No step limit: the radius grows strictly with every accepted step.
    for (;;) {
        unsigned u = 0;
        double v = 0;
        for (unsigned i = 0; i < n; ++i) {
            double f = farExtent(cur.o, s[i]);
            if (f > v) {
                v = f;
                u = i;
            }
        }
        if (S.has(u) || !((v - cur.r) / 2 > 0))
            break;
        SpherePolicy::Trial trial;
        Support next;
        rebuild(policy, u, S, trial, next);
        if (trial.r <= cur.r)
            break;
        cur = trial;
        S = next;
    }
    return Def<Sphere3>(Sphere3(cur.o, cur.r));
}

// The smallest sphere meeting every line of a set. Its centre minimises the largest
// distance to the lines, a convex function of the centre, and its radius is that
// distance. Two lines have their common perpendicular. More lines go through the cone
// programme  min r  with  |P_i (c - o_i)| <= r  (P_i the projector across line i),
// solved by a barrier method: every step keeps (c, r) strictly inside all the cones,
// and the barrier's weight bounds how far r lies above the optimum. Newton's method on
// the optimality conditions of the lines that hold the optimum then brings the centre
// to full precision, since the largest distance may grow only quadratically along some
// directions and a radius within 1e-13 still leaves the centre to within 1e-6 there.
// Lines that are all parallel have a whole line of centres: the one in the plane
// through the coordinate origin is taken, as for two parallel lines.
namespace {

double distance2(const Line3& l, const Vector3& x) { return (l.project(x) - x).qmod(); }

// The largest distance from c to the lines.
double farthest(const Line3* L, unsigned n, const Vector3& c)
{
    double w = 0;
    for (unsigned i = 0; i < n; ++i)
        w = std::max(w, distance2(L[i], c));
    return std::sqrt(w);
}

// 1 - cos^2 of the angle between two directions; 0 when either is zero.
double sinSquared(const Vector3& a, const Vector3& b)
{
    double aa = a * a, bb = b * b;
    if (aa <= 0 || bb <= 0)
        return 0;
    double g = a * b;
    return 1 - g * g / (aa * bb);
}

// The sphere on the shortest segment between two lines; for parallel lines the
// segment between their points nearest the coordinate origin.
Ball sphereAround2Lines(const Line3& L1, const Line3& L2)
{
    const Vector3 &d1 = L1.dir, &d2 = L2.dir, &o1 = L1.origin, &o2 = L2.origin;
    double g = d1 * d2, s = 1 - g * g, t1, t2;
    if (s < 1e-12) {
        t1 = d1 * o1;
        t2 = d2 * o2;
    } else {
        double rho = d1 * (o1 - o2), sigma = d2 * (o2 - o1);
        t1 = (sigma * g + rho) / s;
        t2 = (rho * g + sigma) / s;
    }
    Vector3 P1 = o1 - t1 * d1, P2 = o2 - t2 * d2;
    return Ball{(P1 + P2) / 2, (P2 - P1).qmod() / 4};
}

// Line i seen from the shifted frame: w = P (c - o) is the offset of c from its
// nearest point of the line, P the projector across it (zero for a zero direction,
// which Line3::project treats as meeting every point).
struct Across {
    const Line3* L;
    Vector3 shift;

    double inverseLength(unsigned i) const
    {
        double len = L[i].dir * L[i].dir;
        return len > 0 ? 1 / len : 0;
    }
    Vector3 offset(unsigned i, const Vector3& c) const
    {
        double inv = inverseLength(i);
        if (inv == 0)
            return Vector3(0, 0, 0);
        Vector3 v = c - (L[i].origin - shift);
        return v - L[i].dir * ((L[i].dir * v) * inv);
    }
    // P applied to v.
    Vector3 across(unsigned i, const Vector3& v) const
    {
        double inv = inverseLength(i);
        if (inv == 0)
            return Vector3(0, 0, 0);
        return v - L[i].dir * ((L[i].dir * v) * inv);
    }
};

// r^2 - |w|^2 without the cancellation of the difference of squares.
double coneSlack(double r, const Vector3& w)
{
    double a = w.length();
    return (r - a) * (r + a);
}

// The barrier t r - sum log(r^2 - |w_i|^2); false outside the cones' interior.
bool barrier(const Across& A, unsigned n, const Vector3& c, double r, double t, double& value)
{
    if (!(r > 0))
        return false;
    double sum = t * r;
    for (unsigned i = 0; i < n; ++i) {
        double s = coneSlack(r, A.offset(i, c));
        if (!(s > 0))
            return false;
        sum -= std::log(s);
    }
    value = sum;
    return true;
}

// One damped Newton step on the barrier at weight t. Returns the Newton decrement
// squared, or -1 when no step could be taken.
double newtonStep(const Across& A, unsigned n, Vector3& c, double& r, double t)
{
    double H[4][4] = {}, g[4] = {0, 0, 0, t};
    for (unsigned i = 0; i < n; ++i) {
        Vector3 w = A.offset(i, c);
        double s = coneSlack(r, w);
        double inv = A.inverseLength(i);
        const double wv[3] = {w.x, w.y, w.z};
        const double dv[3] = {A.L[i].dir.x, A.L[i].dir.y, A.L[i].dir.z};
        for (int a = 0; a < 3; ++a) {
            g[a] += 2 * wv[a] / s;
            for (int b = 0; b < 3; ++b) {
                double P = inv == 0 ? 0 : (a == b ? 1.0 : 0.0) - dv[a] * dv[b] * inv;
                H[a][b] += 2 * P / s + 4 * wv[a] * wv[b] / (s * s);
            }
            H[a][3] -= 4 * r * wv[a] / (s * s);
        }
        g[3] -= 2 * r / s;
        H[3][3] += -2 / s + 4 * r * r / (s * s);
    }
    double block[4 * 5], step[4];
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b)
            block[a * 5 + b] = b >= a ? H[a][b] : H[b][a];
        block[a * 5 + 4] = -g[a];
    }
    if (!slu_gauss(block, step, 4, 5))
        return -1;
    double slope = 0;
    for (int a = 0; a < 4; ++a)
        slope += g[a] * step[a];
    if (!(slope < 0))
        return slope == 0 ? 0 : -1;
    double now;
    if (!barrier(A, n, c, r, t, now))
        return -1;
    Vector3 d(step[0], step[1], step[2]);
    for (double alpha = 1; alpha > 1e-20; alpha /= 2) {
        double next;
        if (barrier(A, n, c + d * alpha, r + step[3] * alpha, t, next) && next <= now + 0.25 * alpha * slope) {
            c = c + d * alpha;
            r += step[3] * alpha;
            return -slope;
        }
    }
    return -1;
}

// Newton's method on the optimality conditions of the lines `act` (at most four):
// sum mu_i P_i (c - o_i) = 0, |P_i (c - o_i)|^2 = s, sum mu_i = 1. Starts from the
// barrier's centre and weights; false when the system turns singular or does not
// settle. `optimal` tells whether it settled with no weight below 0, so that the
// centre is the optimum if no other line lies farther than the squared distance s.
bool polish(const Across& A, const unsigned* act, unsigned k, Vector3& c, const double* weights, double& sOut,
            bool& optimal)
{
    optimal = false;
    const unsigned m = 4 + k;
    double y[8] = {c.x, c.y, c.z, 0, 0, 0, 0, 0};
    double s = 0;
    for (unsigned j = 0; j < k; ++j)
        s = std::max(s, A.offset(act[j], c).qmod());
    y[3] = s;
    for (unsigned j = 0; j < k; ++j)
        y[4 + j] = weights[j];
    for (int it = 0; it < 30; ++it) {
        Vector3 x(y[0], y[1], y[2]);
        double J[8 * 9] = {}, F[8] = {};
        double mu = 0;
        for (unsigned j = 0; j < k; ++j) {
            unsigned i = act[j];
            Vector3 w = A.offset(i, x);
            const double wv[3] = {w.x, w.y, w.z};
            for (int a = 0; a < 3; ++a) {
                F[a] += y[4 + j] * wv[a];
                Vector3 e(a == 0, a == 1, a == 2);
                Vector3 col = A.across(i, e);
                J[0 * (m + 1) + a] += y[4 + j] * col.x;
                J[1 * (m + 1) + a] += y[4 + j] * col.y;
                J[2 * (m + 1) + a] += y[4 + j] * col.z;
                J[a * (m + 1) + 4 + j] = wv[a];
                J[(4 + j) * (m + 1) + a] = 2 * wv[a];
            }
            F[4 + j] = w.qmod() - y[3];
            J[(4 + j) * (m + 1) + 3] = -1;
            J[3 * (m + 1) + 4 + j] = 1;
            mu += y[4 + j];
        }
        F[3] = mu - 1;
        for (unsigned a = 0; a < m; ++a)
            J[a * (m + 1) + m] = -F[a];
        double d[8];
        if (!slu_gauss(J, d, m, m + 1))
            return false;
        double size = 0, scale = 0;
        for (unsigned a = 0; a < m; ++a) {
            y[a] += d[a];
            size = std::max(size, std::fabs(d[a]));
            scale = std::max(scale, std::fabs(y[a]));
        }
        if (!std::isfinite(size))
            return false;
        if (size <= 1e-15 * (1 + scale)) {
            c = Vector3(y[0], y[1], y[2]);
            sOut = y[3];
            optimal = true;
            for (unsigned j = 0; j < k; ++j)
                optimal = optimal && y[4 + j] >= 0;
            return true;
        }
    }
    c = Vector3(y[0], y[1], y[2]);
    sOut = y[3];
    return true;
}

// All lines parallel (or of zero direction): the centre of the smallest circle
// around their feet from the coordinate origin, which lie in one plane.
bool parallelCentre(const Line3* L, unsigned n, Vector3& centre)
{
    unsigned first = n;
    for (unsigned i = 0; i < n && first == n; ++i)
        if (L[i].dir * L[i].dir > 0)
            first = i;
    std::vector<Vector3> feet;
    for (unsigned i = 0; i < n; ++i) {
        if (!(L[i].dir * L[i].dir > 0))
            continue;
        if (!(sinSquared(L[first].dir, L[i].dir) < 1e-12))
            return false;
        feet.push_back(L[i].project(Vector3(0, 0, 0)));
    }
    if (feet.empty()) {
        centre = Vector3(0, 0, 0);
        return true;
    }
    Def<Sphere3> s = minSphereAroundPoints(feet.data(), unsigned(feet.size()));
    if (!s)
        return false;
    centre = s.value.o;
    return true;
}

// The point of least squared distance to the lines, from the normal equations
// sum P_i (c - o_i) = 0; the first line's point when they are singular.
Vector3 leastSquaresPoint(const Line3* L, unsigned n)
{
    double M[3][3] = {}, b[3] = {};
    for (unsigned i = 0; i < n; ++i) {
        const Vector3& d = L[i].dir;
        const double len = d * d;
        if (!(len > 0))
            continue;
        const double dv[3] = {d.x, d.y, d.z};
        const Vector3& o = L[i].origin;
        const double ov[3] = {o.x, o.y, o.z}, od = (o * d) / len;
        for (int a = 0; a < 3; ++a) {
            for (int c = 0; c < 3; ++c)
                M[a][c] += (a == c ? 1.0 : 0.0) - dv[a] * dv[c] / len;
            b[a] += ov[a] - dv[a] * od;
        }
    }
    SLU3S m{M[0][0], M[0][1], M[0][2], b[0], M[1][0], M[1][1], M[1][2], b[1], M[2][0], M[2][1], M[2][2], b[2]};
    Vector3 c(0, 0, 0);
    if (!m.gauss(c.x, c.y, c.z) || !std::isfinite(c.x + c.y + c.z))
        return L[0].origin;
    return c;
}

// The centre that minimises the largest distance to the lines by the barrier method.
// It follows the central path to a gap of 1e-9 of the largest distance, where the
// dual weights tell the lines that hold the optimum, and Newton's method on their
// optimality conditions gives the optimum itself when it settles with weights of
// one sign and leaves no line farther: the conditions of a convex programme then
// prove it. Otherwise the path is followed to a gap of 1e-13 and polished once more.
Vector3 barrierCentre(const Line3* L, unsigned n)
{
    // The least-squares point starts the search; coordinates are taken relative to it.
    Across A{L, leastSquaresPoint(L, n)};
    Vector3 c(0, 0, 0);
    double far0 = farthest(L, n, A.shift);
    if (far0 == 0)
        return A.shift;
    double r = 2 * far0;
    const double nu = 2.0 * n;
    double t = nu / far0;
    Vector3 best = A.shift;
    double bestFar = far0;
    for (double gap : {1e-9, 1e-13}) {
        for (int outer = 0; outer < 60; ++outer) {
            for (int inner = 0; inner < 100; ++inner) {
                double decrement = newtonStep(A, n, c, r, t);
                if (decrement < 1e-3)
                    break;
            }
            if (nu / t <= gap * far0)
                break;
            t *= 50;
        }
        double f = farthest(L, n, c + A.shift);
        if (f <= bestFar) {
            best = c + A.shift;
            bestFar = f;
        }

        // The lines that hold the optimum are those of the largest dual weights
        // 2 r / (t (r^2 - |w_i|^2)), which add up to about 1.
        unsigned act[4] = {0, 0, 0, 0};
        double weight[4] = {0, 0, 0, 0};
        unsigned k = 0;
        for (unsigned i = 0; i < n; ++i) {
            double s = coneSlack(r, A.offset(i, c));
            double mu = s > 0 ? 2 * r / (t * s) : 0;
            if (!(mu > 1e-6) || A.inverseLength(i) == 0 || (k == 4 && mu <= weight[3]))
                continue;
            unsigned j = k < 4 ? k++ : 3;
            for (; j > 0 && weight[j - 1] < mu; --j) {
                weight[j] = weight[j - 1];
                act[j] = act[j - 1];
            }
            weight[j] = mu;
            act[j] = i;
        }
        if (k < 2)
            continue;
        Vector3 p = c;
        double s = 0;
        bool optimal = false;
        if (!polish(A, act, k, p, weight, s, optimal))
            continue;
        Vector3 polished = p + A.shift;
        f = farthest(L, n, polished);
        if (f <= bestFar) {
            best = polished;
            bestFar = f;
        }
        if (optimal && f * f <= s * (1 + 1e-12))
            break;
    }
    return best;
}

// The centre that minimises the largest distance to three or more lines. Many lines
// are taken a few at a time: the barrier method runs on a working set, starting with
// the lines farthest from the least-squares point, and the lines farthest outside its
// sphere join the set until none lies outside. The working set's least radius is no
// more than the least radius of all lines, so a centre that no line lies outside of
// is their optimum.
Vector3 centreOfLines(const Line3* L, unsigned n)
{
    Vector3 centre;
    if (parallelCentre(L, n, centre))
        return centre;
    const unsigned few = 16;
    if (n <= few)
        return barrierCentre(L, n);
    centre = leastSquaresPoint(L, n);
    std::vector<double> d(n);
    std::vector<unsigned> order(n), work;
    std::vector<char> inWork(n, 0);
    auto join = [&](unsigned i) {
        if (!inWork[i]) {
            inWork[i] = 1;
            work.push_back(i);
        }
    };
    auto byDistance = [&](unsigned k) {
        for (unsigned i = 0; i < n; ++i) {
            d[i] = distance2(L[i], centre);
            order[i] = i;
        }
        std::partial_sort(order.begin(), order.begin() + k, order.end(),
                          [&](unsigned a, unsigned b) { return d[a] > d[b] || (d[a] == d[b] && a < b); });
    };
    byDistance(few / 2);
    for (unsigned k = 0; k < few / 2; ++k)
        join(order[k]);
    std::vector<Line3> sub;
    for (unsigned round = 0; round < n; ++round) {
        sub.clear();
        for (unsigned i : work)
            sub.push_back(L[i]);
        // A working set of parallel lines has a line of centres: a line across joins it.
        Vector3 along(0, 0, 0), unused;
        if (parallelCentre(sub.data(), unsigned(sub.size()), unused)) {
            for (const Line3& l : sub)
                if (l.dir * l.dir > 0)
                    along = l.dir;
            for (unsigned i = 0; i < n; ++i)
                if (!inWork[i] && L[i].dir * L[i].dir > 0 &&
                    (!(along * along > 0) || !(sinSquared(along, L[i].dir) < 1e-12))) {
                    join(i);
                    break;
                }
            continue;
        }
        centre = barrierCentre(sub.data(), unsigned(sub.size()));
        const double inner = farthest(sub.data(), unsigned(sub.size()), centre);
        const double limit = inner * inner * (1 + 1e-12);
        byDistance(4);
        if (!(d[order[0]] > limit))
            return centre;
        const unsigned before = unsigned(work.size());
        for (unsigned k = 0; k < 4 && d[order[k]] > limit; ++k)
            join(order[k]);
        if (work.size() == before)
            break;
    }
    return barrierCentre(L, n);
}

// A sphere meeting three lines, from their least-squares point by the feet's sphere.
void sphereAround3Lines(const Line3& L1, const Line3& L2, const Line3& L3, Ball& ball)
{
    const Vector3 &d1 = L1.dir, &d2 = L2.dir, &d3 = L3.dir;
    const auto sumAbs = [](const Vector3& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); };
    if (sumAbs(d1 % d2) < 1e-9 && sumAbs(d1 % d3) < 1e-9) {
        // Parallel lines: the circle of their feet from the origin (none when the feet
        // lie on one line; the sphere passed in stays).
        const Vector3 origin(0, 0, 0);
        Vector3 o;
        double r2;
        if (sphereBy3PointsSq(L1.project(origin), L2.project(origin), L3.project(origin), o, r2))
            ball = Ball{o, r2};
        return;
    }
    const Line3 three[3] = {L1, L2, L3};
    ball.o = nearestPoint(three, 3, Norm2).value;
    ball.r2 = 1e300;
    for (int iteration = 0; iteration < 25; ++iteration) {
        const Vector3 F1 = L1.project(ball.o), F2 = L2.project(ball.o), F3 = L3.project(ball.o);
        const double a = (F2 - F1).qmod(), b = (F3 - F2).qmod(), c = (F3 - F1).qmod();
        Ball trial{ball.o, ball.r2};
        if (a >= b + c)
            trial = ballOf2(F1, F2);
        else if (b >= c + a)
            trial = ballOf2(F2, F3);
        else if (c >= b + a)
            trial = ballOf2(F1, F3);
        else if (!sphereBy3PointsSq(F1, F2, F3, trial.o, trial.r2))
            break;
        if (!(trial.r2 < ball.r2))
            break;
        ball = trial;
    }
}

// A sphere meeting four lines, from their least-squares point by the sphere through
// the feet. When the very first system is singular the sphere passed in stays.
void sphereAround4Lines(const Line3& L1, const Line3& L2, const Line3& L3, const Line3& L4, Ball& ball)
{
    const Line3 four[4] = {L1, L2, L3, L4};
    Ball current{nearestPoint(four, 4, Norm2).value, 1e300};
    bool accepted = false;
    for (int iteration = 0; iteration < 25; ++iteration) {
        Vector3 F[4];
        for (int i = 0; i < 4; ++i)
            F[i] = four[i].project(current.o);
        const Vector3 e1 = F[0] - F[3], e2 = F[1] - F[3], e3 = F[2] - F[3];
        SLU3S m{e1.x, e1.y, e1.z, e1.qmod(), e2.x, e2.y, e2.z, e2.qmod(), e3.x, e3.y, e3.z, e3.qmod()};
        Vector3 x;
        if (!m.gauss(x.x, x.y, x.z))
            break;
        const Ball trial{F[3] + x / 2, (x / 2).qmod()};
        if (!(trial.r2 < current.r2))
            break;
        current = trial;
        accepted = true;
    }
    if (accepted)
        ball = current;
}

// The exchange over support lines: the lines that hold the sphere, rebuilt around the
// line farthest outside it.
struct LinePolicy {
    const Line3* L;
    using Trial = Ball;
    Ball pair(unsigned a, unsigned b) const { return sphereAround2Lines(L[a], L[b]); }
    bool outside(const Ball& t, unsigned i) const { return distance2(L[i], t.o) > t.r2; }
    void triple(unsigned a, unsigned b, unsigned c, Ball& t) const { sphereAround3Lines(L[a], L[b], L[c], t); }
    void quad(unsigned a, unsigned b, unsigned c, unsigned d, Ball& t) const
    {
        sphereAround4Lines(L[a], L[b], L[c], L[d], t);
    }
};

// How much larger than the least an exchange's sphere may be and stand.
constexpr double cPlainlyLarger = 1e-6;

// The exchange search of three or more lines. False when its steps come round to a
// support set and line they have taken before: they would go round for ever.
bool exchangeSphereOfLines(const Line3* L, unsigned n, Ball& cur)
{
    const LinePolicy policy{L};
    cur = sphereAround2Lines(L[0], L[1]);
    Support S{{0, 1, 0, 0}, 2};
    // The line taken and the support set decide every later step.
    std::set<std::array<unsigned, 6>> taken;
    for (;;) {
        unsigned f = 0;
        double w = 0;
        for (unsigned i = 0; i < n; ++i) {
            const double d = distance2(L[i], cur.o);
            if (d > w) {
                w = d;
                f = i;
            }
        }
        if (w <= cur.r2 || S.has(f))
            return true;
        std::array<unsigned, 6> step{f, S.h, cNoIndex, cNoIndex, cNoIndex, cNoIndex};
        std::copy(S.idx, S.idx + S.h, step.begin() + 2);
        if (!taken.insert(step).second)
            return false;
        Support next;
        rebuild(policy, f, S, cur, next);
        S = next;
    }
}

}  // namespace

Def<Sphere3> minSphereAroundLines(const Line3* L, unsigned n)
{
    if (n < 2)
        return Def<Sphere3>();
    Ball cur = sphereAround2Lines(L[0], L[1]);
    if (n > 2) {
        // The exchange over support lines stands, unless it goes round for ever, ends
        // with a line that its sphere does not meet, or ends with a sphere plainly
        // larger than the least: then the least, from the barrier method, is taken.
        const bool ended = exchangeSphereOfLines(L, n, cur);
        const double radius = std::sqrt(cur.r2);
        const Vector3 least = centreOfLines(L, n);
        const double leastRadius = farthest(L, n, least);
        if (!ended || !(farthest(L, n, cur.o) <= radius * (1 + 1e-9)) ||
            !(radius <= leastRadius * (1 + cPlainlyLarger))) {
            cur.o = least;
            cur.r2 = leastRadius * leastRadius;
        }
    }
    return Def<Sphere3>(Sphere3(cur.o, std::sqrt(cur.r2)));
}

}  // namespace vel
