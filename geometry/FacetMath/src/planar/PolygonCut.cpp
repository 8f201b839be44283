/*
 * Cuts polygon loops along lines, keeping the side where the line's value is negative, and finds
 * the chords that a line or segment has in a polygon. Both tasks start from the signed values at
 * the vertices, from which collectCrossings lists the up and down crossings. Chords pair these by
 * their position along the line; cutLoop also follows the loop between them to build closed
 * pieces. The intersection with a convex polygon repeats cutLoop for each edge that has a length,
 * feeding the pieces of one cut into the next.
 */
#include "FacetMath/planar/PolygonCut.h"

#include "FacetMath/VelPolygon.h"
#include "FacetMath/VelPolygonArray.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vel {

namespace {

struct Crossing {
    // Position along the line, left at 0 by collectCrossings and set later by the functions that
    // sort.
    double key;
    unsigned index;  // the loop vertex that follows the crossing's edge
    Vector2 point;
};

// Up crossings (the loop passes from s < 0 to s >= 0) and down crossings, in loop
// order from the edge last -> 0. A vertex on the line counts once where the loop
// crosses and not at all where it only touches.
template <class PointOf>
void collectCrossings(const std::vector<double>& s, PointOf pointOf, std::vector<Crossing>& up,
                      std::vector<Crossing>& down)
{
    const unsigned n = unsigned(s.size());
    for (unsigned i = 0; i < n; ++i) {
        const unsigned q = i == 0 ? n - 1 : i - 1;
        const double sq = s[q], sr = s[i];
        // For values -1, 0, 2 the loop gives one up crossing at vertex 1 and one down crossing on
        // the edge 2 -> 0. For -1, 0, -1 it gives none, as vertex 1 only touches. Passing the same
        // index twice asks pointOf for the vertex itself, without rounding.
        if (sq < 0 && sr > 0)
            up.push_back(Crossing{0, i, pointOf(q, i)});
        else if (sq > 0 && sr < 0)
            down.push_back(Crossing{0, i, pointOf(q, i)});
        else if (sq < 0 && sr == 0 && s[i + 1 == n ? 0 : i + 1] >= 0)
            up.push_back(Crossing{0, i, pointOf(i, i)});
        else if (sq == 0 && sr < 0 && s[q == 0 ? n - 1 : q - 1] >= 0)
            down.push_back(Crossing{0, i, pointOf(q, q)});
    }
}

void appendIfNew(std::vector<Vector2>& piece, const Vector2& p)
{
    if (piece.empty() || piece.back() != p)
        piece.push_back(p);
}

// The negative run of the loop from a down crossing to an up crossing. The up crossing's
// point is left out where it closes the piece on its first point.
void appendRun(std::vector<Vector2>& piece, const Vector2* p, unsigned n, const Crossing& d, const Crossing& u)
{
    appendIfNew(piece, d.point);
    // d.index is the first negative vertex and u.index the first that is not, so the walk stops
    // before the latter. piece may already hold earlier runs.
    for (unsigned v = d.index % n; v != u.index % n; v = v + 1 == n ? 0 : v + 1)
        appendIfNew(piece, p[v]);
    if (u.point != piece.front())
        appendIfNew(piece, u.point);
}

void closePiece(std::vector<Vector2>& piece, std::vector<std::vector<Vector2>>& pieces)
{
    if (piece.size() >= 3)
        pieces.push_back(std::move(piece));
    // A moved-from vector has no specified content, so it is cleared before the next piece.
    piece.clear();
}

void stableSortByKey(std::vector<std::pair<Crossing, unsigned>>& v)
{
    std::stable_sort(v.begin(), v.end(), [](const auto& x, const auto& y) { return x.first.key < y.first.key; });
}

}  // namespace

