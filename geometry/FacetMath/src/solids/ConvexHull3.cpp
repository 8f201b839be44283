// Incremental convex hull in space. Every point still outside belongs to one triangle
// (the one it lies farthest above relative to a fixed interior point), and the next
// point inserted is the one farthest outside in that measure, so each inserted point
// is a vertex of the final hull and no vertex is ever removed. Which side of a triangle
// a point lies on is decided exactly, so the result is convex even for clouds only a
// little thicker than the degeneracy threshold.
#include "FacetMath/solids/ConvexHull3.h"

#include "frame/ExactOrientation.h"
#include "solids/HullStorage.h"

#include "FacetMath/numeric/SLU.h"
#include "FacetMath/solids/PolyhedronBuilders.h"
#include "FacetMath/solids/PolyhedronCut.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

namespace vel {
namespace {

using hullstore::Outside;

struct Tri {
    unsigned v[3];
    unsigned nb[3];  // across edge j, from v[j] to v[(j + 1) % 3]
    unsigned seq;    // the number of its making: the order of the output and of ties
    unsigned mark;
    Outside* points;     // its conflict points, the farthest first; null when it has no block
    unsigned count;      // how many
    unsigned char size;  // the size class of the block
    bool alive;
    double key;        // ratio of the farthest conflict point
    Vector3 a;         // the position of v[0]
    Vector3 cross;     // (v1 - v0) x (v2 - v0) as rounded
    Vector3 crossAbs;  // the same products summed in absolute value, for its error bound
    Plane3 plane;
};

Vector3 position(const Outside& o) { return Vector3(o.x, o.y, o.z); }

class Hull {
public:
    // The hull of all n points, or of the points whose input indices are listed.
    Hull(const Vector3* p, unsigned n, const std::vector<unsigned>* subset = nullptr) : p_(p), n_(n), subset_(subset) {}

    bool build();

    std::vector<unsigned> order;  // input index of hull vertex k
    // The triangles; the slot of a dead one is taken by the next one made, so that a
    // cloud of a million points keeps two million triangles, not the six it makes.
    hullstore::ChunkedArray<Tri> tris;

    // The live triangles in the order they were made.
    std::vector<const Tri*> live() const;
    // Input indices of the vertexes that are corners of the hull: met by at least three
    // triangles of different planes. Vertexes inside a flat face or an edge, or used by
    // no triangle any more, are not.
    std::vector<unsigned> corners() const;
    // False when every edge made was shown to be a crease and no vertex was swallowed:
    // then every vertex is a corner.
    bool mayHaveFlatVertexes() const { return flat_; }

private:
    const Vector3& P(unsigned i) const { return p_[i]; }
    // The side of the triangle q lies on: 1 above, -1 below, 0 in its plane. The
    // triangle's own cross product answers whenever its rounding error (below 10 units
    // of the last place of the permanent) cannot change the sign; otherwise the exact
    // predicate decides.
    int side(const Tri& t, const Vector3& q) const
    {
        const Vector3 w = q - t.a;
        const double det = t.cross * w;
        const double permanent =
            t.crossAbs.x * std::fabs(w.x) + t.crossAbs.y * std::fabs(w.y) + t.crossAbs.z * std::fabs(w.z);
        if (permanent > 1e-200 && std::fabs(det) > 1e-14 * permanent)
            return det > 0 ? 1 : -1;
        return exact::orient3(P(t.v[0]), P(t.v[1]), P(t.v[2]), q);
    }
    bool sees(const Tri& t, const Vector3& q) const { return side(t, q) > 0; }
    // How far the interior point lies below the triangle: a point's height over the
    // triangle divided by it is the point's ratio.
    double depth(const Tri& t) const { return -t.plane.value(c_); }
    void push(unsigned t) { heap_.push({tris[t].key, tris[t].seq, t}); }
    void setKey(unsigned t);
    unsigned addTri(unsigned a, unsigned b, unsigned c);
    bool insert(unsigned t);

