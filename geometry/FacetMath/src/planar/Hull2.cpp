/*
 * Computes convex hulls by three methods, giving point indices or the points themselves.
 * convexHull_NlogN sorts arbitrary points and builds a lower and an upper chain, convexHull_MN
 * wraps the hull step by step inside the polygon's own storage, and convexHull walks a simple
 * polygon in vertex order without sorting. The sorting and walking methods first collect an index
 * list, which writeIndices or writePoints then copies out.
 */
#include "FacetMath/planar/Hull2.h"

#include "FacetMath/VelPolygon.h"
#include "frame/ExactOrientation.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vel {

namespace {

// Positive when a, b, c turn left, zero when they are collinear or two of them coincide.
inline double orient(const Vector2& a, const Vector2& b, const Vector2& c) { return (b - a) % (c - a); }

// Hull vertex indices of the monotone-chain hull, counter-clockwise from the
// lexicographically smallest point.
void monotoneHull(const Vector2* p, unsigned n, std::vector<unsigned>& hull)
{
    hull.clear();
    if (n == 0)
        return;
    // Points strictly inside the quadrilateral of the extreme points in x + y and
    // x - y cannot be corners; dropping them first spares most of the sort.
    unsigned e[4] = {0, 0, 0, 0};
    for (unsigned i = 1; i < n; ++i) {
        const double s = p[i].x + p[i].y, d = p[i].x - p[i].y;
        if (s < p[e[0]].x + p[e[0]].y)
            e[0] = i;
        if (d > p[e[1]].x - p[e[1]].y)
            e[1] = i;
        if (s > p[e[2]].x + p[e[2]].y)
            e[2] = i;
        if (d < p[e[3]].x - p[e[3]].y)
            e[3] = i;
    }
    struct Keyed {
        double x, y;
        unsigned i;
    };
    std::vector<Keyed> kept;
    kept.reserve(n < 1024 ? n : n / 8);
    for (unsigned i = 0; i < n; ++i) {
        const Vector2& q = p[i];
        bool inside = true;
        // The extremes are stored counter-clockwise, so positive on all four edges means strictly
        // inside: with corners (0, 0), (4, 0), (4, 4), (0, 4) the point (2, 2) gives 8 on each
        // edge. If two neighbouring extremes coincide, their edge gives 0 and no point is dropped.
        for (int k = 0; k < 4 && inside; ++k)
            inside = orient(p[e[k]], p[e[(k + 1) % 4]], q) > 0;
        if (!inside)
            kept.push_back(Keyed{q.x, q.y, i});
    }
    // The stable sort puts the lowest index first among equal points.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Keyed& a, const Keyed& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<unsigned> order(kept.size());
    for (size_t k = 0; k < kept.size(); ++k)
        order[k] = kept[k].i;
    n = unsigned(order.size());
    const Vector2& c = p[order.front()];
    const Vector2& b = p[order.back()];
    // Equal ends after sorting mean that all points coincide, so one index is the whole hull.
    if (c == b) {
        hull.push_back(order.front());
        return;
    }
    std::vector<unsigned> lower, upper;
    lower.reserve(n);
    upper.reserve(n);
    lower.push_back(order.front());
    upper.push_back(order.front());
    const Vector2 cb = b - c;
    for (unsigned k = 1; k < n; ++k) {
        const unsigned di = order[k];
        const Vector2& d = p[di];
        // The sign tells the side of the line from the first to the last sorted point. Points on
        // that line enter both chains, including the last point, which both need as their end.
        const double f = cb % (d - b);
        if (f <= 0) {
            // Popping at zero as well removes collinear and repeated points, so strict corners
            // remain.
            while (lower.size() >= 2 && orient(p[lower[lower.size() - 2]], p[lower.back()], d) <= 0)
                lower.pop_back();
            lower.push_back(di);
        }
        if (f >= 0) {
            while (upper.size() >= 2 && orient(p[upper[upper.size() - 2]], p[upper.back()], d) >= 0)
                upper.pop_back();
            upper.push_back(di);
        }
    }
    hull = lower;
    // Appends the upper chain backwards without its two ends, which lower already holds: with four
    // entries k takes 2, then 1.
    for (size_t k = upper.size() - 1; k-- > 1;)
        hull.push_back(upper[k]);
}

// One chain of the linear hull of a simple polygon, from s to t (t not pushed).
void chainWalk(const Vector2* p, unsigned n, unsigned s, unsigned t, std::vector<unsigned>& st)
{
    // The walk keeps left turns, so it expects counter-clockwise vertices. st holds at least two
    // entries at the start of each pass, which the st.size() - 2 lookups rely on.
    auto next = [n](unsigned v) { return v + 1 == n ? 0u : v + 1; };
    st.push_back(s);
    unsigned v = next(s);
    if (v == t)
        return;
    st.push_back(v);
    for (;;) {
        v = next(v);
        Vector2 d = p[v];
        bool pushNow = false;
        while (orient(p[st[st.size() - 2]], p[st.back()], d) > 0) {
            if (v == t)
                return;
            const unsigned q1 = st.back();
            // The polygon neighbour before q1 shows how the path turns at q1. A left turn there
            // makes v the next candidate; otherwise the path has entered a pocket behind the last
            // hull edge.
            const Vector2& w = p[q1 == 0 ? n - 1 : q1 - 1];
            if (orient(w, p[q1], d) > 0) {
                pushNow = true;
                break;
            }
            const Vector2& q2p = p[st[st.size() - 2]];
            // Skips the pocket until the path crosses the line through q2p and q1, or reaches t.
            do {
                v = next(v);
            } while (v != t && orient(q2p, p[q1], p[v]) >= 0);
            d = p[v];
        }
        if (!pushNow) {
            // Removes corners that stop being left turns once v is added.
            while (st.size() > 1 && orient(p[st[st.size() - 2]], p[st.back()], d) <= 0)
                st.pop_back();
            if (v == t)
                return;
        }
        st.push_back(v);
    }
}

// The lexicographic extremes a and b are hull corners, so the outline is split there and walked as
// two chains on one stack. Up to three points are returned as they are, even if collinear.
void linearHull(const PolygonRef& poly, std::vector<unsigned>& hull, bool& allOnHull)
{
    const unsigned n = poly.count;
    const Vector2* p = poly.points;
    hull.clear();
    allOnHull = false;
    if (n <= 3) {
        for (unsigned i = 0; i < n; ++i)
            hull.push_back(i);
        allOnHull = true;
        return;
    }
    unsigned a = 0, b = 0;
    for (unsigned i = n - 1; i >= 1; --i) {
        if (p[i].x < p[a].x || (p[i].x == p[a].x && p[i].y < p[a].y))
            a = i;
        if (p[i].x > p[b].x || (p[i].x == p[b].x && p[i].y > p[b].y))
            b = i;
    }
    std::vector<unsigned> st;
    st.reserve(n);
    chainWalk(p, n, b, a, st);
    chainWalk(p, n, a, b, st);
    if (st.size() >= n) {
        hull = st;
        allOnHull = true;
        return;
    }
    // The stack starts at b; rotating it to the smallest index gives ascending polygon order, so
    // 5, 7, 1, 3 becomes 1, 3, 5, 7.
    const size_t first = std::min_element(st.begin(), st.end()) - st.begin();
    hull.assign(st.begin() + first, st.end());
    hull.insert(hull.end(), st.begin(), st.begin() + first);
}

void writeIndices(const std::vector<unsigned>& hull, VelArray<unsigned>& out)
{
    out.resize(unsigned(hull.size()));
    std::copy(hull.begin(), hull.end(), out.items);
}

void writePoints(const Vector2* p, const std::vector<unsigned>& hull, VelPolygon& out)
{
    // Gathering the points before out is resized lets p point into the storage of out.
    std::vector<Vector2> pts(hull.size());
    for (size_t i = 0; i < hull.size(); ++i)
        pts[i] = p[hull[i]];
    out.resize(unsigned(pts.size()), false);
    std::copy(pts.begin(), pts.end(), out.data());
}

// For k collinear with j and best and on the same side of j: whether k lies beyond
// best. Compared on coordinates, which is exact.
inline bool beyond(const Vector2& j, const Vector2& best, const Vector2& k)
{
    // best must differ from j, which convexHull_MN ensures by skipping points equal to p[j].
    if (best.x != j.x)
        return best.x > j.x ? k.x > best.x : k.x < best.x;
    return best.y > j.y ? k.y > best.y : k.y < best.y;
}

}  // namespace

