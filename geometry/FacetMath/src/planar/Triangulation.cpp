/*
 * Cuts planar polygons into triangles or convex parts, and covers 3D loops and pairs of polylines
 * with triangles. The greedy planar path clips ears into linked semi-ribs, flips diagonals while
 * the score of a pair rises, and then reads the triangles out of the links. The optimal planar
 * path and the 3D loop share one dynamic programme over vertex spans, while the strip between two
 * polylines has a cost table of its own. Quality objects score single triangles and reducers
 * combine scores, so the planar algorithms themselves know nothing of the mode. From 256 vertices
 * on, ear clipping and the simple-loop test look edges up in a uniform grid.
 */
#include "FacetMath/planar/Triangulation.h"

#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolygon3.h"
#include "FacetMath/planar/TriangleQuality.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace vel {

namespace {

// Cross product of two sides, twice the signed area of the triangle: the sign tells the turning
// sense and zero means the points are collinear.
inline double orient(const Vector2& a, const Vector2& b, const Vector2& c) { return (b - a) % (c - a); }
inline int sign(double v) { return (v > 0) - (v < 0); }

// ---------------------------------------------------------------------------------
// Uniform grid over the remaining boundary edges of the ear clipping, each edge kept
// under the start vertex v of v -> next[v] and entered in every cell its segment
// passes. An ear test then looks only at the edges in the cells its triangle covers;
// a segment that enters the ear always meets the closed triangle, so the answer is
// the one of the full boundary walk.

// Below this many vertices plain walks over the boundary are cheaper than a grid.
constexpr unsigned cGridFrom = 256;

// Replaced edges are not searched for and erased. An entry carries the version its edge had when
// inserted and is live while that equals version_[v]; stale entries stay in a cell until anyNear
// passes it.
class EdgeGrid {
public:
    EdgeGrid(const Vector2* p, unsigned n) : version_(n, 0), stamp_(n, 0)
    {
        Vector2 lo = p[0], hi = p[0];
        for (unsigned i = 1; i < n; ++i) {
            lo = Vector2(std::min(lo.x, p[i].x), std::min(lo.y, p[i].y));
            hi = Vector2(std::max(hi.x, p[i].x), std::max(hi.y, p[i].y));
        }
        // A grid of about n cells keeps both memory and the entries per cell of short edges low: n
        // = 256 gives 16 by 16 cells.
        g_ = std::max(1u, unsigned(std::sqrt(double(n))));
        lo_ = lo;
        w_ = (hi.x - lo.x) / g_;
        h_ = (hi.y - lo.y) / g_;
        // Points without extent along an axis would give cell size 0 and a division by zero in the
        // cell lookup. The negated comparison replaces NaN as well.
        if (!(w_ > 0))
            w_ = 1;
        if (!(h_ > 0))
            h_ = 1;
        cells_.resize(size_t(g_) * g_);
    }

    void insert(unsigned v, const Vector2& a, const Vector2& b)
    {
        // The version rises before the entries are written, which makes earlier entries of v
        // stale; inserting v again therefore replaces its edge.
        ++version_[v];
        // The segment is passed as the flat triangle a, b, a, so one cell walk serves both edges
        // and ears.
        forCells(a, b, a, [&](size_t cell) { cells_[cell].push_back({v, version_[v]}); });
    }
    // No entry carries the raised version, so v stays dead until it is inserted again.
    void remove(unsigned v) { ++version_[v]; }

    // Calls test(i, j) for pairs of live edges that share a cell (a pair may come more
    // than once); true at the first test that is.
    template <class Test>
    bool anyPairInCell(Test test) const
    {
        for (const auto& cell : cells_)
            for (size_t x = 0; x < cell.size(); ++x) {
                if (cell[x].second != version_[cell[x].first])
                    continue;
                // Starting at x + 1 compares each pair of entries in a cell once and keeps an
                // entry from meeting itself.
                for (size_t y = x + 1; y < cell.size(); ++y)
                    if (cell[y].second == version_[cell[y].first] && test(cell[x].first, cell[y].first))
                        return true;
            }
        return false;
    }

    // Calls test(v) once for every live edge v in the cells the triangle covers; stops
    // and returns true at the first test that does.
    template <class Test>
    bool anyNear(const Vector2& A, const Vector2& B, const Vector2& C, Test test)
    {
        // A new query number invalidates the stamps of earlier queries without clearing them.
        // Stamps start at 0 and the first query is 1, so no edge looks visited at the start.
        ++query_;
        bool found = false;
        forCells(A, B, C, [&](size_t cell) {
            if (found)
                return;
            // Entries of replaced edges are dropped on the way.
            auto& entries = cells_[cell];
            // Compacts the list in place while it is read: live entries move down to position kept
            // and the tail is cut off afterwards.
            size_t kept = 0;
            for (size_t k = 0; k < entries.size(); ++k) {
                const auto [v, ver] = entries[k];
                if (ver != version_[v])
                    continue;
                entries[kept++] = entries[k];
                // Once a hit is found the rest of this cell is still compacted, since stopping
                // here would lose live entries when the list is shortened.
                if (found || stamp_[v] == query_)
                    continue;
                stamp_[v] = query_;
                found = test(v);
            }
            entries.resize(kept);
        });
        return found;
    }

private:
    unsigned clampCell(double t) const
    {
        // Catches negative values and NaN before the conversion to unsigned, which is undefined
        // for values out of range.
        if (!(t > 0))
            return 0;
        return t >= g_ - 1 ? g_ - 1 : unsigned(t);
    }

