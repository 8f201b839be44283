// Space rotation as a unit quaternion (w, x, y, z).
#pragma once

#include "FacetMath/Vector3.h"

namespace vel {

struct FACETMATH_API Spin3 {
    double w, x, y, z;

    Spin3() : w(cUnset), x(cUnset), y(cUnset), z(cUnset) {}
    // Rotation by angle (radians) about axis; the identity for a zero axis.
    Spin3(Vector3 axis, double angle);
    // The shortest rotation taking the direction of from to that of to.
    Spin3(Vector3 from, Vector3 to);
    // The rotation taking the x, y and z axes to e1, e2 and e3.
    Spin3(const Vector3& e1, const Vector3& e2, const Vector3& e3);
    // The quaternion normalised to unit length; the identity when all four are 0.
    Spin3(const double& w, const double& x, const double& y, const double& z);

    static Spin3 identity() { return Spin3(1.0, 0.0, 0.0, 0.0); }

    Vector3 getAxis() const;
    double getAngle() const;
    // The three rows of the rotation matrix.
    void getReper(Vector3& e1, Vector3& e2, Vector3& e3) const;

    // R * p.
    Vector3 operator()(const Vector3& p) const;
    // The inverse rotation (conjugate quaternion).
    Spin3 operator~() const;
};

// Hamilton product: b is applied first, then a.
FACETMATH_API Spin3 operator*(const Spin3& a, const Spin3& b);

}  // namespace vel
