// Uniform and normal random numbers, points and unit vectors: pseudo-random ones from
// a 32-bit linear congruential state, quasi-random (low-discrepancy) ones from radical
// inverses in a chosen base (Halton sequences for distinct prime bases).
//
// A generator keeps its engines in the object; only the two normal scalar generators
// share one cached second value per class. No generator is synchronised: one object
// must not be used by two threads at once, and because of the shared caches neither
// may two PseudoNormalRand (or two QuasiNormalRand) objects.
#pragma once

#include "FacetMath/Vector2.h"
#include "FacetMath/Vector3.h"

namespace vel {

// Linear congruential engine: state = state * 1103515245 + 12345 mod 2^32.
struct FACETMATH_API PseudoRand {
    unsigned state = 0;

    PseudoRand() = default;
    explicit PseudoRand(unsigned seed) : state(seed) {}
    // Steps once and returns state * 2^-32, in [0, 1).
    double operator()();
};

// Counter written in base `base` (2 or more), least significant digit first; yields its
// radical inverse. After base^20 - 1 values the counter starts again at 1.
struct FACETMATH_API QuasiRand {
    unsigned base = 2;
    unsigned digits[20] = {};

    QuasiRand() = default;
    explicit QuasiRand(unsigned b) : base(b) {}
    // Advances the counter and returns its radical inverse, in [0, 1).
    double operator()();
};

class FACETMATH_API RandValue {
public:
    virtual ~RandValue();
    virtual double operator()() = 0;
};

class FACETMATH_API RandVector2 {
public:
    virtual ~RandVector2();
    virtual Vector2 operator()() = 0;
};

class FACETMATH_API RandPoint2 {
public:
    virtual ~RandPoint2();
    virtual Vector2 operator()() = 0;
};

class FACETMATH_API RandVector3 {
public:
    virtual ~RandVector3();
    virtual Vector3 operator()() = 0;
};

class FACETMATH_API RandPoint3 {
public:
    virtual ~RandPoint3();
    virtual Vector3 operator()() = 0;
};

// Standard normal samples by the Box-Muller transform. The second value of each pair
// is kept in one cache of the class, not of the object: after one instance has drawn
// a pair, the next call on any instance returns the kept value.
class FACETMATH_API PseudoNormalRand : public RandValue {
public:
    explicit PseudoNormalRand(unsigned seed = 0) : rand(seed) {}
    double operator()() override;

    PseudoRand rand;

    static bool hasCached;
    static double cached;
};

class FACETMATH_API QuasiNormalRand : public RandValue {
public:
    QuasiNormalRand(unsigned angleBase = 2, unsigned radiusBase = 3) : angle(angleBase), radius(radiusBase) {}
    double operator()() override;

    QuasiRand angle, radius;

    static bool hasCached;
    static double cached;
};

// Unit vectors with a uniform angle.
class FACETMATH_API PseudoRandVector2 : public RandVector2 {
public:
    explicit PseudoRandVector2(unsigned seed = 0) : rand(seed) {}
    Vector2 operator()() override;
    PseudoRand rand;
};

class FACETMATH_API QuasiRandVector2 : public RandVector2 {
public:
    explicit QuasiRandVector2(unsigned base = 2) : rand(base) {}
    Vector2 operator()() override;
    QuasiRand rand;
};

// Points uniform in [-1, 1)^2.
class FACETMATH_API PseudoRandPoint2 : public RandPoint2 {
public:
    PseudoRandPoint2(unsigned seedX = 0, unsigned seedY = 1) : x(seedX), y(seedY) {}
    Vector2 operator()() override;
    PseudoRand x, y;
};

class FACETMATH_API QuasiRandPoint2 : public RandPoint2 {
public:
    QuasiRandPoint2(unsigned baseX = 2, unsigned baseY = 3) : x(baseX), y(baseY) {}
    Vector2 operator()() override;
    QuasiRand x, y;
};

// Points with two independent standard normal coordinates.
class FACETMATH_API PseudoNormalRandPoint2 : public RandPoint2 {
public:
    explicit PseudoNormalRandPoint2(unsigned seed = 0) : rand(seed) {}
    Vector2 operator()() override;
    PseudoRand rand;
};

class FACETMATH_API QuasiNormalRandPoint2 : public RandPoint2 {
public:
    QuasiNormalRandPoint2(unsigned angleBase = 2, unsigned radiusBase = 3) : angle(angleBase), radius(radiusBase) {}
    Vector2 operator()() override;
    QuasiRand angle, radius;
};

// Unit vectors uniform on the sphere (Archimedes' map from the cylinder).
class FACETMATH_API PseudoRandVector3 : public RandVector3 {
public:
    explicit PseudoRandVector3(unsigned seed = 0) : rand(seed) {}
    Vector3 operator()() override;
    PseudoRand rand;
};

class FACETMATH_API QuasiRandVector3 : public RandVector3 {
public:
    QuasiRandVector3(unsigned heightBase = 2, unsigned angleBase = 3) : height(heightBase), angle(angleBase) {}
    Vector3 operator()() override;
    QuasiRand height, angle;
};

// Points uniform in [-1, 1)^3.
class FACETMATH_API PseudoRandPoint3 : public RandPoint3 {
public:
    PseudoRandPoint3(unsigned seedX = 0, unsigned seedY = 1, unsigned seedZ = 2) : x(seedX), y(seedY), z(seedZ) {}
    Vector3 operator()() override;
    PseudoRand x, y, z;
};

class FACETMATH_API QuasiRandPoint3 : public RandPoint3 {
public:
    QuasiRandPoint3(unsigned baseX = 2, unsigned baseY = 3, unsigned baseZ = 5) : x(baseX), y(baseY), z(baseZ) {}
    Vector3 operator()() override;
    QuasiRand x, y, z;
};

}  // namespace vel
