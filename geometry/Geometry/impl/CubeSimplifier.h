// CCubeSimplifier: the exported cube simplifier (CreateCubeSimplifier).
#pragma once

#include "ICubeSimplifier.h"

class CCubeSimplifier final : public pvx::TSmartObject<Geometry::ICubeSimplifier> {
public:
    bool SimplifyInto(POLYHEDRON* out, const POLYHEDRON* stone) override;
    const POLYHEDRON* Simplify(const POLYHEDRON* stone) override;

private:
    // The simplified cube of a stone, or false (with the failed step's line).
    static bool Run(const POLYHEDRON* stone, POLYHEDRON& cube, int fitLine, int buildLine);

    POLYHEDRON m_result;
};
