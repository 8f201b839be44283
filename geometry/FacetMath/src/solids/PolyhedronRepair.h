// The doctor's repair with the finishing tolerance open: inside the library the
// intersection of two solids ends with it at 0.001, so that the tiny triangles its
// welds leave at corners where three faces almost meet collapse to one vertex.
#pragma once

#include "FacetMath/VelPolyhedron.h"

#include <vector>

namespace vel {

// As doctorPolyhedron; with tolerance > 0 the triangles whose three neighbours' planes
// meet within the tolerance of the triangle's own plane are collapsed to that point.
void repairPolyhedron(const VelPolyhedron& in, VelPolyhedron& out, double tolerance);
// The same for the polyhedron of these vertexes, loops (indices below the vertex count)
// and planes, taken over without copying; out is empty when there is no loop.
void repairLoops(std::vector<Vector3>&& vertexes, std::vector<std::vector<unsigned>>&& loops,
                 std::vector<Plane3>&& planes, VelPolyhedron& out, double tolerance);

}  // namespace vel
