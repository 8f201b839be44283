#include "FacetMath/fitting/MaxEllipseByArea.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "FacetMath/CmbArray.h"
#include "FacetMath/DynArray.h"
#include "FacetMath/Line2.h"
#include "FacetMath/numeric/GaussJordan.h"

namespace vel {

namespace {

// The ellipse {p : Q(p - centre) <= 1}; D = det Q grows as the area shrinks.
struct EllipseForm {
    double xx = 0, xy = 0, yy = 0;
    Vector2 centre;
    double det() const { return xx * yy - xy * xy; }
};

struct IndexedEdge {
    Line2 line;
    unsigned prev, next;
    unsigned pos;  // place in the pre-reduction heap
};

// An active set or basis: at most five lines, kept in the array's own storage.
using LineSet = CmbArray<unsigned, 5>;

void assign(LineSet& set, std::initializer_list<unsigned> lines)
{
    set.resize(static_cast<unsigned>(lines.size()));
    unsigned k = 0;
    for (unsigned line : lines)
        set[k++] = line;
}

constexpr double cTouch = 0.99999999999999;

// The ellipse stays on the inner side of L exactly when this times D is at least 1.
double tangencyRatio(const EllipseForm& e, const Line2& L)
{
    double v = L.value(e.centre), a = L.norm.x, b = L.norm.y;
    return v * v / (e.yy * a * a - 2 * e.xy * a * b + e.xx * b * b);
}

// Dual conic w0 a^2 + w1 ab + w2 b^2 + w3 ac + w4 bc - c^2 = 0 to its ellipse form.
Def<EllipseForm> fromDual(const double* w)
{
    EllipseForm e;
    double x0 = -w[3] / 2, y0 = -w[4] / 2;
    double p11 = w[0] + x0 * x0, p12 = w[1] / 2 + x0 * y0, p22 = w[2] + y0 * y0;
    double det = p11 * p22 - p12 * p12;
    if (!(det > 0) || !std::isfinite(det))
        return Def<EllipseForm>(e, DefUndefined);
    e.centre = Vector2(x0, y0);
    e.xx = p22 / det;
    e.xy = -p12 / det;
    e.yy = p11 / det;
    return Def<EllipseForm>(e);
}

void dualRow(const Line2& L, double* row)
{
    double a = L.norm.x, b = L.norm.y, c = L.dist;
    row[0] = a * a, row[1] = a * b, row[2] = b * b, row[3] = a * c, row[4] = b * c, row[5] = c * c;
}

Def<EllipseForm> ellipseOf5Lines(const Line2* const* L)
{
    double m[5 * 6];
    for (unsigned i = 0; i < 5; ++i)
        dualRow(*L[i], m + 6 * i);
    double w[5];
    if (!slu_gauss(m, w, 5, 6))
        return Def<EllipseForm>();
    return fromDual(w);
}

// Of the one-parameter family of conics touching four lines, the ellipse of the
// largest area: det P(t) is a cubic in t, take its local maximum.
Def<EllipseForm> maxInellipseOf4Lines(const Line2* const* L)
{
    double m[4 * 6];
    for (unsigned i = 0; i < 4; ++i)
        dualRow(*L[i], m + 6 * i);
    // Complete pivoting over the five unknowns; the c^2 column is the right-hand side.
    // Row r then gives unknown perm[r] through the one free unknown perm[4].
    unsigned perm[6];
    if (!slu_gauss(m, 4, 6, 5, perm, 6))
        return Def<EllipseForm>();
    double g[5], h[5];
    const unsigned f = perm[4];
    for (unsigned r = 0; r < 4; ++r)
        g[perm[r]] = m[6 * r + 5], h[perm[r]] = m[6 * r + f];
    g[f] = 0, h[f] = -1;
    // Polynomials in t (ascending powers) of the entries of P for w(t) = g - t h.
    using Poly = double[4];
    auto lin = [&](unsigned k, double s, Poly& p) { p[0] = s * g[k], p[1] = -s * h[k], p[2] = p[3] = 0; };
    auto mul = [](const Poly& a, const Poly& b, Poly& out) {
        for (int i = 0; i < 4; ++i)
            out[i] = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; i + j < 4 && j < 3; ++j)
                out[i + j] += a[i] * b[j];
    };
    Poly x0, y0, w0, w1, w2, t1, t2;
    lin(3, -0.5, x0), lin(4, -0.5, y0), lin(0, 1, w0), lin(1, 0.5, w1), lin(2, 1, w2);
    Poly p11, p12, p22;
    mul(x0, x0, t1), mul(y0, y0, t2);
    for (int i = 0; i < 4; ++i)
        p11[i] = w0[i] + t1[i], p22[i] = w2[i] + t2[i];
    mul(x0, y0, t1);
    for (int i = 0; i < 4; ++i)
        p12[i] = w1[i] + t1[i];
    // det P = p11 p22 - p12^2; the quartic terms cancel.
    double det[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            det[i + j] += p11[i] * p22[j] - p12[i] * p12[j];
    double q2 = 3 * det[3], q1 = det[2], q0 = det[1];
    double disc = q1 * q1 - q2 * q0;
    if (disc < 0)
        return Def<EllipseForm>();
    double t;
    if (q2 * q2 > 1e-22 * disc)
        t = (-q1 - std::sqrt(disc)) / q2;
    else if (q1 != 0)
        t = -q0 / (2 * q1);
    else
        return Def<EllipseForm>();
    double w[5];
    for (unsigned k = 0; k < 5; ++k)
        w[k] = g[k] - t * h[k];
    return fromDual(w);
}

// a x + b y = -c for both lines, eliminated with the line of the larger |a| as pivot.
bool meet(const Line2& p, const Line2& q, Vector2& x)
{
    double a1 = p.norm.x, b1 = p.norm.y, c1 = -p.dist, a2 = q.norm.x, b2 = q.norm.y, c2 = -q.dist;
    if (std::fabs(a2) > std::fabs(a1)) {
        std::swap(a1, a2);
        std::swap(b1, b2);
        std::swap(c1, c2);
    }
    if (a1 == 0 || a1 * b2 - a2 * b1 == 0)
        return false;
    const double f = a2 / a1, bb = b2 - f * b1;
    if (bb == 0)
        return false;
    x.y = (c2 - f * c1) / bb;
    x.x = (c1 - b1 * x.y) / a1;
    return true;
}

// The Steiner inellipse of the triangle the three lines bound.
Def<EllipseForm> inellipseOf3Lines(const Line2& l1, const Line2& l2, const Line2& l3)
{
    Vector2 v12, v23, v13;
    if (!meet(l1, l2, v12) || !meet(l2, l3, v23) || !meet(l1, l3, v13))
        return Def<EllipseForm>();
    EllipseForm e;
    e.centre = (v12 + v23 + v13) / 3;
    Vector2 d1 = v12 - e.centre, d2 = v23 - e.centre;
    double K = cross(d1, d2);
    if (K == 0)
        return Def<EllipseForm>();
    double L = (d1.x - d2.x) / K, M = (d2.y - d1.y) / K, H = (d1.y + d2.y) / K, J = (d1.x + d2.x) / K;
    e.xx = 3 * H * H + M * M;
    e.xy = L * M - 3 * H * J;
    e.yy = 3 * J * J + L * L;
    return Def<EllipseForm>(e);
}

// Normals turning counter-clockwise round the polygon in index order.
bool turnsRound(const DynArray<IndexedEdge>& ed, const LineSet& basis)
{
    for (unsigned i = 0; i < basis.size(); ++i) {
        const Vector2 &p = ed[basis[i]].line.norm, &q = ed[basis[(i + 1) % basis.size()]].line.norm;
        if (cross(p, q) < (p * q < 0 ? 1e-6 : 0))
            return false;
    }
    return true;
}

double pseudoAngle(const DynArray<IndexedEdge>& ed, unsigned i)
{
    const Vector2 &p = ed[ed[i].prev].line.norm, &q = ed[ed[i].next].line.norm;
    double x = cross(p, q), y = p * q;
    if (y > 0)
        return x >= 0 ? x : x + 4;
    return 2 - x;
}

// Dual active-set search: the largest ellipse inside a few of the lines, shrunk by
// swapping in the line it crosses most until it crosses none.
Def<EllipseForm> maxInellipseOfLines(DynArray<IndexedEdge>& ed)
{
    const unsigned n = static_cast<unsigned>(ed.size());
    if (n == 3)
        return inellipseOf3Lines(ed[0].line, ed[1].line, ed[2].line);
    // Drop lines whose neighbours already close the polygon across them: a 1-based
    // min-heap on the turn across each line.
    std::vector<double> key(n);
    std::vector<unsigned> heap(n + 1);
    unsigned size = 0;
    auto place = [&](unsigned at, unsigned line) {
        heap[at] = line;
        ed[line].pos = at;
    };
    auto up = [&](unsigned at) {
        while (at > 1 && key[heap[at]] < key[heap[at / 2]]) {
            const unsigned parent = heap[at / 2];
            place(at / 2, heap[at]);
            place(at, parent);
            at /= 2;
        }
    };
    auto down = [&](unsigned at) {
        for (;;) {
            const unsigned l = 2 * at, r = l + 1;
            if (l > size)
                return;
            const unsigned c = (r <= size && key[heap[r]] < key[heap[l]]) ? r : l;
            if (!(key[heap[c]] < key[heap[at]]))
                return;
            const unsigned child = heap[c];
            place(c, heap[at]);
            place(at, child);
            at = c;
        }
    };
    for (unsigned i = 0; i < n; ++i) {
        key[i] = pseudoAngle(ed, i);
        place(++size, i);
        up(size);
    }
    while (key[heap[1]] < 1.999999) {
        if (size < 4)
            return Def<EllipseForm>();
        const unsigned top = heap[1];
        place(1, heap[size--]);
        down(1);
        const unsigned p = ed[top].prev, q = ed[top].next;
        ed[p].next = q;
        ed[q].prev = p;
        for (unsigned k : {p, q}) {
            key[k] = pseudoAngle(ed, k);
            down(ed[k].pos);
        }
    }
    const unsigned remaining = size, top = heap[1];
    unsigned L1 = ed[top].next, L2 = ed[L1].next, L3 = ed[L2].next;
    Def<EllipseForm> E;
    LineSet active;
    if (remaining == 3) {
        E = inellipseOf3Lines(ed[L1].line, ed[L2].line, ed[L3].line);
        assign(active, {L1, L2, L3});
    } else {
        unsigned L4 = ed[L3].next;
        const Line2* four[4] = {&ed[L1].line, &ed[L2].line, &ed[L3].line, &ed[L4].line};
        E = maxInellipseOf4Lines(four);
        assign(active, {L1, L2, L3, L4});
    }
    if (!E)
        return E;
    std::sort(active.begin(), active.end());
    double D = E.value.det();
    if (!(D > 0))
        return Def<EllipseForm>();

    // No step limit: each step strictly shrinks the ellipse (grows D), over finitely
    // many bases.
    for (;;) {
        unsigned S = 0;
        double worst = 0;
        for (unsigned i = 0; i < n; ++i) {
            double v = tangencyRatio(E.value, ed[i].line) * D;
            if (i == 0 || v < worst)
                worst = v, S = i;
        }
        if (worst > cTouch)
            return E;
        if (std::find(active.begin(), active.end(), S) != active.end())
            return E;

        Def<EllipseForm> X;
        LineSet basis, next;
        bool broken = false;
        auto violates = [&](unsigned line) {
            return !X || tangencyRatio(X.value, ed[line].line) * X.value.det() <= cTouch;
        };
        auto tryBasis = [&](std::initializer_list<unsigned> lines) {
            LineSet b;
            assign(b, lines);
            std::sort(b.begin(), b.end());
            if (!turnsRound(ed, b)) {
                X = Def<EllipseForm>();
                return;
            }
            // The solves take the new line first, then the active lines from the last.
            const Line2* l[5] = {&ed[S].line};
            unsigned count = 1;
            for (unsigned idx : basis)
                l[count++] = &ed[idx].line;
            if (count == 3)
                X = inellipseOf3Lines(*l[0], *l[1], *l[2]);
            else if (count == 4)
                X = maxInellipseOf4Lines(l);
            else
                X = ellipseOf5Lines(l);
            if (!X || !(X.value.det() > 0)) {
                broken = true;
                return;
            }
            next = b;
        };
        const unsigned k = active.size();
        for (unsigned i = 1; i < k && !broken; ++i) {
            if (!violates(active[i]))
                continue;
            X = Def<EllipseForm>();
            for (unsigned j = 0; j < i && !broken; ++j) {
                if (!violates(active[j]))
                    continue;
                assign(basis, {active[i], active[j]});
                tryBasis({active[j], active[i], S});
                for (unsigned l = 0; l < j && !broken; ++l) {
                    if (!violates(active[l]))
                        continue;
                    assign(basis, {active[i], active[j], active[l]});
                    tryBasis({active[l], active[j], active[i], S});
                    for (unsigned m = 0; m < l && !broken; ++m) {
                        if (!violates(active[m]))
                            continue;
                        assign(basis, {active[i], active[j], active[l], active[m]});
                        tryBasis({active[m], active[l], active[j], active[i], S});
                    }
                }
            }
        }
        if (broken || !X)
            return Def<EllipseForm>();
        if (X.value.det() <= D)
            return E;
        E = X;
        D = X.value.det();
        active = next;
    }
}

}  // namespace

Def<Ellipse2> maxEllipseInConvexPolygon(const PolygonRef& polygon, FigureProperty property)
{
    Ellipse2 none;
    none.a = none.b = cUnset;
    none.spin = Spin2::fromCosSin(cUnset, cUnset);
    none.o = Vector2(cUnset, cUnset);
    if (property != Area)
        return Def<Ellipse2>(none, DefNotOffered);
    const unsigned n = polygon.count;
    if (n <= 2)
        return Def<Ellipse2>(none, DefUndefined);
    DynArray<IndexedEdge> ed(n);
    for (unsigned i = 0; i < n; ++i) {
        const Vector2 &p = polygon[i], &q = polygon[i + 1 == n ? 0 : i + 1];
        Vector2 d = q - p;
        double len = d.length();
        if (!(len > 0))
            return Def<Ellipse2>(none, DefUndefined);
        Vector2 nrm(d.y / len, -d.x / len);
        ed[i] = IndexedEdge{Line2(nrm, -(nrm * p)), i == 0 ? n - 1 : i - 1, i + 1 == n ? 0 : i + 1, i};
    }
    Def<EllipseForm> E = maxInellipseOfLines(ed);
    if (!E)
        return Def<Ellipse2>(none, DefUndefined);
    const EllipseForm& f = E.value;
    double phi = 0.5 * std::atan2(2 * f.xy, f.xx - f.yy), c = std::cos(phi), s = std::sin(phi);
    double l1 = f.xx * c * c + 2 * f.xy * c * s + f.yy * s * s;
    double l2 = f.yy * c * c - 2 * f.xy * c * s + f.xx * s * s;
    Ellipse2 out;
    out.spin = Spin2::fromCosSin(c, -s);
    if (!(l1 > 0) || !(l2 > 0)) {
        out.a = l1, out.b = l2, out.o = none.o;
        return Def<Ellipse2>(out, DefUndefined);
    }
    out.a = 1 / std::sqrt(l1);
    out.b = 1 / std::sqrt(l2);
    out.o = f.centre;
    return Def<Ellipse2>(out);
}

}  // namespace vel
