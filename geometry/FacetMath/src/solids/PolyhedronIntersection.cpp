// Intersection of two polyhedra, face by face: every face of one solid is clipped in
// its own plane by the other solid's section by that plane; faces of the two passes
// lying in one plane with the same outward side are merged; the vertexes are welded and
// the loops written, as 16-bit indices go, into the repair that pairs and cleans them.
// The work is a state advanced one step at a time (solids/IntersectionState.h).
#include "FacetMath/solids/PolyhedronIntersection.h"

#include "FacetMath/planar/SegmentContours.h"
#include "frame/ExactOrientation.h"
#include "solids/PolyhedronRepair.h"
#include "solids/CoplanarMerge.h"
#include "solids/IntersectionState.h"
#include "solids/PointWeld.h"
#include "solids/SectionChains.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

namespace vel {
namespace {

using intersection::cEps;
using intersection::contourOf;
using intersection::findRoot;
using intersection::Gran;
using intersection::granFrom;
using intersection::Projection;
using intersection::WorkSolid;

// From this many faces in the two solids together the face boxes are searched through trees.
constexpr std::size_t cTreeFaces = 32768;
// Up to this many pairs of faces of the two solids the boxes are searched without trees.
constexpr double cSearchedPairs = 1e6;

// A segment from a to b, taken from the pool of spare ones (a new one when it is empty):
// the face-by-face work makes and drops segments by the thousand.
Otrezok* takeSegment(OList& pool, const Vector2& a, const Vector2& b)
{
    Otrezok* s = static_cast<Otrezok*>(pool.first);
    if (!s)
        return new Otrezok(a, b);
    pool.current = s;
    pool.removeCurrent();
    s->a = a;
    s->b = b;
    s->id = SL::KelpItem::cNoId;
    return s;
}

// Every segment of the list back into the pool, which keeps a bounded number: the
// contour routines make segments of their own, which would otherwise pile up there.
void giveSegments(OList& list, OList& pool)
{
    constexpr int cSpares = 4096;
    if (pool.count + list.count <= cSpares)
        list.moveAllToFront(pool);
    else
        list.clear();
}

// The face F as a closed contour in the projection of its plane, segment j from vertex
// F[j] to F[j + 1], in segments from the pool.
void facePolygon(const WorkSolid::Loop& F, const Vector3* vertexes, const Projection& pr, OList& pool, OList& out)
{
    for (unsigned j = 0; j < F.count; ++j)
        out.append(takeSegment(pool, pr(vertexes[F.index[j]]), pr(vertexes[F.index[(j + 1) % F.count]])));
}

// The split of a node of the box trees: the items order[begin, end) parted along the
// axis of the widest spread of their centres, the lower part first; the place of the cut.
unsigned splitAtMedian(std::vector<unsigned>& order, unsigned begin, unsigned end, const std::vector<Vector3>& centres)
{
    Vector3 clo = centres[order[begin]], chi = clo;
    for (unsigned i = begin + 1; i < end; ++i) {
        const Vector3& c = centres[order[i]];
        clo = Vector3(std::min(clo.x, c.x), std::min(clo.y, c.y), std::min(clo.z, c.z));
        chi = Vector3(std::max(chi.x, c.x), std::max(chi.y, c.y), std::max(chi.z, c.z));
    }
    const Vector3 size = chi - clo;
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
    auto key = [&](unsigned i) {
        const Vector3& c = centres[i];
        return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
    };
    // The middle of the spread parts them in one sweep; where that leaves one side with
    // less than an eighth, the median does.
    const double middle = axis == 0 ? (clo.x + chi.x) / 2 : axis == 1 ? (clo.y + chi.y) / 2 : (clo.z + chi.z) / 2;
    const unsigned cut = unsigned(
        std::partition(order.begin() + begin, order.begin() + end, [&](unsigned i) { return key(i) < middle; }) -
        order.begin());
    const unsigned least = (end - begin) / 8;
    if (cut - begin >= least && end - cut >= least && cut > begin && cut < end)
        return cut;
    const unsigned half = begin + (end - begin) / 2;
    std::nth_element(order.begin() + begin, order.begin() + half, order.begin() + end,
                     [&](unsigned a, unsigned b) { return key(a) < key(b); });
    return half;
}

// The edges of a solid in a bounding-box tree, so that the edges a plane meets (or
// comes within 1e-9 of) are found without visiting every edge. The faces flagged and
// their order are those of a scan over all edges. The leaves hold their edges' ends and
// faces, and each face its normal and corners, side by side: a section reads them in
// order instead of following the indices into the solid's arrays.
class SectionFinder {
public:
    // With many true the sections are known to be many: the tree is built at the first.
    SectionFinder(const WorkSolid& S, bool many) : S_(S), faceBits_((S.nFaces + 63) / 64, 0)
    {
        if (many)
            sections_ = cScans;
        for (unsigned e = 0; e < S.nEdges; ++e)
            if (S.edges[e].vertex0 < S.nVertexes && S.edges[e].vertex1 < S.nVertexes)
                order_.push_back(e);
        takeEdgeEnds();
        // Room for every face to be flagged at once.
        flagged_.resize(S.nFaces);
        // Each face's normal and loop length, then its corners.
        faceAt_.reserve(S.nFaces);
        std::size_t slots = 1;
        for (unsigned f = 0; f < S.nFaces; ++f)
            slots += (S.faces[f].count + 2) / 2 * 2;
        corners_.reserve(slots);
        // The records on lines of their own: the array is never grown after.
        if (reinterpret_cast<std::uintptr_t>(corners_.data()) % 64)
            corners_.push_back(Corner{Vector3(), 0, false});
        for (unsigned f = 0; f < S.nFaces; ++f) {
            const WorkSolid::Loop& face = S.faces[f];
            faceAt_.push_back(unsigned(corners_.size()));
            corners_.push_back(Corner{face.plane.norm, face.count, true});
            for (unsigned j = 0; j < face.count; ++j) {
                const unsigned v = face.index[j];
                corners_.push_back(Corner{v < S.nVertexes ? S.vertexes[v] : Vector3(), 0, v < S.nVertexes});
            }
            if (face.count % 2 == 0)
                corners_.push_back(Corner{Vector3(), 0, false});
        }
    }

