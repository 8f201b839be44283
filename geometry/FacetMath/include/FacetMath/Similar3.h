// Similarity of space with an explicit rotation matrix, p -> scale * rot * p + shift.
#pragma once

#include "FacetMath/Ortho3.h"

namespace vel {

struct FACETMATH_API Similar3 {
    double scale;
    Ortho3 rot;
    // Carried with the record for its users; no operation here reads it.
    double extra[9];
    Vector3 shift;

    Similar3();

    Vector3 operator()(const Vector3& p) const;
    Plane3 operator()(const Plane3& p) const;
};

}  // namespace vel
