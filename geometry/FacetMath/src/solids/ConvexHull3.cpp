// Incremental convex hull in space. Every point still outside belongs to one triangle:
// the one through which the ray from a fixed interior point to it leaves the hull. The
// next point inserted is the one farthest outside relative to that interior point, so
// every inserted point is a vertex of the final hull and no vertex is ever removed: its
// triangle is split in three, edges are flipped until the surface is convex again, and
// each new triangle's plane is fitted from the planes it grew out of.
//
// The fitted planes decide the sides within 1e-12 of the extent: a point less than that
// above its triangle's plane counts as inside, and an apex no higher than that over the
// neighbouring triangle leaves their edge as it is. The tolerance does not cover all it
// lets through. Where a solid is about as thin as the tolerance, the interior point lies
// that close to the planes too, and a triangle's share of the outside reaches far beyond
// its edges: a point there, within the tolerance of the plane but far beyond the
// triangle, is dropped although it lies outside the hull. And an edge left between small
// or thin triangles may turn inward by more than isConvex lets pass (on thin slabs, on a
// million points on a sphere). The result is therefore checked: convex as isConvex reads
// it, every split and flip made towards the exact side of its apex, and every point
// dropped above its triangle but beyond it within the tolerance of the hull. A hull that
// fails is built by the exact hull instead (solids/ExactHull3.h).
#include "FacetMath/solids/ConvexHull3.h"

#include "solids/ExactHull3.h"
#include "solids/HullTriangles.h"

#include "FacetMath/solids/PolyhedronBuilders.h"
#include "FacetMath/solids/PolyhedronCut.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vel {
namespace {

// One triangle of the core. Its conflict points are linked through the points' own
// links, the farthest first: head, tail and count.
struct TrianFace : hull3::Triangle {
    unsigned e[3];  // the number of edge j inside nb[j]
    unsigned heapPos;
    unsigned head, tail, count;
};

// The squared distance from p to the triangle a, b, c (found by the region of the
// triangle's plane in which the foot of p falls).
double triangleDistance2(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& p)
{
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab * ap, d2 = ac * ap;
    if (d1 <= 0 && d2 <= 0)
        return ap.qmod();
    const Vector3 bp = p - b;
    const double d3 = ab * bp, d4 = ac * bp;
    if (d3 >= 0 && d4 <= d3)
        return bp.qmod();
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return (ap - ab * (d1 / (d1 - d3))).qmod();
    const Vector3 cp = p - c;
    const double d5 = ab * cp, d6 = ac * cp;
    if (d6 >= 0 && d5 <= d6)
        return cp.qmod();
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return (ap - ac * (d2 / (d2 - d6))).qmod();
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return (bp - (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))).qmod();
    const double scale = 1 / (va + vb + vc);
    return (ap - ab * (vb * scale) - ac * (vc * scale)).qmod();
}

// The core, hullTriangles: the hull of the points as triangles, the vertexes numbered in
// the order of their insertion (0 to 3 the first tetrahedron).
class TriangleHull {
public:
    // The hull of all n points, or of the points whose input indices are listed.
    TriangleHull(const Vector3* p, unsigned n, const std::vector<unsigned>* subset = nullptr)
        : p_(p), n_(n), subset_(subset)
    {
    }

    // False when the points are fewer than four, all coincident, collinear or coplanar.
    bool hullTriangles();
    // Whether the hull is convex and holds every point within the tolerance (see above).
    bool holds() const { return !unsure_ && turnsOutward() && holdsDropped(); }
    std::vector<unsigned> corners() const
    {
        return hull3::corners(p_, n_, index, unsigned(triangles.size()),
                              [this](unsigned t) -> const hull3::Triangle* { return &triangles[t]; });
    }

