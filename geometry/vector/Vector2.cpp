/*
 * Implements plane vector arithmetic componentwise, with both products and exact comparison. The
 * compound operators change the object and return it, so they chain; the free operators return new
 * values.
 */
#include "Vector2.h"

#include <cmath>

VECTOR2::VECTOR2() {}

VECTOR2::VECTOR2(const VECTOR2& v) : x(v.x), y(v.y) {}

VECTOR2::VECTOR2(double x_, double y_) : x(x_), y(y_) {}

VECTOR2 VECTOR2::operator+() const { return *this; }

VECTOR2 VECTOR2::operator-() const { return VECTOR2(-x, -y); }

VECTOR2& VECTOR2::operator+=(const VECTOR2& v)
{
    x += v.x;
    y += v.y;
    return *this;
}

VECTOR2& VECTOR2::operator-=(const VECTOR2& v)
{
    x -= v.x;
    y -= v.y;
    return *this;
}

VECTOR2& VECTOR2::operator*=(double k)
{
    x *= k;
    y *= k;
    return *this;
}

VECTOR2& VECTOR2::operator/=(double k)
{
    x /= k;
    y /= k;
    return *this;
}

double VECTOR2::abs() const { return std::sqrt(x * x + y * y); }

// A zero vector has no direction to keep: the division by its length makes the result not finite.
VECTOR2 VECTOR2::fix(double length) const { return *this * (length / abs()); }

// Dividing by the squared length allows any nonzero length: (2, 0) projecting (3, 7) is scaled by
// 6 / 4 and gives (3, 0).
VECTOR2 VECTOR2::project(const VECTOR2& v) const { return *this * ((v | *this) / (*this | *this)); }

VECTOR2 operator+(const VECTOR2& a, const VECTOR2& b) { return VECTOR2(a.x + b.x, a.y + b.y); }

VECTOR2 operator-(const VECTOR2& a, const VECTOR2& b) { return VECTOR2(a.x - b.x, a.y - b.y); }

VECTOR2 operator*(const VECTOR2& a, double k) { return VECTOR2(a.x * k, a.y * k); }

VECTOR2 operator*(double k, const VECTOR2& a) { return VECTOR2(a.x * k, a.y * k); }

VECTOR2 operator/(const VECTOR2& a, double k) { return VECTOR2(a.x / k, a.y / k); }

double operator|(const VECTOR2& a, const VECTOR2& b) { return a.x * b.x + a.y * b.y; }

// Positive when b lies counter-clockwise of a: (1, 0) & (0, 1) is 1.
double operator&(const VECTOR2& a, const VECTOR2& b) { return a.x * b.y - a.y * b.x; }

int operator==(const VECTOR2& a, const VECTOR2& b) { return a.x == b.x && a.y == b.y ? 1 : 0; }

// Defined through ==, so a vector holding not-a-number differs even from itself.
int operator!=(const VECTOR2& a, const VECTOR2& b) { return (a == b) ? 0 : 1; }

double abs(const VECTOR2& v) { return v.abs(); }

const VECTOR2& getZeroVector2()
{
    static const VECTOR2 zero(0, 0);
    return zero;
}