    // Visits, row by row, the cells met by the triangle p0, p1, p2 (a segment a, b, a).
    template <class Visit>
    void forCells(const Vector2& p0, const Vector2& p1, const Vector2& p2, Visit visit) const
    {
        // Finds for each grid row the x range the triangle has within that row and visits the
        // cells of that range. The triangle is convex, so the range has no gaps.
        const Vector2 q[3] = {p0, p1, p2};
        const double xlo = std::min({q[0].x, q[1].x, q[2].x}), xhi = std::max({q[0].x, q[1].x, q[2].x});
        const double ylo = std::min({q[0].y, q[1].y, q[2].y}), yhi = std::max({q[0].y, q[1].y, q[2].y});
        // A margin of a billionth of a cell enters a segment lying on a cell border in the cells
        // on both sides, so rounding does not separate two edges that touch there.
        const double padX = 1e-9 * w_, padY = 1e-9 * h_;
        const unsigned r0 = clampCell((ylo - padY - lo_.y) / h_), r1 = clampCell((yhi + padY - lo_.y) / h_);
        const unsigned b0 = clampCell((xlo - padX - lo_.x) / w_), b1 = clampCell((xhi + padX - lo_.x) / w_);
        // With a single row or column the bounding box leaves nothing worth trimming, so its cells
        // are visited directly.
        if (r0 == r1 || b0 == b1) {
            for (unsigned r = r0; r <= r1; ++r)
                for (unsigned c = b0; c <= b1; ++c)
                    visit(size_t(r) * g_ + c);
            return;
        }
        // Edges that are not horizontal, with their inverse slopes.
        struct Edge {
            double y0, y1, x0, dxdy;
        };
        Edge edges[3];
        int m = 0;
        for (int k = 0; k < 3; ++k) {
            const Vector2 &u = q[k], &w = q[(k + 1) % 3];
            // A horizontal edge has no inverse slope. Nothing is lost, because its ends are
            // counted as corners below.
            if (u.y == w.y)
                continue;
            const bool up = u.y < w.y;
            const Vector2 &lo = up ? u : w, &hi = up ? w : u;
            edges[m++] = Edge{lo.y, hi.y, lo.x, (hi.x - lo.x) / (hi.y - lo.y)};
        }
        for (unsigned r = r0; r <= r1; ++r) {
            // The strip of this row, widened by the margin and cut to the height of the triangle.
            const double ya = std::max(ylo, lo_.y + r * h_ - padY), yb = std::min(yhi, lo_.y + (r + 1) * h_ + padY);
            // Starts as an empty range, so x0 > x1 afterwards means that nothing of the triangle
            // was found in the strip.
            double x0 = 1e308, x1 = -1e308;
            // The extremes of x within the strip lie at corners inside it or where edges cross its
            // borders; the two loops collect both. A segment from (0, 0) to (2, 2) over unit cells
            // gives x from 0 to about 1 in row 0.
            for (int k = 0; k < 3; ++k)
                if (q[k].y >= ya && q[k].y <= yb) {
                    x0 = std::min(x0, q[k].x);
                    x1 = std::max(x1, q[k].x);
                }
            for (int k = 0; k < m; ++k) {
                const Edge& e = edges[k];
                for (double y : {ya, yb})
                    if (y >= e.y0 && y <= e.y1) {
                        const double x = e.x0 + (y - e.y0) * e.dxdy;
                        x0 = std::min(x0, x);
                        x1 = std::max(x1, x);
                    }
            }
            if (x0 > x1)
                continue;
            const unsigned c0 = clampCell((x0 - padX - lo_.x) / w_), c1 = clampCell((x1 + padX - lo_.x) / w_);
            for (unsigned c = c0; c <= c1; ++c)
                visit(size_t(r) * g_ + c);
        }
    }

    unsigned g_ = 1;
    Vector2 lo_;
    double w_ = 1, h_ = 1;
    // Row by row, g_ * g_ lists of pairs (start vertex, version at insertion).
    std::vector<std::vector<std::pair<unsigned, unsigned>>> cells_;
    std::vector<unsigned> version_, stamp_;
    unsigned query_ = 0;
};

// ---------------------------------------------------------------------------------
// Ear clipping into semi-ribs.

class EarClipper {
public:
    // Needs n >= 3, as n - 2 would wrap otherwise. none_ is the number of semi-ribs, three for
    // each of the n - 2 triangles, and doubles as the index meaning "no twin".
    EarClipper(const Vector2* p, unsigned n, std::vector<SemiRib>& ribs)
        : p_(p), n_(n), none_(3 * (n - 2)), ribs_(ribs), next_(n), rib_(n, none_), m_(n)
    {
        ribs_.assign(none_, SemiRib{0, 0, 0});
        for (unsigned v = 0; v < n; ++v)
            next_[v] = v + 1;
        next_[n - 1] = 0;
        // The grid starts with the n polygon edges; from then on cut() keeps it in step with
        // next_.
        if (n >= cGridFrom) {
            grid_.reset(new EdgeGrid(p, n));
            for (unsigned v = 0; v < n; ++v)
                grid_->insert(v, p[v], p[next_[v]]);
        }
    }