    std::vector<unsigned> index;  // input index of hull vertex k
    std::vector<TrianFace> triangles;

private:
    const Vector3& P(unsigned i) const { return p_[i]; }
    bool above(const TrianFace& t, const Vector3& q) const
    {
        return exact::orient3(P(t.v[0]), P(t.v[1]), P(t.v[2]), q) > 0;
    }
    // A point dropped as inside the hull is inside within the tolerance when it is not
    // above its triangle or lies within the tolerance of the triangle itself; the others
    // are checked against the finished hull.
    void drop(unsigned t, unsigned i)
    {
        const TrianFace& tri = triangles[t];
        if (above(tri, P(i)) && !(triangleDistance2(P(tri.v[0]), P(tri.v[1]), P(tri.v[2]), P(i)) < eps_ * eps_))
            dropped_.push_back({i, t});
    }
    // Whether every edge turns outward as isConvex reads it from the triangles' planes.
    bool turnsOutward() const;
    // Whether the points dropped beyond their triangles lie within the tolerance of the
    // hull.
    bool holdsDropped() const;
    void append(TrianFace& t, unsigned i)
    {
        link_[i] = cNoIndex;
        if (t.count)
            link_[t.tail] = i;
        else
            t.head = i;
        t.tail = i;
        ++t.count;
    }
    // Moves the points of `from` on the negative side of the plane through c, u and w to
    // the end of the list of `to`.
    void separate(TrianFace& from, TrianFace& to, const Vector3& u, const Vector3& w);
    // The point of the largest ratio first, the others in their cyclic order.
    void rotateLargestFirst(TrianFace& t);
    // The plane of a new triangle t with apex N over the base edge that the triangle of
    // plane B held, across which lies the plane Q; h is the height of N over B.
    Plane3 fit(const TrianFace& t, const Plane3& B, const Plane3& Q, double h, const Vector3& N) const;
    void split(unsigned M, unsigned apex);
    void flip(unsigned X, unsigned j, unsigned apex, double h);
    // Drops the points within the tolerance, gives the others their ratio and puts the
    // triangle into the heap with the largest.
    void rekey(unsigned t);

    // The selection heap, used from position 1.
    void heapPush(double key, unsigned t);
    unsigned heapPop();
    void heapRemove(unsigned t);
    void heapUp(unsigned at);
    void heapDown(unsigned at);
    void heapPlace(unsigned at, const std::pair<double, unsigned>& entry)
    {
        heap_[at] = entry;
        triangles[entry.second].heapPos = at;
    }

    const Vector3* p_;
    unsigned n_;
    const std::vector<unsigned>* subset_;
    double eps_ = 0;
    Vector3 c_;
    // Set when a split or a flip went against the exact side: the hull may then have lost
    // room that dropped points were counted in, and cannot be checked.
    bool unsure_ = false;
    std::vector<std::pair<unsigned, unsigned>> dropped_;  // point, its triangle
    std::vector<unsigned> link_;
    std::vector<double> ratio_;
    std::vector<std::pair<double, unsigned>> heap_;
    unsigned heapSize_ = 0, heapCapacity_ = 0;
    std::vector<unsigned> touched_;
    std::vector<std::pair<unsigned, unsigned>> stack_;
};

void TriangleHull::separate(TrianFace& from, TrianFace& to, const Vector3& u, const Vector3& w)
{
    const Vector3 normal = (u - c_) % (w - c_);
    unsigned prev = cNoIndex, kept = 0;
    for (unsigned i = from.head, k = 0; k < from.count; ++k) {
        const unsigned next = link_[i];
        if (normal * (P(i) - c_) < 0) {
            if (prev == cNoIndex)
                from.head = next;
            else
                link_[prev] = next;
            append(to, i);
        } else {
            prev = i;
            ++kept;
        }
        i = next;
    }
    from.count = kept;
    if (kept) {
        from.tail = prev;
        link_[prev] = cNoIndex;
    }
}

void TriangleHull::rotateLargestFirst(TrianFace& t)
{
    unsigned best = t.head, bestPrev = cNoIndex;
    for (unsigned i = t.head, prev = cNoIndex, k = 0; k < t.count; ++k) {
        if (ratio_[i] > ratio_[best])
            best = i, bestPrev = prev;
        prev = i;
        i = link_[i];
    }
    if (best == t.head)
        return;
    link_[t.tail] = t.head;
    t.head = best;
    t.tail = bestPrev;
    link_[bestPrev] = cNoIndex;
}

