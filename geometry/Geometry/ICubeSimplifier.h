// Geometry::ICubeSimplifier: replaces a stone by its simplified cube, the solid of six
// planes: four fitted to its side facets, and two across the box's third axis at the
// stone's lowest and highest height.
#pragma once

#include "Polyhedron.h"
#include "PvxExport.h"

#include <cstdint>

namespace Geometry {

// What a caller's record can take: the lengths of its vertex, edge and face arrays,
// and of every face's loop buffer (closing entry included).
struct PolyhedronCapacity {
    std::int32_t vertices;
    std::int32_t edges;
    std::int32_t faces;
    std::int32_t loopEntries;
};

class ICubeSimplifier : public IPvxExport {
public:
    // Copies the cube into the arrays that out already owns, allocating nothing;
    // refuses (out untouched) a cube that does not fit the stated capacity.
    virtual bool SimplifyInto(POLYHEDRON* out, const PolyhedronCapacity* capacity, const POLYHEDRON* stone) = 0;
    // The simplifier's own record, valid until the next successful call; null on
    // failure, when the record keeps the last cube.
    virtual const POLYHEDRON* Simplify(const POLYHEDRON* stone) = 0;
};

}  // namespace Geometry
