// Section of a polyhedron by a plane.
#include "FacetMath/solids/PolyhedronSection.h"

#include "solids/PlaneCrossings.h"

#include <vector>

namespace vel {

using namespace solids;

bool intersectPolyhedronPlane(const VelPolyhedron& P, const Plane3& plane, VelPolygon3Array& contours)
{
    if (P.nVertexes == 0)
        return false;
    ScaledPlane sp;
    if (!sp.assign(plane))
        return false;
    CrossingTable table(P, sp);
    std::vector<FaceCrossing> up, down;
    std::vector<Segment> segments;
    for (unsigned f = 0; f < P.nFaces; ++f) {
        // A crossing that the face across met first but did not record, or values that
        // are not numbers, leave the section without an answer.
        if (!table.faceCrossings(f, up, down) || !table.pairCrossings(up, down, segments))
            return false;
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
            poly[e] = table.point(chain[e].a);
    }
    return true;
}

}  // namespace vel