Plane3 TriangleHull::fit(const TrianFace& t, const Plane3& B, const Plane3& Q, double h, const Vector3& N) const
{
    Vector3 n;
    if (std::fabs(Q.norm.x - B.norm.x) + std::fabs(Q.norm.y - B.norm.y) + std::fabs(Q.norm.z - B.norm.z) < 1e-14)
        n = Q.norm;
    else
        n = Q.norm * h - B.norm * Q.value(N);  // the plane of the pencil of B and Q through N
    // Orthogonal to the two longer edges, unless they are nearly parallel.
    const Vector3 &a = P(t.v[0]), &b = P(t.v[1]), &c = P(t.v[2]);
    const Vector3 edges[3] = {b - a, c - b, a - c};
    const double lengths[3] = {edges[0].qmod(), edges[1].qmod(), edges[2].qmod()};
    unsigned shortest = 0;
    for (unsigned k = 1; k < 3; ++k)
        if (lengths[k] < lengths[shortest])
            shortest = k;
    const unsigned i = (shortest + 1) % 3, k = (shortest + 2) % 3;
    const Vector3 &s = edges[i], &u = edges[k];
    const double ss = lengths[i], uu = lengths[k], su = s * u;
    const double G = ss * uu - su * su;
    if (G > 1e-8 * ss * uu) {
        const double ns = n * s, nu = n * u;
        n -= s * ((ns * uu - nu * su) / G) + u * ((nu * ss - ns * su) / G);
    }
    n.normalize(1.0);
    const double pa = n * a, pb = n * b, pc = n * c;
    return Plane3(n, -(std::max({pa, pb, pc}) + std::min({pa, pb, pc})) / 2);
}

void TriangleHull::heapUp(unsigned at)
{
    const std::pair<double, unsigned> entry = heap_[at];
    while (at > 1 && heap_[at / 2].first < entry.first) {
        heapPlace(at, heap_[at / 2]);
        at /= 2;
    }
    heapPlace(at, entry);
}

void TriangleHull::heapDown(unsigned at)
{
    const std::pair<double, unsigned> entry = heap_[at];
    for (;;) {
        unsigned child = 2 * at;
        if (child > heapSize_)
            break;
        if (child < heapSize_ && heap_[child].first < heap_[child + 1].first)
            ++child;
        if (!(entry.first < heap_[child].first))
            break;
        heapPlace(at, heap_[child]);
        at = child;
    }
    heapPlace(at, entry);
}

void TriangleHull::heapPush(double key, unsigned t)
{
    if (heapSize_ == heapCapacity_)
        return;
    heap_[++heapSize_] = {key, t};
    heapUp(heapSize_);
}

unsigned TriangleHull::heapPop()
{
    const unsigned top = heap_[1].second;
    heap_[1] = heap_[heapSize_--];
    if (heapSize_)
        heapDown(1);
    return top;
}

void TriangleHull::heapRemove(unsigned t)
{
    const unsigned at = triangles[t].heapPos;
    heap_[at] = heap_[heapSize_--];
    if (at > heapSize_)
        return;
    if (at > 1 && heap_[at / 2].first < heap_[at].first)
        heapUp(at);
    else
        heapDown(at);
}

