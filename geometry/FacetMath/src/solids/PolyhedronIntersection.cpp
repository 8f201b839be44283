// Intersection of two polyhedra, face by face: every face of one solid is clipped in
// its own plane by the other solid's section by that plane; faces of the two passes
// lying in one plane with the same outward side are merged; the vertexes are welded
// and the loops written with 32-bit indices.
#include "FacetMath/solids/PolyhedronIntersection.h"

#include "FacetMath/planar/SegmentContours.h"
#include "frame/ExactOrientation.h"
#include "solids/PolyhedronRepair.h"
#include "solids/CoplanarMerge.h"
#include "solids/Parallel.h"
#include "solids/PointWeld.h"
#include "solids/SectionChains.h"

#include <tbb/enumerable_thread_specific.h>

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

// From this many faces in the two solids together each face is clipped by the other
// solid's section near it; smaller pairs take the whole section by the face's plane.
constexpr std::size_t cLocalFaces = 32768;
// Up to this many pairs of faces of the two solids the boxes are searched without trees.
constexpr double cSearchedPairs = 1e6;

double doubledArea(const OList& c)
{
    double a = 0;
    for (const SL::KelpItem* it = c.first; it; it = it->next) {
        const Otrezok* s = static_cast<const Otrezok*>(it);
        a += s->a.x * s->b.y - s->a.y * s->b.x;
    }
    return a;
}

