#include "FacetMath/planar/PolygonIntersection.h"

#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolygonArray.h"
#include "FacetMath/fitting/MaxCircleInPolygon.h"
#include "FacetMath/planar/Extents.h"
#include "FacetMath/planar/Intersect2.h"
#include "FacetMath/planar/PolygonCut.h"
#include "solids/PlaneCrossings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace vel {

namespace {

struct Crossing {
    Vector2 point;
    unsigned i;    // edge of P
    unsigned j;    // edge of Q
    bool leaving;  // Q's boundary passes from the left of P's edge to its right
};

struct Loop {
    const Vector2* p;
    unsigned n;
    const Vector2& operator[](unsigned k) const { return p[k % n]; }
    const Vector2& at(int k) const { return p[((k % int(n)) + int(n)) % int(n)]; }
    Vector2 edge(unsigned k) const { return (*this)[k + 1] - (*this)[k]; }
};

// Stable sort by key: crossings at equal keys keep the order they were found in. One
// edge of a long thin spike can cross thousands of edges of the other polygon.
void sortCrossingsByKey(std::vector<std::pair<double, Crossing>>& v)
{
    std::stable_sort(
        v.begin(), v.end(),
        [](const std::pair<double, Crossing>& a, const std::pair<double, Crossing>& b) { return a.first < b.first; });
}

// Whether x lies left of the boundary of P at its vertex v, where edge e1 arrives
// and edge e2 leaves: inside both half-planes at a left turn, either at a right turn.
bool leftOfCorner(const Vector2& v, const Vector2& e1, const Vector2& e2, const Vector2& x)
{
    const bool l1 = e1 % (x - v) > 0, l2 = e2 % (x - v) > 0;
    return e1 % e2 >= 0 ? (l1 && l2) : (l1 || l2);
}

// Merges crossing c into the entry l found at the same point. Returns whether l
// stays. A crossing of one edge of Q through a vertex of P is met from both edges of
// P at that vertex: it is one crossing when Q passes from one side of the corner to
// the other and none when it only touches the corner. Two different crossings at one
// point with opposite directions are an in-and-out pair and cancel.
bool mergeCoincident(const Loop& P, const Loop& Q, Crossing& l, const Crossing& c)
{
    if (c.j == l.j && c.point == P[c.i] && c.point == P[l.i + 1]) {
        const Vector2& A = Q[c.j];
        const Vector2& B = Q[c.j + 1];
        const bool inA = leftOfCorner(c.point, P.edge(l.i), P.edge(c.i), A);
        const bool inB = leftOfCorner(c.point, P.edge(l.i), P.edge(c.i), B);
        if (inA == inB)
            return false;
        l.leaving = inA;
        return true;
    }
    return c.leaving == l.leaving;
}

// The edges of Q sorted into a grid of cells over their boxes, so that an edge of P
// meets only the edges of Q whose boxes come near its own, and the vertexes of Q by
// position. The boxes are grown by a margin far above rounding, so every pair that
// can report a crossing is among the candidates; candidates come in ascending order,
// the order in which every pair used to be tried.
class QEdgeIndex {
public:
    explicit QEdgeIndex(const Loop& Q)
    {
        double x0 = Q[0].x, x1 = x0, y0 = Q[0].y, y1 = y0;
        for (unsigned j = 1; j < Q.n; ++j) {
            x0 = std::min(x0, Q[j].x), x1 = std::max(x1, Q[j].x);
            y0 = std::min(y0, Q[j].y), y1 = std::max(y1, Q[j].y);
        }
        margin_ = 1e-9 * std::max({x1 - x0, y1 - y0, std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
        side_ = std::max(1u, std::min(1024u, unsigned(std::sqrt(double(Q.n)))));
        x0_ = x0 - margin_, y0_ = y0 - margin_;
        const double size = std::max(x1 - x0, y1 - y0) + 2 * margin_;
        scale_ = size > 0 && std::isfinite(size) ? side_ / size : 0;
        std::vector<unsigned> count(side_ * side_ + 1, 0);
        auto forCells = [&](unsigned j, auto visit) { forCellsOf(Q[j], Q[j + 1], visit); };
        for (unsigned j = 0; j < Q.n; ++j)
            forCells(j, [&](unsigned c) { ++count[c + 1]; });
        for (size_t c = 1; c < count.size(); ++c)
            count[c] += count[c - 1];
        start_ = count;
        edges_.resize(count.back());
        for (unsigned j = 0; j < Q.n; ++j)
            forCells(j, [&](unsigned c) { edges_[count[c]++] = j; });
        stamp_.assign(Q.n, cNoIndex);
        for (unsigned k = 0; k < Q.n; ++k)
            if (!std::isnan(Q[k].x) && !std::isnan(Q[k].y))
                vertexes_[key(Q[k])].push_back(k);
    }

    // The edges of Q whose grown boxes meet the box of the segment from a to b, ascending.
    void candidates(unsigned i, const Vector2& a, const Vector2& b, std::vector<unsigned>& out)
    {
        out.clear();
        forCellsOf(a, b, [&](unsigned c) {
            for (unsigned e = start_[c]; e < start_[c + 1]; ++e)
                if (stamp_[edges_[e]] != i) {
                    stamp_[edges_[e]] = i;
                    out.push_back(edges_[e]);
                }
        });
        std::sort(out.begin(), out.end());
    }

    // The positions of Q's vertexes equal to v, ascending.
    const std::vector<unsigned>* vertexesAt(const Vector2& v) const
    {
        if (std::isnan(v.x) || std::isnan(v.y))
            return nullptr;
        auto found = vertexes_.find(key(v));
        return found == vertexes_.end() ? nullptr : &found->second;
    }

private:
    // Equal points give equal keys (0 and -0 included); points that are not numbers are
    // equal to nothing and stay out of the map.
    static std::pair<double, double> key(const Vector2& v) { return {v.x + 0.0, v.y + 0.0}; }

    unsigned cell(double t) const
    {
        if (!(t > 0))
            return 0;
        return t >= side_ ? side_ - 1 : unsigned(t);
    }

    void cellRange(const Vector2& a, const Vector2& b, unsigned& cx0, unsigned& cx1, unsigned& cy0, unsigned& cy1) const
    {
        cx0 = cell((std::min(a.x, b.x) - margin_ - x0_) * scale_);
        cx1 = cell((std::max(a.x, b.x) + margin_ - x0_) * scale_);
        cy0 = cell((std::min(a.y, b.y) - margin_ - y0_) * scale_);
        cy1 = cell((std::max(a.y, b.y) + margin_ - y0_) * scale_);
        if (!(cx0 <= cx1 && cy0 <= cy1))  // coordinates that are not numbers: every cell
            cx0 = cy0 = 0, cx1 = cy1 = side_ - 1;
    }

    // The cells that the segment from a to b, grown by the margin, passes through: per
    // column of cells, the rows that the segment spans over that column. A long slanted
    // edge so meets about as many cells as it is long, not as many as its box holds.
    template <typename Visit>
    void forCellsOf(const Vector2& a, const Vector2& b, Visit visit) const
    {
        unsigned cx0, cx1, cy0, cy1;
        cellRange(a, b, cx0, cx1, cy0, cy1);
        const double xa = std::min(a.x, b.x), xb = std::max(a.x, b.x);
        const bool slanted = cx0 < cx1 && scale_ > 0 && xb > xa;
        for (unsigned cx = cx0; cx <= cx1; ++cx) {
            unsigned r0 = cy0, r1 = cy1;
            if (slanted) {
                const double lo = std::max(xa, x0_ + cx / scale_ - margin_);
                const double hi = std::min(xb, x0_ + (cx + 1) / scale_ + margin_);
                auto yAt = [&](double x) {
                    const double t = std::min(1.0, std::max(0.0, (x - a.x) / (b.x - a.x)));
                    return a.y + (b.y - a.y) * t;
                };
                const double y1 = yAt(lo), y2 = yAt(hi);
                const unsigned s0 = cell((std::min(y1, y2) - margin_ - y0_) * scale_);
                const unsigned s1 = cell((std::max(y1, y2) + margin_ - y0_) * scale_);
                if (lo <= hi && s0 <= s1)
                    r0 = std::max(r0, s0), r1 = std::min(r1, s1);
            }
            for (unsigned cy = r0; cy <= r1; ++cy)
                visit(cy * side_ + cx);
        }
    }

    double x0_ = 0, y0_ = 0, scale_ = 0, margin_ = 0;
    unsigned side_ = 1;
    std::vector<unsigned> start_, edges_, stamp_;
    std::map<std::pair<double, double>, std::vector<unsigned>> vertexes_;
};

void collectCrossings(const Loop& P, const Loop& Q, std::vector<Crossing>& out)
{
    std::vector<std::pair<double, Crossing>> onEdge;
    QEdgeIndex index(Q);
    std::vector<unsigned> near;
    for (unsigned i = 0; i < P.n; ++i) {
        const Vector2& P0 = P[i];
        const Vector2& P1 = P[i + 1];
        if (P0 == P1)
            continue;
        const Vector2 e = P1 - P0;
        auto side = [&](const Vector2& x) { return e % (x - P0); };
        auto pos = [&](const Vector2& x) { return e * x; };
        const double lo = pos(P0), hi = pos(P1);
        onEdge.clear();
        index.candidates(i, P0, P1, near);
        for (unsigned j : near) {
            const Vector2& A = Q[j];
            const Vector2& B = Q[j + 1];
            const double sa = side(A), sb = side(B);
            if ((sa > 0 && sb < 0) || (sa < 0 && sb > 0)) {
                // A vertex of P lying exactly on Q's edge is the crossing point itself, so that
                // both edges of P at that vertex report the same point.
                const Vector2 d = B - A;
                Vector2 x;
                if (d % (P1 - A) == 0)
                    x = P1;
                else if (d % (P0 - A) == 0)
                    x = P0;
                else
                    x = A + d * (sa / (sa - sb));
                const double k = pos(x);
                if (k >= lo && k <= hi)
                    onEdge.push_back({k, Crossing{x, i, j, sa > 0}});
            } else if (sb == 0 && sa > 0 && B != P0 && B != P1) {
                const double k = pos(B);
                if (side(Q[j + 2]) <= 0 && k >= lo && k < hi)
                    onEdge.push_back({k, Crossing{B, i, j, true}});
            } else if (sa == 0 && sb > 0 && A != P0 && A != P1) {
                const double k = pos(A);
                if (side(Q.at(int(j) - 1)) <= 0 && k > lo && k <= hi)
                    onEdge.push_back({k, Crossing{A, i, j, false}});
            }
        }
        // A vertex of Q on the vertex P0: whether Q passes there depends on the whole
        // corner of P, not on one of its edges.
        const std::vector<unsigned>* atP0 = index.vertexesAt(P0);
        for (unsigned k : atP0 ? *atP0 : std::vector<unsigned>()) {
            const Vector2 e0 = P.edge(i + P.n - 1);
            const bool inA = leftOfCorner(P0, e0, e, Q.at(int(k) - 1));
            const bool inC = leftOfCorner(P0, e0, e, Q[k + 1]);
            if (inA != inC)
                onEdge.push_back({lo, Crossing{P0, i, inA ? (k + Q.n - 1) % Q.n : k, inA}});
        }
        sortCrossingsByKey(onEdge);
        for (const auto& kc : onEdge) {
            const Crossing& c = kc.second;
            if (!out.empty() && out.back().point == c.point) {
                if (!mergeCoincident(P, Q, out.back(), c))
                    out.pop_back();
                continue;
            }
            out.push_back(c);
        }
    }
    // The walk round P closes at its first vertex: the same crossing may open and end the list.
    if (out.size() >= 2 && out.back().point == out.front().point) {
        const bool keep = mergeCoincident(P, Q, out.back(), out.front());
        if (keep)
            out.front().leaving = out.back().leaving;
        out.pop_back();
        if (!keep)
            out.erase(out.begin());
    }
}

// Strictly same side of the line through a with direction d.
bool sameSide(const Vector2& a, const Vector2& d, const Vector2& x, const Vector2& y)
{
    return (d % (x - a)) * (d % (y - a)) > 0;
}

bool cleanCrossings(const Loop& P, const Loop& Q, std::vector<Crossing>& c)
{
    if (c.size() == 1)
        c.clear();
    while (c.size() > 1) {
        const size_t m = c.size();
        size_t r = m, s = m;
        if (c[m - 1].leaving == c[0].leaving) {
            r = m - 1;
            s = 0;
        } else {
            for (size_t k = 0; k + 1 < m; ++k)
                if (c[k].leaving == c[k + 1].leaving) {
                    r = k;
                    s = k + 1;
                    break;
                }
        }
        if (r == m)
            break;
        const Crossing &R = c[r], &S = c[s];
        size_t drop;
        if (sameSide(Q[R.j], Q.edge(R.j), P[R.i], P[R.i + 2]))
            drop = r;
        else if (sameSide(P[R.i], P.edge(R.i), Q[R.j], Q[R.j + 2]))
            drop = r;
        else if (sameSide(Q[S.j], Q.edge(S.j), P.at(int(S.i) - 1), P[S.i + 1]))
            drop = s;
        else if (sameSide(P[S.i], P.edge(S.i), Q.at(int(S.j) - 1), Q[S.j + 1]))
            drop = s;
        else
            return false;
        c.erase(c.begin() + long(drop));
    }
    if (c.size() == 1)
        c.clear();
    for (int twice = 0; twice < 2; ++twice) {
        if (c.size() >= 2 && c.back().point == c.front().point) {
            if (c.size() < 3) {
                c.clear();
            } else {
                c.pop_back();
                c.erase(c.begin());
            }
        }
    }
    return true;
}

void appendIfNew(std::vector<Vector2>& out, const Vector2& x)
{
    if (out.empty() || out.back() != x)
        out.push_back(x);
}

// The vertices of a loop passed on the way from crossing a to crossing b, which lie
// on the loop's edges ea and eb: everything round when both lie on one edge and b is
// behind a, nothing when b is ahead on that edge, else the vertices ea+1 .. eb.
void appendBoundary(const Loop& L, unsigned ea, unsigned eb, const Vector2& a, const Vector2& b,
                    std::vector<Vector2>& out)
{
    if (ea == eb) {
        if ((b - a) * L.edge(ea) < 0)
            for (unsigned k = 1; k <= L.n; ++k)
                appendIfNew(out, L[ea + k]);
        return;
    }
    for (unsigned k = ea + 1;; ++k) {
        appendIfNew(out, L[k]);
        if (k % L.n == eb % L.n)
            break;
    }
}

void emitPolygon(std::vector<Vector2>& pts, VelPolygonArray& result)
{
    if (pts.size() > 1 && pts.back() == pts.front())
        pts.pop_back();
    if (pts.size() > 2)
        result.inc().copyFrom(pts.data(), unsigned(pts.size()));
}

// The loop without points that repeat their predecessor (the first closing the loop
// included), so that every edge has a direction.
std::vector<Vector2> withoutRepeats(const PolygonRef& p)
{
    std::vector<Vector2> r;
    for (const Vector2& v : p)
        if (r.empty() || r.back() != v)
            r.push_back(v);
    while (r.size() > 1 && r.back() == r.front())
        r.pop_back();
    return r;
}

}  // namespace

bool intersectPolygons(const PolygonRef& a, const PolygonRef& b, VelPolygonArray& result)
{
    result.resize(0, true);
    if (a.count <= 2 || b.count <= 2)
        return true;
    const double areaA = doubleSignedArea(a.points, a.count), areaB = doubleSignedArea(b.points, b.count);
    if (areaA == 0 || areaB == 0)
        return true;
    if (areaA > 0 && areaB > 0) {
        if (isConvex(a)) {
            intersectPolygonConvexPolygon(b, a, result);
            return true;
        }
        if (isConvex(b)) {
            intersectPolygonConvexPolygon(a, b, result);
            return true;
        }
    }
    const bool aLarger = std::fabs(areaA) >= std::fabs(areaB);
    // A point that repeats its predecessor leaves an edge without a direction, and the
    // rules at vertexes and the cleaning, which look at the neighbours of a crossing's
    // vertex, would see it instead of the true neighbour; the crossings are found on the
    // loops without such points.
    const std::vector<Vector2> pa = withoutRepeats(aLarger ? a : b), qa = withoutRepeats(aLarger ? b : a);
    const Loop P{pa.data(), unsigned(pa.size())};
    const Loop Q{qa.data(), unsigned(qa.size())};
    const double areaP = aLarger ? areaA : areaB, areaQ = aLarger ? areaB : areaA;

    std::vector<Crossing> c;
    collectCrossings(P, Q, c);
    if (!cleanCrossings(P, Q, c))
        return false;

    if (c.empty()) {
        // Nested or apart outlines: the centre of the largest circle inside the smaller
        // one (reversed when the larger one is clockwise) decides. A loop that has no
        // such circle in the orientation asked for is refused.
        std::vector<Vector2> inside(Q.p, Q.p + Q.n);
        if (areaP < 0)
            std::reverse(inside.begin(), inside.end());
        const Def<Circle2> circle = maxCircleInPolygon(PolygonRef(inside.data(), unsigned(inside.size())));
        if (!circle)
            return false;
        // The polygons themselves, as they were given.
        if (isInsidePolygon(PolygonRef(P.p, P.n), circle.value.o) == (areaQ > 0))
            result.inc().copyFrom(aLarger ? b.points : a.points, aLarger ? b.count : a.count);
        if (areaP < 0)
            result.inc().copyFrom(aLarger ? a.points : b.points, aLarger ? a.count : b.count);
        return true;
    }

    const size_t m = c.size();
    // Segments between crossings: along P from each leaving crossing to the next one,
    // along Q from each entering crossing to the following leaving one. A segment runs
    // along P exactly when its first crossing is a leaving one.
    std::vector<solids::Segment> pieces;
    for (size_t k = c[0].leaving ? 0 : 1; k < m; k += 2)
        pieces.push_back({unsigned(k), unsigned((k + 1) % m)});
    std::vector<unsigned> alongQ(m);
    std::vector<double> posQ(m);
    for (unsigned k = 0; k < m; ++k) {
        alongQ[k] = k;
        Vector2 d = Q.edge(c[k].j);
        const double l = d.length();
        if (l > 0)
            d /= l;
        posQ[k] = c[k].point * d;
    }
    // In the order along Q: by edge, then by position on the edge; ties keep P's order.
    std::stable_sort(alongQ.begin(), alongQ.end(), [&](unsigned x, unsigned y) {
        return c[x].j < c[y].j || (c[x].j == c[y].j && posQ[x] < posQ[y]);
    });
    if (c[alongQ[0]].leaving)
        std::rotate(alongQ.begin(), alongQ.end() - 1, alongQ.end());
    for (size_t k = 0; k + 1 < m; k += 2)
        pieces.push_back({alongQ[k], alongQ[k + 1]});

    std::vector<solids::Chain> contours;
    solids::chainSegments(pieces, contours);
    std::vector<Vector2> pts;
    for (const solids::Chain& contour : contours) {
        pts.clear();
        for (const solids::Segment& piece : contour) {
            const Crossing &x = c[piece.a], &y = c[piece.b];
            if (x.leaving)
                appendBoundary(P, x.i, y.i, x.point, y.point, pts);
            else
                appendBoundary(Q, x.j, y.j, x.point, y.point, pts);
            appendIfNew(pts, y.point);
        }
        emitPolygon(pts, result);
    }
    return true;
}

}  // namespace vel
