// MATRIX: a 3x3 matrix kept as three row vectors; `|` is the matrix product.
#pragma once

#include "Vector.h"

struct SPIN;

struct VECTOR_API MATRIX {
    VECTOR row[3];

    MATRIX();  // left unset
    MATRIX(const MATRIX& m);
    MATRIX(const VECTOR& r0, const VECTOR& r1, const VECTOR& r2);
    MATRIX(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21, double m22);
    // The rotation matrix of a quaternion.
    explicit MATRIX(const SPIN& q);
    MATRIX& operator=(const MATRIX&) = default;

    // The matrix of cofactors.
    MATRIX comp() const;
};

VECTOR_API MATRIX operator*(double k, const MATRIX& m);
VECTOR_API double det(const MATRIX& m);
VECTOR_API VECTOR operator|(const MATRIX& m, const VECTOR& v);
VECTOR_API MATRIX operator|(const MATRIX& a, const MATRIX& b);

VECTOR_API const MATRIX& getZeroMatrix();
