/*
 * Combines transforms while tracking in flags which components have been touched. The >> operators
 * leave the geometry to CONFORM and only add bits to the flags, so a bit once set stays set along
 * a chain. The + and * operators instead work on rotation and shift separately and return scale 1
 * and flags 0.
 */
#include "Basis.h"

#include <cmath>

BASIS::BASIS() : transform(getIdentitySpin(), getZeroVector(), 1.0), flags(0) {}

BASIS::BASIS(const SPIN& rotation, const VECTOR& shift, double scale, int flags_)
    : transform(rotation, shift, scale), flags(flags_)
{
}

BASIS::BASIS(const CONFORM& transform_, int flags_) : transform(transform_), flags(flags_) {}

// The rotation bit is set even if neither operand has it: flags 2 and 4 give 7.
BASIS operator>>(const BASIS& a, const BASIS& b) { return BASIS(a.transform >> b.transform, a.flags | b.flags | 1); }

BASIS operator>>(const SPIN& q, const BASIS& c) { return BASIS(q >> c.transform, c.flags | 1); }

BASIS operator>>(const VECTOR& v, const BASIS& c) { return BASIS(v >> c.transform, c.flags | 2); }

BASIS operator>>(const double& k, const BASIS& c) { return BASIS(k >> c.transform, c.flags | 4); }

BASIS operator+(const BASIS& a, const BASIS& b)
{
    return BASIS(a.transform.rotation * b.transform.rotation, a.transform.shift + b.transform.shift, 1.0, 0);
}

// The angle is recovered as twice the half-angle whose cosine is q.s: for q.s = 0.7071 it is 90
// degrees, and k = 0.5 makes it 45.
BASIS operator*(double k, const BASIS& b)
{
    const SPIN& q = b.transform.rotation;
    SPIN power(q);
    // Near the identity the axis is lost in rounding, so the rotation is kept as it is.
    if (!(q.s * q.s > 0.99999999))
        power = SPIN(VECTOR(q.x, q.y, q.z), 2 * std::atan2(std::sqrt(1 - q.s * q.s), q.s) * k);
    return BASIS(power, b.transform.shift * k, 1.0, 0);
}

const BASIS& getIdentityBasis()
{
    static const BASIS identity(SPIN(VECTOR(1, 0, 0), 0.0), VECTOR(0, 0, 0), 1.0, 0);
    return identity;
}
