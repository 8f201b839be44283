// Prism3d: a closed 3D outline swept along one direction, the thickened body of a
// flat crack, and its closed all-triangle polyhedron.
#pragma once

#include "Polyhedron.h"

#include <vector>

class Prism3d {
public:
    bool IsValid() const { return base.size() == top.size() && direction.abs() > 1e-10; }
    // Half the thickness against the direction and half along it; the caller's
    // direction is made unit in place.
    bool Build(const std::vector<VECTOR>& outline, VECTOR& sweep, double thickness);
    // The closed prism as triangles, every plane pointing out of it, whichever way the
    // outline runs about the direction.
    bool ToPolyhedron(POLYHEDRON& out) const;

    std::vector<VECTOR> base;
    std::vector<VECTOR> top;
    VECTOR direction{0, 0, 0};
};
