/*
 * Finds smallest circles around points, around circles and across lines, and returns an undefined
 * result where no answer can be given. The point and circle versions hold a support set of two or
 * three items, repeatedly swap in the item that sticks out farthest, and check the final circle
 * against the whole input. Points have a second, incremental construction to fall back on; circles
 * do not. The line version works in (x, y, r) space: it starts from the inscribed circle of three
 * lines and climbs until no line is farther from the centre than r.
 */
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "FacetMath/Vector3.h"
#include "FacetMath/fitting/EnclosingCircles.h"
#include "fitting/EnclosingSearch.h"

namespace vel {

namespace {

// Slack for the final containment check: rounding of the circumcentre grows with the
// size of the coordinates, not only with the radius.
double slack(const Vector2& o, double r) { return 1e-10 * (r + std::fabs(o.x) + std::fabs(o.y)); }

bool holdsPoints(const Vector2* p, unsigned n, const Circle2& c)
{
    // The limit is on the plain distance, not its square, because the slack is a length.
    double lim = c.r + slack(c.o, c.r);
    for (unsigned i = 0; i < n; ++i)
        if ((p[i] - c.o).length() > lim)
            return false;
    return true;
}

// Circumcircle of A, B, C; false when the points are collinear.
bool circumcircle(const Vector2& A, const Vector2& B, const Vector2& C, Vector2& o, double& r2)
{
    // J is twice the signed area of the triangle, with its sign reversed. For (0,0), (2,0), (0,2)
    // it is -4, K and L are both 4, and the centre comes out as (1,1) with r2 = 2.
    double J = (C.x - A.x) * (B.y - A.y) - (B.x - A.x) * (C.y - A.y);
    if (J == 0)
        return false;
    double K = B.qmod() - A.qmod(), L = C.qmod() - A.qmod();
    o = Vector2(((B.y - A.y) * L - (C.y - A.y) * K) / (2 * J), ((C.x - A.x) * K - (B.x - A.x) * L) / (2 * J));
    r2 = (A - o).qmod();
    return true;
}

// Keeps the squared radius so that containment tests need no square root. The tolerance is
// relative, so a disc with r2 = 0 holds only points equal to its centre.
struct Disc {
    Vector2 o;
    double r2;
    bool holds(const Vector2& p) const { return (p - o).qmod() <= r2 * (1 + 1e-14); }
};

Disc discOf2(const Vector2& a, const Vector2& b) { return Disc{(a + b) / 2, (a - b).qmod() / 4}; }

Disc discOf3(const Vector2& a, const Vector2& b, const Vector2& c)
{
    // A failed circumcircle returns before writing its outputs, so d is used only on success.
    Disc d;
    if (circumcircle(a, b, c, d.o, d.r2))
        return d;
    // Collinear: the two points farthest apart span the circle.
    Disc ab = discOf2(a, b), bc = discOf2(b, c), ca = discOf2(c, a);
    // For collinear points at 0, 1 and 5 the squared radii are 0.25, 4 and 6.25, so the pair (c,
    // a) wins and its circle also holds the middle point.
    Disc best = ab;
    if (bc.r2 > best.r2)
        best = bc;
    if (ca.r2 > best.r2)
        best = ca;
    return best;
}

// Incremental construction in a fixed scrambled order (no randomness between calls):
// the safety net behind the exchange search, which can stop on a circle that does
// not hold every point. It works relative to its first point, so that a small set far
// from the origin keeps the digits the circumcentre needs.
Circle2 welzlCircle(const Vector2* p, unsigned n)
{
    // Needs n >= 1, since order[0] is read straight away.
    const std::vector<unsigned> order = scrambledOrder(n);
    const Vector2 base = p[order[0]];
    std::vector<Vector2> rel(n);
    for (unsigned i = 0; i < n; ++i)
        rel[i] = p[order[i]] - base;
    auto P = [&](unsigned i) -> const Vector2& { return rel[i]; };
    Disc d{P(0), 0};
    // On entry to each pass d is the smallest disc of the points before i. If P(i) lies outside
    // it, P(i) must be on the rim of the next smallest disc, so the disc is rebuilt with that
    // point fixed. The inner loops repeat the argument with two, then three, rim points.
    for (unsigned i = 1; i < n; ++i) {
        if (d.holds(P(i)))
            continue;
        d = Disc{P(i), 0};
        for (unsigned j = 0; j < i; ++j) {
            if (d.holds(P(j)))
                continue;
            d = discOf2(P(i), P(j));
            for (unsigned k = 0; k < j; ++k)
                if (!d.holds(P(k)))
                    d = discOf3(P(i), P(j), P(k));
        }
    }
    return Circle2(d.o + base, std::sqrt(d.r2));
}

// Exchange search over support sets of two or three points.
Circle2 exchangeCircle(const Vector2* p, unsigned n, unsigned f)
{
    // The slots hold indices into p. The caller must pass an f other than 0, so that the starting
    // circle, with p[0] and p[f] as its diameter, has a positive radius.
    unsigned slot[3] = {0, f, 0};
    unsigned used = 2;
    Vector2 o = (p[0] + p[f]) / 2;
    double R2 = (p[f] - p[0]).qmod() / 4;
    for (;;) {
        double b;
        unsigned j = farthestPoint(p, n, o, b);
        // The last tests matter because rounding can put a support point slightly outside its own
        // circle; swapping it in again would make no progress.
        if (R2 >= b || j == slot[0] || j == slot[1] || (used == 3 && j == slot[2]))
            break;
        // The support point farthest from the newcomer M is moved to slot 0 and kept as Q; the
        // circle on diameter MQ is tried first. With support (0,0), (4,0) and M = (2,3), that
        // circle has squared radius 3.25 and leaves (4,0) outside, so the circle through all three
        // is taken: centre (2, 5/6), squared radius about 4.69, up from 4.
        const Vector2 M = p[j];
        unsigned w = 0;
        double wd = (p[slot[0]] - M).qmod();
        if ((p[slot[1]] - M).qmod() > wd) {
            w = 1;
            wd = (p[slot[1]] - M).qmod();
        }
        if (used == 3 && (p[slot[2]] - M).qmod() > wd)
            w = 2;
        std::swap(slot[0], slot[w]);
        const Vector2 Q = p[slot[0]];
        Vector2 co = (M + Q) / 2;
        double cr2 = (M - Q).qmod() / 4;
        // For collinear points co and cr2 stay those of the circle on diameter MQ.
        auto throughThree = [&](const Vector2& third) {
            Vector2 to;
            double tr2;
            if (circumcircle(Q, M, third, to, tr2)) {
                co = to;
                cr2 = tr2;
            }
        };
        if (used == 2) {
            if ((p[slot[1]] - co).qmod() > cr2) {
                throughThree(p[slot[1]]);
                slot[2] = j;
                used = 3;
            } else {
                slot[1] = j;
            }
        } else {
            // Puts the point farther from the trial centre in slot 1. If even that one is inside,
            // the support shrinks to Q and M; otherwise the nearer one is dropped and replaced by
            // M.
            if ((p[slot[2]] - co).qmod() > (p[slot[1]] - co).qmod())
                std::swap(slot[1], slot[2]);
            if ((p[slot[1]] - co).qmod() > cr2) {
                throughThree(p[slot[1]]);
                slot[2] = j;
            } else {
                slot[1] = j;
                used = 2;
            }
        }
        // The radius must grow strictly, so no support circle can recur and the loop ends.
        // Stopping here leaves the previous circle in o and R2, which may miss points; the caller
        // has to check it.
        if (!(cr2 > R2))
            break;
        o = co;
        R2 = cr2;
    }
    return Circle2(o, std::sqrt(R2));
}

}  // namespace

Def<Circle2> minCircleAroundPoints(const Vector2* p, unsigned n)
{
    if (n == 0)
        return Def<Circle2>();
    if (n == 1)
        return Def<Circle2>(Circle2(p[0], 0));
    if (n == 2) {
        Vector2 m = (p[0] + p[1]) / 2;
        return Def<Circle2>(Circle2(m, (p[0] - m).length()));
    }
    // Index 0 as the farthest point from p[0] means that all the points coincide.
    unsigned f = farthestPoint(p, n, p[0]);
    if (f == 0)
        return Def<Circle2>(Circle2(p[0], 0));
    Circle2 c = exchangeCircle(p, n, f);
    if (holdsPoints(p, n, c))
        return Def<Circle2>(c);
    c = welzlCircle(p, n);
    if (holdsPoints(p, n, c))
        return Def<Circle2>(c);
    return Def<Circle2>();
}

namespace {

// Centre and radius of the circle that holds three circles and touches them.
bool circleOf3Circles(const Circle2& c1, const Circle2& c2, const Circle2& c3, Circle2& out)
{
    // Touching from inside means |o - ci| = R - ri. Subtracting the first such equation from the
    // other two removes the squares and gives the centre as (x0, y0) + R * (fx, fy).
    double x1 = c1.o.x, y1 = c1.o.y, r1 = c1.r;
    double dx2 = c2.o.x - x1, dy2 = c2.o.y - y1, dx3 = c3.o.x - x1, dy3 = c3.o.y - y1;
    double dr2 = c2.r - r1, dr3 = c3.r - r1;
    auto K = [](const Circle2& c) { return (c.o.x * c.o.x + c.o.y * c.o.y - c.r * c.r) / 2; };
    double g = K(c2) - K(c1), h = K(c3) - K(c1);
    double D = dy3 * dx2 - dx3 * dy2;
    // D is zero when the three centres are collinear, and the linear system then has no single
    // solution.
    if (D == 0)
        return false;
    double x0 = (dy3 * g - h * dy2) / D, fx = (dy3 * dr2 - dr3 * dy2) / D;
    double y0 = (h * dx2 - dx3 * g) / D, fy = (dr3 * dx2 - dx3 * dr2) / D;
    // Putting the centre back into the first equation gives u*R^2 + 2*q*R + v = 0. For unit
    // circles at (0,0), (4,0), (0,4): x0 = y0 = 2, u = -1, q = 1, v = 7, so R = 1 + sqrt(8).
    double u = fx * fx + fy * fy - 1;
    double q = (x0 - x1) * fx + (y0 - y1) * fy + r1;
    double v = (x0 - x1) * (x0 - x1) + (y0 - y1) * (y0 - y1) - r1 * r1;
    double R;
    if (u != 0) {
        double disc = q * q - u * v;
        if (disc < 0)
            return false;
        R = (-q - std::sqrt(disc)) / u;
    } else if (q != 0) {
        R = -v / (2 * q);
    } else {
        return false;
    }
    out = Circle2(Vector2(x0 + fx * R, y0 + fy * R), R);
    return true;
}

// Distance from o to the farthest point of c; a circle about o holds c exactly when its radius is
// at least this.
double farDistance(const Vector2& o, const Circle2& c) { return (c.o - o).length() + c.r; }

}  // namespace

Def<Circle2> minCircleAroundCircles(const Circle2* c, unsigned n)
{
    if (n == 0)
        return Def<Circle2>();
    if (n == 1)
        return Def<Circle2>(c[0]);
    // Starting from the largest circle lets the case where it already holds all the others return
    // at once.
    unsigned a = 0;
    for (unsigned i = 1; i < n; ++i)
        if (c[i].r > c[a].r)
            a = i;
    unsigned t = a;
    double tf = 0;
    for (unsigned i = 0; i < n; ++i) {
        double f = farDistance(c[a].o, c[i]);
        if (f > tf) {
            tf = f;
            t = i;
        }
    }
    // h is both the growth in radius and the shift of the centre towards c[t]. Radius 3 at (0,0)
    // and radius 1 at (6,0) give tf = 7, h = 2, so centre (2,0) and radius 5. As no circle is
    // larger than c[a], h > 0 also ensures that the centre distance used as divisor below is not
    // zero.
    double h = (tf - c[a].r) / 2;
    if (t == a || !(h > 0))
        return Def<Circle2>(c[a]);
    Circle2 cur(c[a].o + (c[t].o - c[a].o) * (h / (tf - c[t].r)), c[a].r + h);
    unsigned slot[3] = {a, t, 0};
    unsigned used = 2;
    for (;;) {
        unsigned A = slot[0];
        double af = 0;
        for (unsigned i = 0; i < n; ++i) {
            double f = farDistance(cur.o, c[i]);
            if (f > af) {
                af = f;
                A = i;
            }
        }
        if (A == slot[0] || A == slot[1] || (used == 3 && A == slot[2]) || cur.r >= af)
            break;
        unsigned w = 0;
        double E = farDistance(c[A].o, c[slot[0]]);
        if (farDistance(c[A].o, c[slot[1]]) > E) {
            w = 1;
            E = farDistance(c[A].o, c[slot[1]]);
        }
        if (used == 3 && farDistance(c[A].o, c[slot[2]]) > E) {
            w = 2;
            E = farDistance(c[A].o, c[slot[2]]);
        }
        std::swap(slot[0], slot[w]);
        const Circle2& Q = c[slot[0]];
        // The circle spanning c[A] and Q: its diameter runs from the far side of one to the far
        // side of the other, and E - Q.r is the distance between their centres.
        double d = (c[A].r + E) / 2;
        Circle2 cand(c[A].o + (Q.o - c[A].o) * ((d - c[A].r) / (E - Q.r)), d);
        bool ok = true;
        if (used == 2) {
            if (farDistance(cand.o, c[slot[1]]) > d) {
                slot[2] = A;
                ok = circleOf3Circles(Q, c[slot[1]], c[A], cand);
                used = 3;
            } else {
                slot[1] = A;
            }
        } else {
            if (farDistance(cand.o, c[slot[2]]) > farDistance(cand.o, c[slot[1]]))
                std::swap(slot[1], slot[2]);
            if (farDistance(cand.o, c[slot[1]]) > d) {
                slot[2] = A;
                ok = circleOf3Circles(Q, c[slot[1]], c[A], cand);
            } else {
                slot[1] = A;
                used = 2;
            }
        }
        // Unlike the point search, a failed three-circle solution ends the search with no result.
        if (!ok)
            return Def<Circle2>();
        if (!(cand.r > cur.r))
            break;
        cur = cand;
    }
    double lim = cur.r + slack(cur.o, cur.r);
    for (unsigned i = 0; i < n; ++i)
        if (farDistance(cur.o, c[i]) > lim)
            return Def<Circle2>();
    return Def<Circle2>(cur);
}

namespace {

// Every line is parallel to line 0 or to line i: along each of the two normals the
// best offset is the middle of the extreme offsets, and the centre is where the two
// middle lines meet. Lines of one direction that all coincide leave the centre free
// to slide along them: no single centre, undefined.
Def<Circle2> circleOfTwoDirections(const Line2* lines, unsigned n, unsigned i)
{
    const Vector2 dirs[2] = {lines[0].norm, lines[i].norm};
    double lo[2] = {cUnset, cUnset}, hi[2] = {-cUnset, -cUnset};
    for (unsigned k = 0; k < n; ++k) {
        unsigned side = std::fabs(cross(dirs[0], lines[k].norm)) < 1e-12 ? 0 : 1;
        // |N.p + c| = |s (D.p) + c| with N = s D: the offset of D.p is -c / s.
        double s = lines[k].norm * dirs[side];
        if (s == 0)
            return Def<Circle2>();
        double offset = -lines[k].dist / s;
        lo[side] = std::min(lo[side], offset);
        hi[side] = std::max(hi[side], offset);
    }
    // Both strips need a width. With x = 0, x = 4 and y = 1 the second has none, and the centre
    // could move along x = 2 without raising the largest distance.
    if (!(lo[0] < hi[0] && lo[1] < hi[1]))
        return Def<Circle2>();
    double t0 = (lo[0] + hi[0]) / 2, t1 = (lo[1] + hi[1]) / 2;
    double det = cross(dirs[0], dirs[1]);
    Vector2 p((t0 * dirs[1].y - t1 * dirs[0].y) / det, (dirs[0].x * t1 - dirs[1].x * t0) / det);
    // The wider strip decides the radius: x = 0, x = 4, y = 0, y = 2 give centre (2,1) and r = 2.
    double r = 0;
    for (unsigned k = 0; k < n; ++k)
        r = std::max(r, std::fabs(lines[k].value(p)));
    return Def<Circle2>(Circle2(p, r));
}

}  // namespace

// The circle returned has the smallest radius that still reaches each line, so r is the largest
// distance from the centre to a line. Distances are taken from value(), which requires unit
// normals.
Def<Circle2> minCircleAroundLines(const Line2* lines, unsigned n)
{
    if (n <= 1)
        return Def<Circle2>();
    if (n == 2) {
        double det = cross(lines[0].norm, lines[1].norm);
        if (det == 0)
            return Def<Circle2>();
        // N0.p = -c0, N1.p = -c1 by Cramer's rule.
        double c0 = -lines[0].dist, c1 = -lines[1].dist;
        Vector2 p((c0 * lines[1].norm.y - c1 * lines[0].norm.y) / det,
                  (lines[0].norm.x * c1 - lines[1].norm.x * c0) / det);
        return Def<Circle2>(Circle2(p, 0));
    }
    auto apart = [](const Line2& a, const Line2& b) { return std::fabs(cross(a.norm, b.norm)) >= 1e-12; };
    unsigned i = 1;
    while (i < n && !apart(lines[0], lines[i]))
        ++i;
    if (i >= n)
        return Def<Circle2>();  // all parallel: no single centre
    // The third line must cross both others, or the corner computations below would divide by a
    // vanishing determinant.
    unsigned j = i + 1;
    while (j < n && !(apart(lines[0], lines[j]) && apart(lines[i], lines[j])))
        ++j;
    // Lines of only two directions (the sides of a box) form no starting triangle, yet
    // the problem splits into two independent one-dimensional ones, one strip across
    // each direction.
    if (j >= n)
        return circleOfTwoDirections(lines, n, i);
    Line2 L[3] = {lines[0], lines[i], lines[j]};
    auto meet = [](const Line2& a, const Line2& b) {
        double det = cross(a.norm, b.norm);
        return Vector2((-a.dist * b.norm.y + b.dist * a.norm.y) / det, (-a.norm.x * b.dist + b.norm.x * a.dist) / det);
    };
    auto flip = [](Line2& l) {
        l.norm = -l.norm;
        l.dist = -l.dist;
    };
    // Each line is turned so that its value is negative on the side of the opposite corner, hence
    // inside the triangle. Flipping does not move a line, so the corners and the order of these
    // tests are unaffected.
    if (L[0].value(meet(L[1], L[2])) > 0)
        flip(L[0]);
    if (L[1].value(meet(L[0], L[2])) > 0)
        flip(L[1]);
    if (L[2].value(meet(L[0], L[1])) > 0)
        flip(L[2]);
    // Equal values of the three lines: (N0 - Nj).p = cj - c0, (Ni - Nj).p = cj - ci.
    Vector2 a1 = L[0].norm - L[2].norm, a2 = L[1].norm - L[2].norm;
    double b1 = L[2].dist - L[0].dist, b2 = L[2].dist - L[1].dist;
    double det = cross(a1, a2);
    if (det == 0)
        return Def<Circle2>();
    // The point with three equal values is the incentre, and its height is the inradius. For x =
    // 0, y = 0 and 3x + 4y = 12 this gives (1,1) and 1.
    Vector3 x((b1 * a2.y - b2 * a1.y) / det, (a1.x * b2 - a2.x * b1) / det, 0);
    double common = L[0].value(Vector2(x.x, x.y));
    x.z = common < 0 ? -common : 0;
    // A line demands r >= -(N.p + dist), a half-space in (x, y, r) with normal (N, 1). The three
    // starting planes meet at x, and the cross products below are the edges leaving it, turned so
    // that r does not fall along them.
    auto lifted = [](const Vector2& N) { return Vector3(N.x, N.y, 1); };
    auto upward = [](Vector3 e) {
        double len = e.length();
        if (len > 0)
            e /= len;
        if (e.z < 0)
            e = -e;
        return e;
    };
    Vector3 e[3] = {upward(lifted(L[0].norm) % lifted(L[1].norm)), upward(lifted(L[1].norm) % lifted(L[2].norm)),
                    upward(lifted(L[2].norm) % lifted(L[0].norm))};
    for (unsigned step = 0; step < n; ++step) {
        unsigned J = 0;
        double U = -1;
        Vector2 p(x.x, x.y);
        for (unsigned k = 0; k < n; ++k) {
            double v = std::fabs(lines[k].value(p));
            if (v > U) {
                U = v;
                J = k;
            }
        }
        double r = x.z;
        // The tolerance is absolute up to r = 1 and relative above that.
        if (U - r <= std::max(1.0, r) * 1e-12)
            return Def<Circle2>(Circle2(p, r));
        // The sign is chosen so that (m, 1) is the normal of the half-space of line J that x
        // violates by U - r.
        Vector2 m = lines[J].value(p) > 0 ? -lines[J].norm : lines[J].norm;
        Vector3 lm(m.x, m.y, 1);
        double rho[3];
        int Z = -1;
        for (unsigned k = 0; k < 3; ++k) {
            rho[k] = e[k] * lm;
            // rho is the gain towards the violated plane per unit of edge, so the ratio is the
            // rise in r per unit gained. Taking the smallest keeps the other edges from pointing
            // downwards after the update below, so r does not fall in later steps.
            if (rho[k] >= 1e-12 && (Z < 0 || e[k].z / rho[k] < e[Z].z / rho[Z]))
                Z = int(k);
        }
        if (Z < 0)
            return Def<Circle2>();
        // Moves just far enough for r to equal the distance to line J. Adding x = 6 to the
        // triangle above gives U = 5 and r = 1 at (1,1); the step along (1,1,1) ends at centre
        // (3,3) with r = 3.
        double s = (U - r) / rho[Z];
        x += s * e[Z];
        for (unsigned k = 0; k < 3; ++k) {
            if (int(k) == Z)
                continue;
            // Removes the part that leaves the new plane, making ek * lm zero, so the next move
            // along this edge keeps line J at distance r.
            Vector3 ek = e[k] - (rho[k] / rho[Z]) * e[Z];
            double len = ek.length();
            if (len > 0)
                ek /= len;
            e[k] = ek;
        }
    }
    // The climb gets at most n steps; if the tolerance has not been met by then, the result is
    // undefined.
    return Def<Circle2>();
}

}  // namespace vel