    void run()
    {
        if (n_ == 3) {
            cut(0);
            return;
        }
        // First pass: clips proper ears only. tries counts the corners refused since the last cut,
        // and a full round without a cut ends the pass.
        unsigned tries = 0;
        while (m_ > 3) {
            const unsigned a = cur_, b = next_[a], c = next_[b];
            const Vector2 ab = p_[b] - p_[a], bc = p_[c] - p_[b];
            const double cr = ab % bc, dt = ab * bc;
            bool ear;
            // A reflex corner is no ear, and neither is a straight one, whose triangle would be
            // flat. A corner that folds back or has a side of length zero is cut at once, as it
            // has no area to be entered.
            if (cr < 0 || (cr == 0 && dt > 0))
                ear = false;
            else if (cr == 0)
                ear = true;
            else
                ear = !crossesEar(a, b, c, cr);
            if (ear) {
                // cur_ stays at a, which is still on the boundary, so the next try is the new
                // corner after a.
                cut(a);
                tries = 0;
            } else {
                cur_ = b;
                if (++tries >= m_)
                    break;
            }
        }
        // Second pass, for boundaries where no free ear is left, as may happen when they cross
        // themselves: the turn at the corner alone decides.
        tries = 0;
        while (m_ > 3) {
            const unsigned a = cur_, b = next_[a], c = next_[b];
            const Vector2 ab = p_[b] - p_[a], bc = p_[c] - p_[b];
            const double cr = ab % bc, dt = ab * bc;
            if (cr > 0 || (cr == 0 && dt <= 0)) {
                cut(a);
                tries = 0;
            } else {
                cur_ = b;
                if (++tries >= m_)
                    break;
            }
        }
        // Cuts what remains without a test, normally just the last triangle. The passes together
        // thus yield n - 2 triangles for any input, which fills ribs_ exactly.
        while (m_ > 2)
            cut(cur_);
    }

private:
    void cut(unsigned a)
    {
        // Triangle t_ takes slots k to k + 2, and each slot is the side that starts at its vertex.
        // Twins are linked one way, from the later triangle to the earlier one, so each diagonal
        // is found once when the ribs are scanned.
        const unsigned b = next_[a], c = next_[b], k = 3 * t_;
        ribs_[k] = SemiRib{k + 1, rib_[a], a};
        ribs_[k + 1] = SemiRib{k + 2, rib_[b], b};
        // The side c to a becomes a boundary edge and gets its neighbour later. In the last
        // triangle it is already on the boundary, so its twin is known now.
        ribs_[k + 2] = SemiRib{k, m_ == 3 ? rib_[c] : none_, c};
        next_[a] = c;
        // The triangle that later uses the edge from a to c finds its twin here.
        rib_[a] = k + 2;
        // The edge of b leaves the boundary and that of a now ends at c. Without both updates
        // later ear tests would see edges that are gone.
        if (grid_) {
            grid_->remove(b);
            grid_->insert(a, p_[a], p_[c]);
        }
        ++t_;
        --m_;
    }

    // Whether any segment of the remaining boundary from c round to a enters the
    // ear (a, b, c); touching its boundary does not count.
    bool crossesEar(unsigned a, unsigned b, unsigned c, double cr) const
    {
        // Separating line test, valid for cr > 0. The segment stays out if both its ends are on or
        // beyond the line of one side, or if the three corners lie on one side of its own line.
        const Vector2 &A = p_[a], &B = p_[b], &C = p_[c];
        const Vector2 ab = B - A, bc = C - B, ca = A - C;
        if (grid_)
            return grid_->anyNear(A, B, C, [&](unsigned v) {
                // The edges that start at a and b are sides of the ear itself.
                if (v == a || v == b)
                    return false;
                const Vector2 &S = p_[v], &D = p_[next_[v]];
                if (!(ab % (S - B) > 0 || ab % (D - B) > 0) || !(bc % (S - C) > 0 || bc % (D - C) > 0) ||
                    !(ca % (S - A) > 0 || ca % (D - A) > 0))
                    return false;
                const Vector2 s = D - S;
                const double v1 = s % (D - A), v2 = s % (D - B), v3 = s % (D - C);
                return std::min({v1, v2, v3}) < 0 && std::max({v1, v2, v3}) > 0;
            });
        // Side values of the segment's start point, here C: against ab that is cr, and it lies on
        // the lines of bc and ca, hence the zeros.
        double pab = cr, pbc = 0, pca = 0;
        Vector2 prev = C;
        for (unsigned d = next_[c];; d = next_[d]) {
            const Vector2& D = p_[d];
            const double eab = ab % (D - B), ebc = bc % (D - C), eca = ca % (D - A);
            if ((pab > 0 || eab > 0) && (pbc > 0 || ebc > 0) && (pca > 0 || eca > 0)) {
                const Vector2 s = D - prev;
                const double v1 = s % (D - A), v2 = s % (D - B), v3 = s % (D - C);
                if (std::min({v1, v2, v3}) < 0 && std::max({v1, v2, v3}) > 0)
                    return true;
            }
            if (d == a)
                break;
            prev = D;
            // The end of this segment is the start of the next, so its side values are carried
            // over instead of being computed twice.
            pab = eab;
            pbc = ebc;
            pca = eca;
        }
        return false;
    }

