// Cutting a polyhedron by a plane, and clipping by a convex polyhedron.
//
// The cut writes into the caller's result, whose arrays it keeps where their sizes
// hold, so that a sequence of cuts into one result allocates little after the first.
// A failure found before the vertexes are written leaves the result as it was; one
// found while renumbering the loops leaves it rewritten, and it is then not valid.
#include "FacetMath/solids/PolyhedronCut.h"

#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Intersect2.h"
#include "solids/PlaneCrossings.h"

#include <algorithm>
#include <utility>

namespace vel {
namespace solids {

struct CutLoop {
    unsigned face;
    std::vector<unsigned> ids;
};

// Storage reused between the cuts that share a buffer.
struct CutScratch {
    std::vector<FaceCrossing> up, down;
    std::vector<Segment> segments;
    std::vector<unsigned> keptFaces, renumber;
    std::vector<CutLoop> loops;
    std::vector<Chain> contours;

    void clear()
    {
        up.clear();
        down.clear();
        segments.clear();
        keptFaces.clear();
        renumber.clear();
        loops.clear();
        contours.clear();
    }
};

}  // namespace solids

CutBuffer::CutBuffer() : flags(cTag | cInitialised), scratch(new solids::CutScratch) {}

CutBuffer::~CutBuffer() { delete scratch; }

void CutBuffer::init()
{
    if (flags & cInitialised)
        return;
    if (scratch)
        scratch->clear();
    else
        scratch = new solids::CutScratch;
    flags |= cInitialised;
}

namespace {

using namespace solids;

double segmentDistance2(const Vector3& p, const Vector3& a, const Vector3& b)
{
    const Vector3 d = b - a;
    const double L = d * d;
    double t = L > 0 ? ((p - a) * d) / L : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return (a + d * t - p).qmod();
}

// Joins the holes of one outer contour into it by bridges; the bridge triangles are
// appended to triangles. Contours hold result vertex indices, segment i running from
// entry i to entry i + 1 (cyclically).
//
// Each hole keeps the best connection found so far: after a merge it is only compared
// with the segments of the hole just merged, and it starts afresh from those when its
// connection used the outer edge that the merge replaced.
class HoleBridging {
public:
    HoleBridging(const std::vector<Vector3>& pts, const Vector3& n) : pts_(pts), n_(n) {}

    void run(std::vector<unsigned>& outer, std::vector<std::vector<unsigned>> holes,
             std::vector<std::vector<unsigned>>& triangles)
    {
        const size_t count = holes.size();
        std::vector<Best> best(count);
        for (size_t h = 0; h < count; ++h)
            for (size_t i = 0, no = outer.size(); i < no; ++i)
                if (consider(best[h], outer[i], outer[(i + 1) % no], holes[h]))
                    break;
        std::vector<bool> merged(count, false);
        for (size_t left = count; left > 0; --left) {
            size_t which = count;
            for (size_t h = 0; h < count; ++h)
                if (!merged[h] && (which == count || best[h].dist < best[which].dist))
                    which = h;
            merged[which] = true;
            unsigned replacedA = 0, replacedB = 0;
            bool replaced = false;
            const std::vector<unsigned> joined =
                merge(outer, holes[which], best[which], triangles, replaced, replacedA, replacedB);
            for (size_t h = 0; h < count; ++h) {
                if (merged[h])
                    continue;
                if (replaced && best[h].a == replacedA && best[h].b == replacedB)
                    best[h] = Best();
                for (size_t i = 0; i + 1 < joined.size(); ++i)
                    if (consider(best[h], joined[i], joined[i + 1], holes[h]))
                        break;
            }
        }
    }

private:
    // The outer segment a -> b by its ends, and the start of the hole segment.
    struct Best {
        double dist = 1e300;
        int kind = -1;
        unsigned a = 0, b = 0;
        size_t hole = 0;
    };

    const Vector3& P(unsigned i) const { return pts_[i]; }

    // Compares the outer segment a -> b with every segment of the hole; a strictly nearer
    // pair replaces best. True when the hole shares a vertex with a (distance 0), which
    // ends the search for that hole.
    bool consider(Best& best, unsigned a, unsigned b, const std::vector<unsigned>& hole) const
    {
        for (size_t j = 0, nh = hole.size(); j < nh; ++j) {
            const unsigned p = hole[j], q = hole[(j + 1) % nh];
            if (p == a || P(p) == P(a)) {
                if (best.dist > 0)
                    best = Best{0.0, 0, a, b, j};
                return true;
            }
            const double h = segmentDistance2(P(p), P(a), P(b));
            const double u = segmentDistance2(P(a), P(p), P(q));
            if (h < u) {
                if (h < best.dist)
                    best = Best{h, 1, a, b, j};
            } else if (u < best.dist) {
                best = Best{u, 2, a, b, j};
            }
        }
        return false;
    }