    const Vector3* p_;
    unsigned n_;
    const std::vector<unsigned>* subset_;
    double eps_ = 0;
    Vector3 c_;
    unsigned stamp_ = 0;
    unsigned made_ = 0;
    bool flat_ = false;
    std::vector<unsigned> free_;  // slots of dead triangles
    hullstore::OutsideBlocks blocks_;
    // The farthest first, the later made first among equal keys; entries of triangles
    // that died or changed key since are passed over.
    struct Candidate {
        double key;
        unsigned seq, slot;
        bool operator<(const Candidate& o) const { return key < o.key || (!(o.key < key) && seq < o.seq); }
    };
    std::priority_queue<Candidate> heap_;
    // The work lists of one insertion, kept from one to the next.
    struct HorizonEdge {
        unsigned a, b, outside, outsideEdge;
    };
    std::vector<unsigned> visible_, stack_, cone_, to_, runs_, lead_;
    std::vector<double> ratio_, depth_;
    std::vector<Outside> moved_;
    std::vector<HorizonEdge> horizon_;
};

unsigned Hull::addTri(unsigned a, unsigned b, unsigned c)
{
    unsigned slot;
    if (free_.empty()) {
        slot = tris.grow();
    } else {
        slot = free_.back();
        free_.pop_back();
    }
    Tri& t = tris[slot];
    t.v[0] = a, t.v[1] = b, t.v[2] = c;
    t.nb[0] = t.nb[1] = t.nb[2] = cNoIndex;
    t.seq = made_++;
    t.mark = 0;
    t.points = nullptr;
    t.count = 0;
    t.size = 0;
    t.alive = true;
    t.key = 0;
    t.plane = Plane3(P(a), P(b), P(c));
    t.a = P(a);
    const Vector3 u = P(b) - P(a), v = P(c) - P(a);
    t.cross = u % v;
    t.crossAbs = Vector3(std::fabs(u.y * v.z) + std::fabs(u.z * v.y), std::fabs(u.z * v.x) + std::fabs(u.x * v.z),
                         std::fabs(u.x * v.y) + std::fabs(u.y * v.x));
    return slot;
}

void Hull::setKey(unsigned t)
{
    Tri& tri = tris[t];
    if (!tri.count)
        return;
    const double d = depth(tri);
    unsigned best = 0;
    double bestRatio = -1;
    for (unsigned i = 0; i < tri.count; ++i) {
        const double r = tri.plane.value(position(tri.points[i])) / d;
        if (r > bestRatio)
            bestRatio = r, best = i;
    }
    std::swap(tri.points[0], tri.points[best]);
    tri.key = bestRatio;
    push(t);
}

bool Hull::build()
{
    std::vector<unsigned> idx;
    if (subset_) {
        idx = *subset_;
    } else {
        idx.resize(n_);
        for (unsigned i = 0; i < n_; ++i)
            idx[i] = i;
    }
    const unsigned n = unsigned(idx.size());
    if (n <= 3)
        return false;
    unsigned far = 0;
    double farD = -1;
    for (unsigned i = 0; i < n; ++i)
        if (P(idx[i]).qmod() > farD)
            farD = P(idx[i]).qmod(), far = i;
    if (!std::isfinite(farD))
        return false;
    eps_ = 1e-12 * std::sqrt(farD);
    std::swap(idx[0], idx[far]);
    const Vector3 p0 = P(idx[0]);
    auto pick = [&](unsigned from, auto measure) {
        unsigned best = from;
        double bestV = -1;
        for (unsigned i = from; i < n; ++i) {
            const double v = measure(P(idx[i]));
            if (v > bestV)
                bestV = v, best = i;
        }
        std::swap(idx[from], idx[best]);
        return bestV;
    };
    if (pick(1, [&](const Vector3& q) { return (q - p0).qmod(); }) == 0)
        return false;
    const Vector3 d = P(idx[1]) - p0;
    if (pick(2, [&](const Vector3& q) { return (d % (q - p0)).qmod(); }) < eps_ * eps_)
        return false;
    Vector3 m = d % (P(idx[2]) - p0);
    m /= m.length();
    if (pick(3, [&](const Vector3& q) { return std::fabs(m * (q - p0)); }) < eps_)
        return false;
    if (m * (P(idx[3]) - p0) > 0)
        std::swap(idx[1], idx[2]);
    order.assign(idx.begin(), idx.begin() + 4);

    // Triangle k is the face opposite vertex k, each with its neighbours.
    static const unsigned faces[4][3] = {{2, 1, 3}, {3, 0, 2}, {0, 3, 1}, {1, 2, 0}};
    for (auto& f : faces) {
        const unsigned t = addTri(order[f[0]], order[f[1]], order[f[2]]);
        tris[t].nb[0] = f[2], tris[t].nb[1] = f[0], tris[t].nb[2] = f[1];
    }
    SLU3S s;
    const Plane3 &q0 = tris[0].plane, &q1 = tris[1].plane, &q2 = tris[2].plane, &q3 = tris[3].plane;
    s.a11 = q0.norm.x - q3.norm.x, s.a12 = q0.norm.y - q3.norm.y, s.a13 = q0.norm.z - q3.norm.z;
    s.a21 = q1.norm.x - q3.norm.x, s.a22 = q1.norm.y - q3.norm.y, s.a23 = q1.norm.z - q3.norm.z;
    s.a31 = q2.norm.x - q3.norm.x, s.a32 = q2.norm.y - q3.norm.y, s.a33 = q2.norm.z - q3.norm.z;
    s.b1 = q3.dist - q0.dist, s.b2 = q3.dist - q1.dist, s.b3 = q3.dist - q2.dist;
    double cx, cy, cz;
    if (!s.gauss(cx, cy, cz))
        return false;
    c_ = Vector3(cx, cy, cz);
    double depths[4];
    for (unsigned t = 0; t < 4; ++t) {
        if (!(tris[t].plane.value(c_) < 0))
            return false;
        depths[t] = depth(tris[t]);
    }

    // Each point goes to the triangle it lies farthest above by the ratio, the points
    // of a triangle in their order in idx.
    std::vector<unsigned char> to(n, 4);
    unsigned counts[5] = {0, 0, 0, 0, 0};
    for (unsigned i = 4; i < n; ++i) {
        const Vector3& q = P(idx[i]);
        unsigned best = 4;
        double bestR = 0;
        for (unsigned t = 0; t < 4; ++t) {
            if (!sees(tris[t], q))
                continue;
            const double r = tris[t].plane.value(q) / depths[t];
            if (best == 4 || r > bestR)
                bestR = r, best = t;
        }
        to[i] = static_cast<unsigned char>(best);
        ++counts[best];
    }
    unsigned next[4] = {0, 0, 0, 0};
    for (unsigned t = 0; t < 4; ++t)
        if (counts[t])
            tris[t].points = blocks_.take(counts[t], tris[t].size);
    for (unsigned i = 4; i < n; ++i)
        if (to[i] < 4) {
            const Vector3& q = P(idx[i]);
            tris[to[i]].points[next[to[i]]++] = Outside{q.x, q.y, q.z, idx[i]};
        }
    std::vector<unsigned char>().swap(to);
    for (unsigned t = 0; t < 4; ++t) {
        tris[t].count = counts[t];
        setKey(t);
    }

    while (!heap_.empty()) {
        const Candidate top = heap_.top();
        heap_.pop();
        const Tri& t = tris[top.slot];
        if (t.seq != top.seq || !t.alive || !t.count || t.key != top.key)
            continue;
        insert(top.slot);
    }
    return true;
}

bool Hull::insert(unsigned start)
{
    const Outside apex = tris[start].points[0];
    const Vector3 q = position(apex);
    // The faces the apex sees, reached from the start face across shared edges.
    ++stamp_;
    std::vector<unsigned>& visible = visible_;
    std::vector<unsigned>& stack = stack_;
    visible.assign(1, start);
    stack.assign(1, start);
    tris[start].mark = stamp_;
    while (!stack.empty()) {
        const unsigned t = stack.back();
        stack.pop_back();
        for (unsigned j = 0; j < 3; ++j) {
            const unsigned u = tris[t].nb[j];
            if (tris[u].mark == stamp_)
                continue;
            const int s = side(tris[u], q);
            // The apex in the plane of a face it does not see: the new face beside it
            // may lie in the same plane.
            flat_ |= s == 0;
            if (s > 0) {
                tris[u].mark = stamp_;
                visible.push_back(u);
                stack.push_back(u);
            }
        }
    }
    // The horizon: edges of visible faces whose neighbour stays. A horizon is
    // a few edges long, so an edge is found by its start in a plain search.
    std::vector<HorizonEdge>& horizon = horizon_;
    horizon.clear();
    auto startingAt = [&](unsigned a) {
        unsigned k = 0;
        while (k < horizon.size() && horizon[k].a != a)
            ++k;
        return k;
    };
    for (unsigned t : visible)
        for (unsigned j = 0; j < 3; ++j) {
            const unsigned u = tris[t].nb[j];
            if (tris[u].mark == stamp_)
                continue;
            const unsigned a = tris[t].v[j], b = tris[t].v[(j + 1) % 3];
            unsigned k = 0;
            while (k < 3 && tris[u].nb[k] != t)
                ++k;
            if (k == 3 || startingAt(a) < horizon.size()) {
                // Not a simple horizon (rounding near coplanar faces): the point is dropped.
                Tri& s = tris[start];
                std::memmove(s.points, s.points + 1, (s.count - 1) * sizeof(Outside));
                --s.count;
                setKey(start);
                return false;
            }
            horizon.push_back({a, b, u, k});
        }
    order.push_back(apex.index);
    std::vector<Outside>& moved = moved_;
    moved.clear();
    for (unsigned t : visible) {
        Tri& tri = tris[t];
        tri.alive = false;
        for (unsigned i = 0; i < tri.count; ++i)
            if (tri.points[i].index != apex.index)
                moved.push_back(tri.points[i]);
        tri.count = 0;
        if (tri.points)
            blocks_.give(tri.points, tri.size);
        tri.points = nullptr;
    }
    // The dead slots are taken again last freed first, so the new triangles fill the
    // places of those they replace.
    for (size_t i = visible.size(); i-- > 0;)
        free_.push_back(visible[i]);
    std::vector<unsigned>& cone = cone_;
    cone.clear();
    for (const HorizonEdge& h : horizon) {
        const unsigned t = addTri(h.a, h.b, apex.index);
        tris[t].nb[0] = h.outside;
        tris[h.outside].nb[h.outsideEdge] = t;
        cone.push_back(t);
    }
    // A disk of k faces without inner vertexes has k + 2 edges around it; any other
    // region swallows a vertex.
    flat_ |= visible.size() + 2 != horizon.size();
    for (unsigned i = 0; i < horizon.size(); ++i) {
        const unsigned next = startingAt(horizon[i].b);
        if (next == horizon.size()) {
            flat_ = true;
            return false;
        }
        tris[cone[i]].nb[1] = cone[next];  // b -> apex
        tris[cone[next]].nb[2] = cone[i];  // apex -> b in the next one
        flat_ |= side(tris[cone[i]], P(horizon[next].b)) == 0;
    }
    // Each moved point goes to the new triangle it lies highest above, the points of a
    // triangle in the order they were moved.
    const unsigned nCone = unsigned(cone.size());
    std::vector<unsigned>& to = to_;
    std::vector<double>& ratio = ratio_;
    std::vector<double>& depths = depth_;
    to.resize(moved.size());
    ratio.resize(moved.size());
    depths.resize(nCone);
    std::vector<unsigned>& runs = runs_;
    runs.assign(nCone, 0);
    for (unsigned c = 0; c < nCone; ++c)
        depths[c] = depth(tris[cone[c]]);
    for (size_t i = 0; i < moved.size(); ++i) {
        const Vector3 r = position(moved[i]);
        unsigned best = cNoIndex;
        double bestH = 0;
        for (unsigned c = 0; c < nCone; ++c) {
            const Tri& t = tris[cone[c]];
            if (!sees(t, r))
                continue;
            const double h = t.plane.value(r);
            if (best == cNoIndex || h > bestH)
                bestH = h, best = c;
        }
        to[i] = best;
        if (best != cNoIndex) {
            ++runs[best];
            ratio[i] = bestH / depths[best];
        }
    }
    std::vector<unsigned>& lead = lead_;
    lead.assign(nCone, 0);
    for (unsigned c = 0; c < nCone; ++c) {
        Tri& t = tris[cone[c]];
        if (runs[c])
            t.points = blocks_.take(runs[c], t.size);
        t.key = -1;
    }
    for (size_t i = 0; i < moved.size(); ++i) {
        const unsigned c = to[i];
        if (c == cNoIndex)
            continue;
        Tri& t = tris[cone[c]];
        if (ratio[i] > t.key)
            t.key = ratio[i], lead[c] = t.count;
        t.points[t.count++] = moved[i];
    }
    // The farthest point changes places with the first one.
    for (unsigned c = 0; c < nCone; ++c) {
        Tri& t = tris[cone[c]];
        if (!t.count)
            continue;
        std::swap(t.points[0], t.points[lead[c]]);
        push(cone[c]);
    }
    return true;
}

std::vector<const Tri*> Hull::live() const
{
    std::vector<unsigned> bySeq(made_, cNoIndex);
    for (unsigned t = 0; t < tris.size(); ++t)
        if (tris[t].alive)
            bySeq[tris[t].seq] = t;
    std::vector<const Tri*> result;
    for (unsigned t : bySeq)
        if (t != cNoIndex)
            result.push_back(&tris[t]);
    return result;
}

std::vector<unsigned> Hull::corners() const
{
    // A vertex is a corner exactly when at least three of its edges are creases; an
    // edge between two coplanar triangles is none.
    std::vector<unsigned> creases(n_, 0);
    for (unsigned t = 0; t < tris.size(); ++t) {
        const Tri& tri = tris[t];
        if (!tri.alive)
            continue;
        for (unsigned j = 0; j < 3; ++j) {
            const unsigned a = tri.v[j], b = tri.v[(j + 1) % 3];
            if (tri.nb[j] < t)
                continue;  // each edge once, from its lower-numbered triangle
            const Tri& other = tris[tri.nb[j]];
            unsigned k = 0;
            while (k < 3 && (other.v[k] == a || other.v[k] == b))
                ++k;
            if (k < 3 && exact::orient3(P(tri.v[0]), P(tri.v[1]), P(tri.v[2]), P(other.v[k])) != 0)
                ++creases[a], ++creases[b];
        }
    }
    std::vector<unsigned> result;
    for (unsigned i : order)
        if (creases[i] >= 3)
            result.push_back(i);
    return result;
}

// Builds the hull; when some vertexes turn out not to be corners (a point inserted
// before the extreme points of its face, or swallowed later), the hull is built again
// from the corners alone, each of which then stays a vertex.
bool hull(const Vector3* points, unsigned n, std::vector<unsigned>& order, std::vector<const Tri*>& out, Hull& h,
          std::unique_ptr<Hull>& again)
{
    if (!points || !h.build())
        return false;
    Hull* used = &h;
    std::vector<unsigned> corners = h.mayHaveFlatVertexes() ? h.corners() : h.order;
    if (corners.size() != h.order.size()) {
        again.reset(new Hull(points, n, &corners));
        if (!again->build())
            return false;
        used = again.get();
    }
    order = used->order;
    out = used->live();
    return true;
}

// The edge table of initEdges for a closed surface whose every edge is run once each
// way: the forward steps (from the smaller vertex) listed by their smaller vertex, each
// list in order of the larger one, and every backward step found in the list of its
// smaller vertex. initEdges sorts all the steps instead, which costs a hull of a million
// points a tenth of its time. Any other surface is left to initEdges.
void setClosedEdges(VelPolyhedron& p)
{
    const unsigned nv = p.nVertexes;
    std::vector<unsigned> start(size_t(nv) + 1, 0);
    size_t forward = 0, backward = 0;
    for (unsigned f = 0; f < p.nFaces; ++f) {
        const Face& face = p.faces[f];
        for (unsigned j = 0; j < face.count; ++j) {
            const unsigned a = face.index[j], b = face.index[(j + 1) % face.count];
            if (a >= nv || b >= nv) {
                p.initEdges();
                return;
            }
            if (a < b)
                ++start[a + 1], ++forward;
            else if (b < a)
                ++backward;
        }
    }
    if (forward != backward || forward > cNoIndex) {
        p.initEdges();
        return;
    }
    for (unsigned v = 0; v < nv; ++v)
        start[v + 1] += start[v];
    p.resizeEdges(unsigned(forward), false);
    std::vector<unsigned> next(start.begin(), start.end() - 1);
    for (unsigned f = 0; f < p.nFaces; ++f) {
        const Face& face = p.faces[f];
        for (unsigned j = 0; j < face.count; ++j) {
            const unsigned a = face.index[j], b = face.index[(j + 1) % face.count];
            if (a < b)
                p.edges[next[a]++] = Edge(a, b, f, cNoIndex);
        }
    }
    for (unsigned v = 0; v < nv; ++v) {
        Edge* list = p.edges + start[v];
        const unsigned count = start[v + 1] - start[v];
        for (unsigned i = 1; i < count; ++i) {
            const Edge e = list[i];
            unsigned k = i;
            for (; k > 0 && list[k - 1].vertex1 > e.vertex1; --k)
                list[k] = list[k - 1];
            if (k > 0 && list[k - 1].vertex1 == e.vertex1) {
                p.initEdges();  // the same step twice
                return;
            }
            list[k] = e;
        }
    }
    for (unsigned f = 0; f < p.nFaces; ++f) {
        const Face& face = p.faces[f];
        for (unsigned j = 0; j < face.count; ++j) {
            const unsigned a = face.index[j], b = face.index[(j + 1) % face.count];
            if (b >= a)
                continue;
            Edge* e = p.edges + start[b];
            Edge* end = p.edges + start[b + 1];
            while (e < end && e->vertex1 != a)
                ++e;
            if (e == end || e->face1 != cNoIndex) {
                p.initEdges();
                return;
            }
            e->face1 = f;
        }
    }
}

}  // namespace

VelPolyhedron& convexHull(const Vector3* points, unsigned n, VelPolyhedron& out)
{
    Hull h(points, n);
    std::unique_ptr<Hull> again;
    std::vector<unsigned> order;
    std::vector<const Tri*> tris;
    if (!hull(points, n, order, tris, h, again))
        return out.clear();
    std::vector<unsigned> number(n, cNoIndex);
    for (unsigned k = 0; k < order.size(); ++k)
        number[order[k]] = k;
    out.clear();
    out.resizeVertexes(unsigned(order.size()), false);
    for (unsigned k = 0; k < order.size(); ++k)
        out.vertexes[k] = points[order[k]];
    out.resizeFaces(unsigned(tris.size()), false);
    for (unsigned f = 0; f < tris.size(); ++f) {
        const unsigned loop[3] = {number[tris[f]->v[0]], number[tris[f]->v[1]], number[tris[f]->v[2]]};
        out.faces[f].copyFrom(loop, 3);
        out.faces[f].plane = tris[f]->plane;
    }
    setClosedEdges(out);
    return out;
}

VelArray<Plane3>& convexHull(const Vector3* points, unsigned n, VelArray<Plane3>& out)
{
    Hull h(points, n);
    std::unique_ptr<Hull> again;
    std::vector<unsigned> order;
    std::vector<const Tri*> tris;
    out.count = 0;
    if (!hull(points, n, order, tris, h, again))
        return out;
    out.resize(unsigned(tris.size()));
    for (unsigned f = 0; f < tris.size(); ++f)
        out.items[f] = tris[f]->plane;
    return out;
}

bool isConvex(const VelPolyhedron& p)
{
    for (unsigned i = 0; i < p.nEdges; ++i) {
        const Edge& e = p.edges[i];
        if (e.vertex0 >= p.nVertexes || e.vertex1 >= p.nVertexes || e.face0 >= p.nFaces || e.face1 >= p.nFaces)
            return false;
        const Vector3 c = p.faces[e.face0].plane.norm % p.faces[e.face1].plane.norm;
        if (c.qmod() < 1e-20)
            continue;  // coplanar neighbours
        if ((p.vertexes[e.vertex1] - p.vertexes[e.vertex0]) * c < 0)
            return false;
    }
    return true;
}

namespace {

std::uint64_t pairKey(unsigned a, unsigned b) { return (std::uint64_t(a) << 32) | b; }

}  // namespace

VelPolyhedron& convexHull(const VelPolyhedron& in, VelPolyhedron& out)
{
    Hull h(in.vertexes, in.nVertexes);
    std::unique_ptr<Hull> again;
    std::vector<unsigned> order;
    std::vector<const Tri*> tris;
    if (!hull(in.vertexes, in.nVertexes, order, tris, h, again))
        return out.clear();
    const unsigned T = unsigned(tris.size());
    std::vector<unsigned> number(in.nVertexes, cNoIndex);
    for (unsigned k = 0; k < order.size(); ++k)
        number[order[k]] = k;

    // The directed edges of the hull triangles (3t + j runs from vertex j to vertex
    // j + 1 of triangle t) and of the input face loops (the last closing each loop),
    // linked both ways where they run between the same two input vertexes.
    struct HullEdge {
        unsigned from, to;  // input indices
        unsigned next, prev;
        unsigned match = cNoIndex;  // input edge
        bool removed = false;
    };
    struct InputEdge {
        unsigned from, to;
        unsigned next;
        unsigned face;
        unsigned match = cNoIndex;  // hull edge
    };
    std::vector<HullEdge> hull(3 * T);
    std::unordered_map<std::uint64_t, unsigned> hullEdge;
    for (unsigned t = 0; t < T; ++t)
        for (unsigned j = 0; j < 3; ++j) {
            HullEdge& e = hull[3 * t + j];
            e.from = tris[t]->v[j];
            e.to = tris[t]->v[(j + 1) % 3];
            e.next = 3 * t + (j + 1) % 3;
            e.prev = 3 * t + (j + 2) % 3;
            hullEdge.emplace(pairKey(e.from, e.to), 3 * t + j);
        }
    std::vector<InputEdge> input;
    for (unsigned f = 0; f < in.nFaces; ++f) {
        const Face& face = in.faces[f];
        const unsigned first = unsigned(input.size());
        for (unsigned k = 0; k < face.count; ++k)
            input.push_back(
                {face.index[k], face.index[(k + 1) % face.count], k + 1 < face.count ? first + k + 1 : first, f});
    }
    bool allLinked = true;
    for (unsigned k = 0; k < input.size(); ++k) {
        const auto found = hullEdge.find(pairKey(input[k].from, input[k].to));
        if (found == hullEdge.end()) {
            allLinked = false;
            continue;
        }
        input[k].match = found->second;
        if (hull[found->second].match == cNoIndex)
            hull[found->second].match = k;
    }
    // Without faces there are no hull faces to keep: the hull is built all the same.
    if (allLinked && in.nFaces > 0) {
        if (&out != &in)
            out = in;
        return out;
    }

    VelPolyhedron result;
    result.resizeVertexes(unsigned(order.size()), false);
    for (unsigned k = 0; k < order.size(); ++k)
        result.vertexes[k] = in.vertexes[order[k]];
    const auto reverse = [&](unsigned e) {
        const auto found = hullEdge.find(pairKey(hull[e].to, hull[e].from));
        return found == hullEdge.end() ? cNoIndex : found->second;
    };
    const auto inFace = [&](unsigned f, unsigned v) {
        const Face& face = in.faces[f];
        return std::find(face.index, face.index + face.count, v) != face.index + face.count;
    };
    // The hull edges inside an input face go, from every linked input edge whose next
    // is linked too: around the vertex where they meet, each edge towards a vertex of
    // the face joins the two triangles on either side of it.
    bool consistent = true;
    for (unsigned k = 0; k < input.size() && consistent; ++k) {
        if (input[k].match == cNoIndex || input[input[k].next].match == cNoIndex)
            continue;
        unsigned current = hull[input[k].match].next;
        for (unsigned steps = 0; hull[current].match == cNoIndex; ++steps) {
            const unsigned back = reverse(current);
            if (hull[current].removed || back == cNoIndex || steps > 3 * T) {
                consistent = false;
                break;
            }
            if (inFace(input[k].face, hull[current].to)) {
                HullEdge &e = hull[current], &r = hull[back];
                hull[e.prev].next = r.next;
                hull[r.prev].next = e.next;
                hull[r.next].prev = e.prev;
                hull[e.next].prev = r.prev;
                e.removed = r.removed = true;
                current = hull[input[k].match].next;
                steps = 0;
            } else {
                current = hull[back].next;
            }
        }
    }
    // Each cycle of the edges left is a face, numbered by its lowest-numbered edge and
    // starting there, with the plane of its best-conditioned triangle.
    struct Cycle {
        std::vector<unsigned> loop;
        unsigned triangle;
    };
    std::vector<Cycle> cycles;
    std::vector<char> seen(hull.size(), 0);
    for (unsigned e0 = 0; e0 < hull.size() && consistent; ++e0) {
        if (hull[e0].removed || seen[e0])
            continue;
        Cycle c{{}, e0 / 3};
        double best = -1;
        for (unsigned e = e0;;) {
            seen[e] = 1;
            c.loop.push_back(number[hull[e].from]);
            const unsigned t = e / 3;
            const Vector3 &a = in.vertexes[tris[t]->v[0]], &b = in.vertexes[tris[t]->v[1]],
                          &d = in.vertexes[tris[t]->v[2]];
            const double q = ((a - b) % (b - d)).qmod();
            if (q > best)
                best = q, c.triangle = t;
            e = hull[e].next;
            if (e == e0)
                break;
            if (c.loop.size() >= hull.size() || hull[e].removed || seen[e]) {
                consistent = false;
                break;
            }
        }
        cycles.push_back(std::move(c));
    }
    if (!consistent) {
        // The plain triangulated hull.
        cycles.clear();
        for (unsigned t = 0; t < T; ++t)
            cycles.push_back({{number[tris[t]->v[0]], number[tris[t]->v[1]], number[tris[t]->v[2]]}, t});
    }
    result.resizeFaces(unsigned(cycles.size()), false);
    for (unsigned f = 0; f < cycles.size(); ++f) {
        result.faces[f].copyFrom(cycles[f].loop.data(), unsigned(cycles[f].loop.size()));
        result.faces[f].plane = tris[cycles[f].triangle]->plane;
    }
    result.initEdges();
    swap(result, out);
    return out;
}

}  // namespace vel
