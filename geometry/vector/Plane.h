// PLANE: the points p with normal . p + d = 0.
#pragma once

#include "Vector.h"

struct VECTOR_API PLANE {
    VECTOR normal;
    double d;

    PLANE();  // left unset
    PLANE(const VECTOR& normal, double d);

    // The same plane facing the other way.
    PLANE operator-() const;
};