// The chords of one face of S in the plane, ordered along dir and paired.
// pts is scratch space, kept by the caller so that no face allocates its own.
void faceChords(const VelPolyhedron& S, const Face& face, const std::vector<double>& values, const Vector2& dir,
                const Projection& pr, std::vector<Vector2>& pts, OList& out)
{
    const unsigned k = face.count;
    if (k < 2)
        return;
    pts.clear();
    for (unsigned j = 0; j < k; ++j) {
        const unsigned p = face.index[j], q = face.index[(j + 1) % k];
        if (p >= S.nVertexes || q >= S.nVertexes)
            continue;
        const double sp = values[p], sq = values[q];
        if ((sp > cEps && sq > cEps) || (sp < -cEps && sq < -cEps))
            continue;
        Vector3 point;
        if (std::fabs(sp) < cEps) {
            if (std::fabs(sq) < cEps || sp < sq)
                continue;
            point = S.vertexes[p];
        } else if (std::fabs(sq) < cEps) {
            if (sq < sp)
                continue;
            point = S.vertexes[q];
        } else {
            const double t = sp / (sp - sq);
            const Vector3 &a = S.vertexes[p], &b = S.vertexes[q];
            point = Vector3(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
        }
        const Vector2 pt = pr(point);
        size_t at = 0;
        while (at < pts.size() && !((pt - pts[at]) * dir < 0))
            ++at;
        pts.insert(pts.begin() + long(at), pt);
    }
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        const Vector2 &a = pts[i], &b = pts[i + 1];
        if (std::fabs(a.x - b.x) < cEps && std::fabs(a.y - b.y) < cEps)
            continue;
        out.append(new Otrezok(a, b));
    }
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
// their order are those of a scan over all edges.
class SectionFinder {
public:
    explicit SectionFinder(const VelPolyhedron& S)
        : S_(S), values_(S.nVertexes), stamps_(S.nVertexes, 0), faceStamps_(S.nFaces, 0)
    {
        for (unsigned e = 0; e < S.nEdges; ++e)
            if (S.edges[e].vertex0 < S.nVertexes && S.edges[e].vertex1 < S.nVertexes)
                order_.push_back(e);
    }

    // The section of S by the plane as directed 2D segments in the plane's projection.
    // The first few sections scan every edge; the tree is built for the sections after,
    // when it pays.
    void section(const Plane3& P, OList& out)
    {
        ++stamp_;
        plane_ = &P;
        flagged_.clear();
        if (sections_++ < cScans) {
            for (unsigned e : order_)
                flag(S_.edges[e]);
        } else {
            if (nodes_.empty() && !order_.empty()) {
                centres_.resize(S_.nEdges);
                for (unsigned e : order_)
                    centres_[e] = S_.vertexes[S_.edges[e].vertex0] + S_.vertexes[S_.edges[e].vertex1];
                build(0, unsigned(order_.size()));
                std::vector<Vector3>().swap(centres_);
            }
            if (!nodes_.empty())
                query(0);
        }
        std::sort(flagged_.begin(), flagged_.end(), std::greater<unsigned>());
        const Projection pr(P.norm);
        for (unsigned f : flagged_) {
            const Vector3 w = P.norm % S_.faces[f].plane.norm;
            if (std::fabs(w.x) < cEps && std::fabs(w.y) < cEps && std::fabs(w.z) < cEps)
                continue;
            const Face& face = S_.faces[f];
            for (unsigned j = 0; j < face.count; ++j)
                if (face.index[j] < S_.nVertexes)
                    value(face.index[j]);
            faceChords(S_, face, values_, pr(w), pr, points_, out);
        }
    }

private:
    struct Node {
        Vector3 lo, hi;
        unsigned begin, end;  // edges of a leaf
        unsigned left = 0, right = 0;
    };

    double value(unsigned v)
    {
        if (stamps_[v] != stamp_) {
            stamps_[v] = stamp_;
            values_[v] = plane_->value(S_.vertexes[v]);
        }
        return values_[v];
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
        if (end - begin <= 8) {
            Vector3 lo = S_.vertexes[S_.edges[order_[begin]].vertex0], hi = lo;
            for (unsigned i = begin; i < end; ++i)
                for (unsigned v : {S_.edges[order_[i]].vertex0, S_.edges[order_[i]].vertex1}) {
                    const Vector3& p = S_.vertexes[v];
                    lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                    hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
                }
            nodes_[at].lo = lo;
            nodes_[at].hi = hi;
            return at;
        }
        const unsigned half = splitAtMedian(order_, begin, end, centres_);
        const unsigned l = build(begin, half), r = build(half, end);
        const Node &L = nodes_[l], &R = nodes_[r];
        nodes_[at].lo = Vector3(std::min(L.lo.x, R.lo.x), std::min(L.lo.y, R.lo.y), std::min(L.lo.z, R.lo.z));
        nodes_[at].hi = Vector3(std::max(L.hi.x, R.hi.x), std::max(L.hi.y, R.hi.y), std::max(L.hi.z, R.hi.z));
        nodes_[at].left = l;
        nodes_[at].right = r;
        return at;
    }

    void query(unsigned i)
    {
        const Node& n = nodes_[i];
        const Vector3& N = plane_->norm;
        double lo = plane_->dist, hi = plane_->dist, scale = std::fabs(plane_->dist);
        for (int k = 0; k < 3; ++k) {
            const double c = k == 0 ? N.x : k == 1 ? N.y : N.z;
            const double a = c * (k == 0 ? n.lo.x : k == 1 ? n.lo.y : n.lo.z);
            const double b = c * (k == 0 ? n.hi.x : k == 1 ? n.hi.y : n.hi.z);
            lo += std::min(a, b);
            hi += std::max(a, b);
            scale += std::max(std::fabs(a), std::fabs(b));
        }
        // A margin for the rounding of the vertex values, which are summed differently.
        const double margin = cEps + 1e-12 * scale;
        if (lo > margin || hi < -margin)
            return;
        if (n.left == 0) {
            for (unsigned k = n.begin; k < n.end; ++k)
                flag(S_.edges[order_[k]]);
            return;
        }
        query(n.left);
        query(n.right);
    }

    // The faces of an edge the plane meets or comes within 1e-9 of, each face once: the
    // sort after then meets no repeats.
    void flag(const Edge& edge)
    {
        const double s0 = value(edge.vertex0), s1 = value(edge.vertex1);
        if (s0 * s1 <= 0 || std::fabs(s0) < cEps || std::fabs(s1) < cEps)
            for (unsigned f : {edge.face0, edge.face1})
                if (f < S_.nFaces && faceStamps_[f] != stamp_) {
                    faceStamps_[f] = stamp_;
                    flagged_.push_back(f);
                }
    }

    static constexpr unsigned cScans = 16;

    const VelPolyhedron& S_;
    std::vector<double> values_;
    std::vector<unsigned> stamps_, faceStamps_;
    unsigned stamp_ = 0, sections_ = 0;
    std::vector<Vector2> points_;
    const Plane3* plane_ = nullptr;
    std::vector<unsigned> order_, flagged_;
    std::vector<Vector3> centres_;
    std::vector<Node> nodes_;
};

// Boxes of the faces of a solid in a tree, to tell which faces of the other solid come
// near its surface at all.
class FaceBoxTree {
public:
    // With deep false the boxes stay in one leaf, searched box by box: for a pair of
    // solids whose faces multiply to few pairs that is quicker than building the tree.
    explicit FaceBoxTree(const VelPolyhedron& S, bool deep = true)
    {
        for (unsigned f = 0; f < S.nFaces; ++f) {
            const Face& face = S.faces[f];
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
    struct Node {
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

// Whether a point lies inside a closed solid: the winding number of the solid's faces
// (fans of triangles) about the point, counted along a segment from the point to beyond
// the solid with exact orientation signs. A segment that passes through an edge or a
// vertex, or a point on a face's plane inside it, is tried again in another direction;
// -1 when every direction met such a case (the point lies on the surface).
class SolidSide {
public:
    SolidSide(const VelPolyhedron& S, const FaceBoxTree& tree) : S_(S), tree_(tree)
    {
        Vector3 lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
        for (unsigned v = 0; v < S.nVertexes; ++v) {
            const Vector3& p = S.vertexes[v];
            lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        if (S.nVertexes) {
            centre_ = (lo + hi) / 2;
            radius_ = (hi - lo).length();
            lo_ = lo;
            hi_ = hi;
        }
        margin_ = 1e-9 * (1 + radius_ + std::max({std::fabs(centre_.x), std::fabs(centre_.y), std::fabs(centre_.z)}));
    }

    int operator()(const Vector3& p) const
    {
        // Directions with no simple ratios, so that lattices of vertexes rarely lie on them.
        static const Vector3 directions[] = {{0.5773, 0.6129, 0.5395},   {-0.7071, 0.3119, 0.6346},
                                             {0.2113, -0.8466, 0.4886},  {-0.3321, -0.5129, -0.7917},
                                             {0.8819, -0.1553, -0.4451}, {-0.1234, 0.9311, -0.3431}};
        // The winding number is the same along every segment to a point outside that
        // meets no edge or vertex: the directions are tried by the shortest way out of
        // the solid's box, each segment ending a little beyond it, where it meets the
        // fewest faces.
        const double past = 4 * margin_ + 1e-3 * radius_;
        std::pair<double, unsigned> ways[6];
        for (unsigned i = 0; i < 6; ++i) {
            const Vector3& d = directions[i];
            double t = 1e300;
            for (int k = 0; k < 3; ++k) {
                const double dk = k == 0 ? d.x : k == 1 ? d.y : d.z, pk = k == 0 ? p.x : k == 1 ? p.y : p.z;
                const double bound = dk > 0 ? (k == 0   ? hi_.x
                                               : k == 1 ? hi_.y
                                                        : hi_.z)
                                            : (k == 0   ? lo_.x
                                               : k == 1 ? lo_.y
                                                        : lo_.z);
                t = std::min(t, (bound - pk) / dk);
            }
            ways[i] = {std::max(t, 0.0) + past, i};
        }
        std::sort(ways, ways + 6);
        for (const auto& way : ways) {
            const Vector3 q = p + directions[way.second] * way.first;
            int winding = 0;
            bool degenerate = false;
            tree_.forEachOnSegment(p, q, margin_, [&](unsigned f) {
                if (!degenerate)
                    degenerate = !crossings(S_.faces[f], p, q, winding);
            });
            if (!degenerate)
                return winding != 0 ? 1 : 0;
        }
        return -1;
    }

private:
    // Adds the signed crossings of p-q with the face's fan to winding; false when one is
    // degenerate.
    bool crossings(const Face& face, const Vector3& p, const Vector3& q, int& winding) const
    {
        for (unsigned j = 0; j < face.count; ++j)
            if (face.index[j] >= S_.nVertexes)
                return true;
        for (unsigned j = 1; j + 1 < face.count; ++j) {
            const Vector3 &a = S_.vertexes[face.index[0]], &b = S_.vertexes[face.index[j]],
                          &c = S_.vertexes[face.index[j + 1]];
            const int sp = exact::orient3(a, b, c, p), sq = exact::orient3(a, b, c, q);
            if (sp * sq > 0)
                continue;
            if (sp == 0 && sq == 0) {
                // A fan triangle of no area adds nothing; a segment in a triangle's plane may
                // run along it.
                const Vector3 n = (b - a) % (c - a);
                if (n.x == 0 && n.y == 0 && n.z == 0)
                    continue;
                return false;
            }
            const int e0 = exact::orient3(p, q, a, b), e1 = exact::orient3(p, q, b, c), e2 = exact::orient3(p, q, c, a);
            if ((e0 > 0 || e1 > 0 || e2 > 0) && (e0 < 0 || e1 < 0 || e2 < 0))
                continue;
            if (e0 == 0 || e1 == 0 || e2 == 0 || sp == 0 || sq == 0)
                return false;
            winding += sp;
        }
        return true;
    }

    const VelPolyhedron& S_;
    const FaceBoxTree& tree_;
    Vector3 centre_{0, 0, 0}, lo_{0, 0, 0}, hi_{0, 0, 0};
    double radius_ = 0, margin_ = 0;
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

    // Chains the segments of source, which it consumes; false when a chain did not close
    // on itself.
    bool chain(OList& source)
    {
        SectionChains chains(source);
        while (source.first) {
            auto contour = std::make_unique<OList>();
            chains.next(*contour);
            if (!contour->first)
                continue;
            const double A = doubledArea(*contour);
            if (A < 0)
                reverseList(*contour);
            Vector2 l = static_cast<const Otrezok*>(contour->first)->a, h = l;
            for (const SL::KelpItem* it = contour->first; it; it = it->next)
                for (const Vector2& p : {static_cast<const Otrezok*>(it)->a, static_cast<const Otrezok*>(it)->b}) {
                    l = Vector2(std::min(l.x, p.x), std::min(l.y, p.y));
                    h = Vector2(std::max(h.x, p.x), std::max(h.y, p.y));
                }
            contours.push_back(std::move(contour));
            reversed.push_back(A < 0);
            lo.push_back(l);
            hi.push_back(h);
        }
        chained = true;
        return chains.clean();
    }

    // The boundary of the region inside the contours within the polygon (whose box is
    // [plo, phi]) into kept.
    void clip(const OList& polygon, const Vector2& plo, const Vector2& phi, OList& kept) const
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
        }
    }
};

// Faces of `current` clipped by the solid `other`. Only faces near the other surface
// need its section: the others lie wholly inside or outside, the same for every face
// reached from them without coming near, so one face of each such group decides.
void cutPass(const VelPolyhedron& current, const VelPolyhedron& other, const FaceBoxTree& currentTree,
             const FaceBoxTree& tree, std::vector<Gran>& faces)
{
    // Built at the first full clip: large pairs clip most faces locally and may need none.
    std::unique_ptr<SectionFinder> finder;
    double extent = 0;
    for (unsigned v = 0; v < current.nVertexes; ++v)
        extent = std::max({extent, std::fabs(current.vertexes[v].x), std::fabs(current.vertexes[v].y),
                           std::fabs(current.vertexes[v].z)});
    // Generous: a face wrongly called near only takes the full path.
    const double margin = 1e-6 * (1 + extent);
    std::vector<char> near(current.nFaces, 1);
    // Near when the section of a face of other by this face's plane comes within the
    // margin of the face itself (in the plane's projection, which only shortens). The
    // faces of other whose boxes come near a leaf of current's tree are found once for
    // all the faces of the leaf. The leaves are tested on all cores: a face's test only
    // reads the solids.
    struct NearScratch {
        std::vector<std::pair<unsigned, unsigned>> candidates;
        std::vector<unsigned> leaf;
        std::vector<Vector2> polygon;
    };
    tbb::enumerable_thread_specific<NearScratch> nearScratch;
    solidwork::forRanges(currentTree.leafCount(), 16, [&](std::size_t begin, std::size_t end) {
        NearScratch& ws = nearScratch.local();
        std::vector<std::pair<unsigned, unsigned>>& candidates = ws.candidates;
        std::vector<Vector2>& polygon = ws.polygon;
        for (unsigned l = unsigned(begin); l != end; ++l) {
            Vector3 leafLo, leafHi;
            currentTree.leaf(l, leafLo, leafHi, ws.leaf);
            tree.near(leafLo, leafHi, margin, candidates);
            for (unsigned c = 0; c < ws.leaf.size(); ++c) {
                const unsigned k = ws.leaf[c];
                const Face& F = current.faces[k];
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
                    const Face& G = other.faces[g];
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
                near[k] = found;
            }
        }
    });
    std::vector<unsigned> parent(current.nFaces);
    for (unsigned k = 0; k < current.nFaces; ++k)
        parent[k] = k;
    for (unsigned e = 0; e < current.nEdges; ++e) {
        const Edge& edge = current.edges[e];
        if (edge.face0 >= current.nFaces || edge.face1 >= current.nFaces)
            continue;
        if (near[edge.face0] || near[edge.face1])
            continue;
        parent[findRoot(parent, edge.face0)] = findRoot(parent, edge.face1);
    }
    // Per group: -1 undecided, 0 outside, 1 inside.
    std::vector<signed char> inside(current.nFaces, -1);

    // The full clip of one face; returns 1 when the face was kept whole without a
    // contour, 0 when it was dropped that way, 2 when it was clipped.
    // Faces of current in one plane (the same bits) take the same section and chain it
    // into the same contours: a plane of two faces or more keeps them until its last face
    // has used them.
    std::map<PlaneKey, PlaneSection> shared;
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

    auto clipFace = [&](unsigned k) -> int {
        const Face& F = current.faces[k];
        if (F.count < 2)
            return 2;
        bool inRange = true;
        for (unsigned j = 0; j < F.count; ++j)
            inRange &= F.index[j] < current.nVertexes;
        if (!inRange)
            return 2;
        const Plane3& P = F.plane;
        PlaneSection own;
        const auto found = shared.find(keyOf(P));
        PlaneSection& ps = found != shared.end() ? found->second : own;
        // Frees a shared plane's section after its last face.
        auto done = [&](int status) {
            if (found != shared.end() && --found->second.uses == 0)
                shared.erase(found);
            return status;
        };
        if (!ps.sectioned) {
            if (!finder)
                finder = std::make_unique<SectionFinder>(other);
            finder->section(P, ps.raw);
            ps.sectioned = true;
        }
        const OList& section = ps.raw;
        OList polygon, kept;
        const Projection pr(P.norm);
        for (unsigned j = 0; j < F.count; ++j)
            polygon.append(
                new Otrezok(pr(current.vertexes[F.index[j]]), pr(current.vertexes[F.index[(j + 1) % F.count]])));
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
                    copy.append(new Otrezok(static_cast<const Otrezok*>(it)->a, static_cast<const Otrezok*>(it)->b));
            ps.chain(work);
        }
        ps.clip(polygon, lo, hi, kept);
        ZOListList contours;
        buildFaceContours(contours, kept);
        for (const SL::KelpItem* it = contours.first; it; it = it->next)
            faces.push_back(granFrom(*static_cast<const ZOList*>(it), P));
        return done(2);
    };
    // Large pairs: each face is clipped by the section of the other solid near it alone,
    // in a box a little wider than the face, closed along the box's sides where they lie
    // inside; a face away from the other surface is placed by a point-in-solid test. The
    // whole section by every face's plane grows with both solids, so the full clip is
    // kept for what this cannot settle.
    const bool local = std::size_t(current.nFaces) + other.nFaces >= cLocalFaces;
    const SolidSide side(other, tree);
    // What one local clip works in, one for each core.
    struct ClipScratch {
        std::vector<double> values;
        std::vector<unsigned> nearby;
        std::vector<Vector2> scratch;
    };
    auto clipLocal = [&](unsigned k, ClipScratch& ws, std::vector<Gran>& out) -> bool {
        std::vector<double>& values = ws.values;
        std::vector<unsigned>& nearby = ws.nearby;
        std::vector<Vector2>& scratch = ws.scratch;
        if (values.size() != other.nVertexes)
            values.resize(other.nVertexes);
        const Face& F = current.faces[k];
        for (unsigned j = 0; j < F.count; ++j)
            if (F.index[j] >= current.nVertexes)
                return false;
        const Plane3& P = F.plane;
        const Projection pr(P.norm);
        Vector2 lo = pr(current.vertexes[F.index[0]]), hi = lo;
        for (unsigned j = 1; j < F.count; ++j) {
            const Vector3& p = current.vertexes[F.index[j]];
            const Vector2 q = pr(p);
            lo = Vector2(std::min(lo.x, q.x), std::min(lo.y, q.y));
            hi = Vector2(std::max(hi.x, q.x), std::max(hi.y, q.y));
        }
        // The box: wider by an odd fraction, so that its sides rarely meet a vertex or run
        // along a chord, which sends the face to the full clip.
        const double size = std::max(hi.x - lo.x, hi.y - lo.y);
        const double widen = 0.0371 * size + margin;
        const Vector2 blo(lo.x - widen, lo.y - widen), bhi(hi.x + widen, hi.y + widen);
        const double W = bhi.x - blo.x, H = bhi.y - blo.y;
        const double tiny = 1e-7 * size + cEps;
        const Vector2 corners[4] = {blo, Vector2(bhi.x, blo.y), bhi, Vector2(blo.x, bhi.y)};
        // The plane above the box is the parallelogram of the corners lifted: the faces of
        // other whose boxes meet its box hold every chord that crosses the box.
        Vector3 qlo = pr.lift(corners[0], P), qhi = qlo;
        for (int i = 1; i < 4; ++i) {
            const Vector3 c = pr.lift(corners[i], P);
            qlo = Vector3(std::min(qlo.x, c.x), std::min(qlo.y, c.y), std::min(qlo.z, c.z));
            qhi = Vector3(std::max(qhi.x, c.x), std::max(qhi.y, c.y), std::max(qhi.z, c.z));
        }
        const Vector3 reach(margin, margin, margin);
        nearby.clear();
        tree.forEach(qlo - reach, qhi + reach, [&](unsigned g) { nearby.push_back(g); });
        std::sort(nearby.begin(), nearby.end(), std::greater<unsigned>());
        OList chords;
        for (unsigned g : nearby) {
            const Face& G = other.faces[g];
            const Vector3 w = P.norm % G.plane.norm;
            if (std::fabs(w.x) < cEps && std::fabs(w.y) < cEps && std::fabs(w.z) < cEps)
                continue;
            for (unsigned j = 0; j < G.count; ++j)
                if (G.index[j] < other.nVertexes)
                    values[G.index[j]] = P.value(other.vertexes[G.index[j]]);
            faceChords(other, G, values, pr(w), pr, scratch, chords);
        }
        // Where the box's boundary, run counter-clockwise, meets the chords: an exit turns
        // it inside, an entry outside.
        auto around = [&](const Vector2& p, int sideOf) {
            return sideOf == 0   ? p.x - blo.x
                   : sideOf == 1 ? W + (p.y - blo.y)
                   : sideOf == 2 ? W + H + (bhi.x - p.x)
                                 : 2 * W + H + (bhi.y - p.y);
        };
        struct Event {
            double at;
            Vector2 point;
            bool exit;
        };
        std::vector<Event> events;
        OList pieces;
        auto nearSide = [&](const Vector2& p) {
            if (p.x < blo.x - tiny || p.x > bhi.x + tiny || p.y < blo.y - tiny || p.y > bhi.y + tiny)
                return false;
            return std::fabs(p.x - blo.x) < tiny || std::fabs(p.x - bhi.x) < tiny || std::fabs(p.y - blo.y) < tiny ||
                   std::fabs(p.y - bhi.y) < tiny;
        };
        for (const SL::KelpItem* it = chords.first; it; it = it->next) {
            const Otrezok* c = static_cast<const Otrezok*>(it);
            if (nearSide(c->a) || nearSide(c->b))
                return false;
            const Vector2 d = c->b - c->a;
            double t0 = 0, t1 = 1;
            int s0 = -1, s1 = -1;
            // The sides in the order of around(): bottom, right, top, left.
            const double num[4] = {c->a.y - blo.y, bhi.x - c->a.x, bhi.y - c->a.y, c->a.x - blo.x};
            const double den[4] = {-d.y, d.x, d.y, -d.x};
            bool outside = false;
            for (int i = 0; i < 4 && !outside; ++i) {
                if (den[i] == 0) {
                    if (std::fabs(num[i]) < tiny)
                        return false;
                    outside = num[i] < 0;
                    continue;
                }
                const double t = num[i] / den[i];
                if (den[i] < 0) {
                    if (t > t0)
                        t0 = t, s0 = i;
                } else if (t < t1) {
                    t1 = t, s1 = i;
                }
            }
            if (outside || t0 >= t1)
                continue;
            auto onSide = [&](double t, int i) {
                Vector2 p = c->a + d * t;
                // Exactly on the side, so that the arcs along it start where the chord ends.
                if (i == 0)
                    p.y = blo.y;
                else if (i == 1)
                    p.x = bhi.x;
                else if (i == 2)
                    p.y = bhi.y;
                else
                    p.x = blo.x;
                return p;
            };
            const Vector2 a = s0 >= 0 ? onSide(t0, s0) : c->a, b = s1 >= 0 ? onSide(t1, s1) : c->b;
            if ((b - a).length() < tiny)
                return false;
            if (s0 >= 0)
                events.push_back({around(a, s0), a, false});
            if (s1 >= 0)
                events.push_back({around(b, s1), b, true});
            pieces.append(new Otrezok(a, b));
        }
        const double cornerAt[4] = {0, W, W + H, 2 * W + H};
        auto cornerSide = [&](int i) {
            const Vector3 corner = pr.lift(corners[i], P);
            const int state = side(corner);
            if (state >= 0)
                return state;
            // The corner lies on a face of other in the plane, which the section takes as
            // the solid just below the plane (a vertex on it counts with an edge that falls
            // from it): the side is the one a little below, if the same at two depths.
            const double depth = 1e-6 * size + cEps;
            const int below = side(corner - P.norm * depth);
            return below == side(corner - P.norm * (2 * depth)) ? below : -1;
        };
        if (events.empty()) {
            // The boundary lies wholly on one side.
            int state = -1;
            for (int i = 0; i < 4 && state < 0; ++i)
                state = cornerSide(i);
            if (state < 0)
                return false;
            if (state)
                for (int i = 0; i < 4; ++i)
                    pieces.append(new Otrezok(corners[i], corners[(i + 1) % 4]));
        } else {
            std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.at < y.at; });
            const std::size_t n = events.size();
            // The first corner lies inside when the boundary's last event before it is an
            // exit; the solid must agree, or the chords near the face are not what they seem.
            const int first = cornerSide(0);
            if (first >= 0 && first != int(events[n - 1].exit))
                return false;
            for (std::size_t i = 0; i < n; ++i) {
                const Event &e = events[i], &f = events[(i + 1) % n];
                if (e.exit == f.exit || (i + 1 < n ? f.at - e.at : f.at + 2 * (W + H) - e.at) < tiny)
                    return false;
                if (!e.exit)
                    continue;
                // The arc from an exit to the next entry, through the corners between.
                Vector2 from = e.point;
                const double end = f.at < e.at ? f.at + 2 * (W + H) : f.at;
                for (int r = 0; r < 8; ++r) {
                    const double at = cornerAt[r % 4] + (r >= 4 ? 2 * (W + H) : 0);
                    if (at > e.at && at < end) {
                        pieces.append(new Otrezok(from, corners[r % 4]));
                        from = corners[r % 4];
                    }
                }
                pieces.append(new Otrezok(from, f.point));
            }
        }
        OList polygon, kept;
        for (unsigned j = 0; j < F.count; ++j)
            polygon.append(
                new Otrezok(pr(current.vertexes[F.index[j]]), pr(current.vertexes[F.index[(j + 1) % F.count]])));
        PlaneSection ps;
        if (!ps.chain(pieces))
            return false;
        ps.clip(polygon, lo, hi, kept);
        ZOListList contours;
        buildFaceContours(contours, kept);
        for (const SL::KelpItem* it = contours.first; it; it = it->next)
            out.push_back(granFrom(*static_cast<const ZOList*>(it), P));
        return true;
    };
    // The local clips run on all cores, each into faces of its own, taken in face order
    // below; a clip reads only the solids and the trees.
    std::vector<unsigned> clipped(current.nFaces, cNoIndex);
    std::vector<std::vector<Gran>> clips;
    std::vector<char> clipOk;
    if (local) {
        for (unsigned k = 0; k < current.nFaces; ++k)
            if (near[k] && current.faces[k].count >= 3) {
                clipped[k] = unsigned(clips.size());
                clips.emplace_back();
            }
        clipOk.assign(clips.size(), 0);
        std::vector<unsigned> order;
        for (unsigned k = 0; k < current.nFaces; ++k)
            if (clipped[k] != cNoIndex)
                order.push_back(k);
        tbb::enumerable_thread_specific<ClipScratch> clipScratch;
        solidwork::forRanges(order.size(), 8, [&](std::size_t begin, std::size_t end) {
            ClipScratch& ws = clipScratch.local();
            for (std::size_t i = begin; i != end; ++i)
                clipOk[i] = clipLocal(order[i], ws, clips[i]);
        });
    }
    auto whole = [&](const Face& F) {
        Gran g;
        g.plane = F.plane;
        g.points.reserve(F.count);
        for (unsigned j = 0; j < F.count; ++j)
            g.points.push_back(current.vertexes[F.index[j]]);
        faces.push_back(std::move(g));
    };
    for (unsigned k = 0; k < current.nFaces; ++k) {
        const Face& F = current.faces[k];
        if (F.count < 2)
            continue;
        if (near[k]) {
            const unsigned c = clipped[k];
            if (c != cNoIndex && clipOk[c])
                for (Gran& g : clips[c])
                    faces.push_back(std::move(g));
            else
                clipFace(k);
            continue;
        }
        signed char& group = inside[findRoot(parent, k)];
        if (group < 0 && local && F.count >= 3 && F.index[0] < current.nVertexes) {
            const int state = side(current.vertexes[F.index[0]]);
            if (state >= 0) {
                group = static_cast<signed char>(state);
                if (state)
                    whole(F);
                continue;
            }
        }
        if (group < 0) {
            const int status = clipFace(k);
            if (status != 2)
                group = static_cast<signed char>(status);
            continue;
        }
        if (group == 1)
            whole(F);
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
        if (loop.size() >= 3 || saved.empty())
            return loop;
        loop = std::move(saved.back());
        saved.pop_back();
    }
}

}  // namespace