    const Vector2* p_;
    unsigned n_, none_;
    std::vector<SemiRib>& ribs_;
    std::unique_ptr<EdgeGrid> grid_;
    // next_ links the remaining boundary. rib_[v] is the semi-rib of the cut triangle across the
    // edge from v to next_[v], or none_ for an edge of the polygon.
    std::vector<unsigned> next_, rib_;
    // m_ counts the vertices still on the boundary and t_ the triangles cut so far.
    unsigned cur_ = 0, t_ = 0, m_;
};

// ---------------------------------------------------------------------------------
// Diagonal flips that raise the reduced score of each pair of neighbouring triangles.

void improveTriangulation(std::vector<SemiRib>& R, const TriangleQuality& q, const ScoreReducer& r)
{
    const unsigned size = unsigned(R.size());
    // Fewer than two triangles share no diagonal.
    if (size < 6)
        return;
    const unsigned none = size, nt = size / 3;
    // One entry per diagonal: the reduced score of its two triangles and the rib that holds the
    // twin link. Entries form a linked work list by index.
    struct Entry {
        double value;
        unsigned rib;
        bool processed;
        int prev, next;
    };
    std::vector<double> score(nt);
    // After flips a triangle no longer occupies three consecutive slots, so owner gives the
    // triangle of each semi-rib.
    std::vector<unsigned> owner(size);
    // Both semi-ribs of a diagonal map to its entry; polygon edges keep -1.
    std::vector<int> itemOf(size, -1);
    std::vector<Entry> entries;
    entries.reserve(nt);
    int head = -1, tail = -1;
    auto append = [&](int e) {
        entries[e].prev = tail;
        entries[e].next = -1;
        if (tail >= 0)
            entries[tail].next = e;
        else
            head = e;
        tail = e;
    };
    auto unlink = [&](int e) {
        Entry& x = entries[e];
        if (x.prev >= 0)
            entries[x.prev].next = x.next;
        else
            head = x.next;
        if (x.next >= 0)
            entries[x.next].prev = x.prev;
        else
            tail = x.prev;
    };

    for (unsigned t = 0; t < nt; ++t) {
        const unsigned s0 = 3 * t, s1 = R[s0].next, s2 = R[s1].next;
        score[t] = q(R[s0].vertex, R[s1].vertex, R[s2].vertex);
        owner[s0] = owner[s1] = owner[s2] = t;
        for (unsigned s : {s0, s1, s2}) {
            const unsigned w = R[s].twin;
            if (w >= none)
                continue;
            const int e = int(entries.size());
            // w belongs to an earlier triangle, because twins point from later cuts to earlier
            // ones. Its score is thus already known, and w / 3 is its number as long as nothing
            // has been flipped.
            entries.push_back(Entry{r(score[t], score[w / 3]), s, false, -1, -1});
            append(e);
            itemOf[s] = itemOf[w] = e;
        }
    }

    for (int cur = head; cur >= 0; cur = entries[cur].next) {
        // The rib s0 runs from a0 to a1 and t0 back again; a2 and a3 are the corners opposite the
        // diagonal. The two triangles are a0, a1, a2 and a1, a0, a3.
        const unsigned s0 = entries[cur].rib, t0 = R[s0].twin;
        const unsigned s1 = R[s0].next, s2 = R[s1].next, t1 = R[t0].next, t2 = R[t1].next;
        const unsigned a0 = R[s0].vertex, a1 = R[s1].vertex, a2 = R[s2].vertex, a3 = R[t2].vertex;
        const double x = q(a3, a1, a2), y = q(a2, a0, a3), z = r(x, y);
        // A strict gain is required, so an equal score does not flip a diagonal back and forth.
        // The scores alone decide the flip.
        if (entries[cur].value < z) {
            entries[cur].value = z;
            // The slots s0 and t0 become the new diagonal between a2 and a3, while t2 and s2
            // change triangles. The outer ribs keep their slots and vertices, so their twin links
            // and entries stay valid.
            score[owner[s0]] = x;
            owner[t2] = owner[s0];
            score[owner[t0]] = y;
            owner[s2] = owner[t0];
            R[s0].vertex = a2;
            R[s0].next = t2;
            R[t2].next = s1;
            R[s1].next = s0;
            R[t0].vertex = a3;
            R[t0].next = s2;
            R[s2].next = t1;
            R[t1].next = t0;
            // The four outer sides now border changed triangles, so their values are recomputed.
            // Those already passed go back to the tail to be examined again; the others are still
            // ahead in the list.
            for (unsigned u : {s2, s1, t2, t1}) {
                const int e = itemOf[u];
                if (e < 0)
                    continue;
                if (entries[e].processed) {
                    entries[e].processed = false;
                    unlink(e);
                    append(e);
                }
                const unsigned ru = entries[e].rib;
                entries[e].value = r(score[owner[ru]], score[owner[R[ru].twin]]);
            }
        }
        entries[cur].processed = true;
    }
}

void readOut(std::vector<SemiRib>& R, unsigned n, VelArray<TriangleIndices>& out)
{
    out.reserve(unsigned(R.size() / 3), false);
    for (unsigned s = 0; s < R.size(); ++s) {
        // A vertex of n marks a rib whose triangle has been written. Following next rather than
        // slot order is needed after flips, and it leaves the ribs used up.
        if (R[s].vertex >= n)
            continue;
        const unsigned s1 = R[s].next, s2 = R[s1].next;
        out.append(TriangleIndices{R[s].vertex, R[s1].vertex, R[s2].vertex});
        R[s].vertex = R[s1].vertex = R[s2].vertex = n;
    }
}

void greedyRibs(const Vector2* p, unsigned n, const TriangleQuality& q, const ScoreReducer& r,
                std::vector<SemiRib>& ribs)
{
    EarClipper(p, n, ribs).run();
    improveTriangulation(ribs, q, r);
}

bool segmentsMeet(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d)
{
    // Opposite signs on both segments mean a proper crossing. Touching counts too: an end with
    // sign 0 is on the line of the other segment, and the box test tells whether it is on the
    // segment itself.
    const int o1 = sign(orient(a, b, c)), o2 = sign(orient(a, b, d));
    const int o3 = sign(orient(c, d, a)), o4 = sign(orient(c, d, b));
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    auto within = [](const Vector2& p, const Vector2& q, const Vector2& x) {
        return std::min(p.x, q.x) <= x.x && x.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= x.y &&
               x.y <= std::max(p.y, q.y);
    };
    return (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) || (o3 == 0 && within(c, d, a)) ||
           (o4 == 0 && within(c, d, b));
}

template <class Out>
bool triangulatePlanar(const PolygonRef& polygon, Out& out, TriangulationMode mode, bool optimal)
{
    // The range test relies on MaxMinTangent being the first and MaxAngleSum the last mode.
    if (mode < MaxMinTangent || mode > MaxAngleSum)
        return false;
    const Vector2* p = polygon.points;
    const unsigned n = polygon.count;
    const TQ_MinTan<double, Vector2> minTan(p, n);
    const TQ_Area<double, Vector2> area(p, n);
    const TQ_AdivR2<double, Vector2> adivr2(p, n);
    const TQ_MinAngle<double, Vector2> minAngle(p, n);
    const Func2::Min<double> minimum;
    const Func2::PositiveSum<double> positiveSum;
    // q and r point at the local objects above, so they must not outlive this call.
    const TriangleQuality* q = &minTan;
    const ScoreReducer* r = &minimum;
    switch (mode) {
    case MaxMinTangent:
        break;
    case MaxMinArea:
        q = &area;
        break;
    case MaxPositiveSum:
        // The same mode maximises summed area in the optimal run but uses the adivr2 measure in
        // the greedy one.
        q = optimal ? static_cast<const TriangleQuality*>(&area) : &adivr2;
        r = &positiveSum;
        break;
    case MaxAngleSum:
        q = &minAngle;
        r = &positiveSum;
        break;
    }
    VelArray<TriangleIndices> tris;
    if (optimal)
        triangulateOptimal(p, n, *q, *r, tris);
    else
        triangulateGreedy(p, n, *q, *r, tris);
    // Copied field by field because the two callers pass arrays of different element types.
    out.resize(tris.count);
    for (unsigned i = 0; i < tris.count; ++i) {
        out.items[i].a = tris.items[i].a;
        out.items[i].b = tris.items[i].b;
        out.items[i].c = tris.items[i].c;
    }
    return true;
}

// Cell of the span table (j, d), j + 2 <= d.
inline size_t cellIndex(unsigned j, unsigned d) { return size_t(j) + size_t(d - 1) * (d - 2) / 2; }

// Read-out of a split table depth first from (0, n - 1); triangles written by index.
void readSplits(const std::vector<unsigned>& split, unsigned n, VelArray<TriangleIndices>& out)
{
    out.resize(n - 2);
    // An explicit stack, since a fan-like result would nest recursion about n deep.
    std::vector<std::pair<unsigned, unsigned>> stack;
    stack.reserve(n);
    stack.emplace_back(0, n - 1);
    unsigned w = 0;
    while (!stack.empty()) {
        const auto [j, d] = stack.back();
        stack.pop_back();
        const unsigned k = split[cellIndex(j, d)];
        out.items[w++] = TriangleIndices{j, k, d};
        // A span of one step is a polygon edge and holds no triangle. The left part is pushed last
        // and so comes out first.
        if (d - k >= 2)
            stack.emplace_back(k, d);
        if (k - j >= 2)
            stack.emplace_back(j, k);
    }
}

// Dynamic programme over the sub-polygons j .. d, shortest first. A triangle j, j + 1,
// j + 2 scores base(j); a longer sub-polygon takes the value and the split k that
// pick(j, d, cell) finds from the cells of shorter ones. The best splits are read out.
template <class Base, class Pick>
void triangulateBySpans(unsigned n, Base base, Pick pick, VelArray<TriangleIndices>& out)
{
    // One cell for each pair with j + 2 <= d: n = 5 gives 3 * 4 / 2 = 6.
    const size_t cells = size_t(n - 2) * (n - 1) / 2;
    std::vector<double> cell(cells);
    std::vector<unsigned> split(cells);
    // Shortest spans first, so the cells that pick reads are already filled.
    for (unsigned span = 2; span < n; ++span) {
        for (unsigned d = n - 1; d >= span; --d) {
            const unsigned j = d - span;
            const size_t at = cellIndex(j, d);
            if (span == 2) {
                cell[at] = base(j);
                split[at] = j + 1;
                continue;
            }
            const std::pair<double, unsigned> best = pick(j, d, cell);
            cell[at] = best.first;
            split[at] = best.second;
        }
    }
    readSplits(split, n, out);
}

inline double doubleArea3(const Vector3& a, const Vector3& b, const Vector3& c)
{
    // The length of the cross product is twice the area. The factor is the same in every sum, so
    // comparing sums is unaffected.
    const Vector3 x = (b - a) % (c - a);
    return std::sqrt(x * x);
}

}  // namespace