// Returns false only when there are fewer than two points or the normal is zero; a line that
// misses the polygon gives true and no segments.
bool intersectPolygonLine(const PolygonRef& polygon, const Line2& line, VelArray<Segment2>& segments)
{
    const unsigned n = polygon.count;
    const Vector2* p = polygon.points;
    const double a = line.norm.x, b = line.norm.y;
    if (n < 2 || (a == 0 && b == 0)) {
        segments.resize(0);
        return false;
    }
    std::vector<double> s(n);
    for (unsigned i = 0; i < n; ++i)
        s[i] = line.value(p[i]);
    std::vector<Crossing> up, down;
    collectCrossings(
        s,
        [&](unsigned q, unsigned r) {
            if (q == r)
                return p[q];
            return p[q] + (p[r] - p[q]) * (s[q] / (s[q] - s[r]));
        },
        up, down);
    for (std::vector<Crossing>* list : {&up, &down})
        for (Crossing& c : *list)
            c.key = c.point.y * a - c.point.x * b;
    auto byKey = [](const Crossing& x, const Crossing& y) { return x.key < y.key; };
    if (up.size() >= 2) {
        std::stable_sort(up.begin(), up.end(), byKey);
        std::stable_sort(down.begin(), down.end(), byKey);
    }
    // The j-th up and j-th down crossing along the line bound one chord. The smaller size keeps
    // the pairing in range.
    const unsigned k = unsigned(std::min(up.size(), down.size()));
    segments.resize(k);
    for (unsigned j = 0; j < k; ++j)
        segments.items[j] = Segment2(up[j].point, down[j].point);
    return true;
}

bool intersectPolygonSegment(const PolygonRef& polygon, const Segment2& segment, VelArray<Segment2>& segments)
{
    segments.resize(0);
    const Line2 line(segment.a, segment.b);
    VelArray<Segment2> chords;
    if (!intersectPolygonLine(polygon, line, chords))
        return false;
    auto key = [&line](const Vector2& x) { return x.y * line.norm.x - x.x * line.norm.y; };
    const double u = key(segment.a), v = key(segment.b);
    for (const Segment2& c : chords) {
        Vector2 P = c.a, Q = c.b;
        // Chords run from up to down crossing, so the polygon's turning direction decides which
        // end has the smaller key.
        if (key(Q) < key(P))
            std::swap(P, Q);
        // Relies on the key growing from segment.a to segment.b. Strict comparisons drop a chord
        // that only touches an end. A chord over keys 0 to 2 and a segment over 1 to 5 give the
        // part from 1 to 2.
        if (u < key(Q) && v > key(P))
            segments.append(Segment2(u < key(P) ? P : segment.a, v > key(Q) ? Q : segment.b));
    }
    return true;
}

void cutLoop(const Vector2* p, unsigned n, const Line2& line, std::vector<std::vector<Vector2>>& pieces)
{
    pieces.clear();
    double a = line.norm.x, b = line.norm.y, c = line.dist;
    if (n == 0 || (a == 0 && b == 0))
        return;
    // Scaling makes the larger coefficient exactly 1 or -1, so solving for that coordinate adds no
    // division error. Norm (4, 2) with dist -8 becomes 1, 0.5 and -2.
    const bool xDominant = std::fabs(a) > std::fabs(b);
    if (xDominant) {
        const double m = std::fabs(a);
        a = a > 0 ? 1 : -1;
        b /= m;
        c /= m;
    } else {
        const double m = std::fabs(b);
        b = b > 0 ? 1 : -1;
        a /= m;
        c /= m;
    }
    std::vector<double> s(n);
    // Grouped like the crossing formula below, so that a cut point put back in cancels to zero: y
    // = 2 gives x = 1, and (1 - 2) + 1 = 0.
    for (unsigned i = 0; i < n; ++i)
        s[i] = xDominant ? (b * p[i].y + c) + a * p[i].x : (a * p[i].x + c) + b * p[i].y;
    std::vector<Crossing> up, down;
    collectCrossings(
        s,
        [&](unsigned q, unsigned r) {
            if (q == r)
                return p[q];
            const double w = s[q] / (s[q] - s[r]);
            Vector2 x;
            if (xDominant) {
                x.y = p[q].y + (p[r].y - p[q].y) * w;
                x.x = -(b * x.y + c) / a;
            } else {
                x.x = p[q].x + (p[r].x - p[q].x) * w;
                x.y = -(a * x.x + c) / b;
            }
            return x;
        },
        up, down);
    std::vector<Vector2> piece;
    // Without an up crossing the loop never leaves the negative side, or never enters it. It is
    // then kept whole, touching vertices included, or dropped.
    if (up.empty()) {
        if (std::any_of(s.begin(), s.end(), [](double v) { return v < 0; }))
            pieces.emplace_back(p, p + n);
        return;
    }
    const size_t k = std::min(up.size(), down.size());
    if (k == 0)
        return;
    if (k == 1) {
        appendRun(piece, p, n, down[0], up[0]);
        closePiece(piece, pieces);
        return;
    }
    // up[h] has to end the run that down[h] starts. If an up crossing comes first, its run began
    // before vertex 0 and belongs to the last down crossing: ups 1, 4 and downs 3, 6 become the
    // pairs 3 -> 4 and 6 -> 1.
    if (up[0].index < down[0].index)
        std::rotate(up.begin(), up.begin() + 1, up.end());
    up.resize(k);
    down.resize(k);
    // Rank of each crossing along the line's direction (-b, a), ties in list order.
    std::vector<std::pair<Crossing, unsigned>> su(k), sd(k);
    for (unsigned h = 0; h < k; ++h) {
        up[h].key = up[h].point.y * a - up[h].point.x * b;
        down[h].key = down[h].point.y * a - down[h].point.x * b;
        su[h] = {up[h], h};
        sd[h] = {down[h], h};
    }
    stableSortByKey(su);
    stableSortByKey(sd);
    std::vector<unsigned> upRank(k);
    for (unsigned r = 0; r < k; ++r)
        upRank[su[r].second] = r;
    std::vector<bool> used(k, false);
    // From the end of each run the walk goes on at the down crossing of equal rank, its partner
    // along the line. Cut a U with arms at x = 0..1 and 4..5 through both arms: keeping the base
    // joins two runs into one piece, while keeping the arm tips closes each run on itself and
    // gives two.
    for (unsigned startRank = 0; startRank < k; ++startRank) {
        if (used[sd[startRank].second])
            continue;
        unsigned rank = startRank;
        for (;;) {
            const unsigned h = sd[rank].second;
            used[h] = true;
            appendRun(piece, p, n, down[h], up[h]);
            rank = upRank[h];
            // The used test ends the walk even if it meets a run already taken, so no run is
            // appended twice.
            if (rank == startRank || used[sd[rank].second])
                break;
        }
        closePiece(piece, pieces);
    }
}

