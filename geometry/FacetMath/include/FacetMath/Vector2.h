// Point or direction in the plane.
#pragma once

#include "FacetMath/Def.h"

namespace vel {

struct FACETMATH_API Vector2 {
    double x, y;

    Vector2() : x(cUnset), y(cUnset) {}
    Vector2(double x_, double y_) : x(x_), y(y_) {}

    double length() const;
    // Scales to length len; a zero (or NaN) vector is left as it is.
    Vector2& normalize(double len = 1.0);
    double qmod() const { return x * x + y * y; }  // squared length

    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2& operator+=(const Vector2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2& operator*=(double s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2& operator/=(double s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2& v) const { return !(*this == v); }
};

inline Vector2 operator+(const Vector2& a, const Vector2& b) { return Vector2(a.x + b.x, a.y + b.y); }
inline Vector2 operator-(const Vector2& a, const Vector2& b) { return Vector2(a.x - b.x, a.y - b.y); }
inline Vector2 operator*(const Vector2& a, double s) { return Vector2(a.x * s, a.y * s); }
inline Vector2 operator*(double s, const Vector2& a) { return Vector2(a.x * s, a.y * s); }
inline Vector2 operator/(const Vector2& a, double s) { return Vector2(a.x / s, a.y / s); }
// Dot product.
inline double operator*(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
// z component of the cross product: positive when b turns counter-clockwise from a.
inline double operator%(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }
inline double dot(const Vector2& a, const Vector2& b) { return a * b; }
inline double cross(const Vector2& a, const Vector2& b) { return a % b; }

// NormInf, Norm1 or Norm2 of v; 0 for any other selector.
FACETMATH_API double norm(const Vector2& v, NormType type);
// A copy of v scaled to norm len; unchanged for a zero norm or another selector.
FACETMATH_API Vector2 normalize(const Vector2& v, double len, NormType type);

}  // namespace vel
