// Incremental convex hull in space. Every point still outside belongs to one triangle:
// the one through which the ray from a fixed interior point to it leaves the hull. The
// next point inserted is the one farthest outside relative to that interior point, so
// every inserted point is a vertex of the final hull and no vertex is ever removed: its
// triangle is split in three, edges are flipped until the surface is convex again, and
// each new triangle's plane is fitted from the planes it grew out of.
//
// The fitted planes decide the sides within 1e-12 of the extent: a point less than that
// above its triangle's plane counts as inside, and an apex no higher than that over the
// neighbouring triangle leaves their edge as it is. That lets through what a hull must
// not have. Where a solid is about as thin as the tolerance, or a true corner lies about
// that close to the plane of a face, a point outside is dropped and an edge may turn
// inward; and a point inside a face, inserted before the face's corners, stays a vertex.
// So every run is checked exactly, by orientation predicates on the points themselves,
// before anything is built from it:
// - every split and flip was made towards the exact side of its apex (else the run
//   stops there, with points not yet placed), and no point is left in a conflict list;
// - the interior point lies strictly inside every triangle, every edge turns outward or
//   lies flat, and the surface winds once around the interior point: it then bounds a
//   convex solid;
// - every point lies in that solid. An inserted point is a vertex of it. A point dropped
//   as inside that lay, when it was dropped, in the tetrahedron of the interior point and
//   its triangle is in it, since the solid holds all four corners; any other is taken
//   along the separating planes to the triangle through which the ray from the interior
//   point to it leaves, and must not lie above that triangle.
// A run that fails any of this, or stopped, is built by the exact hull instead
// (solids/ExactHull3.h). A run that holds but keeps vertexes that are no corners is
// built again from its corners alone: they span the same solid, and that run is checked
// the same way. The exact predicates answer from doubles with an error bound wherever
// the bound decides the sign, so the checks cost little beside the run.
//
// The measures of the core take squares and products of squares of the coordinates,
// which overflow or underflow far from the unit scale: a cloud whose largest coordinate
// lies beyond 2^100 or below 2^-100 is copied scaled by a power of two into that range,
// and its planes are scaled back. That keeps every coordinate as it is, but for one less
// than 2^-1122 of the largest in a cloud scaled down, which becomes a subnormal number
// and rounds to a multiple of about 2^-1174 of the largest.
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

// The side of the plane of a, b and c on which a point q lies, for many points: the sign
// of ((b - a) x (c - a)) . (q - a), as exact::orient3 gives it. The cross product as
// rounded answers whenever the rounding error of the product (below 10 units of the last
// place of its permanent) cannot change the sign; otherwise the exact predicate decides.
class PlaneSide {
public:
    void set(const Vector3& a, const Vector3& b, const Vector3& c)
    {
        a_ = &a, b_ = &b, c_ = &c;
        const Vector3 u = b - a, v = c - a;
        cross_ = u % v;
        crossAbs_ = Vector3(std::fabs(u.y * v.z) + std::fabs(u.z * v.y), std::fabs(u.z * v.x) + std::fabs(u.x * v.z),
                            std::fabs(u.x * v.y) + std::fabs(u.y * v.x));
    }
    int operator()(const Vector3& q) const
    {
        const Vector3 w = q - *a_;
        const double det = cross_ * w;
        const double permanent =
            crossAbs_.x * std::fabs(w.x) + crossAbs_.y * std::fabs(w.y) + crossAbs_.z * std::fabs(w.z);
        if (permanent > 1e-200 && std::fabs(det) > 1e-14 * permanent)
            return det > 0 ? 1 : -1;
        return exact::orient3(*a_, *b_, *c_, q);
    }

private:
    const Vector3 *a_ = nullptr, *b_ = nullptr, *c_ = nullptr;
    Vector3 cross_, crossAbs_;
};

// Whether points lie in the tetrahedron of c and the triangle a, b, d (counter-clockwise
// seen from outside, c below it): not above the triangle's plane, and on c's side of none
// of the planes through c and an edge.
class InTetrahedron {
public:
    void set(const Vector3& c, const Vector3& a, const Vector3& b, const Vector3& d)
    {
        face_.set(a, b, d);
        sides_[0].set(c, a, b);
        sides_[1].set(c, b, d);
        sides_[2].set(c, d, a);
    }
    bool operator()(const Vector3& q) const
    {
        return face_(q) <= 0 && sides_[0](q) >= 0 && sides_[1](q) >= 0 && sides_[2](q) >= 0;
    }

private:
    PlaneSide face_, sides_[3];
};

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
    // Whether the run bounds a convex solid that holds every point it was given (see
    // above); it counts the creases at each vertex on the way.
    bool holds();
    // After holds(): the input indices of the vertexes that are corners, met by three
    // creased edges or more, in the order of their insertion.
    std::vector<unsigned> corners() const;

    std::vector<unsigned> index;  // input index of hull vertex k
    std::vector<TrianFace> triangles;