// True if the closed loop has no repeated neighbour, no infinite or NaN coordinate, no fold and no
// two edges that meet apart from neighbours at their common vertex.
bool isSimpleLoop(const Vector2* p, unsigned n)
{
    if (n < 3)
        return false;
    for (unsigned i = 0; i < n; ++i) {
        const Vector2 &a = p[i], &b = p[i + 1 == n ? 0 : i + 1];
        if (a == b)
            return false;
        // Checked for every point before the grid is built, whose cell size needs finite bounds.
        if (!(std::isfinite(a.x) && std::isfinite(a.y)))
            return false;
    }
    // A reversal at a vertex folds one edge back over its neighbour.
    for (unsigned i = 0; i < n; ++i) {
        const Vector2 &a = p[i == 0 ? n - 1 : i - 1], &b = p[i], &c = p[i + 1 == n ? 0 : i + 1];
        if (orient(a, b, c) == 0 && (b - a) * (c - b) < 0)
            return false;
    }
    auto meet = [&](unsigned i, unsigned j) {
        // Neighbouring edges share a vertex and would always meet; the fold test above covers them
        // instead.
        if (j == (i + 1) % n || i == (j + 1) % n)
            return false;
        return segmentsMeet(p[i], p[i + 1 == n ? 0 : i + 1], p[j], p[j + 1 == n ? 0 : j + 1]);
    };
    if (n >= cGridFrom) {
        // Edges that meet share a grid cell: only edges of one cell are compared.
        EdgeGrid grid(p, n);
        for (unsigned i = 0; i < n; ++i)
            grid.insert(i, p[i], p[i + 1 == n ? 0 : i + 1]);
        return !grid.anyPairInCell(meet);
    }
    // Few edges: a sweep over the edges ordered by their least x.
    struct Span {
        double lo, hi;
        unsigned edge;
    };
    std::vector<Span> spans(n);
    for (unsigned i = 0; i < n; ++i) {
        const Vector2 &a = p[i], &b = p[i + 1 == n ? 0 : i + 1];
        spans[i] = Span{std::min(a.x, b.x), std::max(a.x, b.x), i};
    }
    std::sort(spans.begin(), spans.end(), [](const Span& x, const Span& y) { return x.lo < y.lo; });
    // Sorted by lo, the first span beginning beyond hi ends the search for s, as later ones begin
    // no earlier. Equal bounds still count, because touching is meeting.
    for (unsigned s = 0; s < n; ++s)
        for (unsigned t = s + 1; t < n && spans[t].lo <= spans[s].hi; ++t)
            if (meet(spans[s].edge, spans[t].edge))
                return false;
    return true;
}