    // The section of S by the plane as directed 2D segments in the plane's projection.
    // The first few sections scan every edge; the tree is built for the sections after,
    // when it pays.
    void solidSection(const Plane3& P, OList& pool, OList& out)
    {
        plane_ = &P;
        std::size_t flagged = 0;
        lowWord_ = faceBits_.size();
        highWord_ = 0;
        if (sections_++ < cScans) {
            for (const EdgeEnds& edge : leafEdges_)
                flag(edge);
        } else {
            if (nodes_.empty() && !order_.empty())
                buildTree();
            if (!nodes_.empty())
                query(0);
        }
        // The faces flagged, from the last down.
        for (std::size_t w = faceBits_.empty() ? 0 : highWord_ + 1; w-- > lowWord_;) {
            std::uint64_t bits = faceBits_[w];
            faceBits_[w] = 0;
            while (bits) {
                const unsigned b = 63u - unsigned(__builtin_clzll(bits));
                flagged_[flagged++] = unsigned(w * 64 + b);
                bits &= ~(std::uint64_t(1) << b);
            }
        }
        const Projection pr(P.norm);
        // The faces lie anywhere in memory: each is fetched a few faces ahead.
        constexpr std::size_t cAhead = 6;
        for (std::size_t i = 0; i < std::min(cAhead, flagged); ++i)
            __builtin_prefetch(&corners_[faceAt_[flagged_[i]]]);
        for (std::size_t i = 0; i < flagged; ++i) {
            if (i + cAhead < flagged) {
                const Corner* ahead = &corners_[faceAt_[flagged_[i + cAhead]]];
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 2);
            }
            const Corner* face = &corners_[faceAt_[flagged_[i]]];
            const Vector3 w = P.norm % face->p;
            if (std::fabs(w.x) < cEps && std::fabs(w.y) < cEps && std::fabs(w.z) < cEps)
                continue;
            faceChords(face + 1, face->count, pr(w), pr, pool, out);
        }
    }

private:
    struct alignas(64) Node {  // one cache line each
        Vector3 centre, half;
        unsigned begin, end;  // edges of a leaf
        unsigned left = 0, right = 0;
    };
    struct EdgeEnds {
        Vector3 p0, p1;
        unsigned face0, face1;
    };
    // A face's first slot holds its normal and loop length; each corner after, its point
    // and whether the loop entry names a vertex of the solid.
    // Two slots fill a cache line, and a face's slots start on a line of their own: a
    // triangle's four take two lines instead of three.
    struct alignas(32) Corner {
        Vector3 p;
        unsigned count;
        bool valid;
    };

    // The chords of one face in the plane, ordered along dir and paired, in segments from
    // the pool: the section of the loop p -> q by the plane, a vertex on the plane counted
    // once where the loop passes through it.
    void faceChords(const Corner* c, unsigned k, const Vector2& dir, const Projection& pr, OList& pool, OList& out)
    {
        if (k < 2)
            return;
        // At most one point an edge: the list is kept in place, without reallocation.
        if (points_.size() < k)
            points_.resize(k);
        std::size_t n = 0;
        for (unsigned j = 0; j < k; ++j) {
            const Corner &cp = c[j], &cq = c[(j + 1) % k];
            if (!cp.valid || !cq.valid)
                continue;
            const double sp = plane_->value(cp.p), sq = plane_->value(cq.p);
            if ((sp > cEps && sq > cEps) || (sp < -cEps && sq < -cEps))
                continue;
            Vector3 point;
            if (std::fabs(sp) < cEps) {
                if (std::fabs(sq) < cEps || sp < sq)
                    continue;
                point = cp.p;
            } else if (std::fabs(sq) < cEps) {
                if (sq < sp)
                    continue;
                point = cq.p;
            } else {
                const double t = sp / (sp - sq);
                const Vector3 &a = cp.p, &b = cq.p;
                point = Vector3(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
            }
            const Vector2 pt = pr(point);
            std::size_t at = 0;
            while (at < n && !((pt - points_[at]) * dir < 0))
                ++at;
            for (std::size_t m = n; m > at; --m)
                points_[m] = points_[m - 1];
            points_[at] = pt;
            ++n;
        }
        for (std::size_t i = 0; i + 1 < n; i += 2) {
            const Vector2 &a = points_[i], &b = points_[i + 1];
            if (std::fabs(a.x - b.x) < cEps && std::fabs(a.y - b.y) < cEps)
                continue;
            out.append(takeSegment(pool, a, b));
        }
    }

    // The ends and faces of the edges, in the order of order_.
    void takeEdgeEnds()
    {
        leafEdges_.clear();
        leafEdges_.reserve(order_.size());
        for (unsigned e : order_) {
            const LegacyEdge& edge = S_.edges[e];
            leafEdges_.push_back(
                EdgeEnds{S_.vertexes[edge.vertex0], S_.vertexes[edge.vertex1], edge.face0, edge.face1});
        }
    }

    // The tree, built once the scans have cost more than it: the edges in the order of
    // its leaves.
    void buildTree()
    {
        centres_.resize(S_.nEdges);
        for (unsigned e : order_)
            centres_[e] = S_.vertexes[S_.edges[e].vertex0] + S_.vertexes[S_.edges[e].vertex1];
        build(0, unsigned(order_.size()));
        std::vector<Vector3>().swap(centres_);
        // Half sides a little generous, for the rounding of the centre.
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            const Vector3 &lo = bounds_[i].first, &hi = bounds_[i].second;
            Node& n = nodes_[i];
            n.centre = (lo + hi) * 0.5;
            n.half = (hi - lo) * (0.5 * (1 + 1e-12));
            reach_ = Vector3(std::max(reach_.x, std::fabs(n.centre.x) + n.half.x),
                             std::max(reach_.y, std::fabs(n.centre.y) + n.half.y),
                             std::max(reach_.z, std::fabs(n.centre.z) + n.half.z));
        }
        std::vector<std::pair<Vector3, Vector3>>().swap(bounds_);
        takeEdgeEnds();
        std::vector<unsigned>().swap(order_);
    }

