/*
 * Finds the largest circle inside a counter-clockwise polygon by following its medial axis inwards
 * from a corner. maxCircleInPolygon lists the edges and non-convex vertices as sites in boundary
 * order, opens that ring at a convex corner and starts MedialWalk there with a circle of radius
 * zero. For a pair of sites, MedialWalk looks for the nearest circle along their bisector that
 * also meets a site between them; walkSplits drives these steps and is given a comparison that
 * ranks circles by radius. The site order matters, because the special cases rely on a vertex site
 * being followed directly by the edge that leaves it.
 */
#include "FacetMath/fitting/MaxCircleInPolygon.h"

#include <cmath>
#include <vector>

#include "FacetMath/planar/Constructions.h"
#include "FacetMath/Conform2.h"
#include "FacetMath/Line2.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Extents.h"
#include "fitting/SplitWalk.h"

namespace vel {

namespace {

// A boundary site: an edge, or a reflex (or straight) vertex.
struct Site {
    // Edge i leaves vertex i, so the same index names the vertex or the edge, and vertex decides
    // which one is meant.
    unsigned idx;
    bool vertex;
};

// Bound on 1 - cos of the angle between two unit normals. Below it the normals agree to within
// about 4e-8 radians, and dividing by that difference would give a meaningless radius.
constexpr double cParallel = 8e-16;

// The walk follows the medial axis between two sites: from the circle touching both,
// the next axis vertex is the nearest circle (along their bisector) that also touches
// a site between them; the chain then splits there.
class MedialWalk {
public:
    MedialWalk(const PolygonRef& p, const std::vector<Line2>& l, const std::vector<Site>& s)
        : poly_(p), lines_(l), sites_(s)
    {
    }

    Def<Circle2> walk(const Circle2& ref, unsigned s, unsigned t)
    {
        return walkSplits(
            ref, s, t,
            [this](const Circle2& from, unsigned a, unsigned b, unsigned& M) { return axisVertex(from, a, b, M); },
            [](const Circle2& x, const Circle2& y) { return x.r > y.r; });
    }

private:
    // The next axis vertex between sites s and t seen from ref, undefined when there is
    // none; M is the site that also touches it, or t for the end case of a single edge
    // between them (no split).
    Def<Circle2> axisVertex(const Circle2& ref, unsigned s, unsigned t, unsigned& M)
    {
        const Site &S = sites_[s], &T = sites_[t];
        M = t;
        // With one edge between them, the bisector ends where the circle touches that edge at the
        // vertex itself, and M stays t. Two vertices joined by a single edge are left to
        // bothVertices, where PQ is at right angles to the edge normal, beta is 0 and nothing is
        // found.
        if (S.vertex && !T.vertex && t == s + 2)
            return vertexEdgeEnd(poly_[S.idx], line(t), line(s + 1));
        if (!S.vertex && T.vertex && t == s + 2)
            return vertexEdgeEnd(poly_[T.idx], line(s), line(s + 1));
        Circle2 best;
        bool found;
        if (S.vertex && T.vertex)
            found = bothVertices(ref, s, t, best, M);
        else if (S.vertex)
            found = vertexEdge(ref, s, t, best, M);
        else if (T.vertex)
            found = edgeVertex(ref, s, t, best, M);
        else
            found = bothEdges(ref, s, t, best, M);
        return found ? Def<Circle2>(best) : Def<Circle2>();
    }

    const Line2& line(unsigned site) const { return lines_[sites_[site].idx]; }
    const Vector2& vtx(unsigned i) const { return poly_[i]; }
    const Vector2& vtxAfter(unsigned i) const { return poly_[i + 1 == poly_.count ? 0 : i + 1]; }

    // The centre's foot lies on the edge segment.
    bool touchesWithin(unsigned site, const Vector2& x) const
    {
        unsigned e = sites_[site].idx;
        Vector2 a = vtx(e), b = vtxAfter(e), d = b - a;
        // Both ends are included, so a circle touching exactly at a corner is accepted.
        return (x - a) * d >= 0 && (x - b) * d <= 0;
    }
    // The result is the foot of the perpendicular only if L.norm has unit length.
    static Vector2 foot(const Line2& L, const Vector2& p) { return p - L.norm * L.value(p); }

