// Point distances and point tests for polyhedra.
#include "FacetMath/solids/PolyhedronDistance.h"

#include "FacetMath/PolyhedronTopology.h"
#include "FacetMath/Projection.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Extents.h"
#include "FacetMath/planar/Intersect2.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vel {
namespace solids {
namespace {

// Measures how far a point lies from a whole polyhedron or from one face, negative on the inner
// side, and tests whether a point projects into a face. Both distance searches run in the same
// order: edges first, for the nearest vertex or edge, then a face if its plane is closer and the
// foot of q lies within its loop, and the sign last. The search over the whole polyhedron works in
// signed squares, and its caller takes the root. Stored vertex and face numbers are checked
// against the table sizes before use.
bool hasVertex(const VelPolyhedron& P, unsigned v) { return v < P.nVertexes; }

// Whether q lies on the inner side of the two faces of edge e. An edge with one face
// (an open surface) is judged by that face alone; with none, q counts as outside.
bool insideOfEdge(const VelPolyhedron& P, unsigned e, const Vector3& q)
{
    const Edge& edge = P.edges[e];
    const bool has0 = edge.face0 < P.nFaces, has1 = edge.face1 < P.nFaces;
    if (!has0 && !has1)
        return false;
    Vector3 n(0, 0, 0);
    double d = 0;
    if (has0) {
        n += P.faces[edge.face0].plane.norm;
        d += P.faces[edge.face0].plane.dist;
    }
    if (has1) {
        n += P.faces[edge.face1].plane.norm;
        d += P.faces[edge.face1].plane.dist;
    }
    // The sign is that of the two plane values added together. With values 2 and -0.5 at q the sum
    // is 1.5, so q is outside although it lies behind one of the faces. A sum of exactly 0 also
    // counts as outside.
    return n * q + d < 0;
}

// The edge at v most nearly perpendicular to q - v (strict improvement, table order).
unsigned perpendicularEdge(const VelPolyhedron& P, unsigned v, const Vector3& q)
{
    const Vector3& pv = P.vertexes[v];
    unsigned best = cNoIndex;
    double bestValue = 0;
    for (unsigned i = 0; i < P.nEdges; ++i) {
        const Edge& e = P.edges[i];
        unsigned u;
        if (e.vertex0 == v)
            u = e.vertex1;
        else if (e.vertex1 == v)
            u = e.vertex0;
        else
            continue;
        if (u == v || !hasVertex(P, u))
            continue;
        const Vector3 d = P.vertexes[u] - pv;
        const double L = d * d;
        // An edge of no length has no direction to compare; taken, it would decide the
        // sign by the faces of a degenerate sliver.
        if (L == 0)
            continue;
        const double t = (q - pv) * d;
        // This is the squared length of q - v projected onto the edge; dividing by L keeps long
        // and short edges comparable. For q - v = (3, 4, 0), an edge (2, 0, 0) gives 6 * 6 / 4 =
        // 9, while an edge (0, 0, 5) gives 0 and wins.
        const double value = t * t / L;
        if (best == cNoIndex || value < bestValue) {
            best = i;
            bestValue = value;
        }
    }
    return best;
}

// The 2D loop of face f in the axis-aligned frame of its normal and q's projection
// onto its plane in that frame; true when q falls inside.
bool insideFace(const VelPolyhedron& P, unsigned f, const Vector3& q, std::vector<Vector2>& buffer)
{
    const Face& face = P.faces[f];
    const Vector3& n = face.plane.norm;
    // The buffer only grows, so one serves many faces; entries left over from a larger face do no
    // harm because the polygon is passed with its own count.
    if (buffer.size() < face.count)
        buffer.resize(std::max<size_t>(face.count, 16));
    for (unsigned k = 0; k < face.count; ++k) {
        if (!hasVertex(P, face.index[k]))
            return false;
        buffer[k] = project3to2(P.vertexes[face.index[k]], n, true);
    }
    return isInsidePolygon(PolygonRef(buffer.data(), face.count), project3to2(face.plane.project(q), n, true));
}

}  // namespace

// Returns the kind of the nearest feature, its number in index and the squared distance in d2,
// negative inside. On NoFeature, d2 and index keep the caller's values.
FeatureKind nearestFeature(const VelPolyhedron& P, const Vector3& q, double& d2, unsigned& index)
{
    if (P.nEdges == 0)
        return NoFeature;
    FeatureKind kind = NoFeature;
    double best = 0;
    unsigned bestIndex = cNoIndex;
    for (unsigned i = 0; i < P.nEdges; ++i) {
        const Edge& e = P.edges[i];
        if (!hasVertex(P, e.vertex0) || !hasVertex(P, e.vertex1))
            continue;
        const Vector3 &a = P.vertexes[e.vertex0], &b = P.vertexes[e.vertex1];
        if (a == b)
            continue;
        const Vector3 d = b - a;
        // t / L is the position of q's foot along the edge. For a = (0, 0, 0), b = (4, 0, 0) and q
        // = (1, 2, 0), L is 16 and t is 4, so the foot is inside the edge and s = 5 - 16 / 16 = 4.
        // Feet at or beyond an end belong to that vertex.
        const double L = d * d, t = (q - a) * d;
        FeatureKind k;
        unsigned idx;
        double s;
        if (t <= 0) {
            k = NearestVertex, idx = e.vertex0, s = (q - a).qmod();
        } else if (t >= L) {
            k = NearestVertex, idx = e.vertex1, s = (q - b).qmod();
        } else {
            k = NearestEdge, idx = i, s = (q - a).qmod() - t * t / L;
        }
        // Nothing can be nearer than 0, so the face pass and the sign are skipped.
        if (s == 0) {
            d2 = 0;
            index = idx;
            return k;
        }
        if (kind == NoFeature || s < best) {
            kind = k;
            bestIndex = idx;
            best = s;
        }
    }
    if (kind == NoFeature)
        return NoFeature;
    std::vector<Vector2> buffer(16);
    for (unsigned f = 0; f < P.nFaces; ++f) {
        const Plane3& plane = P.faces[f].plane;
        const double v = plane.value(q);
        const double s = v * v;
        // A face must be strictly closer than the best edge or vertex, so on a tie the lower
        // feature is kept. This cheap test also spares most of the projection work in insideFace.
        if (!(s < best) || P.faces[f].count < 3)
            continue;
        if (!insideFace(P, f, q, buffer))
            continue;
        kind = NearestFace;
        bestIndex = f;
        best = s;
        if (s == 0)
            break;
    }
    // The sign comes from the faces around the winning feature: the face itself, the faces of the
    // edge, or for a vertex those of one chosen edge there.
    bool inside = false;
    if (kind == NearestFace) {
        inside = P.faces[bestIndex].plane.value(q) < 0;
    } else if (kind == NearestEdge) {
        inside = insideOfEdge(P, bestIndex, q);
    } else {
        const unsigned e = perpendicularEdge(P, bestIndex, q);
        inside = e != cNoIndex && insideOfEdge(P, e, q);
    }
    d2 = inside ? -best : best;
    index = bestIndex;
    return kind;
}

}  // namespace solids