    // Leaves take their boxes from their edges, inner nodes from their children; the
    // split follows the spread of the edge midpoints.
    unsigned build(unsigned begin, unsigned end)
    {
        Node n;
        n.begin = begin;
        n.end = end;
        const unsigned at = unsigned(nodes_.size());
        nodes_.push_back(n);
        bounds_.emplace_back();
        if (end - begin <= 8) {
            Vector3 lo = S_.vertexes[S_.edges[order_[begin]].vertex0], hi = lo;
            for (unsigned i = begin; i < end; ++i)
                for (unsigned v : {S_.edges[order_[i]].vertex0, S_.edges[order_[i]].vertex1}) {
                    const Vector3& p = S_.vertexes[v];
                    lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                    hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
                }
            bounds_[at] = {lo, hi};
            return at;
        }
        const unsigned half = splitAtMedian(order_, begin, end, centres_);
        const unsigned l = build(begin, half), r = build(half, end);
        const Vector3 &Llo = bounds_[l].first, &Lhi = bounds_[l].second;
        const Vector3 &Rlo = bounds_[r].first, &Rhi = bounds_[r].second;
        bounds_[at] = {Vector3(std::min(Llo.x, Rlo.x), std::min(Llo.y, Rlo.y), std::min(Llo.z, Rlo.z)),
                       Vector3(std::max(Lhi.x, Rhi.x), std::max(Lhi.y, Rhi.y), std::max(Lhi.z, Rhi.z))};
        nodes_[at].left = l;
        nodes_[at].right = r;
        return at;
    }

    // The leaves whose boxes the plane meets or comes within 1e-9 of, their edges flagged.
    // A box meets the plane where the value at its centre is within the value's spread
    // over the box, |n.x| h.x + |n.y| h.y + |n.z| h.z, for its half sides h.
    void query(unsigned root)
    {
        const Vector3& N = plane_->norm;
        const double ax = std::fabs(N.x), ay = std::fabs(N.y), az = std::fabs(N.z), d = plane_->dist;
        // A margin for the rounding of the vertex values, which are summed differently: the
        // largest any node asks for, which no node's own exceeds, so that no node the plane
        // comes near is passed over.
        const double slack = 1e-12 * (std::fabs(d) + ax * reach_.x + ay * reach_.y + az * reach_.z);
        unsigned stack[128];
        unsigned depth = 0;
        stack[depth++] = root;
        while (depth) {
            const Node& n = nodes_[stack[--depth]];
            const double v = N.x * n.centre.x + N.y * n.centre.y + N.z * n.centre.z + d;
            const double spread = ax * n.half.x + ay * n.half.y + az * n.half.z;
            if (std::fabs(v) > spread + cEps + slack)
                continue;
            if (n.left == 0) {
                for (unsigned k = n.begin; k < n.end; ++k)
                    flag(leafEdges_[k]);
                continue;
            }
            __builtin_prefetch(&nodes_[n.left]);
            __builtin_prefetch(&nodes_[n.right]);
            stack[depth++] = n.right;
            stack[depth++] = n.left;
        }
    }

    // The faces of an edge the plane meets or comes within 1e-9 of, each face once.
    void flag(const EdgeEnds& edge)
    {
        const double s0 = plane_->value(edge.p0), s1 = plane_->value(edge.p1);
        if (s0 * s1 <= 0 || std::fabs(s0) < cEps || std::fabs(s1) < cEps)
            for (unsigned f : {edge.face0, edge.face1})
                if (f < S_.nFaces) {
                    const std::size_t w = f / 64;
                    faceBits_[w] |= std::uint64_t(1) << (f % 64);
                    lowWord_ = std::min(lowWord_, w);
                    highWord_ = std::max(highWord_, w);
                }
    }

    static constexpr unsigned cScans = 16;

    const WorkSolid& S_;
    // The faces flagged by the section under way, one bit each, in the words from
    // lowWord_ to highWord_.
    std::vector<std::uint64_t> faceBits_;
    std::size_t lowWord_ = 0, highWord_ = 0;
    unsigned sections_ = 0;
    std::vector<Vector2> points_;
    const Plane3* plane_ = nullptr;
    std::vector<unsigned> order_, flagged_;            // order_ until the tree is built
    std::vector<Vector3> centres_;                     // while building
    std::vector<std::pair<Vector3, Vector3>> bounds_;  // while building
    std::vector<Node> nodes_;
    Vector3 reach_{0, 0, 0};  // the largest |centre| + half of the nodes, axis by axis
    std::vector<EdgeEnds> leafEdges_;
    std::vector<unsigned> faceAt_;
    std::vector<Corner> corners_;
};

// Boxes of the faces of a solid in a tree, to tell which faces of the other solid come
// near its surface at all.
class FaceBoxTree {
public:
    // With deep false the boxes stay in one leaf, searched box by box: for a pair of
    // solids whose faces multiply to few pairs that is quicker than building the tree.
    explicit FaceBoxTree(const WorkSolid& S, bool deep = true)
    {
        for (unsigned f = 0; f < S.nFaces; ++f) {
            const WorkSolid::Loop& face = S.faces[f];
            Box b{Vector3(1e300, 1e300, 1e300), Vector3(-1e300, -1e300, -1e300)};
            bool any = false;
            for (unsigned j = 0; j < face.count; ++j)
                if (face.index[j] < S.nVertexes) {
                    b.grow(S.vertexes[face.index[j]]);
                    any = true;
                }
            if (any) {
                boxes_.push_back(b);
                faceOf_.push_back(f);
            }
        }
        order_.resize(boxes_.size());
        centres_.resize(boxes_.size());
        for (unsigned i = 0; i < order_.size(); ++i) {
            order_[i] = i;
            centres_[i] = boxes_[i].lo + boxes_[i].hi;
        }
        if (!boxes_.empty())
            build(0, unsigned(boxes_.size()), deep ? cLeaf : unsigned(boxes_.size()));
        std::vector<Vector3>().swap(centres_);
        for (unsigned i = 0; i < nodes_.size(); ++i)
            if (nodes_[i].left == 0)
                leaves_.push_back(i);
    }

    // The leaves by number: each one's box and its faces.
    unsigned leafCount() const { return unsigned(leaves_.size()); }
    void leaf(unsigned i, Vector3& lo, Vector3& hi, std::vector<unsigned>& faces) const
    {
        const Node& n = nodes_[leaves_[i]];
        lo = n.box.lo;
        hi = n.box.hi;
        faces.clear();
        for (unsigned j = n.begin; j < n.end; ++j)
            faces.push_back(faceOf_[order_[j]]);
    }

