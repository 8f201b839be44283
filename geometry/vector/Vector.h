// VECTOR: the 3D point and direction record of the vector library.
// The arithmetic operators are inline helpers of the library and its callers;
// they are deliberately not part of the exported interface.
#pragma once

#include "VectorApi.h"

#include <cmath>

struct VECTOR_API VECTOR {
    double x, y, z;

    VECTOR() {}  // left unset on purpose, like every record of the library
    VECTOR(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    VECTOR& operator+=(const VECTOR& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    VECTOR& operator-=(const VECTOR& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    VECTOR& operator*=(double k)
    {
        x *= k;
        y *= k;
        z *= k;
        return *this;
    }

    double abs() const { return std::sqrt(x * x + y * y + z * z); }

    // This vector rescaled to the given length.
    VECTOR fix(double length) const;
    // The projection of v onto the direction of this vector.
    VECTOR project(const VECTOR& v) const;
};

inline VECTOR operator+(const VECTOR& a, const VECTOR& b) { return VECTOR(a.x + b.x, a.y + b.y, a.z + b.z); }
inline VECTOR operator-(const VECTOR& a, const VECTOR& b) { return VECTOR(a.x - b.x, a.y - b.y, a.z - b.z); }
inline VECTOR operator-(const VECTOR& a) { return VECTOR(-a.x, -a.y, -a.z); }
inline VECTOR operator*(const VECTOR& a, double k) { return VECTOR(a.x * k, a.y * k, a.z * k); }
inline VECTOR operator*(double k, const VECTOR& a) { return VECTOR(a.x * k, a.y * k, a.z * k); }
inline VECTOR operator/(const VECTOR& a, double k) { return VECTOR(a.x / k, a.y / k, a.z / k); }
// Dot product.
inline double operator|(const VECTOR& a, const VECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Cross product a x b.
inline VECTOR operator&(const VECTOR& a, const VECTOR& b)
{
    return VECTOR(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

VECTOR_API const VECTOR& getZeroVector();

// 1 for a positive value, -1 for a negative one, 0 for zero and not-a-number.
VECTOR_API int fsgn(double value);

// Completes a to a right-handed frame (a, b, c); b has unit length.
VECTOR_API void supplement_reper(const VECTOR& a, VECTOR& b, VECTOR& c);
