// Face of a polyhedron: a loop of vertex indices, counter-clockwise seen from
// outside, and its plane with the unit normal pointing out of the solid.
#pragma once

#include "FacetMath/Plane3.h"

namespace vel {

class FACETMATH_API Face {
public:
    Face() = default;
    Face(const Face& f);
    ~Face();
    Face& operator=(const Face& f);

    // Nothing for the same count; with keep the old entries are copied and the new
    // ones set to cNoIndex, without keep the caller fills them all. The plane is kept.
    Face& resize(unsigned n, bool keep);
    // n entries from p; a null p does nothing. The plane is kept.
    Face& copyFrom(const unsigned* p, unsigned n);
    // Newell's plane of the loop; unset for loops without measurable area.
    Face& calcPlane(const Vector3* vertexes);

    unsigned& operator[](unsigned i) { return index[i]; }
    unsigned operator[](unsigned i) const { return index[i]; }

    unsigned* index = nullptr;
    unsigned count = 0;
    Plane3 plane;
};

FACETMATH_API void swap(Face& a, Face& b);

}  // namespace vel