    // The boxes that come within margin of [lo, hi] into found, as (box, face) numbers;
    // boxOverlaps tells which of them come within margin of a box inside it.
    void near(const Vector3& lo, const Vector3& hi, double margin,
              std::vector<std::pair<unsigned, unsigned>>& found) const
    {
        found.clear();
        search([&](const Box& b) { return b.overlaps(lo, hi, margin); },
               [&](unsigned i, unsigned f) { found.emplace_back(i, f); });
    }
    bool boxOverlaps(unsigned i, const Vector3& lo, const Vector3& hi, double margin) const
    {
        return boxes_[i].overlaps(lo, hi, margin);
    }

    // visit(face) for every face whose box meets [lo, hi].
    template <class Visit>
    void forEach(const Vector3& lo, const Vector3& hi, Visit visit) const
    {
        search([&](const Box& b) { return b.overlaps(lo, hi, 0); }, visit);
    }

    // visit(face) for every face whose box, widened by margin, the segment p-q meets.
    template <class Visit>
    void forEachOnSegment(const Vector3& p, const Vector3& q, double margin, Visit visit) const
    {
        const double from[3] = {p.x, p.y, p.z}, step[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
        search(
            [&](const Box& b) {
                const double lo[3] = {b.lo.x - margin, b.lo.y - margin, b.lo.z - margin};
                const double hi[3] = {b.hi.x + margin, b.hi.y + margin, b.hi.z + margin};
                double t0 = 0, t1 = 1;
                for (int k = 0; k < 3 && t0 <= t1; ++k) {
                    if (step[k] == 0) {
                        if (from[k] < lo[k] || from[k] > hi[k])
                            return false;
                        continue;
                    }
                    double a = (lo[k] - from[k]) / step[k], c = (hi[k] - from[k]) / step[k];
                    if (a > c)
                        std::swap(a, c);
                    t0 = std::max(t0, a);
                    t1 = std::min(t1, c);
                }
                return t0 <= t1;
            },
            visit);
    }

private:
    struct Box {
        Vector3 lo, hi;
        void grow(const Vector3& p)
        {
            lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        bool overlaps(const Vector3& l, const Vector3& h, double m) const
        {
            return lo.x <= h.x + m && l.x <= hi.x + m && lo.y <= h.y + m && l.y <= hi.y + m && lo.z <= h.z + m &&
                   l.z <= hi.z + m;
        }
    };
    struct alignas(64) Node {  // one cache line each
        Box box;
        unsigned begin, end;
        unsigned left = 0, right = 0;
    };

    // Leaves take their boxes from their faces, inner nodes from their children; the
    // split follows the spread of the box centres, which every level reads only once.
    unsigned build(unsigned begin, unsigned end, unsigned leaf)
    {
        Node n;
        n.begin = begin;
        n.end = end;
        const unsigned at = unsigned(nodes_.size());
        nodes_.push_back(n);
        if (end - begin <= leaf) {
            Box box = boxes_[order_[begin]];
            for (unsigned i = begin + 1; i < end; ++i) {
                box.grow(boxes_[order_[i]].lo);
                box.grow(boxes_[order_[i]].hi);
            }
            nodes_[at].box = box;
            return at;
        }
        const unsigned half = splitAtMedian(order_, begin, end, centres_);
        const unsigned l = build(begin, half, leaf), r = build(half, end, leaf);
        Box box = nodes_[l].box;
        box.grow(nodes_[r].box.lo);
        box.grow(nodes_[r].box.hi);
        nodes_[at].box = box;
        nodes_[at].left = l;
        nodes_[at].right = r;
        return at;
    }

    // visit(face), or visit(box, face), for every box accept() takes whose nodes it takes.
    template <class Accept, class Visit>
    void search(Accept accept, Visit visit) const
    {
        if (nodes_.empty())
            return;
        unsigned stack[128];
        unsigned depth = 0;
        stack[depth++] = 0;
        while (depth) {
            const Node& n = nodes_[stack[--depth]];
            if (!accept(n.box))
                continue;
            if (n.left == 0) {
                for (unsigned i = n.begin; i < n.end; ++i)
                    if (accept(boxes_[order_[i]])) {
                        if constexpr (std::is_invocable_v<Visit, unsigned, unsigned>)
                            visit(order_[i], faceOf_[order_[i]]);
                        else
                            visit(faceOf_[order_[i]]);
                    }
                continue;
            }
            stack[depth++] = n.left;
            stack[depth++] = n.right;
        }
    }

    static constexpr unsigned cLeaf = 8;

    std::vector<Box> boxes_;
    std::vector<Vector3> centres_;  // while building
    std::vector<unsigned> faceOf_;
    std::vector<unsigned> order_;
    std::vector<Node> nodes_;
    std::vector<unsigned> leaves_;
};

double segmentPointDistance(const Vector2& a, const Vector2& b, const Vector2& p)
{
    const Vector2 d = b - a;
    const double L = d.qmod();
    double t = L > 0 ? ((p - a) * d) / L : 0;
    t = std::min(1.0, std::max(0.0, t));
    return (a + d * t - p).length();
}

// Whether the segment a-b comes within margin of the closed polygon (inside or near
// its boundary).
bool segmentNearPolygon(const Vector2& a, const Vector2& b, const std::vector<Vector2>& poly, double margin)
{
    const std::size_t n = poly.size();
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2& p = poly[i];
        const Vector2& q = poly[(i + 1) % n];
        if ((p.y > a.y) != (q.y > a.y) && a.x < p.x + (a.y - p.y) * (q.x - p.x) / (q.y - p.y))
            inside = !inside;
        const double d1 = (b - a) % (p - a), d2 = (b - a) % (q - a);
        const double d3 = (q - p) % (a - p), d4 = (q - p) % (b - p);
        if (((d1 <= 0 && d2 >= 0) || (d1 >= 0 && d2 <= 0)) && ((d3 <= 0 && d4 >= 0) || (d3 >= 0 && d4 <= 0)))
            return true;
        if (std::min({segmentPointDistance(a, b, p), segmentPointDistance(a, b, q), segmentPointDistance(p, q, a),
                      segmentPointDistance(p, q, b)}) <= margin)
            return true;
    }
    return inside;
}

// A plane by the bits of its numbers.
using PlaneKey = std::array<std::uint64_t, 4>;

PlaneKey keyOf(const Plane3& P)
{
    const double v[4] = {P.norm.x, P.norm.y, P.norm.z, P.dist};
    PlaneKey key;
    std::memcpy(key.data(), v, sizeof v);
    return key;
}

// The section of the other solid by one plane and its contours, each counter-clockwise
// (reversed when it ran clockwise) with its box.
struct PlaneSection {
    OList raw;
    std::vector<std::unique_ptr<OList>> contours;
    std::vector<char> reversed;
    std::vector<Vector2> lo, hi;
    bool sectioned = false, chained = false;
    unsigned uses = 0;