    static size_t segmentOf(const std::vector<unsigned>& loop, unsigned a, unsigned b)
    {
        const size_t n = loop.size();
        for (size_t i = 0; i < n; ++i)
            if (loop[i] == a && loop[(i + 1) % n] == b)
                return i;
        return 0;
    }

    double turn(const Vector3& a, const Vector3& b, const Vector3& c) const { return n_ * ((b - a) % (c - b)); }

    // The nearest point of segment i of the loop to x may be an end of it; then the
    // neighbouring segment at that end is taken instead when it turns less toward x.
    size_t segmentFacing(const std::vector<unsigned>& loop, size_t i, const Vector3& x) const
    {
        const size_t n = loop.size();
        const Vector3 &a = P(loop[i]), &b = P(loop[(i + 1) % n]);
        const Vector3 &s = P(loop[(i + n - 1) % n]), &t = P(loop[(i + 2) % n]);
        if ((x - a) * (b - a) < 0) {
            if (turn(a, b, x) - turn(s, a, x) < 0)
                return (i + n - 1) % n;
        } else if ((x - b) * (a - b) < 0) {
            if (turn(a, b, x) - turn(b, t, x) < 0)
                return (i + 1) % n;
        }
        return i;
    }

    static void rotate(std::vector<unsigned>& v, size_t first)
    {
        std::rotate(v.begin(), v.begin() + long(first), v.end());
    }

    // Splices the hole into the outer loop; returns the hole's segments as they now run
    // in the outer loop (a vertex sequence). replaced tells whether an outer edge
    // (replacedA -> replacedB) gave way to the bridge.
    std::vector<unsigned> merge(std::vector<unsigned>& outer, std::vector<unsigned> hole, const Best& b,
                                std::vector<std::vector<unsigned>>& triangles, bool& replaced, unsigned& replacedA,
                                unsigned& replacedB)
    {
        const size_t no = outer.size(), nh = hole.size();
        const size_t at = segmentOf(outer, b.a, b.b);
        replaced = false;
        if (b.kind == 0) {
            // The hole's loop, from the shared vertex round to it, goes in at that vertex.
            rotate(hole, b.hole);
            std::vector<unsigned> merged(outer.begin(), outer.begin() + long(at) + 1);
            merged.insert(merged.end(), hole.begin() + 1, hole.end());
            // hole[0] equals outer[at] as a point; keep the outer index once.
            merged.push_back(outer[at]);
            merged.insert(merged.end(), outer.begin() + long(at) + 1, outer.end());
            std::vector<unsigned> joined(merged.begin() + long(at), merged.begin() + long(at + nh) + 1);
            outer.swap(merged);
            return joined;
        }
        if (b.kind == 1) {
            const unsigned H = hole[b.hole];
            const size_t i = segmentFacing(outer, at, P(H));
            // The chosen edge becomes the outer list's last segment: a -> b with b = first.
            rotate(outer, (i + 1) % no);
            const unsigned A = outer.back(), B = outer.front();
            replaced = true;
            replacedA = A;
            replacedB = B;
            rotate(hole, b.hole);
            std::vector<unsigned> joined(hole);
            joined.push_back(H);
            outer.insert(outer.end(), joined.begin(), joined.end());
            triangles.push_back({A, B, H});
            return joined;
        }
        // Outer vertex V toward the hole edge p -> q.
        const unsigned V = outer[at];
        const size_t j = segmentFacing(hole, b.hole, P(V));
        // The hole rotated to start at q: q ... p; entered as V -> q ... p -> V.
        rotate(hole, (j + 1) % nh);
        const unsigned Q = hole.front(), Pp = hole.back();
        std::vector<unsigned> merged(outer.begin(), outer.begin() + long(at) + 1);
        merged.insert(merged.end(), hole.begin(), hole.end());
        merged.insert(merged.end(), outer.begin() + long(at), outer.end());
        outer.swap(merged);
        triangles.push_back({Pp, Q, V});
        return hole;
    }

