// Geometry::ICubeSimplifier: replaces a stone by its simplified cube, the solid of six
// planes: four fitted to its side facets, and two across the box's third axis at the
// stone's lowest and highest height.
#pragma once

#include "Polyhedron.h"
#include "PvxExport.h"

namespace Geometry {

class ICubeSimplifier : public IPvxExport {
public:
    // Copies the cube into the arrays that out already owns, allocating nothing: out
    // must hold at least the counts and loop lengths of the cube (a copy of what
    // Simplify returns for the same stone does). A record that is smaller, or whose
    // arrays disagree with its counts, is refused and left untouched.
    virtual bool SimplifyInto(POLYHEDRON* out, const POLYHEDRON* stone) = 0;
    // The simplifier's own record, valid until the next successful call; null on
    // failure, when the record keeps the last cube.
    virtual const POLYHEDRON* Simplify(const POLYHEDRON* stone) = 0;
};

}  // namespace Geometry