    // Chains the segments of source, which it consumes, with chains (which keeps its
    // room for the next section); false when a chain did not close on itself.
    bool chain(OList& source, SectionChains& chains)
    {
        chains.start(source);
        while (source.first) {
            auto contour = std::make_unique<OList>();
            chains.next(*contour);
            if (!contour->first)
                continue;
            // Its area and its box in one walk (reversing leaves the box as it is).
            double A = 0;
            Vector2 l = static_cast<const Otrezok*>(contour->first)->a, h = l;
            for (const SL::KelpItem* it = contour->first; it; it = it->next) {
                const Otrezok* s = static_cast<const Otrezok*>(it);
                A += s->a.x * s->b.y - s->a.y * s->b.x;
                for (const Vector2& p : {s->a, s->b}) {
                    l = Vector2(std::min(l.x, p.x), std::min(l.y, p.y));
                    h = Vector2(std::max(h.x, p.x), std::max(h.y, p.y));
                }
            }
            if (A < 0)
                reverseList(*contour);
            contours.push_back(std::move(contour));
            reversed.push_back(A < 0);
            lo.push_back(l);
            hi.push_back(h);
        }
        chained = true;
        return chains.clean();
    }

    // Its segments back into the pool once no face needs them.
    void release(OList& pool)
    {
        giveSegments(raw, pool);
        for (const auto& contour : contours)
            giveSegments(*contour, pool);
    }

    // The boundary of the region inside the contours within the polygon (whose box is
    // [plo, phi]) into kept.
    void clip(const OList& polygon, const Vector2& plo, const Vector2& phi, OList& pool, OList& kept) const
    {
        for (size_t i = 0; i < contours.size(); ++i) {
            // A contour whose box is apart from the polygon's box clips nothing of it: every
            // segment of each lies beyond the other's box.
            if (hi[i].x < plo.x || phi.x < lo[i].x || hi[i].y < plo.y || phi.y < lo[i].y)
                continue;
            OList piece;
            intersectContours(*contours[i], polygon, piece);
            if (reversed[i])
                reverseList(piece);
            addCancelling(kept, piece);
            giveSegments(piece, pool);
        }
    }
};

// The cut of the faces of `current` by the solid `other`, one face at a time. Only faces
// near the other surface need its section: the others lie wholly inside or outside, the
// same for every face reached from them without coming near, so one face of each such
// group decides.
class CutPass {
public:
    // The segments the pass makes are taken from the pool and given back to it.
    CutPass(const WorkSolid& current_, const WorkSolid& other_, const FaceBoxTree& currentTree, const FaceBoxTree& tree,
            OList& pool_)
        : current(current_), other(other_), pool(pool_)
    {
        double extent = 0;
        for (unsigned v = 0; v < current.nVertexes; ++v)
            extent = std::max({extent, std::fabs(current.vertexes[v].x), std::fabs(current.vertexes[v].y),
                               std::fabs(current.vertexes[v].z)});
        // Generous: a face wrongly called near only takes the full path.
        const double margin = 1e-6 * (1 + extent);
        nearFace.assign(current.nFaces, 1);
        // Near when the section of a face of other by this face's plane comes within the
        // margin of the face itself (in the plane's projection, which only shortens). The
        // faces of other whose boxes come near a leaf of current's tree are found once for
        // all the faces of the leaf.
        {
            std::vector<std::pair<unsigned, unsigned>> candidates;
            std::vector<unsigned> leafFaces;
            std::vector<Vector2> polygon;
            for (unsigned l = 0; l != currentTree.leafCount(); ++l) {
                Vector3 leafLo, leafHi;
                currentTree.leaf(l, leafLo, leafHi, leafFaces);
                tree.near(leafLo, leafHi, margin, candidates);
                for (unsigned c = 0; c < leafFaces.size(); ++c) {
                    const unsigned k = leafFaces[c];
                    const WorkSolid::Loop& F = current.faces[k];
                    if (F.count < 2)
                        continue;
                    Vector3 lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
                    bool inRange = true;
                    for (unsigned j = 0; j < F.count && inRange; ++j) {
                        inRange = F.index[j] < current.nVertexes;
                        if (!inRange)
                            break;
                        const Vector3& p = current.vertexes[F.index[j]];
                        lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                        hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
                    }
                    if (!inRange)
                        continue;
                    const Plane3& P = F.plane;
                    const Projection pr(P.norm);
                    // The face in the plane's projection, made when a chord first needs it.
                    polygon.clear();
                    auto facePolygon = [&]() -> const std::vector<Vector2>& {
                        if (polygon.empty())
                            for (unsigned j = 0; j < F.count; ++j)
                                polygon.push_back(pr(current.vertexes[F.index[j]]));
                        return polygon;
                    };
                    auto test = [&](unsigned g) {
                        const WorkSolid::Loop& G = other.faces[g];
                        Vector3 clo(1e300, 1e300, 1e300), chi(-1e300, -1e300, -1e300);
                        Vector3 chord[2];
                        unsigned points = 0;
                        bool touching = false;
                        auto take = [&](const Vector3& p) {
                            clo = Vector3(std::min(clo.x, p.x), std::min(clo.y, p.y), std::min(clo.z, p.z));
                            chi = Vector3(std::max(chi.x, p.x), std::max(chi.y, p.y), std::max(chi.z, p.z));
                            if (points < 2)
                                chord[points] = p;
                            ++points;
                        };
                        for (unsigned j = 0; j < G.count; ++j) {
                            const unsigned p = G.index[j], q = G.index[(j + 1) % G.count];
                            if (p >= other.nVertexes || q >= other.nVertexes)
                                return true;
                            const double sp = P.value(other.vertexes[p]), sq = P.value(other.vertexes[q]);
                            if (std::fabs(sp) <= margin) {
                                take(other.vertexes[p]);
                                touching = true;
                            }
                            if ((sp < -margin && sq > margin) || (sp > margin && sq < -margin)) {
                                const double t = sp / (sp - sq);
                                take(other.vertexes[p] + (other.vertexes[q] - other.vertexes[p]) * t);
                            }
                        }
                        if (!(clo.x <= hi.x + margin && lo.x <= chi.x + margin && clo.y <= hi.y + margin &&
                              lo.y <= chi.y + margin && clo.z <= hi.z + margin && lo.z <= chi.z + margin))
                            return false;
                        // A vertex on the plane or a face of other crossing it more than once: the box
                        // test decides.
                        if (touching || points != 2)
                            return true;
                        return segmentNearPolygon(pr(chord[0]), pr(chord[1]), facePolygon(), margin);
                    };
                    bool found = false;
                    for (const auto& box : candidates)
                        if (tree.boxOverlaps(box.first, lo, hi, margin) && test(box.second)) {
                            found = true;
                            break;
                        }
                    nearFace[k] = found;
                }
            }
        }
        parent.resize(current.nFaces);
        for (unsigned k = 0; k < current.nFaces; ++k)
            parent[k] = k;
        for (unsigned e = 0; e < current.nEdges; ++e) {
            const LegacyEdge& edge = current.edges[e];
            if (edge.face0 >= current.nFaces || edge.face1 >= current.nFaces)
                continue;
            if (nearFace[edge.face0] || nearFace[edge.face1])
                continue;
            parent[findRoot(parent, edge.face0)] = findRoot(parent, edge.face1);
        }
        inside.assign(current.nFaces, -1);

        {
            // The faces of each plane counted in an open table, twice as large as the faces.
            std::size_t size = 16;
            while (size < 2 * std::size_t(current.nFaces))
                size *= 2;
            std::vector<std::pair<PlaneKey, unsigned>> count(size, {PlaneKey{}, 0u});
            for (unsigned k = 0; k < current.nFaces; ++k) {
                const PlaneKey key = keyOf(current.faces[k].plane);
                std::uint64_t h = key[0] * 0x9E3779B97F4A7C15ull ^ key[1] * 0xC2B2AE3D27D4EB4Full ^
                                  key[2] * 0x165667B19E3779F9ull ^ key[3] * 0x27D4EB2F165667C5ull;
                std::size_t i = std::size_t(h ^ (h >> 31)) & (size - 1);
                while (count[i].second && count[i].first != key)
                    i = (i + 1) & (size - 1);
                count[i].first = key;
                ++count[i].second;
            }
            for (const auto& c : count)
                if (c.second >= 2)
                    shared[c.first].uses = c.second;
        }
        // Each face near the other surface takes a section, once for the faces of one
        // plane: with that many, the section finder builds its tree at the first.
        std::size_t near = 0, repeats = 0;
        for (unsigned k = 0; k < current.nFaces; ++k)
            near += nearFace[k] && current.faces[k].count >= 2;
        for (const auto& plane : shared)
            repeats += plane.second.uses - 1;
        manySections = near > repeats + cManySections;
    }

