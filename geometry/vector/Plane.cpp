/*
 * Stores a plane's equation and flips it by negating all of its coefficients, which keeps the same
 * points.
 */
#include "Plane.h"

PLANE::PLANE() {}

PLANE::PLANE(const VECTOR& normal_, double d_) : normal(normal_), d(d_) {}

PLANE PLANE::operator-() const { return PLANE(-normal, -d); }