void triangulateGreedy(const Vector2* p, unsigned n, const TriangleQuality& q, const ScoreReducer& r,
                       VelArray<TriangleIndices>& out)
{
    out.clear();
    if (n < 3)
        return;
    // The ribs are scratch data; out stays empty for fewer than three vertices.
    std::vector<SemiRib> ribs;
    greedyRibs(p, n, q, r, ribs);
    readOut(ribs, n, out);
}

void triangulateOptimal(const Vector2* p, unsigned n, const TriangleQuality& q, const ScoreReducer& r,
                        VelArray<TriangleIndices>& out)
{
    out.clear();
    if (n < 3)
        return;
    if (n == 3) {
        out.append(TriangleIndices{0, 1, 2});
        return;
    }
    // Maximises the reduced score over all splits of the vertex spans. Trying each k for each span
    // costs time in the order of n cubed and memory in the order of n squared.
    auto base = [&](unsigned j) { return q(j, j + 1, j + 2); };
    auto pick = [&](unsigned j, unsigned d, const std::vector<double>& cell) {
        double best = 0;
        unsigned bestK = j + 1;
        for (unsigned k = j + 1; k < d; ++k) {
            double sc;
            // At either end of the range one side is a bare polygon edge without a cell, so only
            // the other side enters the score.
            if (k == j + 1)
                sc = r(q(j, j + 1, d), cell[cellIndex(j + 1, d)]);
            else if (k == d - 1)
                sc = r(q(j, d - 1, d), cell[cellIndex(j, d - 1)]);
            else
                sc = r(q(j, k, d), r(cell[cellIndex(j, k)], cell[cellIndex(k, d)]));
            // The first k is taken whatever its score, so negative scores still give a split; on
            // ties the smallest k wins.
            if (k == j + 1 || sc > best) {
                best = sc;
                bestK = k;
            }
        }
        return std::make_pair(best, bestK);
    };
    triangulateBySpans(n, base, pick, out);
}

bool triangulate(const PolygonRef& polygon, VelArray<TriangleIndices>& out, TriangulationMode mode, bool optimal)
{
    return triangulatePlanar(polygon, out, mode, optimal);
}

bool triangulate(const PolygonRef& polygon, VelArray<::Set3<unsigned, unsigned, unsigned>>& out, TriangulationMode mode,
                 bool optimal)
{
    return triangulatePlanar(polygon, out, mode, optimal);
}

bool isPositiveTriangulation(const TriangleQuality& quality, const PolygonRef& polygon)
{
    const unsigned n = polygon.count;
    if (n < 3)
        return false;
    // Judges the greedy result for the smallest-score reducer, not every possible triangulation.
    // The negated comparison below also rejects a NaN quality.
    std::vector<SemiRib> ribs;
    greedyRibs(polygon.points, n, quality, Func2::Min<double>(), ribs);
    VelArray<TriangleIndices> tris;
    readOut(ribs, n, tris);
    for (const TriangleIndices& t : tris)
        if (!(quality(t.a, t.b, t.c) > 0))
            return false;
    return true;
}

