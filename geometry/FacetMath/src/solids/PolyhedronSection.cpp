// Section of a polyhedron by a plane.
#include "FacetMath/solids/PolyhedronSection.h"

#include "solids/PlaneCrossings.h"

namespace vel {
namespace {

using namespace solids;

// Fills out (resized to the number of chains) with the a-points of every chain, the
// last b too for open ones; buffers of the right size are reused.
void writeChains(const CrossingTable& table, const std::vector<Chain>& chains, bool withEnd, VelPolygon3Array& out)
{
    const unsigned c = unsigned(chains.size());
    out.resize(c, true);
    for (unsigned i = 0; i < c; ++i) {
        const Chain& chain = chains[i];
        const unsigned n = unsigned(chain.size()) + (withEnd ? 1u : 0u);
        VelPolygon3& poly = out[i];
        if (poly.count != n)
            poly.resize(n, false);
        for (unsigned k = 0; k < chain.size(); ++k)
            poly[k] = table.point(chain[k].a);
        if (withEnd)
            poly[n - 1] = table.point(chain.back().b);
    }
}

bool section(const VelPolyhedron& P, const Plane3& plane, VelPolygon3Array& contours, VelPolygon3Array* openOut)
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
        if (!table.faceCrossings(f, up, down))
            return false;
        if (!table.pairCrossings(up, down, segments))
            return false;
    }
    std::vector<Chain> closed, open;
    chainSegments(segments, closed, &open);
    // A closed chain of one or two segments has no area: an edge or a vertex that touches
    // the plane from the negative side, seen from its two faces.
    std::vector<Chain> kept;
    for (auto& c : closed)
        if (c.size() >= 3)
            kept.push_back(std::move(c));
    if (!openOut && !open.empty())
        return false;
    writeChains(table, kept, false, contours);
    if (openOut)
        writeChains(table, open, true, *openOut);
    return true;
}

}  // namespace

bool intersectPolyhedronPlane(const VelPolyhedron& polyhedron, const Plane3& plane, VelPolygon3Array& contours)
{
    return section(polyhedron, plane, contours, nullptr);
}

bool intersectPolyhedronPlane(const VelPolyhedron& polyhedron, const Plane3& plane, VelPolygon3Array& contours,
                              VelPolygon3Array& openChains)
{
    return section(polyhedron, plane, contours, &openChains);
}

}  // namespace vel
