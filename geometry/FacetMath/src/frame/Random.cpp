// Pseudo-random and quasi-random generators.
#include "FacetMath/Random.h"

#include <cmath>

namespace vel {

namespace {
constexpr double cTwoPow32Inv = 2.3283064365386963e-10;
}  // namespace

double PseudoRand::operator()()
{
    state = state * 1103515245u + 12345u;
    return state * cTwoPow32Inv;
}

double QuasiRand::operator()()
{
    ++digits[0];
    for (unsigned k = 0; digits[k] >= base; ++k) {
        digits[k] = 0;
        if (k == 19) {
            // The counter wrapped: it starts again at 1.
            ++digits[0];
            break;
        }
        ++digits[k + 1];
    }
    double inv = 1.0 / base, r = 0;
    for (unsigned k = 20; k-- > 0;)
        r = (digits[k] + r) * inv;
    return r;
}

RandValue::~RandValue() = default;
RandVector2::~RandVector2() = default;
RandPoint2::~RandPoint2() = default;
RandVector3::~RandVector3() = default;
RandPoint3::~RandPoint3() = default;

namespace {

// The pseudo and quasi generators differ only in where their uniform values come
// from; these turn uniform values into the samples. Callers draw the values in a
// fixed order before the call, so a sequence never depends on argument evaluation.

// Box-Muller: u in (0, 1] gives the radius, v in [0, 1) the angle; x gets the sine.
Vector2 normalPair(double u, double v)
{
    double r = std::sqrt(-2 * std::log(u)), t = c2Pi * v;
    return Vector2(r * std::sin(t), r * std::cos(t));
}

Vector2 onCircle(double v)
{
    double t = c2Pi * v;
    return Vector2(std::cos(t), std::sin(t));
}

// Archimedes: a uniform height on the cylinder keeps the area on the sphere.
Vector3 onSphere(double h, double v)
{
    double z = 2 * h - 1, t = c2Pi * v, rho = std::sqrt(1 - z * z);
    return Vector3(rho * std::cos(t), rho * std::sin(t), z);
}

template <class Gen>
Vector2 inSquare(Gen& x, Gen& y)
{
    double px = 2 * x() - 1;
    return Vector2(px, 2 * y() - 1);
}

template <class Gen>
Vector3 inCube(Gen& x, Gen& y, Gen& z)
{
    double px = 2 * x() - 1, py = 2 * y() - 1;
    return Vector3(px, py, 2 * z() - 1);
}

}  // namespace

// One cache per class, shared by every instance of it.
bool PseudoNormalRand::hasCached = false;
double PseudoNormalRand::cached = 0;
bool QuasiNormalRand::hasCached = false;
double QuasiNormalRand::cached = 0;

double PseudoNormalRand::operator()()
{
    if (hasCached) {
        hasCached = false;
        return cached;
    }
    double u = rand(), v = rand();
    Vector2 pair = normalPair(1 - u, v);
    cached = pair.x;
    hasCached = true;
    return pair.y;
}

double QuasiNormalRand::operator()()
{
    if (hasCached) {
        hasCached = false;
        return cached;
    }
    double u = radius(), v = angle();
    Vector2 pair = normalPair(u, v);
    cached = pair.x;
    hasCached = true;
    return pair.y;
}

Vector2 PseudoRandVector2::operator()() { return onCircle(rand()); }

Vector2 QuasiRandVector2::operator()() { return onCircle(rand()); }

Vector2 PseudoRandPoint2::operator()() { return inSquare(x, y); }

Vector2 QuasiRandPoint2::operator()() { return inSquare(x, y); }

Vector2 PseudoNormalRandPoint2::operator()()
{
    double u = rand(), v = rand();
    return normalPair(1 - u, v);
}

Vector2 QuasiNormalRandPoint2::operator()()
{
    double u = radius(), v = angle();
    return normalPair(u, v);
}

Vector3 PseudoRandVector3::operator()()
{
    double u = rand(), v = rand();
    return onSphere(u, v);
}

Vector3 QuasiRandVector3::operator()()
{
    double h = height(), v = angle();
    return onSphere(h, v);
}

Vector3 PseudoRandPoint3::operator()() { return inCube(x, y, z); }

Vector3 QuasiRandPoint3::operator()() { return inCube(x, y, z); }

}  // namespace vel
