// Plane in space: the points p with norm * p + dist == 0. The polyhedron code keeps
// the normal of unit length and pointing out of the solid.
#pragma once

#include "FacetMath/Vector3.h"

namespace vel {

struct FACETMATH_API Plane3 {
    Vector3 norm;
    double dist;

    Plane3() : dist(cUnset) {}
    Plane3(const Vector3& n, double d) : norm(n), dist(d) {}
    // The plane through a, b, c with unit normal, normal of the counter-clockwise
    // order a -> b -> c, centred between the points in the minimax sense.
    Plane3(const Vector3& a, const Vector3& b, const Vector3& c);

    // norm * p + dist: negative inside.
    double value(const Vector3& p) const { return norm * p + dist; }

    Vector3 project(const Vector3& q) const;
    Vector3 reflect(const Vector3& q) const;
    Plane3 reflect(const Plane3& p) const;

    bool operator==(const Plane3& p) const { return norm == p.norm && dist == p.dist; }
    bool operator!=(const Plane3& p) const { return !(*this == p); }
};

}  // namespace vel