Def<bool> checkPositiveTriangulation(const PolygonRef& polygon, TriangulationMode mode)
{
    const Vector2* p = polygon.points;
    const unsigned n = polygon.count;
    switch (mode) {
    case MaxMinTangent:
        return Def<bool>(isPositiveTriangulation(TQ_MinTan<double, Vector2>(p, n), polygon));
    case MaxMinArea:
        return Def<bool>(isPositiveTriangulation(TQ_Area<double, Vector2>(p, n), polygon));
    case MaxPositiveSum:
        return Def<bool>(isPositiveTriangulation(TQ_AdivR2<double, Vector2>(p, n), polygon));
    // MaxAngleSum has no case here, so like any unknown mode it gives an undefined result.
    default:
        return Def<bool>(false, DefUndefined);
    }
}

void splitPolygonToConvexParts(const PolygonRef& polygon, VelArray<VelArray<unsigned>>& out)
{
    // The outer array's elements are constructed here and released here: the array
    // itself only moves raw storage.
    for (unsigned i = 0; i < out.count; ++i)
        out.items[i].release();
    out.release();
    const unsigned n = polygon.count;
    if (n == 0)
        return;
    auto addPart = [&out](const std::vector<unsigned>& idx, unsigned slot) {
        // Constructs the inner array in the raw storage reserved by the caller, so each slot must
        // be filled exactly once.
        VelArray<unsigned>* part = new (&out.items[slot]) VelArray<unsigned>();
        part->resize(unsigned(idx.size()));
        std::copy(idx.begin(), idx.end(), part->items);
    };
    if (n <= 3) {
        out.reserve(1, false);
        out.count = 1;
        std::vector<unsigned> all(n);
        for (unsigned i = 0; i < n; ++i)
            all[i] = i;
        addPart(all, 0);
        return;
    }
    const Vector2* p = polygon.points;
    VelArray<TriangleIndices> tris;
    triangulateGreedy(p, n, TQ_MinTan<double, Vector2>(p, n), Func2::Min<double>(), tris);
    const unsigned nt = tris.count;
    // Each triangle starts as a region with a ring of three directed edges; rep holds one edge of
    // each region's ring.
    std::vector<GraphEdge> E(3 * nt);
    std::vector<unsigned> rep(nt);
    std::vector<bool> dissolved(nt, false);
    for (unsigned k = 0; k < nt; ++k) {
        const TriangleIndices& t = tris.items[k];
        E[3 * k] = GraphEdge{3 * k + 1, 3 * k + 2, t.a, k};
        E[3 * k + 1] = GraphEdge{3 * k + 2, 3 * k, t.b, k};
        E[3 * k + 2] = GraphEdge{3 * k, 3 * k + 1, t.c, k};
        rep[k] = 3 * k;
    }
    auto start = [&E](unsigned e) { return E[e].vertex; };
    auto end = [&E](unsigned e) { return E[E[e].next].vertex; };
    struct Keyed {
        std::uint64_t key;
        unsigned edge;
    };
    std::vector<Keyed> fwd, bwd;
    // A triangulation of n vertices has n - 3 diagonals, each met once in either direction.
    const size_t limit = n - 3;
    for (unsigned e = 0; e < E.size(); ++e) {
        const unsigned h = start(e), l = end(e);
        // Steps from h to h + 1, or from n - 1 to 0, are polygon edges and cannot be removed.
        if (l == h + 1 || l + n == h + 1)
            continue;
        // The key ignores direction: with n = 6, the diagonal from 1 to 4 and the one from 4 to 1
        // both give 10. After sorting, equal positions in the two lists are the two sides of one
        // diagonal.
        const Keyed k{std::uint64_t(std::min(h, l)) * n + std::max(h, l), e};
        std::vector<Keyed>& list = h < l ? fwd : bwd;
        if (list.size() < limit)
            list.push_back(k);
        else if (!list.empty())
            list.back() = k;
    }
    auto byKey = [](const Keyed& x, const Keyed& y) { return x.key < y.key; };
    std::stable_sort(fwd.begin(), fwd.end(), byKey);
    std::stable_sort(bwd.begin(), bwd.end(), byKey);
    const size_t pairs = std::min(fwd.size(), bwd.size());
    for (size_t i = 0; i < pairs; ++i) {
        const unsigned g = fwd[i].edge, h = bwd[i].edge;
        const unsigned rg = E[g].region, rh = E[h].region;
        if (rg == rh)
            continue;
        // Without the diagonal, pg is followed by nh at U and ph by ng at V. If either corner
        // would turn inwards the diagonal stays; a straight corner is accepted. The links are
        // current, so earlier merges count.
        const unsigned pg = E[g].prev, ng = E[g].next, ph = E[h].prev, nh = E[h].next;
        const Vector2 &U = p[start(g)], &V = p[start(h)];
        if ((U - p[start(pg)]) % (p[end(nh)] - U) < 0)
            continue;
        if ((V - p[start(ph)]) % (p[end(ng)] - V) < 0)
            continue;
        E[pg].next = nh;
        E[nh].prev = pg;
        E[ph].next = ng;
        E[ng].prev = ph;
        // Relabels the whole joined ring, because later diagonals compare regions and rep is
        // looked up by region.
        unsigned e = ng;
        do {
            E[e].region = rg;
            e = E[e].next;
        } while (e != ng);
        // The old representative may have been g itself, which is no longer in the ring.
        rep[rg] = ng;
        dissolved[rh] = true;
    }
    unsigned parts = 0;
    for (unsigned k = 0; k < nt; ++k)
        parts += dissolved[k] ? 0 : 1;
    out.reserve(parts, false);
    out.count = parts;
    unsigned slot = 0;
    std::vector<unsigned> idx;
    for (unsigned k = 0; k < nt; ++k) {
        if (dissolved[k])
            continue;
        idx.clear();
        unsigned e = rep[k];
        do {
            // The size bound ends the walk even if the ring does not come back to its start.
            idx.push_back(E[e].vertex);
            e = E[e].next;
        } while (e != rep[k] && idx.size() <= E.size());
        addPart(idx, slot++);
    }
}

