// Four-component vector.
#pragma once

#include "FacetMath/Def.h"

namespace vel {

// Treats w as a fourth coordinate equal in rank to x, y and z, not as a homogeneous divisor. It
// therefore counts in the squared length, the dot product and equality. Sums and scalings return
// new vectors, since the type has no compound assignments.
struct FACETMATH_API Vector4 {
    double x, y, z, w;

    Vector4() : x(cUnset), y(cUnset), z(cUnset), w(cUnset) {}
    Vector4(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}

    double length() const;
    Vector4& normalize(double len = 1.0);
    // (1, 1, 1, 1) gives 4, w adding its square like the others.
    double qmod() const { return x * x + y * y + z * z + w * w; }

    Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
    bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4& v) const { return !(*this == v); }
};

inline Vector4 operator+(const Vector4& a, const Vector4& b)
{
    return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Vector4 operator-(const Vector4& a, const Vector4& b)
{
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Vector4 operator*(const Vector4& a, double s) { return Vector4(a.x * s, a.y * s, a.z * s, a.w * s); }
inline Vector4 operator*(double s, const Vector4& a) { return a * s; }
// Overload resolution picks this form for two vectors; a number on either side selects scaling.
inline double operator*(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

FACETMATH_API double norm(const Vector4& v, NormType type);
FACETMATH_API Vector4 normalize(const Vector4& v, double len, NormType type);

}  // namespace vel
