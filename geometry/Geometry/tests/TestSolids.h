// Solids the tests and the benchmark build as POLYHEDRON records: faces listed
// counter-clockwise seen from outside, planes outward (Newell's normal).
#pragma once

#include "Polyhedron.h"

#include <vector>

namespace geometrytest {

using Loop = std::vector<int>;

// A record from vertices and loops; planes from the corner order.
POLYHEDRON MakeSolid(const std::vector<VECTOR>& vertices, const std::vector<Loop>& faces);
// The unit cube: 8 vertices, 6 squares.
POLYHEDRON Cube();
// A prism over an L-shaped outline (six corners, one reflex) of height 1.
POLYHEDRON LPrism();
// A faceted round stone: rings x segments, quadrilateral sides and two flat polygonal
// caps of `segments` corners each; (rings - 1) * segments + 2 faces.
POLYHEDRON RoundStone(int rings, int segments);
// The solid scaled about the origin, then moved; planes made again.
POLYHEDRON Placed(const POLYHEDRON& p, double scale, const VECTOR& shift);
// The outward unit normal of a face from its corners.
VECTOR NewellNormal(const POLYHEDRON& p, int face);

}  // namespace geometrytest