bool intersectPolyhedrons(const VelPolyhedron& a, const VelPolyhedron& b, VelPolyhedron& out)
{
    VelPolyhedron result;
    if (a.nFaces > 0 && b.nFaces > 0) {
        std::vector<Gran> parked, faces;
        // The boxes of each solid's faces serve both passes: to find the faces of the
        // other solid near one, and the faces of the solid near the other's faces.
        // The two trees, and the two passes, run side by side.
        // A pair of solids with few pairs of faces, say a large solid and a box, searches
        // the boxes of the faces one by one; large pairs clip locally through the trees.
        std::unique_ptr<FaceBoxTree> treeA, treeB;
        const std::size_t work = std::size_t(a.nFaces) + b.nFaces;
        const bool deep = work >= cLocalFaces || double(a.nFaces) * double(b.nFaces) > cSearchedPairs;
        solidwork::both(
            work, [&] { treeA = std::make_unique<FaceBoxTree>(a, deep); },
            [&] { treeB = std::make_unique<FaceBoxTree>(b, deep); });
        solidwork::both(
            work, [&] { cutPass(b, a, *treeB, *treeA, parked); }, [&] { cutPass(a, b, *treeA, *treeB, faces); });
        std::vector<std::unique_ptr<Gran>> merged = intersection::mergePasses(faces, parked);
        intersection::PointWeld index(true);
        std::vector<std::vector<unsigned>> loops;
        std::vector<Plane3> planes;
        for (const auto& g : merged) {
            std::vector<unsigned> loop;
            for (const Vector3& p : g->points)
                loop.push_back(index.find(p));
            loop = cleanLoop(std::move(loop));
            if (loop.size() < 3)
                continue;
            loops.push_back(std::move(loop));
            planes.push_back(g->plane);
        }
        // Pieces of the two passes meet along lines that each side may have split at other
        // points, and coplanar remnants may leave gaps: the doctor pairs what belongs together
        // and builds the edge table; the weld's tolerance of 0.001 collapses the tiny
        // triangles left where three faces of the result almost meet in one point. It takes
        // the loops as they are.
        repairLoops(std::move(index.points), std::move(loops), std::move(planes), result, 0.001);
    }
    swap(result, out);
    return true;
}

}  // namespace vel