    const std::vector<Vector3>& pts_;
    Vector3 n_;
};

bool cutInto(const VelPolyhedron& P, const Plane3& plane, VelPolyhedron& R, unsigned& index, CutScratch& s)
{
    s.clear();
    ScaledPlane sp;
    if (!sp.assign(plane))
        return false;
    const unsigned N = P.nVertexes;
    CrossingTable table(P, sp);
    const std::vector<double>& val = table.values();

    for (unsigned f = 0; f < P.nFaces; ++f) {
        const Face& face = P.faces[f];
        const unsigned k = face.count;
        if (k < 3)
            continue;
        if (!table.faceCrossings(f, s.up, s.down))
            return false;
        if (s.up.empty()) {
            bool negative = false;
            for (unsigned j = 0; j < k; ++j)
                if (face.index[j] < N && val[face.index[j]] < 0)
                    negative = true;
            if (negative)
                s.keptFaces.push_back(f);
            continue;
        }
        if (!table.pairCrossings(s.up, s.down, s.segments))
            return false;
        auto& up = s.up;
        auto& down = s.down;
        if (up.size() == 1) {
            CutLoop loop{f, {up[0].id, down[0].id}};
            for (unsigned w = (down[0].pos + 1) % k;; w = (w + 1) % k) {
                loop.ids.push_back(face.index[w]);
                if (w == up[0].pos)
                    break;
            }
            s.loops.push_back(std::move(loop));
            continue;
        }
        while (!up.empty()) {
            // The loop ends where the walk comes back to the up crossing it started with; a
            // vertex on the plane between two negative ones belongs to the run.
            CutLoop loop{f, {up.back().id, down.back().id}};
            const unsigned startPos = up.back().pos;
            unsigned w = (down.back().pos + 1) % k;
            up.pop_back();
            down.pop_back();
            for (unsigned steps = 0; steps <= 2 * k + 2; ++steps) {
                const unsigned before = (w + k - 1) % k;
                if (before == startPos)
                    break;
                size_t i = 0;
                while (i < up.size() && up[i].pos != before)
                    ++i;
                if (i < up.size()) {
                    loop.ids.push_back(up[i].id);
                    loop.ids.push_back(down[i].id);
                    w = (down[i].pos + 1) % k;
                    up[i] = up.back();
                    down[i] = down.back();
                    up.pop_back();
                    down.pop_back();
                    continue;
                }
                const unsigned v = face.index[w];
                if (v >= N || !(val[v] <= 0))
                    break;
                loop.ids.push_back(v);
                w = (w + 1) % k;
            }
            s.loops.push_back(std::move(loop));
        }
    }

    if (s.keptFaces.size() == P.nFaces) {
        R = P;
        return true;
    }

    // Kept vertexes first, in input order, then the edge crossings in table order.
    s.renumber.assign(N, N);
    unsigned K = 0;
    for (unsigned v = 0; v < N; ++v)
        if (val[v] <= 0)
            s.renumber[v] = K++;
    const std::vector<Vector3>& crossings = table.points();
    std::vector<Vector3> pts(K + crossings.size());
    for (unsigned v = 0; v < N; ++v)
        if (s.renumber[v] < N)
            pts[s.renumber[v]] = P.vertexes[v];
    std::copy(crossings.begin(), crossings.end(), pts.begin() + K);
    R.resizeVertexes(unsigned(pts.size()), false);
    std::copy(pts.begin(), pts.end(), R.vertexes);
    auto renumber = [&](unsigned id, unsigned& out) {
        if (id >= N) {
            out = K + (id - N);
            return true;
        }
        out = s.renumber[id];
        return out != N;
    };

    // Cap contours; chains of fewer than three segments enclose nothing.
    std::vector<std::vector<unsigned>> caps;
    if (s.segments.size() >= 3) {
        chainSegments(s.segments, s.contours);
        for (const Chain& c : s.contours) {
            if (c.size() < 3)
                continue;
            std::vector<unsigned> ids(c.size());
            for (size_t i = 0; i < c.size(); ++i)
                if (!renumber(c[i].a, ids[i]))
                    return false;
            caps.push_back(std::move(ids));
        }
    }
    if (!caps.empty()) {
        std::vector<double> keys(caps.size());
        std::vector<size_t> outers, holes;
        for (size_t c = 0; c < caps.size(); ++c) {
            Vector3 A(0, 0, 0);
            for (size_t i = 0; i < caps[c].size(); ++i)
                A += pts[caps[c][i]] % pts[caps[c][(i + 1) % caps[c].size()]];
            keys[c] = A * plane.norm;
            (keys[c] < 0 ? holes : outers).push_back(c);
        }
        if (!holes.empty()) {
            std::stable_sort(outers.begin(), outers.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
            std::stable_sort(holes.begin(), holes.end(), [&](size_t a, size_t b) { return keys[a] > keys[b]; });
            const Vector3 u = plane.norm.perpendicular(), v = plane.norm % u;
            std::vector<std::vector<unsigned>> merged, triangles;
            std::vector<bool> consumed(caps.size(), false);
            HoleBridging bridging(pts, plane.norm);
            for (size_t o : outers) {
                if (holes.empty())
                    break;
                VelPolygon poly(unsigned(caps[o].size()));
                for (size_t i = 0; i < caps[o].size(); ++i)
                    poly[unsigned(i)] = Vector2(u * pts[caps[o][i]], v * pts[caps[o][i]]);
                std::vector<std::vector<unsigned>> assigned;
                for (auto it = holes.begin(); it != holes.end();) {
                    bool inside = false;
                    if (keys[o] + keys[*it] >= 0)
                        for (unsigned id : caps[*it])
                            if (isInsidePolygon(poly, Vector2(u * pts[id], v * pts[id]))) {
                                inside = true;
                                break;
                            }
                    if (inside) {
                        assigned.push_back(caps[*it]);
                        consumed[*it] = true;
                        it = holes.erase(it);
                    } else {
                        ++it;
                    }
                }
                if (!assigned.empty())
                    bridging.run(caps[o], std::move(assigned), triangles);
            }
            for (size_t c = 0; c < caps.size(); ++c)
                if (!consumed[c])
                    merged.push_back(std::move(caps[c]));
            for (auto& t : triangles)
                merged.push_back(std::move(t));
            caps.swap(merged);
        }
    }

    // With nothing on the kept side no face remains; the vertexes on the plane stay.
    const unsigned nFaces = unsigned(s.keptFaces.size() + s.loops.size() + caps.size());
    R.resizeFaces(nFaces, false);
    unsigned f = 0;
    for (unsigned src : s.keptFaces) {
        const Face& in = P.faces[src];
        Face& out = R.faces[f++];
        out.resize(in.count, false);
        out.plane = in.plane;
        for (unsigned j = 0; j < in.count; ++j)
            if (!renumber(in.index[j], out.index[j]))
                return false;
    }
    for (const CutLoop& loop : s.loops) {
        Face& out = R.faces[f++];
        out.resize(unsigned(loop.ids.size()), false);
        out.plane = P.faces[loop.face].plane;
        for (size_t j = 0; j < loop.ids.size(); ++j)
            if (!renumber(loop.ids[j], out.index[j]))
                return false;
    }
    const unsigned firstCap = f;
    for (const auto& cap : caps) {
        Face& out = R.faces[f++];
        out.copyFrom(cap.data(), unsigned(cap.size()));
        out.plane = plane;
    }
    R.initEdges();
    if (!caps.empty())
        index = firstCap;
    return true;
}

}  // namespace

bool cutPolyhedron(const VelPolyhedron& polyhedron, const Plane3& plane, VelPolyhedron& result, unsigned& index, bool,
                   CutBuffer* buffer)
{
    // A buffer without its tag is only marked for initialisation, nothing else changes.
    CutScratch local;
    CutScratch* scratch = &local;
    if (buffer) {
        if ((buffer->flags & ~CutBuffer::cInitialised) != CutBuffer::cTag) {
            buffer->flags = CutBuffer::cTag;
            return false;
        }
        buffer->init();
        scratch = buffer->scratch;
    }
    index = cNoIndex;
    if (&polyhedron == &result)
        return false;
    unsigned cap = cNoIndex;
    if (!cutInto(polyhedron, plane, result, cap, *scratch))
        return false;
    index = cap;
    return true;
}

bool cutPolyhedron(const VelPolyhedron& polyhedron, const Plane3& plane, VelPolyhedron& result, unsigned& index,
                   VelArray<Face>&, CutBuffer* buffer)
{
    return cutPolyhedron(polyhedron, plane, result, index, false, buffer);
}

bool cutPolyhedron(const VelPolyhedron& polyhedron, const Plane3& plane, VelPolyhedron& result, unsigned& index,
                   bool flag)
{
    return cutPolyhedron(polyhedron, plane, result, index, flag, nullptr);
}

bool cutPolyhedron(const VelPolyhedron& polyhedron, const Plane3& plane, VelPolyhedron& result, bool flag)
{
    unsigned index;
    return cutPolyhedron(polyhedron, plane, result, index, flag, nullptr);
}

bool intersectPolyhedronConvexPolyhedron(const VelPolyhedron& polyhedron, const VelPolyhedron& convex,
                                         VelPolyhedron& result, bool)
{
    if (polyhedron.nFaces < 4 || convex.nFaces < 4) {
        result.clear();
        return true;
    }
    CutBuffer buffer;
    VelPolyhedron work(polyhedron), next;
    for (unsigned f = 0; f < convex.nFaces; ++f) {
        unsigned index;
        if (!cutPolyhedron(work, convex.faces[f].plane, next, index, false, &buffer))
            return false;
        swap(work, next);
    }
    swap(work, result);
    return true;
}

}  // namespace vel