Def<double> distance(const VelPolyhedron& polyhedron, const Vector3& q, unsigned& vertex, unsigned& edge,
                     unsigned& face)
{
    vertex = edge = face = cNoIndex;
    double d2 = 0;
    unsigned index = cNoIndex;
    const solids::FeatureKind kind = solids::nearestFeature(polyhedron, q, d2, index);
    if (kind == solids::NoFeature)
        return Def<double>();
    (kind == solids::NearestVertex ? vertex : kind == solids::NearestEdge ? edge : face) = index;
    // The root is taken of the magnitude and the sign put back, so -9 becomes -3.
    return Def<double>(d2 < 0 ? -std::sqrt(-d2) : std::sqrt(d2));
}

// Here pos and edgePos are positions in the loop of f, not numbers in the vertex and edge tables.
// Both stay cNoIndex when the interior of the face is nearest.
Def<double> distance(const VelPolyhedron& P, unsigned f, const Vector3& q, unsigned& pos, unsigned& edgePos)
{
    pos = edgePos = cNoIndex;
    if (P.nEdges == 0 || f >= P.nFaces)
        return Def<double>();
    const Face& face = P.faces[f];
    const unsigned k = face.count;
    double best = 1e300;
    bool found = false;
    for (unsigned j = 0; j < k; ++j) {
        const unsigned ia = face.index[j], ib = face.index[(j + 1) % k];
        // One bad index makes the whole result undefined, whereas nearestFeature merely skips the
        // edge concerned.
        if (ia >= P.nVertexes || ib >= P.nVertexes)
            return Def<double>();
        const Vector3 &a = P.vertexes[ia], &b = P.vertexes[ib];
        const Vector3 d = b - a;
        const double L = d * d;
        // A repeated point gives a side of no length. Its neighbours still measure that point, and
        // if every side is like this the result is undefined.
        if (L == 0)
            continue;
        const double t = (q - a) * d;
        unsigned vertexPos = cNoIndex, edgeStart = cNoIndex;
        double s;
        if (t <= 0)
            vertexPos = j, s = (q - a).qmod();
        else if (t >= L)
            vertexPos = (j + 1) % k, s = (q - b).qmod();
        else
            // The difference rounds below 0 for points on a slanted edge; its root would
            // be a distance that is not a number.
            edgeStart = j, s = std::max(0.0, (q - a).qmod() - t * t / L);
        if (s == 0) {
            pos = vertexPos;
            edgePos = edgeStart;
            return Def<double>(0.0);
        }
        if (s < best) {
            best = s;
            found = true;
            pos = vertexPos;
            edgePos = edgeStart;
        }
    }
    if (!found)
        return Def<double>();
    if (k > 2) {
        const double v = face.plane.value(q);
        if (v * v < best) {
            std::vector<Vector2> buffer;
            if (solids::insideFace(P, f, q, buffer)) {
                // The side loop has already stored its best candidate here, which must be cleared
                // now that the interior wins.
                pos = edgePos = cNoIndex;
                return Def<double>(v * v == 0 ? 0.0 : v);
            }
        }
    }
    double value = std::sqrt(best);
    if (edgePos != cNoIndex) {
        const unsigned e = findEdge(P, f, edgePos);
        if (e != cNoIndex) {
            const Edge& edge = P.edges[e];
            // Picks the face across the edge from f. Without one the distance stays positive,
            // since the sign needs both planes.
            const unsigned other = edge.face0 == f ? edge.face1 : edge.face1 == f ? edge.face0 : cNoIndex;
            if (other < P.nFaces) {
                const Plane3 &a = face.plane, &b = P.faces[other].plane;
                if ((a.norm + b.norm) * q + (a.dist + b.dist) < 0)
                    value = -value;
            }
        }
    } else if (pos != cNoIndex) {
        // The edge most nearly perpendicular decides; on an open surface it may lack a
        // face, and then the distance stays positive.
        const unsigned e = solids::perpendicularEdge(P, face.index[pos], q);
        if (e != cNoIndex && P.edges[e].face0 < P.nFaces && P.edges[e].face1 < P.nFaces) {
            const Edge& edge = P.edges[e];
            const Plane3 &a = P.faces[edge.face0].plane, &b = P.faces[edge.face1].plane;
            if ((a.norm + b.norm) * q + (a.dist + b.dist) < 0)
                value = -value;
        }
        edgePos = cNoIndex;
    }
    return Def<double>(value);
}