VelArray<TriangleIndices>& triangulate(const Polygon3Ref& polygon, VelArray<TriangleIndices>& out)
{
    out.clear();
    const unsigned n = polygon.count;
    const Vector3* p = polygon.points;
    if (n < 3)
        return out;
    if (n == 3) {
        out.append(TriangleIndices{0, 1, 2});
        return out;
    }
    // Minimises the total area of the triangles over the loop, in doubled units throughout.
    auto base = [p](unsigned j) { return doubleArea3(p[j], p[j + 1], p[j + 2]); };
    auto pick = [p](unsigned j, unsigned d, const std::vector<double>& cell) {
        double best = std::numeric_limits<double>::infinity();
        unsigned bestK = j + 1;
        for (unsigned k = j + 1; k < d; ++k) {
            double sum;
            if (k == j + 1)
                sum = cell[cellIndex(j + 1, d)];
            else if (k == d - 1)
                sum = cell[cellIndex(j, d - 1)];
            else
                sum = cell[cellIndex(j, k)] + cell[cellIndex(k, d)];
            // An area is not negative, so a split whose parts already reach the best sum cannot
            // win and its cross product is saved.
            if (!(sum < best))
                continue;
            const double w = sum + doubleArea3(p[j], p[k], p[d]);
            if (w < best) {
                best = w;
                bestK = k;
            }
        }
        return std::make_pair(best, bestK);
    };
    triangulateBySpans(n, base, pick, out);
    return out;
}

VelArray<TriangleIndices>& triangulate(const Polygon3Ref& P, const Polygon3Ref& Q, bool closed,
                                       VelArray<TriangleIndices>& out)
{
    out.clear();
    const unsigned np = P.count, nq = Q.count;
    if (np < 2 || nq < 2)
        return out;
    // A closed strip repeats the first vertex of each line at the end, hence the extra row and
    // column and the modulo in pp and qq. The pair of first vertices is joined in either case.
    const unsigned R = closed ? np + 1 : np, K = closed ? nq + 1 : nq;
    auto pp = [&](unsigned i) -> const Vector3& { return P.points[i % np]; };
    auto qq = [&](unsigned j) -> const Vector3& { return Q.points[j % nq]; };
    // cost(i, j) is the least doubled area of a strip from the first rung to the rung between
    // vertex i of P and vertex j of Q. fromP tells whether the last step advanced along P or Q.
    std::vector<double> cost(size_t(R) * K);
    std::vector<unsigned char> fromP(size_t(R) * K);
    auto at = [K](unsigned i, unsigned j) { return size_t(i) * K + j; };
    cost[0] = 0;
    // Along the borders of the table there is just one way to arrive, which also stops the walk
    // back from going below index 0.
    for (unsigned j = 1; j < K; ++j) {
        cost[at(0, j)] = cost[at(0, j - 1)] + doubleArea3(pp(0), qq(j - 1), qq(j));
        fromP[at(0, j)] = 0;
    }
    for (unsigned i = 1; i < R; ++i) {
        cost[at(i, 0)] = cost[at(i - 1, 0)] + doubleArea3(qq(0), pp(i - 1), pp(i));
        fromP[at(i, 0)] = 1;
    }
    for (unsigned i = 1; i < R; ++i)
        for (unsigned j = 1; j < K; ++j) {
            const double viaQ = cost[at(i, j - 1)] + doubleArea3(pp(i), qq(j), qq(j - 1));
            const double viaP = cost[at(i - 1, j)] + doubleArea3(pp(i), qq(j), pp(i - 1));
            // On equal cost the step along P is taken.
            if (viaQ < viaP) {
                cost[at(i, j)] = viaQ;
                fromP[at(i, j)] = 0;
            } else {
                cost[at(i, j)] = viaP;
                fromP[at(i, j)] = 1;
            }
        }
    // One triangle per step: open lines of 3 and 4 vertices give 3 + 4 - 2 = 5, closed ones 4 + 5
    // - 2 = 7.
    out.resize(R + K - 2);
    unsigned w = R + K - 2, i = R - 1, j = K - 1;
    // Walks back from the last rung and fills the array from its end, so the triangles come out in
    // strip order.
    while (i > 0 || j > 0) {
        if (fromP[at(i, j)]) {
            // Vertices of Q are numbered after those of P, from np on. Both forms run the new rung
            // from P to Q and the old one from Q to P, so neighbouring triangles have the same
            // orientation.
            out.items[--w] = TriangleIndices{i - 1, i % np, np + (j % nq)};
            --i;
        } else {
            out.items[--w] = TriangleIndices{np + j - 1, i % np, np + (j % nq)};
            --j;
        }
    }
    return out;
}

VelArray<TriangleIndices>& triangulate(const VelArray<Vector3>& p, const VelArray<Vector3>& q, bool closed,
                                       VelArray<TriangleIndices>& out)
{
    return triangulate(Polygon3Ref(p.items, p.count), Polygon3Ref(q.items, q.count), closed, out);
}

}  // namespace vel