void TriangleHull::split(unsigned M, unsigned apex)
{
    // M = (a, b, d') becomes (a, b, N), T = (b, d', N) and T + 1 = (d', a, N), each with
    // its edge 0 opposite N.
    const unsigned T = unsigned(triangles.size());
    triangles.resize(T + 2);
    TrianFace &m = triangles[M], &t0 = triangles[T], &t1 = triangles[T + 1];
    const Vector3& N = P(apex);
    const unsigned a = m.v[0], b = m.v[1], d = m.v[2];
    const unsigned nb1 = m.nb[1], e1 = m.e[1], nb2 = m.nb[2], e2 = m.e[2];
    const Plane3 B = m.plane;
    const double h = B.value(N);
    unsure_ |= !above(m, N);
    m.v[2] = apex;
    m.nb[1] = T, m.e[1] = 2;
    m.nb[2] = T + 1, m.e[2] = 1;
    t0.v[0] = b, t0.v[1] = d, t0.v[2] = apex;
    t0.nb[0] = nb1, t0.e[0] = e1;
    t0.nb[1] = T + 1, t0.e[1] = 2;
    t0.nb[2] = M, t0.e[2] = 1;
    t1.v[0] = d, t1.v[1] = a, t1.v[2] = apex;
    t1.nb[0] = nb2, t1.e[0] = e2;
    t1.nb[1] = M, t1.e[1] = 2;
    t1.nb[2] = T, t1.e[2] = 1;
    triangles[nb1].nb[e1] = T, triangles[nb1].e[e1] = 0;
    triangles[nb2].nb[e2] = T + 1, triangles[nb2].e[e2] = 0;
    for (TrianFace* x : {&t0, &t1}) {
        x->heapPos = 0;
        x->head = x->tail = cNoIndex;
        x->count = 0;
    }
    m.plane = fit(m, B, triangles[m.nb[0]].plane, h, N);
    t0.plane = fit(t0, B, triangles[nb1].plane, h, N);
    t1.plane = fit(t1, B, triangles[nb2].plane, h, N);
    // M's points through the plane of c and each new edge to the side they lie on.
    separate(m, t0, P(b), N);
    separate(m, t1, N, P(a));
    separate(t0, t1, P(d), N);
    touched_.assign({M, T, T + 1});
    stack_.assign({{M, 0u}, {T, 0u}, {T + 1, 0u}});
}

void TriangleHull::flip(unsigned X, unsigned j, unsigned apex, double h)
{
    // X = (a, b, N) over its edge j from a to b and Y = (b, a, d) become X = (a, d, N) and
    // Y = (b, N, d), each keeping its record and the slot of its outer edge N-a or d-b.
    const unsigned Y = triangles[X].nb[j], k = triangles[X].e[j];
    TrianFace &x = triangles[X], &y = triangles[Y];
    const Vector3& N = P(apex);
    unsure_ |= !above(y, N);
    const unsigned j1 = (j + 1) % 3, j2 = (j + 2) % 3, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
    const unsigned a = x.v[j], b = x.v[j1], d = y.v[k2];
    const unsigned xo = x.nb[j1], xoe = x.e[j1], yo = y.nb[k1], yoe = y.e[k1];
    const Plane3 B = y.plane;
    x.v[j] = a, x.v[j1] = d, x.v[j2] = apex;
    x.nb[j] = yo, x.e[j] = yoe;
    x.nb[j1] = Y, x.e[j1] = k1;
    y.v[k] = b, y.v[k1] = apex, y.v[k2] = d;
    y.nb[k] = xo, y.e[k] = xoe;
    y.nb[k1] = X, y.e[k1] = j1;
    triangles[yo].nb[yoe] = X, triangles[yo].e[yoe] = j;
    triangles[xo].nb[xoe] = Y, triangles[xo].e[xoe] = k;
    x.plane = fit(x, B, triangles[yo].plane, h, N);
    y.plane = fit(y, B, triangles[y.nb[k2]].plane, h, N);
    stack_.push_back({X, j});
    stack_.push_back({Y, k2});
    touched_.push_back(Y);
    if (y.count) {
        heapRemove(Y);
        if (x.count)
            link_[x.tail] = y.head;
        else
            x.head = y.head;
        x.tail = y.tail;
        x.count += y.count;
        y.count = 0;
    }
    separate(x, y, P(d), N);
}