VelPolygonArray& cutPolygon(const PolygonRef& polygon, const Line2& line, VelPolygonArray& pieces)
{
    std::vector<std::vector<Vector2>> parts;
    // The pieces are complete in parts before the output is resized, so the polygon's points may
    // lie in pieces.
    cutLoop(polygon.points, polygon.count, line, parts);
    pieces.resize(unsigned(parts.size()), false);
    for (unsigned i = 0; i < parts.size(); ++i)
        pieces[i].copyFrom(parts[i].data(), unsigned(parts[i].size()));
    return pieces;
}

VelPolygonArray& intersectPolygonConvexPolygon(const PolygonRef& polygon, const PolygonRef& convex,
                                               VelPolygonArray& scratch, VelPolygonArray& result)
{
    // Emptied before the inputs are read, so neither polygon may live in result or scratch. The
    // interior of convex has to be on the negative side of its edge lines.
    result.resize(0, true);
    const unsigned m = convex.count;
    if (m < 3)
        return result;
    result.resize(1, false);
    result[0] = polygon;
    bool anyEdge = false;
    std::vector<std::vector<Vector2>> parts;
    for (unsigned i = 0; i < m; ++i) {
        const Vector2 &from = convex.points[i == 0 ? m - 1 : i - 1], &to = convex.points[i];
        // Repeated points give no direction to cut along.
        if (from == to)
            continue;
        anyEdge = true;
        const Line2 line(from, to);
        scratch.resize(0, true);
        for (unsigned k = 0; k < result.count; ++k) {
            cutLoop(result[k].points, result[k].count, line, parts);
            for (const std::vector<Vector2>& part : parts)
                scratch.inc().copyFrom(part.data(), unsigned(part.size()));
        }
        // Exchanging the three fields hands over this cut's pieces without copying, and the old
        // storage is refilled at the next edge.
        std::swap(result.items, scratch.items);
        std::swap(result.count, scratch.count);
        std::swap(result.capacity, scratch.capacity);
        scratch.resize(0, true);
    }
    // If all points of convex coincide nothing was cut, and result would still hold the whole
    // polygon.
    if (!anyEdge)
        result.resize(0, true);
    return result;
}

VelPolygonArray& intersectPolygonConvexPolygon(const PolygonRef& polygon, const PolygonRef& convex,
                                               VelPolygonArray& result)
{
    VelPolygonArray scratch;
    return intersectPolygonConvexPolygon(polygon, convex, scratch, result);
}

}  // namespace vel