VelArray<unsigned>& convexHull_NlogN(const Vector2* points, unsigned n, VelArray<unsigned>& out)
{
    std::vector<unsigned> hull;
    monotoneHull(points, n, hull);
    writeIndices(hull, out);
    return out;
}

VelPolygon& convexHull_NlogN(const Vector2* points, unsigned n, VelPolygon& out)
{
    std::vector<unsigned> hull;
    monotoneHull(points, n, hull);
    writePoints(points, hull, out);
    return out;
}

// Gift wrapping in place: p[0..j] is the hull so far and the rest are candidates, so the input
// order is lost. Each hull point costs one pass over the remaining points.
VelPolygon& convexHull_MN(VelPolygon& polygon)
{
    const unsigned n = polygon.count;
    if (n <= 1)
        return polygon;
    Vector2* p = polygon.data();
    unsigned start = 0;
    // The lowest point, rightmost among ties, is certain to be a corner.
    for (unsigned i = n - 1; i >= 1; --i)
        if (p[i].y < p[start].y || (p[i].y == p[start].y && p[i].x > p[start].x))
            start = i;
    std::swap(p[0], p[start]);
    // Each step takes the point that leaves no other point strictly to its right, the
    // farthest of collinear ones; the start point is a candidate from the second step on
    // and closes the walk. The turns are decided exactly, so nearly collinear points
    // cannot leave a reflex corner.
    unsigned j = 0;
    while (j + 1 < n) {
        // n means that no candidate exists yet. If it survives the scan, all points equal the
        // first and the hull is that one point.
        unsigned best = j == 0 ? n : 0;
        for (unsigned k = j + 1; k < n; ++k) {
            if (p[k] == p[j])
                continue;
            if (best == n) {
                best = k;
                continue;
            }
            const int o = exact::orient2(p[j], p[best], p[k]);
            if (o < 0 || (o == 0 && beyond(p[j], p[best], p[k])))
                best = k;
        }
        if (best == n || best == 0)
            break;
        std::swap(p[j + 1], p[best]);
        ++j;
    }
    if (j + 1 < n)
        polygon.resize(j + 1, true);
    return polygon;
}

VelArray<unsigned>& convexHull(const PolygonRef& polygon, VelArray<unsigned>& out)
{
    std::vector<unsigned> hull;
    bool all;
    linearHull(polygon, hull, all);
    writeIndices(hull, out);
    return out;
}

VelPolygon& convexHull(const PolygonRef& polygon, VelPolygon& out)
{
    std::vector<unsigned> hull;
    bool all;
    linearHull(polygon, hull, all);
    // With every vertex on the hull, the indices are reset so that the points keep their input
    // order. The index overload has no such step and, beyond three points, returns them in walk
    // order starting at b.
    if (all) {
        for (unsigned i = 0; i < hull.size(); ++i)
            hull[i] = i;
    }
    writePoints(polygon.points, hull, out);
    return out;
}

}  // namespace vel
