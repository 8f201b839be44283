#include <algorithm>
#include <cmath>

#include "FacetMath/fitting/EnclosingSpheres.h"
#include "FacetMath/fitting/NearestPoint.h"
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

// The smallest sphere meeting every line of a set, by the exchange scheme of the
// points: the line farthest from the centre joins the support and the sphere is
// rebuilt from two, three or four of them.
namespace {

double distance2(const Line3& l, const Vector3& x) { return (l.project(x) - x).qmod(); }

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

// A sphere meeting three lines: from their least-squares point, the smallest sphere
// around the three feet of the centre, as long as it shrinks.
void sphereAround3Lines(const Line3& L1, const Line3& L2, const Line3& L3, Ball& b)
{
    auto absSum = [](const Vector3& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); };
    if (absSum(L1.dir % L2.dir) < 1e-9 && absSum(L1.dir % L3.dir) < 1e-9) {
        // Parallel lines: the circle through their feet from the coordinate origin (the
        // sphere is left as it was when the feet lie on one line).
        Vector3 o(0, 0, 0), c;
        double r2;
        if (sphereBy3PointsSq(L1.project(o), L2.project(o), L3.project(o), c, r2))
            b = Ball{c, r2};
        return;
    }
    Line3 l[3] = {L1, L2, L3};
    Ball cur{nearestPoint(l, 3, Norm2).value, cUnset};
    for (int it = 0; it < 25; ++it) {
        Vector3 F1 = L1.project(cur.o), F2 = L2.project(cur.o), F3 = L3.project(cur.o);
        double a = (F1 - F2).qmod(), bb = (F2 - F3).qmod(), c = (F1 - F3).qmod();
        Ball t;
        if (a >= bb + c)
            t = ballOf2(F1, F2);
        else if (bb >= c + a)
            t = ballOf2(F2, F3);
        else if (c >= bb + a)
            t = ballOf2(F1, F3);
        else if (!sphereBy3PointsSq(F1, F2, F3, t.o, t.r2))
            break;
        if (!(t.r2 < cur.r2))
            break;
        cur = t;
    }
    if (cur.r2 < cUnset)
        b = cur;
}

// The same for four lines with the sphere through the four feet; a singular system
// ends the iterations with the last sphere accepted (the first one leaves the sphere
// as it was).
void sphereAround4Lines(const Line3& L1, const Line3& L2, const Line3& L3, const Line3& L4, Ball& b)
{
    Line3 l[4] = {L1, L2, L3, L4};
    Ball cur{nearestPoint(l, 4, Norm2).value, cUnset};
    for (int it = 0; it < 25; ++it) {
        Vector3 F[4];
        for (int k = 0; k < 4; ++k)
            F[k] = l[k].project(cur.o);
        Vector3 e[3] = {F[0] - F[3], F[1] - F[3], F[2] - F[3]};
        SLU3S m{e[0].x, e[0].y,      e[0].z, e[0].qmod(), e[1].x, e[1].y,
                e[1].z, e[1].qmod(), e[2].x, e[2].y,      e[2].z, e[2].qmod()};
        Vector3 x(0, 0, 0);
        if (!m.gauss(x.x, x.y, x.z))
            break;
        Ball t{F[3] + x / 2, (x / 2).qmod()};
        if (!(t.r2 < cur.r2))
            break;
        cur = t;
    }
    if (cur.r2 < cUnset)
        b = cur;
}

}  // namespace

Def<Sphere3> minSphereAroundLines(const Line3* L, unsigned n)
{
    if (n < 2)
        return Def<Sphere3>();
    Ball cur = sphereAround2Lines(L[0], L[1]);
    if (n > 2) {
        Support S{{0, 1, 0, 0}, 2};
        // The rebuild keeps no trial and need not grow the sphere, so some sets of lines
        // send it round a cycle of support sets for ever: after so many exchanges the
        // search ends where it is.
        for (unsigned step = 0; step < 4 * n + 100; ++step) {
            unsigned f = 0;
            double w = 0;
            for (unsigned i = 0; i < n; ++i) {
                double d = distance2(L[i], cur.o);
                if (d > w) {
                    w = d;
                    f = i;
                }
            }
            if (w <= cur.r2 || S.has(f))
                break;
            cur = sphereAround2Lines(L[S.idx[0]], L[f]);
            unsigned sk = S.idx[0], sl = 0, sj = 0, depth = 2;
            auto misses = [&](unsigned i) { return distance2(L[i], cur.o) > cur.r2; };
            for (unsigned k = 1; k < S.h; ++k) {
                if (!misses(S.idx[k]))
                    continue;
                cur = sphereAround2Lines(L[f], L[S.idx[k]]);
                sk = S.idx[k];
                depth = 2;
                for (unsigned l = 0; l < k; ++l) {
                    if (!misses(S.idx[l]))
                        continue;
                    sphereAround3Lines(L[f], L[S.idx[k]], L[S.idx[l]], cur);
                    sl = S.idx[l];
                    depth = 3;
                    for (unsigned j = 0; j < l; ++j) {
                        if (!misses(S.idx[j]))
                            continue;
                        sphereAround4Lines(L[f], L[S.idx[k]], L[S.idx[l]], L[S.idx[j]], cur);
                        sj = S.idx[j];
                        depth = 4;
                    }
                }
            }
            Support next;
            next.h = depth;
            next.idx[0] = sk;
            if (depth >= 3)
                next.idx[1] = sl;
            if (depth == 4)
                next.idx[2] = sj;
            next.idx[depth - 1] = f;
            S = next;
        }
        // Where the search ended with a line outside the sphere (a cycle cut short, or a
        // support line the rebuilt sphere misses), the radius is that line's distance,
        // so that the sphere reported meets every line.
        for (unsigned i = 0; i < n; ++i)
            cur.r2 = std::max(cur.r2, distance2(L[i], cur.o));
    }
    return Def<Sphere3>(Sphere3(cur.o, std::sqrt(cur.r2)));
}

}  // namespace vel
