/*
 * Composes and inverts similarity transforms and carries planes through them, working on rotation,
 * shift and scale directly without forming a matrix.
 */
#include "Conform.h"

CONFORM::CONFORM(const SPIN& rotation_, const VECTOR& shift_, double scale_)
    : rotation(rotation_), shift(shift_), scale(scale_)
{
}

// Solves p' = scale * R p + shift for p, so the shift is turned back and divided by the scale,
// which must not be zero.
CONFORM CONFORM::operator~() const
{
    const SPIN inverse = ~rotation;
    return CONFORM(inverse, inverse(shift) * (-1.0 / scale), 1.0 / scale);
}

PLANE CONFORM::operator()(const PLANE& plane) const
{
    const VECTOR n = rotation(plane.normal);
    // With scale 2 and shift (0, 0, 3), no rotation, the plane z = 1 (d = -1) gets d = -2 - 3 =
    // -5, which is z = 5.
    return PLANE(n, scale * plane.d - (n | shift));
}

CONFORM operator>>(const CONFORM& a, const CONFORM& b)
{
    // Normalised so that rounding does not build up over long chains of products.
    return CONFORM(normalizedSpin(a.rotation * b.rotation), a.rotation(b.shift) * a.scale + a.shift, a.scale * b.scale);
}

CONFORM operator>>(const SPIN& q, const CONFORM& c) { return CONFORM(q * c.rotation, c.shift, c.scale); }

CONFORM operator>>(const VECTOR& v, const CONFORM& c) { return CONFORM(c.rotation, v + c.shift, c.scale); }

CONFORM operator>>(const double& k, const CONFORM& c) { return CONFORM(c.rotation, c.shift, k * c.scale); }
