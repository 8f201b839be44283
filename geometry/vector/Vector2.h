// VECTOR2: a point or direction in the plane. `|` is the dot product, `&` the cross product.
#pragma once

#include "VectorApi.h"

struct VECTOR_API VECTOR2 {
    double x, y;

    VECTOR2();  // left unset
    VECTOR2(const VECTOR2& v);
    VECTOR2(double x, double y);
    VECTOR2& operator=(const VECTOR2&) = default;

    VECTOR2 operator+() const;
    VECTOR2 operator-() const;
    VECTOR2& operator+=(const VECTOR2& v);
    VECTOR2& operator-=(const VECTOR2& v);
    VECTOR2& operator*=(double k);
    VECTOR2& operator/=(double k);

    double abs() const;
    // This vector rescaled to the given length.
    VECTOR2 fix(double length) const;
    // The projection of v onto the direction of this vector.
    VECTOR2 project(const VECTOR2& v) const;
};

VECTOR_API VECTOR2 operator+(const VECTOR2& a, const VECTOR2& b);
VECTOR_API VECTOR2 operator-(const VECTOR2& a, const VECTOR2& b);
VECTOR_API VECTOR2 operator*(const VECTOR2& a, double k);
VECTOR_API VECTOR2 operator*(double k, const VECTOR2& a);
VECTOR_API VECTOR2 operator/(const VECTOR2& a, double k);
VECTOR_API double operator|(const VECTOR2& a, const VECTOR2& b);
VECTOR_API double operator&(const VECTOR2& a, const VECTOR2& b);
// 1 when both components are exactly equal; not-a-number is never equal.
VECTOR_API int operator==(const VECTOR2& a, const VECTOR2& b);
VECTOR_API int operator!=(const VECTOR2& a, const VECTOR2& b);
VECTOR_API double abs(const VECTOR2& v);

VECTOR_API const VECTOR2& getZeroVector2();
