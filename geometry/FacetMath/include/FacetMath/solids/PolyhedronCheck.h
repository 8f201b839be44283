// Structural check of a polyhedron against the twenty defects of the error handler's
// code table and the repair of unused vertexes.
#pragma once

#include "FacetMath/DbgPolyhedronErrorHandler.h"
#include "FacetMath/StdPolyhedronErrorHandler.h"
#include "FacetMath/VelPolyhedron.h"

namespace vel {

enum PolyhedronCheckMode : int { DebugOutput = 0, ConsoleOutput = 1 };

// Runs the checks the handler asks for and returns its isOk; the handler is not reset.
FACETMATH_API bool checkPolyhedron(const VelPolyhedron& p, IPolyhedronErrorHandler& handler);
// Mode 0 with a DbgPolyhedronErrorHandler, mode 1 with a StdPolyhedronErrorHandler,
// both with the tolerance; the report is written. Any other mode: false, no check.
FACETMATH_API bool checkPolyhedron(const VelPolyhedron& p, double tolerance, PolyhedronCheckMode mode);
// Removes the vertexes no edge and no face refers to (when the handler checks code 19)
// and rebuilds the edge table; true when a vertex was removed.
FACETMATH_API bool repairPolyhedron(VelPolyhedron& p, IPolyhedronErrorHandler& handler);
// Mode 0 only; any other mode returns false and changes nothing.
FACETMATH_API bool repairPolyhedron(VelPolyhedron& p, double tolerance, PolyhedronCheckMode mode);

}  // namespace vel
