#include "FacetMath/planar/PolygonShapes.h"

#include "FacetMath/Random.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Hull2.h"
#include "FacetMath/planar/Intersect2.h"
#include "FacetMath/planar/Triangulation.h"
#include "planar/RandomGrowth.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace vel {

namespace {

// The point generator repeats its sequence after 2^32 draws. A generator loop
// whose outcome depends only on where in that sequence it stands therefore
// never ends once it has gone through 2^32 states without success; only then
// does a generator give up its own construction for a bounded one.
constexpr unsigned long long cGeneratorPeriod = 1ull << 32;

// Greatest distance of the input vertices strictly between p and q (in cyclic input
// order, removed ones included) from the chord p-q.
double maxChordDeviation(const Vector2* P, unsigned n, unsigned p, unsigned q)
{
    const Line2 chord(P[p], P[q]);
    double worst = 0;
    for (unsigned k = p + 1 == n ? 0 : p + 1; k != q; k = k + 1 == n ? 0 : k + 1)
        worst = std::max(worst, std::fabs(chord.value(P[k])));
    return worst;
}

// Indices of the vertices that remain, in contour order.
std::vector<unsigned> simplifyIndices(const PolygonRef& polygon, double tol)
{
    const unsigned n = polygon.count;
    const Vector2* P = polygon.points;
    std::vector<unsigned> keep;
    if (n <= 3) {
        keep.resize(n);
        std::iota(keep.begin(), keep.end(), 0u);
        return keep;
    }
    struct Rec {
        unsigned prev, self, next, pos;
    };
    struct Slot {
        double err;
        Rec* rec;
    };
    std::vector<Rec> recs(n);
    for (unsigned i = 0; i < n; ++i)
        recs[i] = Rec{i == 0 ? n - 1 : i - 1, i, i + 1 == n ? 0 : i + 1, 0};
    std::vector<Slot> heap(n + 1);
    unsigned count = 0;
    auto place = [&](unsigned at, const Slot& s) {
        heap[at] = s;
        s.rec->pos = at - 1;
    };
    auto sink = [&](unsigned at) {
        const Slot s = heap[at];
        for (;;) {
            unsigned c = 2 * at;
            if (c > count)
                break;
            if (c + 1 <= count && heap[c + 1].err < heap[c].err)
                ++c;
            if (!(heap[c].err < s.err))
                break;
            place(at, heap[c]);
            at = c;
        }
        place(at, s);
    };
    for (unsigned i = 0; i < n; ++i) {
        const Slot s{maxChordDeviation(P, n, recs[i].prev, recs[i].next), &recs[i]};
        unsigned at = ++count;
        while (at > 1 && heap[at / 2].err > s.err) {
            place(at, heap[at / 2]);
            at /= 2;
        }
        place(at, s);
    }
    while (count >= 4 && heap[1].err < tol) {
        Rec* gone = heap[1].rec;
        place(1, heap[count--]);
        sink(1);
        recs[gone->prev].next = gone->next;
        recs[gone->next].prev = gone->prev;
        // Both neighbours take their new errors before either sinks.
        Rec* const neighbours[2] = {&recs[gone->prev], &recs[gone->next]};
        for (Rec* r : neighbours)
            heap[r->pos + 1].err = maxChordDeviation(P, n, r->prev, r->next);
        for (Rec* r : neighbours)
            sink(r->pos + 1);
    }
    unsigned v = heap[1].rec->self;
    for (unsigned k = 0; k < count; ++k, v = recs[v].next)
        keep.push_back(v);
    return keep;
}

// Points on the unit circle at sorted random angles: strictly convex when no two
// angles coincide.
bool convexOnCircle(RandPoint2& gen, unsigned n, std::vector<Vector2>& pts)
{
    std::vector<double> angle(n);
    for (double& a : angle)
        a = (gen().x + 1) * cPi;
    std::sort(angle.begin(), angle.end());
    if (std::adjacent_find(angle.begin(), angle.end()) != angle.end())
        return false;
    pts.resize(n);
    for (unsigned i = 0; i < n; ++i)
        pts[i] = Vector2(std::cos(angle[i]), std::sin(angle[i]));
    return true;
}

}  // namespace

VelPolygon& simplifyPolygon(const PolygonRef& polygon, double tol, VelPolygon& out)
{
    const std::vector<unsigned> keep = simplifyIndices(polygon, tol);
    std::vector<Vector2> pts(keep.size());
    for (size_t k = 0; k < keep.size(); ++k)
        pts[k] = polygon.points[keep[k]];
    out.resize(unsigned(pts.size()), false);
    std::copy(pts.begin(), pts.end(), out.data());
    return out;
}

