// Figure records of plane and space: plain values, every member 1e300 by default.
#pragma once

#include "FacetMath/Spin2.h"
#include "FacetMath/Spin3.h"
#include "FacetMath/Vector2.h"
#include "FacetMath/Vector3.h"

namespace vel {

struct Circle2 {
    Vector2 o;
    double r = cUnset;

    Circle2() = default;
    Circle2(const Vector2& o_, double r_) : o(o_), r(r_) {}
};

struct Sphere3 {
    Vector3 o;
    double r = cUnset;

    Sphere3() = default;
    Sphere3(const Vector3& o_, double r_) : o(o_), r(r_) {}
};

// Semi-axes a (along the rotated x axis) and b.
struct Ellipse2 {
    double a = cUnset, b = cUnset;
    Spin2 spin;
    Vector2 o;
};

// Half-sides a (along the rotated x axis) and b.
struct Rectangle2 {
    double a = cUnset, b = cUnset;
    Spin2 spin;
    Vector2 o;
};

// The solid o + R * diag(a, b, c) * u for every |u| <= 1, R the matrix of spin.
struct Ellipsoid3 {
    double a = cUnset, b = cUnset, c = cUnset;
    Spin3 spin;
    Vector3 o;
};

// Half-sides along the rotated x, y and z axes.
struct Parallelepiped3 {
    double a = cUnset, b = cUnset, c = cUnset;
    Spin3 spin;
    Vector3 o;
};

// Axis along the rotated z axis, reaching h to either side of o.
struct Cylinder3 {
    double r = cUnset, h = cUnset;
    Spin3 spin;
    Vector3 o;
};

// Axis along the rotated z axis; apex at o + h * axis, base circle of radius r around o - h * axis.
struct Cone3 {
    double r = cUnset, h = cUnset;
    Spin3 spin;
    Vector3 o;
};

}  // namespace vel