void TriangleHull::rekey(unsigned t)
{
    TrianFace& tri = triangles[t];
    if (!tri.count)
        return;
    const double scale = -1 / tri.plane.value(c_);
    unsigned prev = cNoIndex, kept = 0;
    for (unsigned i = tri.head, k = 0, count = tri.count; k < count; ++k) {
        const unsigned next = link_[i];
        const double h = tri.plane.value(P(i));
        if (h < eps_) {
            drop(t, i);
            if (prev == cNoIndex)
                tri.head = next;
            else
                link_[prev] = next;
        } else {
            ratio_[i] = h * scale;
            prev = i;
            ++kept;
        }
        i = next;
    }
    tri.count = kept;
    if (!kept)
        return;
    tri.tail = prev;
    link_[prev] = cNoIndex;
    rotateLargestFirst(tri);
    heapPush(ratio_[tri.head], t);
}

bool TriangleHull::hullTriangles()
{
    if (!hull3::firstTetrahedron(p_, n_, subset_, index, eps_))
        return false;
    const unsigned n = unsigned(index.size());

    // Triangle k is the face opposite vertex k, each with its neighbours.
    static const unsigned faces[4][3] = {{2, 1, 3}, {3, 0, 2}, {0, 3, 1}, {1, 2, 0}};
    triangles.reserve(std::min<std::size_t>(2 * std::size_t(n) - 4, 4096));
    triangles.resize(4);
    for (unsigned k = 0; k < 4; ++k) {
        TrianFace& t = triangles[k];
        for (unsigned j = 0; j < 3; ++j) {
            t.v[j] = index[faces[k][j]];
            t.e[j] = j;
        }
        t.nb[0] = faces[k][2], t.nb[1] = faces[k][0], t.nb[2] = faces[k][1];
        t.heapPos = 0;
        t.head = t.tail = cNoIndex;
        t.count = 0;
        t.plane = Plane3(P(t.v[0]), P(t.v[1]), P(t.v[2]));
    }
    if (!hull3::interiorPoint(triangles[0].plane, triangles[1].plane, triangles[2].plane, triangles[3].plane, c_))
        return false;

    // Each remaining point to the triangle of its largest ratio.
    link_.assign(n_, cNoIndex);
    ratio_.assign(n_, 0);
    heap_.assign(n - 3, {0.0, 0u});
    heapCapacity_ = n - 4;
    for (unsigned i = 4; i < n; ++i) {
        const Vector3& q = P(index[i]);
        unsigned best = cNoIndex;
        double bestR = 1e-12;
        for (unsigned t = 0; t < 4; ++t) {
            const Plane3& pl = triangles[t].plane;
            const double r = -(pl.norm * q + pl.dist) / (pl.norm * c_ + pl.dist);
            if (r > bestR)
                bestR = r, best = t;
        }
        if (best != cNoIndex) {
            ratio_[index[i]] = bestR;
            append(triangles[best], index[i]);
            continue;
        }
        // Dropped: outside the tetrahedron it must lie within the tolerance of it, or be
        // checked against the finished hull.
        unsigned outside = 0;
        while (outside < 4 && !above(triangles[outside], q))
            ++outside;
        if (outside == 4)
            continue;
        double nearest = 1e300;
        for (const TrianFace& tri : triangles)
            nearest = std::min(nearest, triangleDistance2(P(tri.v[0]), P(tri.v[1]), P(tri.v[2]), q));
        if (!(nearest < eps_ * eps_))
            dropped_.push_back({index[i], outside});
    }
    for (unsigned t = 0; t < 4; ++t)
        if (triangles[t].count) {
            rotateLargestFirst(triangles[t]);
            heapPush(ratio_[triangles[t].head], t);
        }

    unsigned V = 4;
    while (heapSize_ && !unsure_) {
        const unsigned M = heapPop();
        const unsigned apex = triangles[M].head;
        index[V++] = apex;
        triangles[M].head = link_[apex];
        --triangles[M].count;
        split(M, apex);
        while (!stack_.empty() && !unsure_) {
            const unsigned X = stack_.back().first, j = stack_.back().second;
            stack_.pop_back();
            const double h = triangles[triangles[X].nb[j]].plane.value(P(apex));
            if (h > eps_)
                flip(X, j, apex, h);
        }
        for (unsigned t : touched_)
            rekey(t);
    }
    index.resize(V);
    return true;
}