    // Keeps the candidate when it does not go back and is nearer than the best.
    static bool admit(double adv, double r, double& bestAdv, bool& have)
    {
        if (adv < -1e-12 * r)
            return false;
        if (have && !(adv < bestAdv))
            return false;
        bestAdv = adv;
        have = true;
        return true;
    }

    // Circle touching line L and the line of the neighbouring edge m at the vertex P.
    static Def<Circle2> vertexEdgeEnd(const Vector2& P, const Line2& L, const Line2& m)
    {
        double delta = 1 - L.norm * m.norm;
        if (delta < cParallel)
            return Def<Circle2>();
        double r = -L.value(P) / delta;
        return Def<Circle2>(Circle2(P - m.norm * r, r));
    }

    // The bisector of two points is a straight line at right angles to PQ, so the cross product
    // with PQ measures progress towards the sites between s and t.
    bool bothVertices(const Circle2& ref, unsigned s, unsigned t, Circle2& best, unsigned& M)
    {
        const Vector2 P = vtx(sites_[s].idx), Q = vtx(sites_[t].idx), PQ = Q - P;
        double bestAdv = 0;
        bool have = false;
        for (unsigned k = s + 1; k < t; ++k) {
            Circle2 X;
            const Site& K = sites_[k];
            if (K.vertex) {
                Vector2 R = vtx(K.idx);
                // R must lie on the chain's side of PQ. This also drops a point in line with P and
                // Q, through which no circle passes.
                if (!(cross(R - P, PQ) > 0))
                    continue;
                Def<Circle2> c = circleBy3Points(P, Q, R);
                if (!c)
                    continue;
                X = c.value;
            } else {
                const Vector2& nk = lines_[K.idx].norm;
                // The edge leaving P can be touched at P itself, which fixes the centre on its
                // normal there; requiring the same distance to Q gives the radius. With P = (0,0),
                // Q = (1,1) and nk = (0,-1), beta is 1, r = 2 / 2 = 1 and the centre (0,1). The
                // edge arriving at Q is treated the same way from its other end.
                if (k == s + 1) {
                    double beta = -(PQ * nk);
                    if (!(beta > 0))
                        continue;
                    X.r = PQ.qmod() / (2 * beta);
                    X.o = P - nk * X.r;
                } else if (k == t - 1) {
                    double beta = PQ * nk;
                    if (!(beta > 0))
                        continue;
                    X.r = PQ.qmod() / (2 * beta);
                    X.o = Q - nk * X.r;
                } else {
                    Circle2 two[2];
                    unsigned cnt = circleByLineAnd2Points(lines_[K.idx], P, Q, two);
                    if (cnt == 0)
                        continue;
                    // Of two solutions, takes the one whose centre lies farther towards the chain;
                    // its touching point must then fall on the edge and not on the line's
                    // extension.
                    X = (cnt == 2 && cross(two[1].o - two[0].o, PQ) > 0) ? two[1] : two[0];
                    if (!touchesWithin(k, X.o))
                        continue;
                }
            }
            if (admit(cross(X.o - ref.o, PQ), X.r, bestAdv, have)) {
                best = X;
                M = k;
            }
        }
        return have;
    }

