/*
 * Builds rotations from an axis and angle or from pairs of directions, composes them, and applies
 * them by expanding to a MATRIX. The axis constructor halves the angle and divides by the axis
 * length, so an axis may have any nonzero length. getspin relies on that when it passes a raw
 * cross product, and MakeSpin chains getspin with a second turn.
 */
#include "Spin.h"

#include <cmath>

SPIN::SPIN() {}

SPIN::SPIN(const SPIN& q) : s(q.s), x(q.x), y(q.y), z(q.z) {}

SPIN::SPIN(const VECTOR& axis, double angle)
{
    const VECTOR u = axis * (std::sin(angle / 2) / axis.abs());
    s = std::cos(angle / 2);
    x = u.x;
    y = u.y;
    z = u.z;
}

SPIN SPIN::operator~() const
{
    SPIN r(*this);
    r.x = -x;
    r.y = -y;
    r.z = -z;
    return r;
}

VECTOR SPIN::operator()(const VECTOR& v) const { return MATRIX(*this) | v; }

MATRIX SPIN::operator()(const MATRIX& m) const
{
    const MATRIX r(*this);
    const MATRIX rt(r.row[0].x, r.row[1].x, r.row[2].x, r.row[0].y, r.row[1].y, r.row[2].y, r.row[0].z, r.row[1].z,
                    r.row[2].z);
    return rt | (m | r);
}

SPIN operator*(const SPIN& p, const SPIN& q)
{
    SPIN r;
    r.s = p.s * q.s - p.x * q.x - p.y * q.y - p.z * q.z;
    r.x = p.s * q.x + p.x * q.s + p.y * q.z - p.z * q.y;
    r.y = p.s * q.y - p.x * q.z + p.y * q.s + p.z * q.x;
    r.z = p.s * q.z + p.x * q.y - p.y * q.x + p.z * q.s;
    return r;
}

void getspin(SPIN& out, const VECTOR& a, const VECTOR& b, const VECTOR* axis)
{
    const VECTOR n = a & b;
    const double c = a | b;
    // Nearly parallel vectors have a cross product too short to give an axis; this branch also
    // keeps acos inside its domain.
    if (std::fabs(c) > 0.999999999999) {
        VECTOR turnAxis = axis ? *axis : VECTOR(0, 0, 1);
        if (!axis) {
            VECTOR unused;
            supplement_reper(a, turnAxis, unused);
        }
        out = SPIN(turnAxis, c > 0 ? 0.0 : 3.141592653589793);
        return;
    }
    out = SPIN(n, std::acos(c));
}

SPIN MakeSpin(const VECTOR& a1, const VECTOR& a2, const VECTOR& b1, const VECTOR& b2)
{
    SPIN q1;
    getspin(q1, a1, b1, nullptr);
    const VECTOR a2turned = q1(a2);
    // Signed angle about b1: with a1 = b1 = x, a2 = y and b2 = z it is atan2(1, 0), a quarter
    // turn.
    const double angle = std::atan2((a2turned & b2) | b1, a2turned | b2);
    return SPIN(b1, angle) * q1;
}

const SPIN& getIdentitySpin()
{
    static const SPIN identity(VECTOR(0, 0, 1), 0.0);
    return identity;
}

SPIN normalizedSpin(const SPIN& q)
{
    // A zero quaternion divides 0 by 0, and the not-a-number result passes the flush test
    // unchanged.
    const double length = std::sqrt(q.s * q.s + q.x * q.x + q.y * q.y + q.z * q.z);
    SPIN r;
    double* out[4] = {&r.s, &r.x, &r.y, &r.z};
    const double in[4] = {q.s, q.x, q.y, q.z};
    for (int i = 0; i < 4; ++i) {
        const double v = in[i] / length;
        *out[i] = std::fabs(v) < 1e-64 ? 0.0 : v;
    }
    return r;
}
