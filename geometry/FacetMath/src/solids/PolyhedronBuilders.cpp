// Builders of solids, whole-solid transforms and the split into connected parts.
#include "FacetMath/solids/PolyhedronBuilders.h"

#include "FacetMath/PolyhedronTopology.h"
#include "FacetMath/solids/ConvexHull3.h"
#include "FacetMath/solids/PolyhedronDistance.h"

#include <vector>

namespace vel {
namespace {

// Loads a solid from a vertex list and face loops. The vertexes must be in place before calcPlane,
// which takes each plane from them, so the order of a loop decides which way its normal points.
// initEdges comes last because it needs the finished loops.
void fill(VelPolyhedron& p, const std::vector<Vector3>& v, const std::vector<std::vector<unsigned>>& loops)
{
    p.clear();
    p.resizeVertexes(unsigned(v.size()), false);
    for (unsigned i = 0; i < v.size(); ++i)
        p.vertexes[i] = v[i];
    p.resizeFaces(unsigned(loops.size()), false);
    for (unsigned f = 0; f < loops.size(); ++f) {
        p.faces[f].copyFrom(loops[f].data(), unsigned(loops[f].size()));
        p.faces[f].calcPlane(p.vertexes);
    }
    p.initEdges();
}

}  // namespace

VelPolyhedron& makeEmpty(VelPolyhedron& p) { return p.clear(); }

// The vertexes are four alternate corners of the cube of half side x, so every edge is 2 * sqrt(2)
// * x long. Each loop runs counter-clockwise seen from outside. For x of zero or less p comes back
// empty.
VelPolyhedron& makeTetrahedron(VelPolyhedron& p, double x)
{
    p.clear();
    if (x <= 0)
        return p;
    fill(p, {{x, -x, x}, {x, x, -x}, {-x, x, x}, {-x, -x, -x}}, {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}});
    return p;
}

VelPolyhedron& makeOctahedron(VelPolyhedron& p, double x)
{
    p.clear();
    if (x <= 0)
        return p;
    // One vertex on each half axis at distance x. The first four loops fan round the bottom vertex
    // 0, the last four round the top vertex 3, all counter-clockwise from outside.
    fill(p, {{0, 0, -x}, {0, -x, 0}, {-x, 0, 0}, {0, 0, x}, {0, x, 0}, {x, 0, 0}},
         {{0, 1, 2}, {0, 2, 4}, {0, 4, 5}, {0, 5, 1}, {3, 2, 1}, {3, 4, 2}, {3, 5, 4}, {3, 1, 5}});
    return p;
}

// The arguments are half sizes: the box reaches from -a to a in x, and likewise in y and z. One
// size of zero or less gives an empty p.
VelPolyhedron& makeParallelepiped(VelPolyhedron& p, double a, double b, double c)
{
    p.clear();
    if (a <= 0 || b <= 0 || c <= 0)
        return p;
    p.resizeVertexes(8, false);
    // The bits of the index choose the signs: 4 for x, 2 for y, 1 for z. Vertex 5 (binary 101) is
    // (a, -b, c). The loops below rely on this numbering.
    for (unsigned i = 0; i < 8; ++i)
        p.vertexes[i] = Vector3(i & 4 ? a : -a, i & 2 ? b : -b, i & 1 ? c : -c);
    static const unsigned loops[6][4] = {{0, 1, 3, 2}, {1, 0, 4, 5}, {4, 0, 2, 6},
                                         {4, 6, 7, 5}, {6, 2, 3, 7}, {1, 5, 7, 3}};
    // Written out exactly instead of being computed from the vertexes, in the same order as the
    // loops. A plane holds where norm * p + dist is zero, so the side x = -a has normal (-1, 0, 0)
    // and dist -a, and inside points give negative values.
    const Plane3 planes[6] = {Plane3(Vector3(-1, 0, 0), -a), Plane3(Vector3(0, -1, 0), -b),
                              Plane3(Vector3(0, 0, -1), -c), Plane3(Vector3(1, 0, 0), -a),
                              Plane3(Vector3(0, 1, 0), -b),  Plane3(Vector3(0, 0, 1), -c)};
    p.resizeFaces(6, false);
    for (unsigned f = 0; f < 6; ++f) {
        p.faces[f].copyFrom(loops[f], 4);
        p.faces[f].plane = planes[f];
    }
    p.initEdges();
    return p;
}

VelPolyhedron& makeParallelepiped(VelPolyhedron& p, const Parallelepiped3& box)
{
    makeParallelepiped(p, box.a, box.b, box.c);
    // The box is built about the origin and then turned and moved to box.o at scale 1.
    return transform(p, Conform3(box.spin, box.o, 1.0));
}

// Stretches n generated vectors by the three half axes and takes their hull. The points lie on the
// ellipsoid only as far as gen yields unit vectors.
VelPolyhedron& makeEllipsoid(VelPolyhedron& p, unsigned n, double a, double b, double c, RandVector3& gen)
{
    std::vector<Vector3> pts(n);
    for (auto& q : pts) {
        const Vector3 u = gen();
        q = Vector3(u.x * a, u.y * b, u.z * c);
    }
    return convexHull(pts.data(), n, p);
}

VelPolyhedron& makeEllipsoid(VelPolyhedron& p, unsigned n, double a, double b, double c)
{
    QuasiRandVector3 gen(2, 3);
    return makeEllipsoid(p, n, a, b, c, gen);
}