bool TriangleHull::turnsOutward() const
{
    for (const TrianFace& t : triangles)
        for (unsigned j = 0; j < 3; ++j) {
            const Vector3 c = t.plane.norm % triangles[t.nb[j]].plane.norm;
            if (c.qmod() >= 1e-20 && (P(t.v[(j + 1) % 3]) - P(t.v[j])) * c < 0)
                return false;
        }
    return true;
}

bool TriangleHull::holdsDropped() const
{
    if (dropped_.empty())
        return true;
    std::vector<unsigned> seen(triangles.size(), 0), queue;
    unsigned stamp = 0;
    for (const auto& d : dropped_) {
        const Vector3& q = P(d.first);
        // The triangle through which the ray from c to q leaves the hull, found by walking
        // across the edges whose separating planes q lies beyond.
        unsigned t = d.second;
        for (std::size_t steps = 0;; ++steps) {
            if (steps > triangles.size())
                return false;
            const TrianFace& tri = triangles[t];
            unsigned j = 0;
            while (j < 3 && exact::orient3(c_, P(tri.v[j]), P(tri.v[(j + 1) % 3]), q) >= 0)
                ++j;
            if (j == 3)
                break;
            t = tri.nb[j];
        }
        if (!above(triangles[t], q))
            continue;  // inside
        // Outside: its nearest point on the hull lies on one of the faces it sees, which
        // surround that triangle.
        ++stamp;
        queue.assign(1, t);
        seen[t] = stamp;
        double nearest = 1e300;
        for (std::size_t k = 0; k < queue.size(); ++k) {
            const TrianFace& tri = triangles[queue[k]];
            nearest = std::min(nearest, triangleDistance2(P(tri.v[0]), P(tri.v[1]), P(tri.v[2]), q));
            for (unsigned j = 0; j < 3; ++j) {
                const unsigned u = tri.nb[j];
                if (seen[u] != stamp && above(triangles[u], q)) {
                    seen[u] = stamp;
                    queue.push_back(u);
                }
            }
        }
        if (!(nearest < eps_ * eps_))
            return false;
    }
    return true;
}

// The hull of the points: the core's, built again from its corners when some of its
// vertexes are no corners (a point inside a face inserted before the face's corners),
// and the exact hull's where the core's hull is not convex or leaves a point outside.
class PointHull {
public:
    bool build(const Vector3* points, unsigned n)
    {
        if (!points)
            return false;
        core_.reset(new TriangleHull(points, n));
        if (!core_->hullTriangles())
            return false;
        const std::vector<unsigned> corners = core_->corners();
        if (corners.size() != core_->index.size()) {
            core_.reset(new TriangleHull(points, n, &corners));
            if (!core_->hullTriangles())
                return false;
        }
        if (core_->holds()) {
            order = core_->index;
            for (const TrianFace& t : core_->triangles)
                triangles.push_back(&t);
            return true;
        }
        exact_.reset(new hull3::ExactHull3(points, n));
        if (!exact_->build())
            return false;
        order = exact_->order();
        triangles = exact_->triangles();
        return true;
    }

    std::vector<unsigned> order;  // input index of hull vertex k
    std::vector<const hull3::Triangle*> triangles;

private:
    std::unique_ptr<TriangleHull> core_;
    std::unique_ptr<hull3::ExactHull3> exact_;
};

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
    PointHull h;
    if (!h.build(points, n))
        return out.clear();
    const std::vector<unsigned>& order = h.order;
    const std::vector<const hull3::Triangle*>& tris = h.triangles;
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
    PointHull h;
    out.count = 0;
    if (!h.build(points, n))
        return out;
    const std::vector<const hull3::Triangle*>& tris = h.triangles;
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
    PointHull h;
    if (!h.build(in.vertexes, in.nVertexes))
        return out.clear();
    const std::vector<unsigned>& order = h.order;
    const std::vector<const hull3::Triangle*>& tris = h.triangles;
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