    // Vertex P at s, edge at t.
    bool vertexEdge(const Circle2& ref, unsigned s, unsigned t, Circle2& best, unsigned& M)
    {
        const Vector2 P = vtx(sites_[s].idx);
        const Line2& Lt = line(t);
        const Vector2& nt = Lt.norm;
        const Vector2 V = vtx(sites_[t].idx);
        double beta = (V - P) * nt;
        // beta is 0 when V is P itself, as for a vertex and the edge leaving it, so such a pair
        // has no axis vertex.
        if (beta <= 0)
            return false;
        best.r = (V - P).qmod() / (2 * beta);
        best.o = V - nt * best.r;
        M = t - 1;
        unsigned first = s + 1, last = t - 1;
        if (sites_[t - 1].vertex)
            --last;  // V itself
        const Vector2& n1 = line(s + 1).norm;
        // The centre lies past P along the edge leaving P, so that edge is nearer than P and takes
        // over earlier. The candidate becomes the circle touching it at P, and the loop need not
        // look at it again.
        if (cross(n1, best.o - P) > 0) {
            best.r = Lt.value(P) / (n1 * nt - 1);
            best.o = P - n1 * best.r;
            M = s + 1;
            first = s + 2;
        }
        // Progress is measured along edge t towards V, against the direction of the edge.
        auto advance = [&](const Vector2& x) { return cross(x - ref.o, nt); };
        double bestAdv = advance(best.o);
        bool have = true;
        const Vector2 Fc = foot(Lt, ref.o);
        for (unsigned k = first; k <= last; ++k) {
            const Vector2 Fb = foot(Lt, best.o);
            Circle2 X;
            const Site& K = sites_[k];
            if (K.vertex) {
                Vector2 R = vtx(K.idx);
                // A point inside the best circle must be examined. One outside it is skipped if it
                // lies beyond edge t or outside the wedge at P between the feet of ref and of the
                // best centre. Fb is recomputed for each site because best moves closer.
                if ((R - best.o).qmod() >= best.r * best.r &&
                    (Lt.value(R) > 0 || cross(R - P, P - Fc) > 0 || cross(R - P, P - Fb) < 0))
                    continue;
                Circle2 two[2];
                unsigned cnt = circleByLineAnd2Points(Lt, P, R, two);
                if (cnt == 0)
                    continue;
                X = (cnt == 2 && cross(foot(Lt, two[1].o) - foot(Lt, two[0].o), P - R) > 0) ? two[1] : two[0];
            } else {
                const Line2& Lk = lines_[K.idx];
                Vector2 mid = (vtx(K.idx) + vtxAfter(K.idx)) * 0.5;
                // Line values are negative inside the polygon, so a negative sum means the line
                // stays clear of the best circle: value -5 with radius 3 gives -2.
                if (Lk.value(best.o) + best.r < 0 &&
                    (Lt.value(mid) > 0 || cross(mid - P, P - Fc) > 0 || cross(mid - P, P - Fb) < 0))
                    continue;
                if (k == s + 1) {
                    double delta = 1 - nt * Lk.norm;
                    if (delta < cParallel)
                        continue;
                    X.r = -Lt.value(P) / delta;
                    X.o = P - Lk.norm * X.r;
                    if (advance(X.o) < 0)
                        continue;
                } else {
                    Circle2 two[2];
                    unsigned cnt = circleBy2LinesAndPoint(Lt, Lk, P, two);
                    if (cnt == 0)
                        continue;
                    X = (cnt == 2 && cross(two[1].o - two[0].o, nt) > 0) ? two[1] : two[0];
                    // The circle touches two whole lines, so both touching points are checked
                    // against the actual edges.
                    if (!touchesWithin(k, X.o) || !touchesWithin(t, X.o))
                        continue;
                }
            }
            if (admit(advance(X.o), X.r, bestAdv, have)) {
                best = X;
                M = k;
            }
        }
        return true;
    }

