// Line in space: the points origin + t * dir.
#pragma once

#include "FacetMath/Vector3.h"

namespace vel {

struct FACETMATH_API Line3 {
    Vector3 dir;
    Vector3 origin;

    Line3() = default;
    Line3(const Vector3& d, const Vector3& o) : dir(d), origin(o) {}

    // Orthogonal projection of q onto the line; q itself for a zero direction.
    Vector3 project(const Vector3& q) const;
};

}  // namespace vel