// The result is defined only if the loop is valid and projects to a polygon. Points on the outline
// count as over the face.
Def<bool> isPointOverFace(const VelPolyhedron& P, unsigned f, const Vector3& q, unsigned& vertexPos, unsigned& edgePos,
                          Vector2& q2)
{
    vertexPos = edgePos = cNoIndex;
    if (P.nEdges == 0 || f >= P.nFaces)
        return Def<bool>(false, DefUndefined);
    const Face& face = P.faces[f];
    for (unsigned k = 0; k < face.count; ++k)
        if (face.index[k] >= P.nVertexes)
            return Def<bool>(false, DefUndefined);
    VelPolygon poly;
    if (!projectFace(P, f, poly) || poly.count == 0)
        return Def<bool>(false, DefUndefined);
    q2 = project3to2(q, face.plane.norm, false);
    unsigned index = cNoIndex;
    bool onEdge = false;
    const Def<double> s = distance(poly, q2, index, onEdge);
    if (!s.isDefined())
        return Def<bool>(false, DefUndefined);
    // Contact is reported within 1e-9 on either side, independently of the result: at 5e-10
    // outside, an index is set but the answer is still false.
    if (-1e-9 < s.value && s.value < 1e-9)
        (onEdge ? edgePos : vertexPos) = index;
    return Def<bool>(s.value <= 0);
}

Def<bool> isPointOverFace(const VelPolyhedron& P, unsigned f, const Vector3& q, unsigned& vertexPos, unsigned& edgePos)
{
    Vector2 q2;
    return isPointOverFace(P, f, q, vertexPos, edgePos, q2);
}

}  // namespace vel
