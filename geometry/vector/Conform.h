// CONFORM: the similarity transform p -> scale * R p + shift, R the matrix of the rotation.
// A >> B is the transform that applies B first, then A.
#pragma once

#include "Plane.h"
#include "Spin.h"

struct VECTOR_API CONFORM {
    SPIN rotation;
    VECTOR shift;
    double scale;

    CONFORM() {}  // left unset
    CONFORM(const SPIN& rotation, const VECTOR& shift, double scale);

    CONFORM operator~() const;
    // The image of a plane.
    PLANE operator()(const PLANE& plane) const;
};

VECTOR_API CONFORM operator>>(const CONFORM& a, const CONFORM& b);
VECTOR_API CONFORM operator>>(const SPIN& q, const CONFORM& c);
VECTOR_API CONFORM operator>>(const VECTOR& v, const CONFORM& c);
VECTOR_API CONFORM operator>>(const double& k, const CONFORM& c);
