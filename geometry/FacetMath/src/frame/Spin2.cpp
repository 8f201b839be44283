// Plane rotations and their table of standard angles.
#include "FacetMath/Spin2.h"

#include <cmath>

namespace vel {

namespace {
constexpr double cHalfSqrt2 = 0.7071067811865476;
constexpr double cHalfSqrt3 = 0.8660254037844386;
constexpr double cRadPerDegree = 0.017453292519943295;
}  // namespace

// Written out instead of computed, so the quarter turns hold exact zeros and ones. The second
// argument is the negated sine, as in the constructor.
const Spin2 Spin2::cSpin000 = Spin2::fromCosSin(1, 0);
const Spin2 Spin2::cSpin030 = Spin2::fromCosSin(cHalfSqrt3, -0.5);
const Spin2 Spin2::cSpin045 = Spin2::fromCosSin(cHalfSqrt2, -cHalfSqrt2);
const Spin2 Spin2::cSpin060 = Spin2::fromCosSin(0.5, -cHalfSqrt3);
const Spin2 Spin2::cSpin090 = Spin2::fromCosSin(0, -1);
const Spin2 Spin2::cSpin120 = Spin2::fromCosSin(-0.5, -cHalfSqrt3);
const Spin2 Spin2::cSpin135 = Spin2::fromCosSin(-cHalfSqrt2, -cHalfSqrt2);
const Spin2 Spin2::cSpin150 = Spin2::fromCosSin(-cHalfSqrt3, -0.5);
const Spin2 Spin2::cSpin180 = Spin2::fromCosSin(-1, 0);
const Spin2 Spin2::cSpin210 = Spin2::fromCosSin(-cHalfSqrt3, 0.5);
const Spin2 Spin2::cSpin225 = Spin2::fromCosSin(-cHalfSqrt2, cHalfSqrt2);
const Spin2 Spin2::cSpin240 = Spin2::fromCosSin(-0.5, cHalfSqrt3);
const Spin2 Spin2::cSpin270 = Spin2::fromCosSin(0, 1);
const Spin2 Spin2::cSpin300 = Spin2::fromCosSin(0.5, cHalfSqrt3);
const Spin2 Spin2::cSpin315 = Spin2::fromCosSin(cHalfSqrt2, cHalfSqrt2);
const Spin2 Spin2::cSpin330 = Spin2::fromCosSin(cHalfSqrt3, 0.5);

Spin2::Spin2(double angle, bool degrees)
{
    if (degrees)
        angle *= cRadPerDegree;
    c = std::cos(angle);
    // s holds minus the sine; getAngle negates it again.
    s = -std::sin(angle);
}

// The range is -pi to pi, so cSpin270 (c = 0, s = 1) comes back as -pi/2.
double Spin2::getAngle() const { return std::atan2(-s, c); }

Spin2 operator*(const Spin2& a, const Spin2& b)
{
    // The angle sum formulas hold unchanged for negated sines: 30 and 60 degrees give c = 0 and s
    // = -0.25 - 0.75 = -1, which is cSpin090.
    double c = a.c * b.c - a.s * b.s;
    double s = a.s * b.c + b.s * a.c;
    double q = c * c + s * s;
    // Rescaling only beyond this drift keeps long chains of products at unit length and spares
    // most exact ones the square root.
    if (std::fabs(q - 1) > 1e-14) {
        double len = std::sqrt(q);
        c /= len;
        s /= len;
    }
    return Spin2::fromCosSin(c, s);
}

}  // namespace vel
