// The hull of points in space with every side decided exactly. Every point still outside
// belongs to one triangle (the one it lies farthest above relative to a fixed interior
// point), and the next point inserted is the one farthest outside in that measure; the
// faces the point sees are replaced by the cone from the point to their horizon. Which
// side of a triangle a point lies on is decided exactly, so the result is convex even for
// clouds only a little thicker than the degeneracy threshold.
#include "solids/ExactHull3.h"

#include "solids/HullStorage.h"

#include "FacetMath/Library.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <queue>
#include <vector>

namespace vel {
namespace hull3 {
namespace {

using hullstore::Outside;

struct Tri : Triangle {
    unsigned seq;  // the number of its making: the order of the output and of ties
    unsigned mark;
    Outside* points;     // its conflict points, the farthest first; null when it has no block
    unsigned count;      // how many
    unsigned char size;  // the size class of the block
    bool alive;
    double key;        // ratio of the farthest conflict point
    Vector3 a;         // the position of v[0]
    Vector3 cross;     // (v1 - v0) x (v2 - v0) as rounded
    Vector3 crossAbs;  // the same products summed in absolute value, for its error bound
};

Vector3 position(const Outside& o) { return Vector3(o.x, o.y, o.z); }

class ExactHullCore {
public:
    // The hull of all n points, or of the points whose input indices are listed.
    ExactHullCore(const Vector3* p, unsigned n, const std::vector<unsigned>* subset = nullptr)
        : p_(p), n_(n), subset_(subset)
    {
    }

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

unsigned ExactHullCore::addTri(unsigned a, unsigned b, unsigned c)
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

void ExactHullCore::setKey(unsigned t)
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

bool ExactHullCore::build()
{
    std::vector<unsigned> idx;
    if (!firstTetrahedron(p_, n_, subset_, idx, eps_))
        return false;
    const unsigned n = unsigned(idx.size());
    order.assign(idx.begin(), idx.begin() + 4);

    // Triangle k is the face opposite vertex k, each with its neighbours.
    static const unsigned faces[4][3] = {{2, 1, 3}, {3, 0, 2}, {0, 3, 1}, {1, 2, 0}};
    for (auto& f : faces) {
        const unsigned t = addTri(order[f[0]], order[f[1]], order[f[2]]);
        tris[t].nb[0] = f[2], tris[t].nb[1] = f[0], tris[t].nb[2] = f[1];
    }
    if (!interiorPoint(tris[0].plane, tris[1].plane, tris[2].plane, tris[3].plane, c_))
        return false;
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

bool ExactHullCore::insert(unsigned start)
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

std::vector<const Tri*> ExactHullCore::live() const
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

std::vector<unsigned> ExactHullCore::corners() const
{
    return hull3::corners(p_, n_, order, tris.size(),
                          [this](unsigned t) -> const Triangle* { return tris[t].alive ? &tris[t] : nullptr; });
}

}  // namespace

class ExactHull3::Hull : public ExactHullCore {
public:
    using ExactHullCore::ExactHullCore;
};

ExactHull3::ExactHull3(const Vector3* points, unsigned n) : points_(points), n_(n) {}

ExactHull3::~ExactHull3() = default;

bool ExactHull3::build()
{
    hull_.reset(new Hull(points_, n_));
    if (!points_ || !hull_->build())
        return false;
    std::vector<unsigned> corners = hull_->mayHaveFlatVertexes() ? hull_->corners() : hull_->order;
    if (corners.size() != hull_->order.size()) {
        again_.reset(new Hull(points_, n_, &corners));
        if (!again_->build())
            return false;
    }
    return true;
}

const std::vector<unsigned>& ExactHull3::order() const { return (again_ ? again_ : hull_)->order; }

std::vector<const Triangle*> ExactHull3::triangles() const
{
    std::vector<const Triangle*> result;
    for (const Tri* t : (again_ ? again_ : hull_)->live())
        result.push_back(t);
    return result;
}

}  // namespace hull3
}  // namespace vel