    // Face k cut into the faces of the result that it gives, appended to faces in order.
    void cutPhase(unsigned k, std::vector<Gran>& faces)
    {
        const WorkSolid::Loop& F = current.faces[k];
        if (F.count < 2)
            return;
        if (nearFace[k]) {
            clipFace(k, faces);
            return;
        }
        signed char& group = inside[findRoot(parent, k)];
        if (group < 0) {
            const int status = clipFace(k, faces);
            if (status != 2)
                group = static_cast<signed char>(status);
            return;
        }
        if (group == 1)
            whole(F, faces);
    }

private:
    // The full clip of one face; returns 1 when the face was kept whole without a
    // contour, 0 when it was dropped that way, 2 when it was clipped.
    int clipFace(unsigned k, std::vector<Gran>& faces)
    {
        const WorkSolid::Loop& F = current.faces[k];
        if (F.count < 2)
            return 2;
        bool inRange = true;
        for (unsigned j = 0; j < F.count; ++j)
            inRange &= F.index[j] < current.nVertexes;
        if (!inRange)
            return 2;
        const Plane3& P = F.plane;
        PlaneSection own;
        OList polygon, kept;
        const auto found = shared.find(keyOf(P));
        PlaneSection& ps = found != shared.end() ? found->second : own;
        // Frees a shared plane's section after its last face.
        auto done = [&](int status) {
            giveSegments(polygon, pool);
            if (found == shared.end())
                own.release(pool);
            else if (--found->second.uses == 0) {
                found->second.release(pool);
                shared.erase(found);
            }
            return status;
        };
        if (!ps.sectioned) {
            if (!finder)
                finder = std::make_unique<SectionFinder>(other, manySections);
            finder->solidSection(P, pool, ps.raw);
            ps.sectioned = true;
        }
        const OList& section = ps.raw;
        const Projection pr(P.norm);
        facePolygon(F, current.vertexes, pr, pool, polygon);
        // A face that no chord comes near lies wholly inside or wholly outside: a ray from
        // one of its corners decides, with no contour to build.
        Vector2 lo = pr(current.vertexes[F.index[0]]), hi = lo;
        for (unsigned j = 1; j < F.count; ++j) {
            const Vector2 q = pr(current.vertexes[F.index[j]]);
            lo = Vector2(std::min(lo.x, q.x), std::min(lo.y, q.y));
            hi = Vector2(std::max(hi.x, q.x), std::max(hi.y, q.y));
        }
        bool near = false;
        unsigned crossings = 0;
        const Vector2 q = pr(current.vertexes[F.index[0]]);
        for (const SL::KelpItem* it = section.first; it && !near; it = it->next) {
            const Otrezok* c = static_cast<const Otrezok*>(it);
            near = std::max(c->a.x, c->b.x) > lo.x - cEps && std::min(c->a.x, c->b.x) < hi.x + cEps &&
                   std::max(c->a.y, c->b.y) > lo.y - cEps && std::min(c->a.y, c->b.y) < hi.y + cEps;
            if ((c->a.y > q.y) != (c->b.y > q.y) &&
                c->a.x + (q.y - c->a.y) * (c->b.x - c->a.x) / (c->b.y - c->a.y) > q.x)
                ++crossings;
        }
        if (!near) {
            if (crossings % 2) {
                Gran g;
                g.plane = P;
                g.points.reserve(F.count);
                for (unsigned j = 0; j < F.count; ++j)
                    g.points.push_back(current.vertexes[F.index[j]]);
                faces.push_back(std::move(g));
            }
            return done(crossings % 2 ? 1 : 0);
        }
        if (!ps.chained) {
            // Chaining consumes its segments: a shared section chains a copy.
            OList copy;
            OList& work = found != shared.end() ? copy : ps.raw;
            if (&work == &copy)
                for (const SL::KelpItem* it = section.first; it; it = it->next)
                    copy.append(
                        takeSegment(pool, static_cast<const Otrezok*>(it)->a, static_cast<const Otrezok*>(it)->b));
            ps.chain(work, chains);
        }
        ps.clip(polygon, lo, hi, pool, kept);
        ZOListList contours;
        buildFaceContours(contours, kept);
        giveSegments(kept, pool);
        for (SL::KelpItem* it = contours.first; it; it = it->next) {
            faces.push_back(granFrom(*static_cast<const ZOList*>(it), P));
            giveSegments(*static_cast<ZOList*>(it), pool);
        }
        return done(2);
    }
    void whole(const WorkSolid::Loop& F, std::vector<Gran>& faces)
    {
        Gran g;
        g.plane = F.plane;
        g.points.reserve(F.count);
        for (unsigned j = 0; j < F.count; ++j)
            g.points.push_back(current.vertexes[F.index[j]]);
        faces.push_back(std::move(g));
    }

