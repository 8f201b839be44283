// An incremental support-set search: a cylinder rests on at most five points; the point
// farthest from the axis joins and the cylinder of the new support set is rebuilt from
// subsets that hold it, with closed forms for three points and a search over axis
// directions through two support points, refined by Newton steps, for four and five.
#include "fitting/ThinnestCylinder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "FacetMath/fitting/EnclosingCircles.h"
#include "FacetMath/numeric/GaussJordan.h"
#include "FacetMath/numeric/HMatrix.h"
#include "FacetMath/planar/Constructions.h"
#include "FacetMath/solids/ConvexHull3.h"
#include "numeric/HouseholderLeastSquares.h"

namespace vel {

namespace {

using Support = std::vector<unsigned>;

double dist2(const Line3& L, const Vector3& p) { return (L.project(p) - p).qmod(); }

struct Cyl {
    Line3 axis;
    double R = 0;  // squared radius
    bool set = false;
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
    c.set = true;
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

void tryDirection(const Vector3* P, const Support& T, const Vector3& v, const Vector3& w, Cyl& cyl)
{
    Vector3 dir = v % w;
    double len = dir.length();
    if (!(len > 0))
        return;
    dir /= len;
    Vector3 e1 = dir.perpendicular(), e2 = dir % e1;
    std::vector<Vector2> q;
    for (unsigned i : T)
        q.emplace_back(P[i] * e1, P[i] * e2);
    Def<Circle2> c = minCircleAroundPoints(q.data(), unsigned(q.size()));
    if (!c)
        return;
    double r2 = c.value.r * c.value.r;
    if (r2 < cyl.R) {
        cyl.axis = Line3(dir, c.value.o.x * e1 + c.value.o.y * e2);
        cyl.R = r2;
    }
}

// Newton's method on F(z) = 0 with a difference Jacobian; stops when done(F) says so.
void newton(std::vector<double>& z, const std::function<void(const std::vector<double>&, std::vector<double>&)>& F,
            const std::function<bool(const std::vector<double>&)>& done, unsigned maxSteps)
{
    const unsigned n = unsigned(z.size());
    std::vector<double> f(n), fp(n), fm(n), a(n * (n + 1)), dz(n);
    for (unsigned step = 0; step < maxSteps; ++step) {
        F(z, f);
        if (done(f))
            return;
        for (unsigned c = 0; c < n; ++c) {
            double h = 1e-7 * std::max(1.0, std::fabs(z[c]));
            std::vector<double> zp = z, zm = z;
            zp[c] += h;
            zm[c] -= h;
            F(zp, fp);
            F(zm, fm);
            for (unsigned r = 0; r < n; ++r)
                a[r * (n + 1) + c] = (fp[r] - fm[r]) / (2 * h);
        }
        for (unsigned r = 0; r < n; ++r)
            a[r * (n + 1) + n] = -f[r];
        if (!slu_gauss(a.data(), dz.data(), n, n + 1))
            return;
        for (unsigned c = 0; c < n; ++c)
            z[c] += dz[c];
    }
}

double sumSq(const std::vector<double>& f, unsigned from, unsigned to)
{
    double s = 0;
    for (unsigned i = from; i < to; ++i)
        s += f[i] * f[i];
    return s;
}

void refine4(const Vector3* P, const Support& T, Cyl& cyl)
{
    const Vector3& d = cyl.axis.dir;
    unsigned a = 0;
    double far = -1;
    for (unsigned k = 0; k < T.size(); ++k) {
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
    std::vector<Vector3> u;
    for (unsigned k = 0; k < T.size(); ++k)
        if (k != a)
            u.push_back(P[T[k]] - pa);
    // Start multipliers: least squares of the stationarity equations.
    HMatrix<double> A(6, 5);
    double rhs[6] = {-v.x, -v.y, -v.z, -w.x, -w.y, -w.z};
    for (int r = 0; r < 3; ++r) {
        auto c = [](const Vector3& x, int i) { return i == 0 ? x.x : (i == 1 ? x.y : x.z); };
        A[r][0] = c(w, r), A[r + 3][0] = c(v, r);
        A[r][1] = c(v, r), A[r + 3][1] = -c(w, r);
        for (int k = 0; k < 3; ++k) {
            A[r][2 + k] = (v * u[k] - 1) * c(u[k], r);
            A[r + 3][2 + k] = (w * u[k]) * c(u[k], r);
        }
    }
    double mult[5];
    if (!leastSquaresHouseholder(A, rhs, mult))
        return;
    std::vector<double> z = {v.x, v.y, v.z, w.x, w.y, w.z, mult[0], mult[1], mult[2], mult[3], mult[4]};
    auto F = [&](const std::vector<double>& x, std::vector<double>& out) {
        Vector3 V(x[0], x[1], x[2]), W(x[3], x[4], x[5]);
        Vector3 gv = V + x[6] * W + x[7] * V, gw = W + x[6] * V - x[7] * W;
        for (int k = 0; k < 3; ++k) {
            gv += x[8 + k] * (V * u[k] - 1) * u[k];
            gw += x[8 + k] * (W * u[k]) * u[k];
        }
        out = {gv.x, gv.y, gv.z, gw.x, gw.y, gw.z, V * W, (V.qmod() - W.qmod()) / 2};
        for (int k = 0; k < 3; ++k) {
            double vu = V * u[k] - 1, wu = W * u[k];
            out.push_back((vu * vu + wu * wu - 1) / 2);
        }
    };
    newton(
        z, F, [](const std::vector<double>& f) { return sumSq(f, 8, 11) < 1e-24 && sumSq(f, 0, 6) < 1e-18; }, 9);
    tryDirection(P, T, Vector3(z[0], z[1], z[2]), Vector3(z[3], z[4], z[5]), cyl);
}

void refine5(const Vector3* P, const Support& T, Cyl& cyl)
{
    const Vector3 &d = cyl.axis.dir, &o = cyl.axis.origin;
    const double r = std::sqrt(cyl.R);
    if (!(r > 0))
        return;
    const unsigned k = unsigned(T.size());
    double yz = std::sqrt(d.y * d.y + d.z * d.z);
    Vector3 w = yz > 0 ? Vector3(0, d.z, -d.y) / (yz * r) : Vector3(0, 1 / r, 0);
    Vector3 v = w % d;
    double m = -(v * o), mp = -(w * o);
    // Stationarity in (v, m, w.y, w.z, m') with multipliers mu0, mu1 and lambda_i.
    auto stationarity = [&](const Vector3& V, double M, const Vector3& W, double Mp, double mu0, double mu1,
                            const std::vector<double>& lam, double* out) {
        Vector3 gv = V + mu0 * W + mu1 * V, gw = W + mu0 * V - mu1 * W;
        double gm = 0, gmp = 0;
        for (unsigned i = 0; i < k; ++i) {
            const Vector3& x = P[T[i]];
            double a = V * x + M, b = W * x + Mp;
            gv -= lam[i] * a * x;
            gw -= lam[i] * b * x;
            gm -= lam[i] * a;
            gmp -= lam[i] * b;
        }
        double res[7] = {gv.x, gv.y, gv.z, gm, gw.y, gw.z, gmp};
        std::copy(res, res + 7, out);
    };
    // Multipliers by least squares: the stationarity is linear in them.
    HMatrix<double> A(7, k + 2);
    double base[7];
    std::vector<double> zero(k, 0.0);
    stationarity(v, m, w, mp, 0, 0, zero, base);
    for (unsigned c = 0; c < k + 2; ++c) {
        std::vector<double> lam(k, 0.0);
        double mu0 = c == 0, mu1 = c == 1;
        if (c >= 2)
            lam[c - 2] = 1;
        double col[7];
        stationarity(v, m, w, mp, mu0, mu1, lam, col);
        for (int r2 = 0; r2 < 7; ++r2)
            A[r2][c] = col[r2] - base[r2];
    }
    double rhs[7];
    for (int r2 = 0; r2 < 7; ++r2)
        rhs[r2] = -base[r2];
    std::vector<double> mult(k + 2);
    if (!leastSquaresHouseholder(A, rhs, mult.data()))
        return;
    double comp = 0;
    std::vector<double> c(k);
    for (unsigned i = 0; i < k; ++i) {
        const Vector3& x = P[T[i]];
        double a = v * x + m, b = w * x + mp;
        c[i] = a * a + b * b - 1;
        comp += std::fabs(mult[2 + i] * c[i]);
    }
    if (comp < 1e-12)
        return;
    std::vector<double> z = {v.x, v.y, v.z, m, w.y, w.z, mp, mult[0], mult[1]};
    for (unsigned i = 0; i < k; ++i)
        z.push_back(mult[2 + i] > 0 ? std::sqrt(2 * mult[2 + i]) : 0.0);
    auto F = [&](const std::vector<double>& x, std::vector<double>& out) {
        Vector3 V(x[0], x[1], x[2]), W(0, x[4], x[5]);
        std::vector<double> lam(k);
        for (unsigned i = 0; i < k; ++i)
            lam[i] = x[9 + i] * x[9 + i] / 2;
        out.assign(k + 9, 0.0);
        stationarity(V, x[3], W, x[6], x[7], x[8], lam, out.data());
        out[7] = V * W;
        out[8] = (V.qmod() - W.qmod()) / 2;
        for (unsigned i = 0; i < k; ++i) {
            const Vector3& p = P[T[i]];
            double a = V * p + x[3], b = W * p + x[6];
            out[9 + i] = -0.5 * x[9 + i] * (a * a + b * b - 1);
        }
    };
    newton(
        z, F,
        [k](const std::vector<double>& f) {
            return sumSq(f, 0, 7) < 1e-24 && sumSq(f, 9, 9 + k) < 1e-18 && sumSq(f, 7, 9) < 1e-18;
        },
        40);
    tryDirection(P, T, Vector3(z[0], z[1], z[2]), Vector3(0, z[4], z[5]), cyl);
}

Cyl cylinderBySupport(const Vector3* P, const Support& T)
{
    const unsigned k = unsigned(T.size());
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
            std::vector<Vector2> q;
            for (unsigned m = 0; m < k; ++m)
                if (m != i)
                    q.emplace_back(P[T[m]] * e1, P[T[m]] * e2);
            Circle2 c;
            int rep = k == 4 ? minCircleOf3(q[0], q[1], q[2], c) : minCircleOf4(q[0], q[1], q[2], q[3], c);
            if (c.r < best) {
                best = c.r;
                cyl.axis = Line3(d, c.o.x * e1 + c.o.y * e2);
                report = rep;
            }
        }
    cyl.R = best * best;
    cyl.set = true;
    if (k == 5)
        refine5(P, T, cyl);
    else if (report != 2)
        refine4(P, T, cyl);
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

// The thinnest cylinder of one axis direction: the smallest circle around the points
// projected across it.
struct DirectionFit {
    double r = cUnset;
    Line3 axis;
};

class DirectionSearch {
public:
    DirectionSearch(const Vector3* P, unsigned n) : P_(P), n_(n), q_(n) {}

    DirectionFit fit(Vector3 d)
    {
        DirectionFit out;
        const double len = d.length();
        if (!(len > 0))
            return out;
        d /= len;
        const Vector3 e1 = d.perpendicular(), e2 = d % e1;
        for (unsigned i = 0; i < n_; ++i)
            q_[i] = Vector2(P_[i] * e1, P_[i] * e2);
        const Def<Circle2> c = minCircleAroundPoints(q_.data(), n_);
        if (!c)
            return out;
        out.r = c.value.r;
        out.axis = Line3(d, c.value.o.x * e1 + c.value.o.y * e2);
        return out;
    }

    // Descent over directions from d: turns by h towards 16 headings around the
    // current direction (shifted by half a heading every other round, so that a narrow
    // valley of the radius is not missed), halving h when none is thinner.
    DirectionFit descend(const DirectionFit& from, double h)
    {
        DirectionFit best = from;
        for (unsigned round = 0; h > 1e-12 && round < 4000; ++round) {
            const Vector3 d = best.axis.dir, u = d.perpendicular(), w = d % u;
            const double shift = (round % 2) * M_PI / 16;
            bool better = false;
            for (int k = 0; k < 16; ++k) {
                const double a = shift + k * M_PI / 8;
                const DirectionFit t = fit(d + (std::cos(a) * u + std::sin(a) * w) * h);
                if (t.r < best.r) {
                    best = t;
                    better = true;
                }
            }
            if (!better && round % 2)
                h /= 2;
        }
        return best;
    }

private:
    const Vector3* P_;
    unsigned n_;
    std::vector<Vector2> q_;
};

// The support search ends at a cylinder whose support set admits no thinner rebuild,
// which is not always the thinnest one (nor, when a rebuild fails to thicken it, one
// that holds every point). Its direction and the best directions of a coarse scan of
// the half-sphere are polished by a descent on the radius over directions, measured on
// the hull's corners, which alone decide it.
DirectionFit polishCylinder(const Vector3* P, unsigned n, const Line3& found)
{
    VelPolyhedron hull;
    convexHull(P, n, hull);
    const Vector3* corners = hull.nFaces ? hull.vertexes : P;
    DirectionSearch search(corners, hull.nFaces ? hull.nVertexes : n);
    std::vector<DirectionFit> starts = {search.fit(found.dir)};
    // Fibonacci directions over the half-sphere z >= 0 (a direction and its opposite
    // give the same cylinder).
    const unsigned scan = 200;
    std::vector<DirectionFit> scanned;
    for (unsigned i = 0; i < scan; ++i) {
        const double z = (i + 0.5) / scan, rho = std::sqrt(1 - z * z), phi = i * M_PI * (3 - std::sqrt(5.0));
        scanned.push_back(search.fit(Vector3(rho * std::cos(phi), rho * std::sin(phi), z)));
    }
    std::sort(scanned.begin(), scanned.end(), [](const DirectionFit& a, const DirectionFit& b) { return a.r < b.r; });
    starts.insert(starts.end(), scanned.begin(), scanned.begin() + 4);
    DirectionFit best;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const DirectionFit t = search.descend(starts[k], k == 0 ? 0.02 : 0.1);
        if (t.r < best.r)
            best = t;
    }
    // The radius the caller gets is measured on every point: a hull of a nearly flat
    // cloud may miss a corner by a rounding.
    if (!(best.r < cUnset) || !hull.nFaces)
        return best;
    return DirectionSearch(P, n).fit(best.axis.dir);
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
    Support S = {c, b, a};
    Cyl cur = cylinderBy3Points(P, S);
    // R grows strictly with every pass over finitely many support sets; the cap guards
    // against rounding that keeps it growing by ulps.
    for (unsigned pass = 0; pass < 10 * n + 100; ++pass) {
        unsigned q = 0;
        double D = -1;
        for (unsigned i = 0; i < n; ++i) {
            double d = dist2(cur.axis, P[i]);
            if (d > D)
                D = d, q = i;
        }
        if (D < cur.R * 1.000000000001 || std::find(S.begin(), S.end(), q) != S.end())
            break;
        Support T = {q};
        Cyl next;
        auto outside = [&](unsigned s) { return !next.set || dist2(next.axis, P[s]) > next.R; };
        for (unsigned i = 1; i < S.size(); ++i) {
            if (!(T.size() < 3 || outside(S[i])))
                continue;
            T = {q, S[i]};
            for (unsigned j = 0; j < i; ++j) {
                if (!(T.size() < 3 || outside(S[j])))
                    continue;
                T = {q, S[i], S[j]};
                next = cylinderBy3Points(P, T);
                for (unsigned l = 0; l < j; ++l) {
                    if (!outside(S[l]))
                        continue;
                    T = {q, S[i], S[j], S[l]};
                    next = cylinderBySupport(P, T);
                    for (unsigned e = 0; e < l; ++e) {
                        if (!outside(S[e]))
                            continue;
                        T = {q, S[i], S[j], S[l], S[e]};
                        next = cylinderBySupport(P, T);
                    }
                }
            }
        }
        if (!next.set || next.R <= cur.R)
            break;
        S = T;
        cur = next;
    }
    const DirectionFit best = polishCylinder(P, n, cur.axis);
    if (!(best.r < cUnset))
        return Def<Line3>();
    *radius = best.r;
    return Def<Line3>(best.axis);
}

}  // namespace vel