    // Edge at s, vertex Q at t: the mirror of vertexEdge.
    bool edgeVertex(const Circle2& ref, unsigned s, unsigned t, Circle2& best, unsigned& M)
    {
        const Vector2 Q = vtx(sites_[t].idx);
        const Line2& Ls = line(s);
        const Vector2& ns = Ls.norm;
        const Vector2 W = vtxAfter(sites_[s].idx);
        // W, where edge s ends, plays the part of V, and beta is 0 when Q is W itself.
        double beta = (W - Q) * ns;
        if (beta <= 0)
            return false;
        best.r = (W - Q).qmod() / (2 * beta);
        best.o = W - ns * best.r;
        M = s + 1;
        // If W is a site of its own, it is already covered by the starting candidate and is
        // stepped over.
        unsigned first = sites_[s + 1].vertex ? s + 2 : s + 1, last = t - 1;
        const Vector2& ne = line(t - 1).norm;
        // The sign is reversed against vertexEdge because this edge ends at Q: a centre short of Q
        // along it is nearer to the edge than to Q.
        if (cross(ne, best.o - Q) < 0) {
            best.r = Ls.value(Q) / (ns * ne - 1);
            best.o = Q - ne * best.r;
            M = t - 1;
            last = t - 2;
        }
        // Here progress follows the direction of edge s, towards W.
        auto advance = [&](const Vector2& x) { return cross(ns, x - ref.o); };
        double bestAdv = advance(best.o);
        bool have = true;
        const Vector2 Fc = foot(Ls, ref.o);
        for (unsigned k = first; k <= last && k < t; ++k) {
            const Vector2 Fb = foot(Ls, best.o);
            Circle2 X;
            const Site& K = sites_[k];
            if (K.vertex) {
                Vector2 R = vtx(K.idx);
                if ((R - best.o).qmod() >= best.r * best.r &&
                    (Ls.value(R) > 0 || cross(Q - R, Q - Fc) > 0 || cross(Q - R, Q - Fb) < 0))
                    continue;
                Circle2 two[2];
                unsigned cnt = circleByLineAnd2Points(Ls, Q, R, two);
                if (cnt == 0)
                    continue;
                X = (cnt == 2 && cross(foot(Ls, two[1].o) - foot(Ls, two[0].o), Q - R) < 0) ? two[1] : two[0];
            } else {
                const Line2& Lk = lines_[K.idx];
                Vector2 mid = (vtx(K.idx) + vtxAfter(K.idx)) * 0.5;
                if (Lk.value(best.o) + best.r < 0 &&
                    (Ls.value(mid) > 0 || cross(Q - mid, Q - Fc) > 0 || cross(Q - mid, Q - Fb) < 0))
                    continue;
                if (k == t - 1) {
                    double delta = 1 - Lk.norm * ns;
                    if (delta < cParallel)
                        continue;
                    X.r = -Ls.value(Q) / delta;
                    X.o = Q - Lk.norm * X.r;
                    if (advance(X.o) < 0)
                        continue;
                } else {
                    Circle2 two[2];
                    unsigned cnt = circleBy2LinesAndPoint(Ls, Lk, Q, two);
                    if (cnt == 0)
                        continue;
                    X = (cnt == 2 && cross(ns, two[1].o - two[0].o) > 0) ? two[1] : two[0];
                    if (!touchesWithin(k, X.o))
                        continue;
                }
                // This check also covers the edge arriving at Q, not just the circles from
                // circleBy2LinesAndPoint.
                if (!touchesWithin(s, X.o))
                    continue;
            }
            if (admit(advance(X.o), X.r, bestAdv, have)) {
                best = X;
                M = k;
            }
        }
        return true;
    }

