// Plane rotation: c = cos(angle), s = -sin(angle); maps (x, y) to
// (c*x + s*y, -s*x + c*y), a counter-clockwise turn by the angle.
#pragma once

#include "FacetMath/Vector2.h"

namespace vel {

struct FACETMATH_API Spin2 {
    double c, s;

    Spin2() : c(cUnset), s(cUnset) {}
    // With degrees the angle is taken in degrees, else in radians.
    Spin2(double angle, bool degrees);
    static Spin2 fromCosSin(double c, double s)
    {
        Spin2 r;
        r.c = c;
        r.s = s;
        return r;
    }

    double getAngle() const;
    Vector2 operator()(const Vector2& p) const { return Vector2(c * p.x + s * p.y, -s * p.x + c * p.y); }
    Spin2 operator~() const { return fromCosSin(c, -s); }

    static const Spin2 cSpin000;
    static const Spin2 cSpin030, cSpin045, cSpin060, cSpin090, cSpin120, cSpin135, cSpin150, cSpin180;
    static const Spin2 cSpin210, cSpin225, cSpin240, cSpin270, cSpin300, cSpin315, cSpin330;
};

// The rotation by the sum of both angles.
FACETMATH_API Spin2 operator*(const Spin2& a, const Spin2& b);

}  // namespace vel