VelArray<unsigned>& simplifyPolygon(const PolygonRef& polygon, double tol, VelArray<unsigned>& out)
{
    const std::vector<unsigned> keep = simplifyIndices(polygon, tol);
    out.resize(unsigned(keep.size()));
    std::copy(keep.begin(), keep.end(), out.items);
    return out;
}

VelPolygon& makeRandomConvexPolygon(VelPolygon& polygon, unsigned n)
{
    // One generator for every caller, advanced by each call.
    static PseudoRandPoint2 gen;
    polygon.resize(n, false);
    for (Vector2& p : polygon)
        p = gen();
    convexHull_MN(polygon);
    if (n <= 3)
        return polygon;
    // Points outside the hull grow exponentially rare as the hull fills the square:
    // forty corners take a few million draws, fifty over a hundred million. When a
    // whole period of the generator falls inside the hull, the same points come
    // again and none ever falls outside: the polygon is then drawn on a circle.
    if (detail::growConvexPolygon(polygon, n, gen, cGeneratorPeriod))
        return polygon;
    std::vector<Vector2> pts;
    for (int attempt = 0; attempt < 8; ++attempt)
        if (convexOnCircle(gen, n, pts))
            return polygon.copyFrom(pts.data(), n);
    return polygon.copyFrom(nullptr, 0);
}

VelPolygon& makeRandomPolygon(VelPolygon& polygon, unsigned n)
{
    static PseudoRandPoint2 gen;
    polygon.resize(n, false);
    if (n <= 2) {
        for (Vector2& p : polygon)
            p = gen();
        return polygon;
    }
    // Random loops are drawn point by point and dropped at their first crossing. A
    // simple loop turns up about every 4 000 draws of 12 points and 3.5 times more
    // rarely for each point beyond. Each loop's outcome follows from the
    // generator's state at its start; after as many failed loops as the generator
    // has states, those states repeat and no loop ever succeeds: the points are
    // then joined around their centroid instead.
    Vector2* P = polygon.data();
    if (detail::drawSimpleLoop(P, n, gen, cGeneratorPeriod)) {
        if (doubleSignedArea(P, n) < 0)
            for (Vector2& p : polygon)
                p.x = -p.x;
        return polygon;
    }
    std::vector<Vector2> pts(n), loop(n);
    std::vector<unsigned> order(n);
    std::vector<double> angle(n), dist(n);
    for (int attempt = 0; attempt < 100; ++attempt) {
        Vector2 c(0, 0);
        for (Vector2& p : pts) {
            p = gen();
            c += p;
        }
        c /= n;
        for (unsigned i = 0; i < n; ++i) {
            const Vector2 d = pts[i] - c;
            angle[i] = std::atan2(d.y, d.x);
            dist[i] = d.qmod();
        }
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
            return angle[a] < angle[b] || (angle[a] == angle[b] && dist[a] < dist[b]);
        });
        for (unsigned i = 0; i < n; ++i)
            loop[i] = pts[order[i]];
        if (!isSimpleLoop(loop.data(), n))
            continue;
        if (doubleSignedArea(loop.data(), n) < 0)
            for (Vector2& p : loop)
                p.x = -p.x;
        return polygon.copyFrom(loop.data(), n);
    }
    return polygon.copyFrom(nullptr, 0);
}

VelPolygon& makeRandomPolygon(VelPolygon& polygon, unsigned n, bool convex)
{
    return convex ? makeRandomConvexPolygon(polygon, n) : makeRandomPolygon(polygon, n);
}

VelPolygon& makeRectanglePolygon(const Rectangle2& r, VelPolygon& polygon)
{
    polygon.resize(4, false);
    const Vector2 corners[4] = {{r.a, r.b}, {-r.a, r.b}, {-r.a, -r.b}, {r.a, -r.b}};
    for (unsigned i = 0; i < 4; ++i)
        polygon[i] = r.o + r.spin(corners[i]);
    return polygon;
}

VelPolygon& makeRegularPolygon(VelPolygon& polygon, unsigned n, double r)
{
    polygon.resize(n, false);
    if (n == 1) {
        polygon[0] = Vector2(0, 0);
    } else if (n == 2) {
        polygon[0] = Vector2(0, 1);
        polygon[1] = Vector2(0, -1);
    } else {
        for (unsigned i = 0; i < n; ++i) {
            const double a = c2Pi * i / n;
            polygon[i] = Vector2(-r * std::sin(a), r * std::cos(a));
        }
    }
    return polygon;
}

}  // namespace vel