private:
    const Vector3& P(unsigned i) const { return p_[i]; }
    bool above(const TrianFace& t, const Vector3& q) const
    {
        return exact::orient3(P(t.v[0]), P(t.v[1]), P(t.v[2]), q) > 0;
    }
    // Whether c lies strictly inside every triangle and every edge turns outward or lies
    // flat, counting the creases.
    bool turnsOutward();
    // Whether the surface winds once around c: of the cones from c through its triangles,
    // one alone holds the ray from c through the middle of the first triangle. Surfaces
    // around c whose triangles all face away from it and whose edges all turn outward
    // may still wind around it more than once.
    bool windsOnce() const;
    // Whether the points dropped that are not yet shown inside lie in the hull.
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
    // Set when a split or a flip went against the exact side: the run stops there, with
    // points not yet placed.
    bool unsure_ = false;
    std::vector<std::pair<unsigned, unsigned>> dropped_;  // point, its triangle
    std::vector<unsigned> creases_;                       // by input index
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
    // A point dropped as inside is shown inside when it lies in the tetrahedron of c and
    // the triangle, whose corners the finished hull holds all four; the others are looked
    // up in the finished hull.
    InTetrahedron inside;
    bool insideSet = false;
    unsigned prev = cNoIndex, kept = 0;
    for (unsigned i = tri.head, k = 0, count = tri.count; k < count; ++k) {
        const unsigned next = link_[i];
        const double h = tri.plane.value(P(i));
        if (h < eps_) {
            if (!insideSet) {
                inside.set(c_, P(tri.v[0]), P(tri.v[1]), P(tri.v[2]));
                insideSet = true;
            }
            if (!inside(P(i)))
                dropped_.push_back({i, t});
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
    PlaneSide faceSide[4];
    for (unsigned t = 0; t < 4; ++t)
        faceSide[t].set(P(triangles[t].v[0]), P(triangles[t].v[1]), P(triangles[t].v[2]));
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
        // Dropped: inside the tetrahedron it is inside the hull, outside it is looked up
        // in the finished hull.
        unsigned outside = 0;
        while (outside < 4 && faceSide[outside](q) <= 0)
            ++outside;
        if (outside < 4)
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

bool TriangleHull::holds()
{
    if (unsure_)
        return false;
    for (const TrianFace& t : triangles)
        if (t.count)
            return false;  // points never placed
    return turnsOutward() && windsOnce() && holdsDropped();
}

bool TriangleHull::turnsOutward()
{
    creases_.assign(n_, 0);
    const unsigned T = unsigned(triangles.size());
    for (unsigned t = 0; t < T; ++t) {
        const TrianFace& tri = triangles[t];
        const Vector3 &a = P(tri.v[0]), &b = P(tri.v[1]), &d = P(tri.v[2]);
        if (exact::orient3(a, b, d, c_) >= 0)
            return false;
        for (unsigned j = 0; j < 3; ++j) {
            if (tri.nb[j] < t)
                continue;  // each edge once, from its lower-numbered triangle
            const TrianFace& other = triangles[tri.nb[j]];
            const int side = exact::orient3(a, b, d, P(other.v[(tri.e[j] + 2) % 3]));
            if (side > 0)
                return false;
            if (side < 0)
                ++creases_[tri.v[j]], ++creases_[tri.v[(j + 1) % 3]];
        }
    }
    return true;
}

bool TriangleHull::windsOnce() const
{
    const TrianFace& first = triangles[0];
    const Vector3 r = (P(first.v[0]) + P(first.v[1]) + P(first.v[2])) / 3;
    unsigned holding = 0;
    for (const TrianFace& t : triangles) {
        int sides[3];
        unsigned j = 0;
        while (j < 3 && (sides[j] = exact::orient3(c_, P(t.v[j]), P(t.v[(j + 1) % 3]), r)) >= 0)
            ++j;
        if (j < 3)
            continue;
        if (!sides[0] || !sides[1] || !sides[2])
            return false;  // the ray runs along a side of the cone: it does not count clearly
        ++holding;
    }
    return holding == 1;
}

bool TriangleHull::holdsDropped() const
{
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
        if (above(triangles[t], q))
            return false;
    }
    return true;
}

std::vector<unsigned> TriangleHull::corners() const
{
    std::vector<unsigned> result;
    for (unsigned i : index)
        if (creases_[i] >= 3)
            result.push_back(i);
    return result;
}

// The hull of the points: the core's when its run holds, built again from its corners
// when some of its vertexes are no corners, and the exact hull's where a run fails.
class PointHull {
public:
    HullResult build(const Vector3* points, unsigned n);

    std::vector<unsigned> order;  // input index of hull vertex k
    std::vector<const hull3::Triangle*> triangles;
    // The plane of triangle k, at the scale of the points given.
    Plane3 plane(unsigned k) const
    {
        Plane3 p = triangles[k]->plane;
        p.dist = std::ldexp(p.dist, -shift_);
        return p;
    }

private:
    void take(const TriangleHull& h)
    {
        order = h.index;
        for (const TrianFace& t : h.triangles)
            triangles.push_back(&t);
    }

    // The binary exponent beyond which, either way, a cloud is scaled.
    static constexpr int cScaleLimit = 100;
    int shift_ = 0;  // the points are scaled by 2^shift_
    std::vector<Vector3> scaled_;
    std::vector<unsigned> corners_;
    std::unique_ptr<TriangleHull> core_, again_;
    std::unique_ptr<hull3::ExactHull3> exact_;
};

HullResult PointHull::build(const Vector3* points, unsigned n)
{
    if (!points)
        return HullDegenerate;
    double largest = 0;
    for (unsigned i = 0; i < n; ++i) {
        const Vector3& q = points[i];
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
            return HullNotFinite;
        largest = std::max({largest, std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)});
    }
    const Vector3* p = points;
    if (largest > 0) {
        const int e = std::ilogb(largest);
        shift_ = e > cScaleLimit ? cScaleLimit - e : e < -cScaleLimit ? -cScaleLimit - e : 0;
    }
    if (shift_) {
        scaled_.resize(n);
        for (unsigned i = 0; i < n; ++i)
            scaled_[i] = Vector3(std::ldexp(points[i].x, shift_), std::ldexp(points[i].y, shift_),
                                 std::ldexp(points[i].z, shift_));
        p = scaled_.data();
    }
    core_.reset(new TriangleHull(p, n));
    if (!core_->hullTriangles())
        return HullDegenerate;
    if (core_->holds()) {
        corners_ = core_->corners();
        if (corners_.size() == core_->index.size()) {
            take(*core_);
            return HullBuilt;
        }
        core_.reset();
        again_.reset(new TriangleHull(p, n, &corners_));
        if (again_->hullTriangles() && again_->holds()) {
            take(*again_);
            return HullBuilt;
        }
    }
    core_.reset();
    again_.reset();
    exact_.reset(new hull3::ExactHull3(p, n));
    if (!exact_->build())
        return HullDegenerate;
    order = exact_->order();
    triangles = exact_->triangles();
    return HullBuilt;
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
    HullResult result;
    return convexHull(points, n, out, result);
}