    bool bothEdges(const Circle2& ref, unsigned s, unsigned t, Circle2& best, unsigned& M)
    {
        const Line2 &Ls = line(s), &Lt = line(t);
        const Vector2 &ns = Ls.norm, &nt = Lt.norm;
        Vector2 w;
        // w runs along the bisector towards the sites between s and t. Nearly equal normals would
        // cancel in nt - ns and nearly opposite ones in ns + nt, so the sign of their product
        // picks the stable form. A bottom edge (0,-1) followed by a top edge (0,1) gives w =
        // (2,0), to the right.
        if (ns * nt > 0) {
            w = ns + nt;
            if (cross(ns, nt) < 0)
                w = -w;
        } else
            w = Vector2(nt.y - ns.y, ns.x - nt.x);
        const Vector2 Fs = foot(Ls, ref.o), Ft = foot(Lt, ref.o);
        double bestAdv = 0;
        // There is no starting candidate here, so adjacent edges, with no site between them, yield
        // nothing.
        bool have = false;
        M = s;
        auto consider = [&](const Circle2& X, unsigned k) {
            if (admit(w * (X.o - ref.o), X.r, bestAdv, have)) {
                best = X;
                M = k;
            }
        };
        const double delta = 1 - ns * nt;
        for (unsigned k = s + 1; k < t; ++k) {
            const Site& K = sites_[k];
            if (K.vertex) {
                Vector2 R = vtx(K.idx);
                // A vertex next to edge s is its end point, so the circle touches edge s exactly
                // there; one next to edge t is handled likewise at that edge's start.
                if (k == s + 1) {
                    if (delta < cParallel)
                        continue;
                    double r = -Lt.value(R) / delta;
                    consider(Circle2(R - ns * r, r), k);
                } else if (k == t - 1) {
                    if (delta < cParallel)
                        continue;
                    double r = -Ls.value(R) / delta;
                    consider(Circle2(R - nt * r, r), k);
                } else {
                    if (!(w * (R - Fs) > 0))
                        continue;
                    Circle2 two[2];
                    unsigned cnt = circleBy2LinesAndPoint(Ls, Lt, R, two);
                    // Either circle may be the next one, so both are offered and admit keeps the
                    // nearer along w.
                    if (cnt == 2)
                        consider(two[1], k);
                    if (cnt >= 1)
                        consider(two[0], k);
                }
            } else {
                const Line2& Lk = lines_[K.idx];
                if (!(Lk.value(Fs) < 0 && Lk.value(Ft) < 0))
                    continue;
                // The third normal must lie in the turn from ns through w to nt. With ns = (0,-1),
                // nt = (0,1) and w = (2,0), a right-hand edge (1,0) passes and a left-hand edge
                // (-1,0) is skipped.
                if (cross(Lk.norm, w) > 0 ? !(cross(Lk.norm, ns) < 0) : !(cross(Lk.norm, nt) > 0))
                    continue;
                Def<Circle2> X = circleBy3Lines(Ls, Lt, Lk);
                if (!X || !touchesWithin(k, X.value.o))
                    continue;
                consider(X.value, k);
            }
        }
        return have;
    }

    // These are references, so the polygon, lines and sites must outlive the walk.
    const PolygonRef& poly_;
    const std::vector<Line2>& lines_;
    const std::vector<Site>& sites_;
};

}  // namespace

Def<Circle2> maxCircleInPolygon(const PolygonRef& polygon)
{
    const unsigned n = polygon.count;
    if (n <= 2)
        return Def<Circle2>();
    double area = doubleSignedArea(polygon.points, n) / 2;
    // Clockwise input has a negative area and is refused, since the walk relies on normals
    // pointing outwards.
    if (area <= 0)
        return Def<Circle2>();
    Def<Segment2> dim = dimensions(polygon.points, n);
    if (!dim)
        return Def<Circle2>();
    double w = dim.value.b.x - dim.value.a.x, h = dim.value.b.y - dim.value.a.y;
    // Slivers are refused relative to their bounding box: in a box of 1000 by 1000 the area must
    // reach 0.001.
    if (area < 1e-9 * w * h)
        return Def<Circle2>();
    std::vector<Line2> lines(n);
    if (!polygon.edgeLines(lines.data()))
        return Def<Circle2>();

    std::vector<Site> sites;
    sites.reserve(2 * n);
    unsigned start = 0, apex = 0;
    double sharpest = 0;
    for (unsigned i = 0; i < n; ++i) {
        // For unit normals this is the sine of the turn at vertex i, so a right-angle corner
        // scores 1 and a turn of 150 degrees 0.5. The vertex is pushed before its edge to keep
        // boundary order.
        double turn = cross(lines[i == 0 ? n - 1 : i - 1].norm, lines[i].norm);
        if (turn <= 0)
            sites.push_back(Site{i, true});
        if (turn > sharpest) {
            sharpest = turn;
            // A positive turn has pushed no vertex, so this is the position the edge leaving
            // vertex i is about to take.
            start = static_cast<unsigned>(sites.size());
            apex = i;
        }
        sites.push_back(Site{i, false});
    }
    // Start at the edge leaving the most convex vertex, where the axis has a leaf.
    std::vector<Site> rotated(sites.begin() + start, sites.end());
    rotated.insert(rotated.end(), sites.begin(), sites.begin() + start);
    MedialWalk walk(polygon, lines, rotated);
    // The first site is the edge leaving the apex and the last the edge arriving there, so a
    // circle of radius 0 at the apex touches both, as a starting circle must.
    return walk.walk(Circle2(polygon[apex], 0), 0, static_cast<unsigned>(rotated.size() - 1));
}

}  // namespace vel
