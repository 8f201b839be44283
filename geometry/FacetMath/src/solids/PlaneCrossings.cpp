// Crossings of a plane with face loops, and the chaining of section segments.
#include "solids/PlaneCrossings.h"

#include "FacetMath/PolyhedronTopology.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <list>

namespace vel {
namespace solids {

// Divides by the largest normal component, so that n[axis] is exactly 1 or -1, on which crossing()
// relies. Normal (3,-4,0) with dist 8 gives axis 1, n (0.75,-1,0) and d 2. A zero normal returns
// false and changes nothing.
bool ScaledPlane::assign(const Plane3& plane)
{
    const double x = plane.norm.x, y = plane.norm.y, z = plane.norm.z;
    if (x == 0.0 && y == 0.0 && z == 0.0)
        return false;
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    // Ties go to x; a tie between y and z goes to z.
    if (ay > az)
        axis = ay > ax ? 1 : 0;
    else
        axis = az > ax ? 2 : 0;
    const double s = axis == 0 ? ax : axis == 1 ? ay : az;
    n[0] = x / s;
    n[1] = y / s;
    n[2] = z / s;
    d = plane.dist / s;
    return true;
}

double ScaledPlane::value(const Vector3& p) const
{
    // The axis term is added last because crossing() sets its axis coordinate from the same
    // bracket: in plain double arithmetic a crossing point then cancels to exactly 0.
    switch (axis) {
    case 0:
        return (n[2] * p.z + n[1] * p.y + d) + n[0] * p.x;
    case 1:
        return (n[2] * p.z + n[0] * p.x + d) + n[1] * p.y;
    default:
        return (n[1] * p.y + n[0] * p.x + d) + n[2] * p.z;
    }
}

Vector3 ScaledPlane::crossing(const Vector3& p, double sp, const Vector3& q, double sq) const
{
    // sp and sq must differ in sign, which keeps the divisors from zero. With sp -1 and sq 3, wq
    // is 0.25 and wp 0.75, a quarter of the way from p to q. Swapping the two ends gives the same
    // point.
    const double wq = sp / (sp - sq), wp = sq / (sq - sp);
    double c[3] = {wp * p.x + wq * q.x, wp * p.y + wq * q.y, wp * p.z + wq * q.z};
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    const int lo = std::min(i, j), hi = std::max(i, j);
    const double v = (n[lo] * c[lo] + n[hi] * c[hi]) + d;
    // The interpolated axis coordinate is replaced by the one that solves the plane equation;
    // n[axis] being 1 or -1, its sign is all that is needed.
    c[axis] = n[axis] > 0 ? -v : v;
    return Vector3(c[0], c[1], c[2]);
}

CrossingTable::CrossingTable(const VelPolyhedron& p, const ScaledPlane& plane)
    : p_(p), plane_(plane), n_(p.nVertexes), values_(p.nVertexes)
{
    // One value per vertex serves all faces, so neighbours agree on the side a shared vertex lies
    // on.
    for (unsigned i = 0; i < n_; ++i)
        values_[i] = plane.value(p.vertexes[i]);
}

namespace {

// Keys sort by face, then by loop position: face 2, position 1 is 0x200000001.
std::uint64_t recordKey(unsigned f, unsigned j) { return (std::uint64_t(f) << 32) | j; }

// The loop position of the edge a-b (either way round) in the face: the closing position
// first, then from the start; cNoIndex when the loop does not hold it.
unsigned edgePosition(const Face& face, unsigned a, unsigned b)
{
    const unsigned k = face.count;
    const auto is = [a, b](unsigned x, unsigned y) { return (x == a && y == b) || (x == b && y == a); };
    if (k > 0 && is(face.index[k - 1], face.index[0]))
        return k - 1;
    for (unsigned i = 0; i + 1 < k; ++i)
        if (is(face.index[i], face.index[i + 1]))
            return i;
    return cNoIndex;
}

}  // namespace

unsigned CrossingTable::across(unsigned f, unsigned j) const
{
    const unsigned e = findEdge(p_, f, j);
    if (e >= p_.nEdges)
        return cNoIndex;
    const Edge& edge = p_.edges[e];
    if (edge.face0 == f)
        return edge.face1;
    if (edge.face1 == f)
        return edge.face0;
    return cNoIndex;
}

bool CrossingTable::edgeCrossing(unsigned f, unsigned j, unsigned p, unsigned q, unsigned& id)
{
    // The lower-numbered face of an edge makes the point and the higher one looks it up, so both
    // use one identity. The binary search needs ascending keys, so faces must be handled in
    // ascending order. With 8 vertexes the third point made gets identity 10. The lookup fails
    // when the earlier face lacks the edge or recorded no crossing there.
    const unsigned g = across(f, j);
    if (g == cNoIndex || g >= f) {
        id = n_ + unsigned(points_.size());
        keys_.push_back(recordKey(f, j));
        points_.push_back(plane_.crossing(p_.vertexes[p], values_[p], p_.vertexes[q], values_[q]));
        return true;
    }
    const unsigned d = g < p_.nFaces ? edgePosition(p_.faces[g], p, q) : cNoIndex;
    if (d == cNoIndex)
        return false;
    const std::uint64_t wanted = recordKey(g, d);
    const auto found = std::lower_bound(keys_.begin(), keys_.end(), wanted);
    if (found == keys_.end() || *found != wanted)
        return false;
    id = n_ + unsigned(found - keys_.begin());
    return true;
}

bool CrossingTable::faceCrossings(unsigned f, std::vector<FaceCrossing>& up, std::vector<FaceCrossing>& down)
{
    up.clear();
    down.clear();
    const Face& face = p_.faces[f];
    const unsigned k = face.count;
    if (k < 3)
        return true;
    for (unsigned j = 0; j < k; ++j) {
        const unsigned p = face.index[j], q = face.index[(j + 1) % k];
        if (p >= n_ || q >= n_)
            continue;
        const double sp = values_[p], sq = values_[q];
        // A vertex on the plane counts with the upper side. Values 1, 0, -1 give a down at the
        // middle vertex and an up on the closing edge; -1, 0, -1 only touches and gives nothing
        // there. An edge lying in the plane is reported by a face below it (0, 0, -1) but not by
        // one above it (0, 0, 1), so it is not doubled.
        const double prod = sp * sq;
        if (prod > 0)
            continue;
        if (prod < 0) {
            unsigned id = 0;
            if (!edgeCrossing(f, j, p, q, id))
                return false;
            (sp < 0 ? up : down).push_back({0.0, j, id});
        } else if (sp == 0 && sq < 0) {
            const unsigned before = face.index[(j + k - 1) % k];
            if (before < n_ && values_[before] >= 0)
                down.push_back({0.0, j, p});
        } else if (sp < 0 && sq == 0) {
            const unsigned after = face.index[(j + 2) % k];
            if (after < n_ && values_[after] >= 0)
                up.push_back({0.0, j, q});
        }
    }
    return up.size() == down.size();
}

void insertionSortByKey(std::vector<FaceCrossing>& v)
{
    // The strict comparison keeps crossings with equal keys in loop order.
    for (size_t i = 1; i < v.size(); ++i) {
        FaceCrossing x = v[i];
        size_t j = i;
        while (j > 0 && x.key < v[j - 1].key) {
            v[j] = v[j - 1];
            --j;
        }
        v[j] = x;
    }
}

bool CrossingTable::pairCrossings(std::vector<FaceCrossing>& up, std::vector<FaceCrossing>& down,
                                  std::vector<Segment>& segments)
{
    const size_t m = up.size();
    if (m == 0)
        return true;
    if (m == 1) {
        segments.push_back({down[0].id, up[0].id});
        return true;
    }
    // The sum points along the section line from the ups towards the downs, so sorting both lists
    // along it matches neighbours. With ups at x = 0 and 3 and downs at 1 and 5, g is 3 along x
    // and the segments are 1 to 0 and 5 to 3. A zero sum gives no direction to sort by. Both lists
    // must be equally long, as faceCrossings() ensures when it returns true.
    Vector3 g(0, 0, 0);
    for (size_t k = 0; k < m; ++k)
        g += point(down[k].id) - point(up[k].id);
    if (g.x == 0.0 && g.y == 0.0 && g.z == 0.0)
        return false;
    for (auto& c : up)
        c.key = point(c.id) * g;
    for (auto& c : down)
        c.key = point(c.id) * g;
    insertionSortByKey(up);
    insertionSortByKey(down);
    for (size_t k = 0; k < m; ++k)
        segments.push_back({down[k].id, up[k].id});
    return true;
}

namespace {

struct OpenChain {
    std::deque<Segment> segs;
    std::uint64_t seq;
};
using ChainIt = std::list<OpenChain>::iterator;

// Open chains by the identity at their start or end; the earliest chain wins.
class EndIndex {
public:
    void add(unsigned id, ChainIt c) { map_[id].push_back(c); }
    void remove(unsigned id, ChainIt c)
    {
        auto found = map_.find(id);
        if (found == map_.end())
            return;
        auto& v = found->second;
        // The chain must still be listed under this id, so callers remove it before they change
        // that end and add it again after. Emptied lists are erased, which lets first() take
        // front() unchecked.
        v.erase(std::find(v.begin(), v.end(), c));
        if (v.empty())
            map_.erase(found);
    }
    bool first(unsigned id, ChainIt& out) const
    {
        auto found = map_.find(id);
        if (found == map_.end())
            return false;
        out = found->second.front();
        // List order is not age order, since a chain is added anew whenever its end moves; hence
        // the search for the lowest seq.
        for (ChainIt c : found->second)
            if (c->seq < out->seq)
                out = c;
        return true;
    }

private:
    std::unordered_map<unsigned, std::vector<ChainIt>> map_;
};

}  // namespace

void chainSegments(std::vector<Segment>& segments, std::vector<Chain>& closed)
{
    std::list<Segment> S(segments.begin(), segments.end());
    segments.clear();
    auto cur = S.begin();
    std::list<OpenChain> L;
    std::list<Chain> O;
    auto oCur = O.end();
    EndIndex starts, ends;
    std::uint64_t seq = 0;

    auto removeCurrent = [&]() {
        Segment s = *cur;
        cur = S.erase(cur);
        // Past the last segment the walk steps back to the new last one, so segments put in at the
        // front are still reached.
        if (cur == S.end() && !S.empty())
            cur = std::prev(S.end());
        return s;
    };
    auto appendClosed = [&](Chain&& c) {
        O.push_back(std::move(c));
        if (O.size() == 1)
            oCur = O.begin();
    };
    auto dropChain = [&](ChainIt c) {
        starts.remove(c->segs.front().a, c);
        ends.remove(c->segs.back().b, c);
        L.erase(c);
    };

    while (!S.empty()) {
        const Segment s = *cur;
        ChainIt C, D;
        const bool hasC = starts.first(s.b, C);
        const bool hasD = ends.first(s.a, D);
        if (hasD) {
            removeCurrent();
            ends.remove(D->segs.back().b, D);
            D->segs.push_back(s);
            ends.add(s.b, D);
            // D starts where s ends, so the whole chain is a loop. D itself is listed in starts,
            // so hasC holds in this case.
            if (hasC && D->segs.front().a == s.b) {
                Chain c(D->segs.begin(), D->segs.end());
                dropChain(D);
                oCur = oCur == O.end() ? O.insert(O.end(), std::move(c)) : O.insert(std::next(oCur), std::move(c));
                continue;
            }
            if (hasC) {
                const bool cBeforeD = C->seq < D->seq;
                // C is broken up and its segments queued again, to join D one at a time. With S
                // empty cur is at the end and must be set anew; otherwise it keeps its place.
                if (S.empty()) {
                    S.assign(C->segs.begin(), C->segs.end());
                    cur = cBeforeD ? std::prev(S.end()) : S.begin();
                } else {
                    S.insert(S.begin(), C->segs.begin(), C->segs.end());
                }
                dropChain(C);
            }
            auto& d = D->segs;
            // The new segment may close only the tail of D: 1-2, 2-3, 3-4 followed by 4-2 gives
            // the loop 2-3, 3-4, 4-2 and leaves 1-2 open. Stopping at i = 1 keeps D from becoming
            // empty.
            for (size_t i = d.size() >= 2 ? d.size() - 2 : 0; i >= 1 && i + 1 < d.size(); --i) {
                if (d[i].a != s.b)
                    continue;
                Chain c(d.begin() + i, d.end());
                ends.remove(d.back().b, D);
                d.erase(d.begin() + i, d.end());
                ends.add(d.back().b, D);
                appendClosed(std::move(c));
                break;
            }
        } else if (hasC) {
            removeCurrent();
            starts.remove(C->segs.front().a, C);
            C->segs.push_front(s);
            starts.add(s.a, C);
            auto& c = C->segs;
            // The mirror case cuts the loop off the front: 1-2 put before 2-3, 3-1, 1-5 gives 1-2,
            // 2-3, 3-1 and leaves 1-5. The last segment needs no test, as its end at s.a would
            // have made hasD true.
            for (size_t i = 1; i + 1 < c.size(); ++i) {
                if (c[i].b != s.a)
                    continue;
                Chain cut(c.begin(), c.begin() + i + 1);
                starts.remove(c.front().a, C);
                c.erase(c.begin(), c.begin() + i + 1);
                starts.add(c.front().a, C);
                appendClosed(std::move(cut));
                break;
            }
        } else {
            removeCurrent();
            L.push_back(OpenChain{{s}, seq++});
            ChainIt it = std::prev(L.end());
            starts.add(s.a, it);
            ends.add(s.b, it);
        }
    }
    // Chains still open in L are dropped; the loops are appended to what closed already holds.
    for (auto& c : O)
        closed.push_back(std::move(c));
}

}  // namespace solids
}  // namespace vel