VelPolyhedron& convexHull(const Vector3* points, unsigned n, VelPolyhedron& out, HullResult& result)
{
    PointHull h;
    result = h.build(points, n);
    if (result != HullBuilt)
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
        out.faces[f].plane = h.plane(f);
    }
    setClosedEdges(out);
    return out;
}

VelArray<Plane3>& convexHull(const Vector3* points, unsigned n, VelArray<Plane3>& out)
{
    HullResult result;
    return convexHull(points, n, out, result);
}

VelArray<Plane3>& convexHull(const Vector3* points, unsigned n, VelArray<Plane3>& out, HullResult& result)
{
    PointHull h;
    out.count = 0;
    result = h.build(points, n);
    if (result != HullBuilt)
        return out;
    out.resize(unsigned(h.triangles.size()));
    for (unsigned f = 0; f < h.triangles.size(); ++f)
        out.items[f] = h.plane(f);
    return out;
}

namespace {

// 2^shift (b - a), without overflow on the way where b - a itself overflows.
Vector3 scaledDifference(const Vector3& b, const Vector3& a, int shift)
{
    Vector3 d = b - a;
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z))
        d = b * 0.5 - a * 0.5, ++shift;
    return Vector3(std::ldexp(d.x, shift), std::ldexp(d.y, shift), std::ldexp(d.z, shift));
}

