// Polyhedron check and the repair of unused vertexes.
#include "FacetMath/solids/PolyhedronCheck.h"

#include "FacetMath/Projection.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Extents.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vel {

using Code = IPolyhedronErrorHandler::PolyhedronErrorCode;

namespace {

// Loop position k where the loop steps between a and b in either direction, the
// closing step first; cNoIndex when none.
unsigned stepPosition(const Face& f, unsigned a, unsigned b)
{
    const unsigned n = f.count;
    // Without this, n - 1 would wrap round for an empty loop.
    if (n == 0)
        return cNoIndex;
    auto joins = [&](unsigned x, unsigned y) { return (x == a && y == b) || (x == b && y == a); };
    // Position n - 1 stands for the step from the last entry back to the first: in the loop {4, 7,
    // 9} the pair 9, 4 gives 2. A loop of two entries therefore gives 1, not 0.
    if (joins(f.index[n - 1], f.index[0]))
        return n - 1;
    for (unsigned k = 0; k + 1 < n; ++k)
        if (joins(f.index[k], f.index[k + 1]))
            return k;
    return cNoIndex;
}

// Drops the dominant normal coordinate, keeping counter-clockwise loops so; a zero
// component counts as negative.
Vector2 dropAxis(const Vector3& p, const Vector3& n)
{
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Ties go to x, then to y. For a negative component the two kept coordinates are swapped,
    // which undoes the mirroring: with normal (0, 0, -1) the point becomes (y, x), so a loop
    // counter-clockwise about its normal still has positive area.
    if (ax >= ay && ax >= az)
        return n.x > 0 ? Vector2(p.y, p.z) : Vector2(p.z, p.y);
    if (ay >= az)
        return n.y > 0 ? Vector2(p.z, p.x) : Vector2(p.x, p.z);
    return n.z > 0 ? Vector2(p.x, p.y) : Vector2(p.y, p.x);
}

// One directed step of a face loop, from vertex a to vertex b, with the face it came from.
struct Step {
    unsigned a, b, face;
};

}  // namespace

