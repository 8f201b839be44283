// SPIN: a rotation kept as a unit quaternion s + x i + y j + z k (scalar first).
// Rotations act on column vectors; p * q turns by q first, then by p.
#pragma once

#include "Matrix.h"

struct VECTOR_API SPIN {
    double s, x, y, z;

    SPIN();  // left unset
    SPIN(const SPIN& q);
    SPIN(const VECTOR& axis, double angle);
    SPIN& operator=(const SPIN&) = default;

    // The conjugate, that is the inverse rotation.
    SPIN operator~() const;
    // R v.
    VECTOR operator()(const VECTOR& v) const;
    // R^T m R.
    MATRIX operator()(const MATRIX& m) const;
};

// Hamilton product; not normalised.
VECTOR_API SPIN operator*(const SPIN& p, const SPIN& q);

// The rotation that turns the unit vector a into the unit vector b. For (anti)parallel
// vectors the turn is about *axis when given, else about a vector perpendicular to a.
VECTOR_API void getspin(SPIN& out, const VECTOR& a, const VECTOR& b, const VECTOR* axis);

// The rotation that turns a1 into b1 and then turns a2 about b1 towards b2.
VECTOR_API SPIN MakeSpin(const VECTOR& a1, const VECTOR& a2, const VECTOR& b1, const VECTOR& b2);

VECTOR_API const SPIN& getIdentitySpin();

// Divides by the length and flushes components that are too small to matter to 0.
SPIN normalizedSpin(const SPIN& q);