// Aims at a hull with exactly n vertexes, but can return fewer: the hull drops inner points, and
// the topping up below stops after 1000 * n tries. It never overshoots, since a point is added
// only while there are fewer than n vertexes.
VelPolyhedron& makeRandomConvexPolyhedron(VelPolyhedron& p, unsigned n, RandVector3& gen)
{
    std::vector<Vector3> pts(n);
    for (auto& q : pts)
        q = gen();
    convexHull(pts.data(), n, p);
    if (n <= 3)
        return p;
    // Bounded, so that a generator that never leaves the hull cannot hang the caller.
    for (unsigned attempts = 0; p.nVertexes < n && attempts < 1000u * n; ++attempts) {
        const Vector3 q = gen();
        double d2 = 0;
        unsigned index;
        if (solids::nearestFeature(p, q, d2, index) == solids::NoFeature)
            d2 = 0;
        // Only a point with a positive distance from the solid can become a new vertex; others,
        // and those without a nearest feature, are skipped.
        if (!(d2 > 0))
            continue;
        // Copied first, because convexHull rebuilds p from this list. The new point may swallow
        // old vertexes, so the count need not grow.
        std::vector<Vector3> all(p.vertexes, p.vertexes + p.nVertexes);
        all.push_back(q);
        convexHull(all.data(), unsigned(all.size()), p);
    }
    return p;
}

// Vertexes and planes are mapped separately, without refitting planes to the moved points. Loops
// and edges refer by index and stay as they are.
VelPolyhedron& transform(VelPolyhedron& p, const Conform3& t)
{
    for (unsigned i = 0; i < p.nVertexes; ++i)
        p.vertexes[i] = t(p.vertexes[i]);
    for (unsigned f = 0; f < p.nFaces; ++f)
        p.faces[f].plane = t(p.faces[f].plane);
    return p;
}

VelPolyhedron& transform(VelPolyhedron& p, const Affin3& t)
{
    for (unsigned i = 0; i < p.nVertexes; ++i)
        p.vertexes[i] = t(p.vertexes[i]);
    for (unsigned f = 0; f < p.nFaces; ++f)
        p.faces[f].plane = t(p.faces[f].plane);
    return p;
}

VelPolyhedron& translate(VelPolyhedron& p, const Vector3& s)
{
    for (unsigned i = 0; i < p.nVertexes; ++i)
        p.vertexes[i] += s;
    // Keeps norm * p + dist unchanged for the moved points. The plane x = 1, with normal (1, 0, 0)
    // and dist -1, shifted by (2, 0, 0) gets dist -3, which is x = 3.
    for (unsigned f = 0; f < p.nFaces; ++f)
        p.faces[f].plane.dist -= p.faces[f].plane.norm * s;
    return p;
}

// Flood-fills the faces across their edges and writes one solid per group, ordered by the lowest
// face index in each. False with out empty when all faces hang together or there are fewer than
// two. P must not be an element of out, which is rewritten.
bool splitPolyhedron(const VelPolyhedron& P, VelPolyhedronArray& out)
{
    out.resize(0, false);
    const unsigned F = P.nFaces;
    if (F < 2)
        return false;
    std::vector<unsigned> label(F, 0), waiting;
    unsigned groups = 0;
    // A face can be queued several times before it is labelled; the label test after popping drops
    // the repeats. Label 0 means not reached yet.
    auto pushNeighbours = [&](unsigned f) {
        for (unsigned i = 0; i < P.faces[f].count; ++i) {
            const unsigned g = neighborFace(P, f, i);
            if (g < F && label[g] == 0)
                waiting.push_back(g);
        }
    };
    for (unsigned f = 0; f < F; ++f) {
        if (label[f])
            continue;
        label[f] = ++groups;
        pushNeighbours(f);
        while (!waiting.empty()) {
            const unsigned g = waiting.front();
            // The last entry fills the gap, so removal takes constant time. The order of visits
            // does not matter, as the whole group gets one label.
            waiting.front() = waiting.back();
            waiting.pop_back();
            if (label[g])
                continue;
            label[g] = groups;
            pushNeighbours(g);
        }
    }
    if (groups < 2)
        return false;
    // Serves each part in two steps: cNoIndex marks a vertex the part does not use and 0 a used
    // one, then the used ones get their rank. If a part uses vertexes 1, 3 and 4, they become 0, 1
    // and 2. A vertex that two parts share is copied into both; one used by no face goes nowhere.
    std::vector<unsigned> renumber(P.nVertexes);
    for (unsigned k = 1; k <= groups; ++k) {
        VelPolyhedron& part = out.inc();
        part.clear();
        std::fill(renumber.begin(), renumber.end(), cNoIndex);
        unsigned nFaces = 0;
        for (unsigned f = 0; f < F; ++f)
            nFaces += label[f] == k;
        part.resizeFaces(nFaces, false);
        unsigned i = 0;
        for (unsigned f = 0; f < F; ++f) {
            if (label[f] != k)
                continue;
            part.faces[i++] = P.faces[f];
            for (unsigned j = 0; j < P.faces[f].count; ++j)
                if (P.faces[f].index[j] < P.nVertexes)
                    renumber[P.faces[f].index[j]] = 0;
        }
        unsigned nv = 0;
        for (unsigned v = 0; v < P.nVertexes; ++v)
            if (renumber[v] != cNoIndex)
                renumber[v] = nv++;
        part.resizeVertexes(nv, false);
        for (unsigned v = 0; v < P.nVertexes; ++v)
            if (renumber[v] != cNoIndex)
                part.vertexes[renumber[v]] = P.vertexes[v];
        for (unsigned f = 0; f < nFaces; ++f)
            for (unsigned j = 0; j < part.faces[f].count; ++j) {
                unsigned& e = part.faces[f].index[j];
                // An index beyond the vertexes of P has no rank and becomes cNoIndex.
                e = e < P.nVertexes ? renumber[e] : cNoIndex;
            }
        part.initEdges();
    }
    return true;
}

}  // namespace vel