// Runs the checks the handler asks for in separate passes over edges, faces and loop steps, and
// finally vertexes. It does not stop at the first error, and P is left unchanged. The verdict is
// the handler's own.
bool checkPolyhedron(const VelPolyhedron& P, IPolyhedronErrorHandler& h)
{
    bool checked[IPolyhedronErrorHandler::ErrorCodeCount];
    for (unsigned c = 0; c < IPolyhedronErrorHandler::ErrorCodeCount; ++c)
        checked[c] = h.needCheck(Code(c));
    const unsigned V = P.nVertexes, E = P.nEdges, F = P.nFaces;
    auto report = [&](Code c, std::initializer_list<unsigned> values, const double* reals = nullptr) {
        // The values live only for the duration of putError, so a handler that wants them later
        // has to copy them. Their order and number depend on the code.
        std::vector<unsigned> v(values);
        h.putError(c, v.data(), reals);
    };

    if (checked[0] && (V || E || F)) {
        // Signed, since unsigned counts would wrap below zero. A cube gives 6 - 12 + 8 - 2 = 0,
        // two separate cubes 12 - 24 + 16 - 2 = 2. An empty solid would give -2 and is left out
        // above.
        const long long euler = (long long)F - (long long)E + (long long)V - 2;
        if (euler != 0)
            report(Code(0), {F, E, V, unsigned(euler)});
    }
    // Empty unless check 19 is on, so every access to them has to stay behind that flag.
    std::vector<char> usedByEdge(checked[19] ? V : 0, 0), usedByFace(checked[19] ? V : 0, 0);
    bool edgePass = checked[19];
    for (unsigned c = 1; c <= 11; ++c)
        edgePass |= checked[c];
    if (edgePass && E > 0) {
        const double a = h.getTolerance(IPolyhedronErrorHandler::NormalTolerance);
        const double b = h.getTolerance(IPolyhedronErrorHandler::OffsetTolerance);
        for (unsigned j = 0; j < E; ++j) {
            const Edge& e = P.edges[j];
            if (checked[1] && e.vertex0 >= V)
                report(Code(1), {j, e.vertex0});
            if (checked[2] && e.vertex1 >= V)
                report(Code(2), {j, e.vertex1});
            if (checked[19]) {
                if (e.vertex0 < V)
                    usedByEdge[e.vertex0] = 1;
                if (e.vertex1 < V)
                    usedByEdge[e.vertex1] = 1;
            }
            // Flag 5 governs two codes: cNoIndex, meaning no face, goes out as 5, any other index
            // beyond the faces as 3. The second face does the same with 6 and 4.
            if (checked[5] && e.face0 >= F)
                report(Code(e.face0 == cNoIndex ? 5 : 3), {j, e.face0});
            if (checked[6] && e.face1 >= F)
                report(Code(e.face1 == cNoIndex ? 6 : 4), {j, e.face1});
            if (checked[7] && e.vertex0 == e.vertex1)
                report(Code(7), {j, e.vertex0});
            // Two missing faces count as equal too, so such an edge is reported here as well as
            // above.
            if (checked[8] && e.face0 == e.face1) {
                report(Code(8), {j, e.face0});
            } else if (checked[9] && e.face0 < F && e.face1 < F) {
                const Plane3 &p0 = P.faces[e.face0].plane, &p1 = P.faces[e.face1].plane;
                // Faces lying on each other with opposite normals have planes that cancel: (0, 0,
                // 1) with dist -2 and (0, 0, -1) with dist 2 sum to zero. The bounds are strict,
                // so a tolerance of zero reports nothing.
                const Vector3 s = p0.norm + p1.norm;
                const double t = p0.dist + p1.dist;
                if (-a < s.x && s.x < a && -a < s.y && s.y < a && -a < s.z && s.z < a && -b < t && t < b)
                    report(Code(9), {e.face0, e.face1, j, stepPosition(P.faces[e.face0], e.vertex0, e.vertex1),
                                     stepPosition(P.faces[e.face1], e.vertex0, e.vertex1), e.vertex0, e.vertex1});
            }
            // Here the face exists but its loop has no step between the two ends of the edge, in
            // either direction.
            if (checked[10] && e.face0 < F && stepPosition(P.faces[e.face0], e.vertex0, e.vertex1) == cNoIndex)
                report(Code(10), {e.face0, j});
            if (checked[11] && e.face1 < F && stepPosition(P.faces[e.face1], e.vertex0, e.vertex1) == cNoIndex)
                report(Code(11), {e.face1, j});
        }
    }
    std::vector<Step> steps;
    bool facePass = false;
    for (unsigned c = 12; c <= 19; ++c)
        facePass |= checked[c];
    if (facePass && F > 0) {
        const double distTol = h.getTolerance(IPolyhedronErrorHandler::DistanceTolerance);
        std::vector<Vector2> loop;
        for (unsigned i = 0; i < F; ++i) {
            const Face& f = P.faces[i];
            const unsigned n = f.count;
            if (checked[17] && n < 3)
                report(Code(17), {i, n});
            // One bad index rules out the area, crossing and step checks of this face, which would
            // read beyond the vertexes. The loop still runs on, so every bad index is reported and
            // the good ones count as used.
            bool inRange = true;
            for (unsigned k = 0; k < n; ++k) {
                const unsigned v = f.index[k];
                if (v >= V) {
                    if (checked[12])
                        report(Code(12), {i, v});
                    inRange = false;
                    continue;
                }
                if (checked[19])
                    usedByFace[v] = 1;
                if (checked[13]) {
                    const double d = std::fabs(f.plane.value(P.vertexes[v]));
                    if (d > distTol)
                        report(Code(13), {i, v}, &d);
                }
                // The first entry is compared with the last, as the loop is closed. A loop of one
                // entry is its own predecessor and is reported.
                if (checked[14] && v == f.index[k == 0 ? n - 1 : k - 1])
                    report(Code(14), {i, v});
            }
            if (!inRange)
                continue;
            if (n >= 3 && (checked[15] || checked[16])) {
                loop.resize(n);
                for (unsigned k = 0; k < n; ++k)
                    loop[k] = dropAxis(P.vertexes[f.index[k]], f.plane.norm);
                const PolygonRef ref(loop.data(), n);
                const double area = ref.area();
                // The area is signed, so a loop running clockwise about its normal is reported
                // like a flat one. A face reported here is not searched for crossings, and a
                // triangle cannot cross itself, hence n > 3.
                if (checked[15] && area <= 0)
                    report(Code(15), {i}, &area);
                else if (checked[16] && n > 3 && isSelfIntersected(ref))
                    report(Code(16), {i});
            }
            if (checked[18] && n >= 3)
                for (unsigned k = 0; k < n; ++k)
                    steps.push_back({f.index[k], f.index[(k + 1) % n], i});
        }
    }
    if (checked[18]) {
        // Two neighbouring faces of a well-oriented solid run along their edge in opposite
        // directions, as (3, 8) and (8, 3), which stay distinct here. Equal steps end up side by
        // side, so comparing neighbours suffices; three equal ones give two reports. The stable
        // sort keeps them in face order, and the later face is named first.
        std::stable_sort(steps.begin(), steps.end(),
                         [](const Step& x, const Step& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
        for (size_t k = 1; k < steps.size(); ++k)
            if (steps[k].a == steps[k - 1].a && steps[k].b == steps[k - 1].b)
                report(Code(18), {steps[k].a, steps[k].b, steps[k].face, steps[k - 1].face});
    }
    if (checked[19])
        for (unsigned v = 0; v < V; ++v)
            if (!usedByEdge[v] && !usedByFace[v])
                report(Code(19), {v});
    return h.isOk();
}

// Checks with one of the ready-made handlers and prints what it gathered. In other modes nothing
// is checked, so false then says nothing about the solid.
bool checkPolyhedron(const VelPolyhedron& p, double tolerance, PolyhedronCheckMode mode)
{
    if (mode == DebugOutput) {
        DbgPolyhedronErrorHandler h(tolerance);
        checkPolyhedron(p, h);
        h.output();
        return h.isOk();
    }
    if (mode == ConsoleOutput) {
        StdPolyhedronErrorHandler h(tolerance);
        checkPolyhedron(p, h);
        h.output();
        return h.isOk();
    }
    return false;
}

// Removes the vertexes that neither an edge nor a face refers to; other errors are not touched.
// The result tells whether any were removed, not whether the solid is valid.
bool repairPolyhedron(VelPolyhedron& P, IPolyhedronErrorHandler& h)
{
    if (!h.needCheck(IPolyhedronErrorHandler::UnusedVertex))
        return false;
    const unsigned V = P.nVertexes;
    std::vector<char> used(V, 0);
    for (unsigned j = 0; j < P.nEdges; ++j) {
        if (P.edges[j].vertex0 < V)
            used[P.edges[j].vertex0] = 1;
        if (P.edges[j].vertex1 < V)
            used[P.edges[j].vertex1] = 1;
    }
    for (unsigned i = 0; i < P.nFaces; ++i)
        for (unsigned k = 0; k < P.faces[i].count; ++k)
            if (P.faces[i].index[k] < V)
                used[P.faces[i].index[k]] = 1;
    // New index of every vertex: its rank among the kept ones. An entry beyond the
    // vertexes moves down by all the removed ones, as every entry does by those below it.
    std::vector<unsigned> renumber(V);
    // Of five vertexes with 1 and 4 unused, 0, 2 and 3 become 0, 1 and 2, and kept ends at 3. A
    // face entry 7 then becomes 7 - (5 - 3) = 5.
    unsigned kept = 0;
    for (unsigned v = 0; v < V; ++v)
        renumber[v] = used[v] ? kept++ : cNoIndex;
    const bool removed = kept < V;
    if (removed) {
        for (unsigned i = 0; i < P.nFaces; ++i)
            for (unsigned k = 0; k < P.faces[i].count; ++k) {
                unsigned& a = P.faces[i].index[k];
                a = a < V ? renumber[a] : a - (V - kept);
            }
        // A new index is never above the old one, so going upward in place overwrites no vertex
        // still to be moved. Shrinking has to wait until this is done.
        for (unsigned v = 0; v < V; ++v)
            if (used[v])
                P.vertexes[renumber[v]] = P.vertexes[v];
        P.resizeVertexes(kept, true);
    }
    // The edges still hold the old vertex numbers and are rebuilt from the loops, even when
    // nothing was removed.
    P.initEdges();
    return removed;
}

// Works only in DebugOutput mode; any other mode returns false and leaves p alone.
bool repairPolyhedron(VelPolyhedron& p, double tolerance, PolyhedronCheckMode mode)
{
    if (mode != DebugOutput)
        return false;
    DbgPolyhedronErrorHandler h(tolerance);
    return repairPolyhedron(p, h);
}

}  // namespace vel