// The corner of the face beside its edge s, t: a triangle's third vertex, else the vertex
// of the loop farthest as rounded from the line through s and t, with which the face's
// plane along that edge is the best conditioned of its triangles there. cNoIndex when
// there is none in range, or none off the line as rounded. The differences are scaled
// by a power of two that brings the edge's to about 1, so that the measure neither
// overflows nor underflows at any scale the coordinates can take.
unsigned cornerBeside(const VelPolyhedron& p, const Face& face, unsigned s, unsigned t)
{
    if (face.count == 3) {
        unsigned k = 0;
        while (k < 3 && (face.index[k] == s || face.index[k] == t))
            ++k;
        return k < 3 && face.index[k] < p.nVertexes ? face.index[k] : cNoIndex;
    }
    const Vector3 &a = p.vertexes[s], &b = p.vertexes[t];
    const Vector3 half = b * 0.5 - a * 0.5;
    const double largest = std::max({std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)});
    if (largest == 0 && a == b)
        return cNoIndex;
    // A difference too small to halve is below 2^-1073: it is brought to about 1 as it is.
    const int shift = largest == 0 ? 1074 : -std::ilogb(largest) - 1;
    const Vector3 d = scaledDifference(b, a, shift);
    unsigned best = cNoIndex;
    double farthest = 0;
    for (unsigned k = 0; k < face.count; ++k) {
        const unsigned v = face.index[k];
        if (v == s || v == t || v >= p.nVertexes)
            continue;
        const Vector3 c = d % scaledDifference(p.vertexes[v], a, shift);
        const double distance = std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z);
        if (distance > farthest)
            farthest = distance, best = v;
    }
    return best;
}

}  // namespace

// Decided by the exact orientation of the vertexes, as the hull checks its own runs: the
// stored planes of sliver triangles may point anywhere within their rounding, and a hull
// that exact orientation proves convex would read as turning inward there.
bool isConvex(const VelPolyhedron& p)
{
    for (unsigned i = 0; i < p.nEdges; ++i) {
        const Edge& e = p.edges[i];
        if (e.vertex0 >= p.nVertexes || e.vertex1 >= p.nVertexes || e.face0 >= p.nFaces || e.face1 >= p.nFaces)
            return false;
        // The edge runs from s to t in face A (its corner u beside the edge) and back in
        // face B (its corner w): it turns inward when w lies above the triangle s, t, u.
        const unsigned s = e.vertex0, t = e.vertex1;
        const unsigned u = cornerBeside(p, p.faces[e.face0], s, t);
        const unsigned w = cornerBeside(p, p.faces[e.face1], s, t);
        if (u == cNoIndex || w == cNoIndex)
            continue;  // a face of no width along the edge makes no turn there
        if (exact::orient3(p.vertexes[s], p.vertexes[t], p.vertexes[u], p.vertexes[w]) > 0)
            return false;
    }
    return true;
}

namespace {

std::uint64_t pairKey(unsigned a, unsigned b) { return (std::uint64_t(a) << 32) | b; }

}  // namespace

VelPolyhedron& convexHull(const VelPolyhedron& in, VelPolyhedron& out)
{
    HullResult result;
    return convexHull(in, out, result);
}

VelPolyhedron& convexHull(const VelPolyhedron& in, VelPolyhedron& out, HullResult& result)
{
    PointHull h;
    result = h.build(in.vertexes, in.nVertexes);
    if (result != HullBuilt)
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

    VelPolyhedron merged;
    merged.resizeVertexes(unsigned(order.size()), false);
    for (unsigned k = 0; k < order.size(); ++k)
        merged.vertexes[k] = in.vertexes[order[k]];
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
    merged.resizeFaces(unsigned(cycles.size()), false);
    for (unsigned f = 0; f < cycles.size(); ++f) {
        merged.faces[f].copyFrom(cycles[f].loop.data(), unsigned(cycles[f].loop.size()));
        merged.faces[f].plane = h.plane(cycles[f].triangle);
    }
    merged.initEdges();
    swap(merged, out);
    return out;
}

}  // namespace vel