    const WorkSolid& current;
    const WorkSolid& other;
    OList& pool;
    // Built at the first full clip: a pair whose faces lie apart may need none.
    std::unique_ptr<SectionFinder> finder;
    SectionChains chains;
    std::vector<char> nearFace;
    // Whether the pass takes enough sections for the finder's tree to pay at once.
    static constexpr std::size_t cManySections = 32;
    bool manySections = false;
    std::vector<unsigned> parent;
    // Per group: -1 undecided, 0 outside, 1 inside.
    std::vector<signed char> inside;
    // Faces of current in one plane (the same bits) take the same section and chain it
    // into the same contours: a plane of two faces or more keeps them until its last face
    // has used them.
    std::map<PlaneKey, PlaneSection> shared;
};

// The faces in the order they are written. With twins the merge's list ends on the last
// face it took in, and the writing walks it backwards. Without, the parked faces were
// appended behind the first pass's faces (taken from the last one), and the list stays on
// the first of these: it is written, then the parked faces after it, then the rest of the
// first pass's faces, backwards from the end.
void writeOrder(std::vector<std::unique_ptr<Gran>>& list, std::size_t nFaces, bool twins)
{
    if (twins) {
        std::reverse(list.begin(), list.end());
        return;
    }
    if (nFaces == 0)
        return;  // the parked faces alone, the list on the last of them
    std::vector<std::unique_ptr<Gran>> order;
    order.reserve(list.size());
    order.push_back(std::move(list[nFaces - 1]));
    for (std::size_t i = list.size(); i-- > nFaces;)
        order.push_back(std::move(list[i]));
    for (std::size_t i = nFaces - 1; i-- > 0;)
        order.push_back(std::move(list[i]));
    list.swap(order);
}

// The search structures of both passes: the boxes of each solid's faces serve both, to
// find the faces of the other solid near one and the faces of the solid near the other's
// faces.
struct PassTrees {
    std::unique_ptr<FaceBoxTree> a, b;
};

}  // namespace

namespace intersection {

struct CutWork {
    PassTrees trees;
    std::unique_ptr<CutPass> pass;
};

WorkSolid::WorkSolid(const VelPolyhedron& p)
{
    toLegacy(p, copy);
    nVertexes = unsigned(copy.nVertexes);
    nEdges = unsigned(copy.nEdges);
    nFaces = unsigned(copy.nFaces);
    vertexes = copy.vertexes;
    edges = copy.edges;
    faces.reserve(nFaces);
    for (unsigned f = 0; f < nFaces; ++f)
        faces.push_back(Loop{loopLength(copy.faces[f]), copy.faces[f].loop, copy.faces[f].plane});
}

WorkSolid::~WorkSolid() { releaseWorkPolyhedron(copy); }

namespace {

// The working indices have 16 bits: cut short, larger ones would join faces to the wrong
// vertexes. Such inputs give an empty solid and a false result, as a result too large does.
bool fitsSixteenBits(const VelPolyhedron& p)
{
    const unsigned cMaxInput = 0x10000;
    return p.nVertexes <= cMaxInput && p.nFaces <= cMaxInput;
}

}  // namespace

IntersectionState::IntersectionState(const VelPolyhedron& a, const VelPolyhedron& b)
{
    fits = fitsSixteenBits(a) && fitsSixteenBits(b);
    if (!fits)
        return;
    copyA = std::make_unique<WorkSolid>(a);
    copyB = std::make_unique<WorkSolid>(b);
    current = copyB.get();
    other = copyA.get();
}

IntersectionState::~IntersectionState() { releaseWorkPolyhedron(result); }

namespace {

// Phases 1 and 3: face faceCounter of current cut by other.
void cutPhase(IntersectionState& s)
{
    CutWork& w = *s.work;
    if (s.faceCounter == 0) {
        const WorkSolid& a = *s.other;
        const WorkSolid& b = *s.current;
        if (!w.trees.a) {
            // A pair of solids with few pairs of faces, say a large solid and a box, searches
            // the boxes of the faces one by one; large pairs find them through trees.
            const std::size_t work = std::size_t(a.nFaces) + b.nFaces;
            const bool deep = work >= cTreeFaces || double(a.nFaces) * double(b.nFaces) > cSearchedPairs;
            w.trees.a = std::make_unique<FaceBoxTree>(a, deep);
            w.trees.b = std::make_unique<FaceBoxTree>(b, deep);
        }
        const bool first = s.phase == 1;
        // The tree of current is the first pass's b and the second pass's a.
        w.pass = std::make_unique<CutPass>(*s.current, *s.other, first ? *w.trees.b : *w.trees.a,
                                           first ? *w.trees.a : *w.trees.b, s.pool);
    }
    w.pass->cutPhase(s.faceCounter, s.faces);
    if (++s.faceCounter == s.current->nFaces) {
        w.pass.reset();
        s.phase = s.phase == 1 ? 2 : 4;
    }
}

// Phase 4: the faces of the two passes lying in one plane with the same outward side
// merged, and the faces put in the order they are written.
void mergeCoplanarPhase(IntersectionState& s)
{
    s.work.reset();
    if (s.faces.empty() && s.parked.empty()) {
        s.phase = 9;
        return;
    }
    // Each pass leaves its face list on its last face, and the merge walks both lists
    // from there: the result list it builds is walked from its own current face when
    // the faces are written, moving on to the next face, or back when none follows.
    const std::size_t nFaces = s.faces.size();
    std::reverse(s.faces.begin(), s.faces.end());
    std::reverse(s.parked.begin(), s.parked.end());
    bool twins = false;
    std::vector<std::unique_ptr<Gran>> merged = mergePasses(s.faces, s.parked, twins);
    writeOrder(merged, nFaces, twins);
    s.faces.clear();
    s.parked.clear();
    s.faces.reserve(merged.size());
    // The next face to write last, so that each step takes it off the end.
    for (std::size_t i = merged.size(); i-- > 0;)
        s.faces.push_back(std::move(*merged[i]));
    s.phase = 5;
}

// Phase 5: room for one record per face, and the half-edge table with a list for every
// vertex the faces can weld to.
void allocatePhase(IntersectionState& s)
{
    std::size_t corners = 0;
    for (const Gran& g : s.faces)
        corners += g.points.size();
    s.halfEdgeTable = HalfEdgeTable(corners);
    s.loops.reserve(s.faces.size());
    s.planes.reserve(s.faces.size());
    s.faceCounter = 0;
    s.phase = 6;
}

// The number of the welded vertex at p, a new one when no vertex lies within 1e-9 in
// every coordinate.
unsigned findOrAddVertex(IntersectionState& s, const Vector3& p) { return s.vertexIndex.find(p); }

// Phase 6: the next face welded and written as a loop; its record keeps an empty loop
// when fewer than two entries are left.
void emitFacePhase(IntersectionState& s)
{
    if (s.faces.empty()) {
        s.phase = 7;
        return;
    }
    Gran g = std::move(s.faces.back());
    s.faces.pop_back();
    std::vector<unsigned> loop;
    loop.reserve(g.points.size());
    for (const Vector3& p : g.points)
        loop.push_back(findOrAddVertex(s, p));
    loop = cleanLoop(std::move(loop));
    if (loop.size() < 2)
        loop.clear();
    else {
        // Numbered among the faces with a loop, as the repair takes them.
        s.halfEdgeTable.registerHalfEdges(loop.data(), loop.size(), s.halfEdgeTable.faces());
    }
    s.loops.push_back(std::move(loop));
    s.planes.push_back(g.plane);
    ++s.faceCounter;
}

// Phase 7: the welded vertexes by number.
void vertexArrayPhase(IntersectionState& s)
{
    s.vertexes = std::move(s.vertexIndex.points);
    s.vertexIndex.points.clear();
    s.phase = 8;
}

// Phase 8: pieces of the two passes meet along lines that each side may have split at
// other points, and coplanar remnants may leave gaps: the repair takes the half-edges
// left unpaired, closes and stitches them and builds the edge table; its tolerance of 0.001 collapses the tiny
// triangles left where three faces of the result almost meet in one point. A face without a loop has nothing for it.
void finishPhase(IntersectionState& s)
{
    std::vector<std::vector<unsigned>> loops;
    std::vector<Plane3> planes;
    loops.reserve(s.loops.size());
    planes.reserve(s.planes.size());
    for (std::size_t f = 0; f < s.loops.size(); ++f)
        if (!s.loops[f].empty()) {
            loops.push_back(std::move(s.loops[f]));
            planes.push_back(s.planes[f]);
        }
    s.loops.clear();
    s.planes.clear();
    s.fits = repairLoops(std::move(s.vertexes), std::move(loops), std::move(planes), s.result, 0.001, &s.halfEdgeTable);
    s.halfEdgeTable = HalfEdgeTable();
}

}  // namespace

int intersectionStep(IntersectionState& s)
{
    if (!s.current || s.current->nFaces == 0 || s.other->nFaces == 0)
        return 1;
    switch (s.phase) {
    case 1:
    case 3:
        if (!s.work)
            s.work = std::make_unique<CutWork>();
        cutPhase(s);
        return 0;
    case 2:
        s.faceCounter = 0;
        std::swap(s.faces, s.parked);
        std::swap(s.current, s.other);
        s.phase = 3;
        return 0;
    case 4:
        mergeCoplanarPhase(s);
        return 0;
    case 5:
        allocatePhase(s);
        return 0;
    case 6:
        emitFacePhase(s);
        return 0;
    case 7:
        vertexArrayPhase(s);
        return 0;
    case 8:
        finishPhase(s);
        return 1;
    default:
        return 1;
    }
}

// Drops repeated entries: an immediate repeat or a spike vanishes; a longer part
// between two visits of one vertex is set aside and used only when nothing else is left.
std::vector<unsigned> cleanLoop(std::vector<unsigned> loop)
{
    std::vector<std::vector<unsigned>> saved;
    for (;;) {
        bool changed = true;
        while (changed) {
            changed = false;
            for (size_t i = 0; i < loop.size() && !changed; ++i)
                for (size_t j = i + 1; j < loop.size(); ++j) {
                    if (loop[j] != loop[i])
                        continue;
                    if (j - i > 2)
                        saved.emplace_back(loop.begin() + long(i), loop.begin() + long(j));
                    loop.erase(loop.begin() + long(i) + 1, loop.begin() + long(j) + 1);
                    changed = true;
                    break;
                }
        }
        if (loop.size() >= 2 || saved.empty())
            return loop;
        loop = std::move(saved.back());
        saved.pop_back();
    }
}

}  // namespace intersection

bool intersectPolyhedrons(const VelPolyhedron& a, const VelPolyhedron& b, VelPolyhedron& out)
{
    // The state only reads the inputs and writes its own result, which replaces out at
    // the end: out may be one of the inputs.
    intersection::IntersectionState state(a, b);
    while (!intersection::intersectionStep(state)) {
    }
    out.clear();
    fromLegacy(state.result, out);
    // An empty solid that stands for a result too large for the working indices is no
    // answer: the caller must not take it for solids that do not overlap.
    return state.fits;
}

}  // namespace vel
