// Section of a polyhedron by a plane.
#include "FacetMath/solids/PolyhedronSection.h"

#include "FacetMath/PolyhedronTopology.h"
#include "solids/PlaneCrossings.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vel {

using namespace solids;

namespace {

// The crossing points of a section. A crossing at a vertex is named by the
// vertex's index, whichever face meets it. A crossing inside an edge is recorded
// by the face that meets it first, under the key (face, loop position of the
// edge), and named N + r by its record r (N the vertex count); the face across
// the edge, as the edge table tells, finds the same record through that key.
// Records come in key order, so the table is searched by halving.
class SectionPoints {
public:
    explicit SectionPoints(const VelPolyhedron& p) : p_(p), n_(p.nVertexes) {}

    // The identity of the crossing that face f meets inside its edge at loop position
    // j, at `point` when the face records it; false when the face across met the
    // edge first but holds no record for it.
    bool identify(unsigned f, unsigned j, const Vector3& point, unsigned& id)
    {
        const unsigned g = across(f, j);
        if (g == cNoIndex || g >= f) {
            id = n_ + unsigned(points_.size());
            keys_.push_back(key(f, j));
            points_.push_back(point);
            return true;
        }
        const Face& face = p_.faces[f];
        const unsigned a = face.index[j], b = face.index[(j + 1) % face.count];
        const unsigned d = position(p_.faces[g], a, b);
        if (d == cNoIndex)
            return false;
        const std::uint64_t wanted = key(g, d);
        const auto found = std::lower_bound(keys_.begin(), keys_.end(), wanted);
        if (found == keys_.end() || *found != wanted)
            return false;
        id = n_ + unsigned(found - keys_.begin());
        return true;
    }

    const Vector3& point(unsigned id) const { return id < n_ ? p_.vertexes[id] : points_[id - n_]; }

private:
    static std::uint64_t key(unsigned f, unsigned j) { return (std::uint64_t(f) << 32) | j; }

    unsigned across(unsigned f, unsigned j) const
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

    // The loop position of the edge a-b (either way round) in the face: the closing
    // position first, then from the start.
    static unsigned position(const Face& face, unsigned a, unsigned b)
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

    const VelPolyhedron& p_;
    unsigned n_;
    std::vector<std::uint64_t> keys_;
    std::vector<Vector3> points_;
};

}  // namespace

bool intersectPolyhedronPlane(const VelPolyhedron& P, const Plane3& plane, VelPolygon3Array& contours)
{
    if (P.nVertexes == 0)
        return false;
    ScaledPlane sp;
    if (!sp.assign(plane))
        return false;
    std::vector<double> values(P.nVertexes);
    for (unsigned i = 0; i < P.nVertexes; ++i)
        values[i] = sp.value(P.vertexes[i]);
    SectionPoints points(P);
    std::vector<FaceCrossing> up, down;
    std::vector<Segment> segments;
    for (unsigned f = 0; f < P.nFaces; ++f) {
        up.clear();
        down.clear();
        const Face& face = P.faces[f];
        const unsigned k = face.count;
        if (k < 3)
            continue;
        for (unsigned j = 0; j < k; ++j) {
            const unsigned p = face.index[j], q = face.index[(j + 1) % k];
            if (p >= P.nVertexes || q >= P.nVertexes)
                continue;
            const double s = values[p], t = values[q];
            unsigned id = 0;
            if (s * t < 0) {
                if (!points.identify(f, j, sp.crossing(P.vertexes[p], s, P.vertexes[q], t), id))
                    return false;
                (s < 0 ? up : down).push_back({0.0, j, id});
            } else if (s == 0 && t < 0) {
                const unsigned before = face.index[(j + k - 1) % k];
                if (before < P.nVertexes && values[before] >= 0)
                    down.push_back({0.0, j, p});
            } else if (s < 0 && t == 0) {
                const unsigned after = face.index[(j + 2) % k];
                if (after < P.nVertexes && values[after] >= 0)
                    up.push_back({0.0, j, q});
            }
        }
        // Values that are not numbers leave the crossings unpaired.
        if (up.size() != down.size())
            return false;
        const size_t m = up.size();
        if (m > 1) {
            // A face cut more than once: its crossings pair up in their order along the cut.
            Vector3 g(0, 0, 0);
            for (size_t c = 0; c < m; ++c)
                g += points.point(down[c].id) - points.point(up[c].id);
            if (g.x == 0.0 && g.y == 0.0 && g.z == 0.0)
                return false;
            for (auto& c : up)
                c.key = points.point(c.id) * g;
            for (auto& c : down)
                c.key = points.point(c.id) * g;
            insertionSortByKey(up);
            insertionSortByKey(down);
        }
        for (size_t c = 0; c < m; ++c)
            segments.push_back({down[c].id, up[c].id});
    }
    // Chains that stay open (an edge with one face, a crossing that no other face
    // shares) are dropped.
    std::vector<Chain> closed;
    chainSegments(segments, closed);
    // A closed chain of one or two segments has no area: an edge or a vertex that touches
    // the plane from the negative side, seen from its two faces.
    std::vector<Chain> kept;
    for (auto& chain : closed)
        if (chain.size() >= 3)
            kept.push_back(std::move(chain));
    // Buffers of the right size are reused.
    const unsigned c = unsigned(kept.size());
    contours.resize(c, true);
    for (unsigned i = 0; i < c; ++i) {
        const Chain& chain = kept[i];
        const unsigned n = unsigned(chain.size());
        VelPolygon3& poly = contours[i];
        if (poly.count != n)
            poly.resize(n, false);
        for (unsigned e = 0; e < n; ++e)
            poly[e] = points.point(chain[e].a);
    }
    return true;
}

}  // namespace vel
