// Point or direction in space.
#pragma once

#include "FacetMath/Def.h"

namespace vel {

// Component-wise arithmetic on three doubles, with the products written as operators. Between two
// vectors * is the dot product and % the cross product, while * with a number scales. Both have
// the same precedence and group from the left, so a % b * c is the triple product (a % b) * c,
// whereas a * b % c does not compile. Compound operators and the member normalize change the
// vector in place; the free functions return a new one.
struct FACETMATH_API Vector3 {
    double x, y, z;

    Vector3() : x(cUnset), y(cUnset), z(cUnset) {}
    Vector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    double length() const;
    // Scales to length len; a zero (or NaN) vector is left as it is.
    Vector3& normalize(double len = 1.0);
    // A unit vector perpendicular to this one; (1, 0, 0) for the zero vector.
    Vector3 perpendicular() const;
    // Saves the square root when only lengths are compared; a component beyond about 1.3e154
    // overflows the result to infinity.
    double qmod() const { return x * x + y * y + z * z; }  // squared length

    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3& operator+=(const Vector3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    // s is passed by value, so v *= v.x scales all three components by the old x.
    Vector3& operator*=(double s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(double s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    // Exact comparison without tolerance; a vector with a NaN component differs even from itself.
    bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3& v) const { return !(*this == v); }
};

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3 operator*(const Vector3& a, double s) { return Vector3(a.x * s, a.y * s, a.z * s); }
inline Vector3 operator*(double s, const Vector3& a) { return Vector3(a.x * s, a.y * s, a.z * s); }
inline Vector3 operator/(const Vector3& a, double s) { return Vector3(a.x / s, a.y / s, a.z / s); }
// Dot product.
inline double operator*(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Cross product.
inline Vector3 operator%(const Vector3& a, const Vector3& b)
{
    // (1, 0, 0) % (0, 1, 0) gives (0, 0, 1); swapping the operands flips the sign.
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline double dot(const Vector3& a, const Vector3& b) { return a * b; }
inline Vector3 cross(const Vector3& a, const Vector3& b) { return a % b; }

FACETMATH_API double norm(const Vector3& v, NormType type);
FACETMATH_API Vector3 normalize(const Vector3& v, double len, NormType type);

}  // namespace vel
