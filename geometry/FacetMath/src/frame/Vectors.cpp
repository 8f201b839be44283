// Lengths, norms and normalisation of vectors.
#include "FacetMath/Vector2.h"
#include "FacetMath/Vector3.h"
#include "FacetMath/Vector4.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// N is deduced from the braced list that each norm overload passes, so one body serves the three
// vector sizes. For (3, -4) NormInf gives 4, Norm1 gives 7 and Norm2 gives 5. A type outside the
// listed cases gives 0, which the free normalize functions treat like a zero vector.
template <std::size_t N>
double normOf(const double (&c)[N], NormType type)
{
    double r = 0;
    switch (type) {
    case NormInf:
        for (double v : c)
            r = std::max(r, std::fabs(v));
        return r;
    case Norm1:
        for (double v : c)
            r += std::fabs(v);
        return r;
    case Norm2:
        for (double v : c)
            r += v * v;
        return std::sqrt(r);
    default:
        return 0;
    }
}

}  // namespace

double Vector2::length() const { return std::sqrt(x * x + y * y); }
double Vector3::length() const { return std::sqrt(x * x + y * y + z * z); }
double Vector4::length() const { return std::sqrt(x * x + y * y + z * z + w * w); }

Vector2& Vector2::normalize(double len)
{
    double s = qmod();
    // A zero vector has no direction to scale and stays as it is. A negative len turns the vector
    // round.
    if (s > 0)
        *this *= len / std::sqrt(s);
    return *this;
}

Vector3& Vector3::normalize(double len)
{
    double s = qmod();
    if (s > 0)
        *this *= len / std::sqrt(s);
    return *this;
}

Vector4& Vector4::normalize(double len)
{
    double s = qmod();
    if (s > 0) {
        double k = len / std::sqrt(s);
        x *= k;
        y *= k;
        z *= k;
        w *= k;
    }
    return *this;
}

Vector3 Vector3::perpendicular() const
{
    // The largest component always enters the divisor, so the result is of unit
    // length for every non-zero input.
    double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    if (ax >= ay && ax >= az) {
        // If the largest component is 0 they all are, and dividing by g would fail, so a fixed
        // axis is returned.
        if (ax == 0)
            return Vector3(1, 0, 0);
        double g = std::sqrt(ax * ax + ay * ay);
        return Vector3(-y / g, x / g, 0);
    }
    // Ties go to the earlier branch: (1, 2, 2) lands here with g = sqrt(8) and gives about (0,
    // -0.707, 0.707), whose dot product with the input is 0.
    if (ay > ax && ay >= az) {
        double g = std::sqrt(ay * ay + az * az);
        return Vector3(0, -z / g, y / g);
    }
    double g = std::sqrt(ax * ax + az * az);
    return Vector3(z / g, 0, -x / g);
}

double norm(const Vector2& v, NormType type) { return normOf({v.x, v.y}, type); }
double norm(const Vector3& v, NormType type) { return normOf({v.x, v.y, v.z}, type); }
double norm(const Vector4& v, NormType type) { return normOf({v.x, v.y, v.z, v.w}, type); }

Vector2 normalize(const Vector2& v, double len, NormType type)
{
    double m = norm(v, type);
    // The result has length len in the chosen norm: (3, -4) with len 10 and NormInf has m = 4 and
    // becomes (7.5, -10).
    return m > 0 ? v * (len / m) : v;
}

Vector3 normalize(const Vector3& v, double len, NormType type)
{
    double m = norm(v, type);
    return m > 0 ? v * (len / m) : v;
}

Vector4 normalize(const Vector4& v, double len, NormType type)
{
    double m = norm(v, type);
    return m > 0 ? v * (len / m) : v;
}

}  // namespace vel
