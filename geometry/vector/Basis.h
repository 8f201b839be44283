// BASIS: a CONFORM that remembers which components it was built from
// (flags: 1 rotation, 2 shift, 4 scale).
#pragma once

#include "Conform.h"

struct VECTOR_API BASIS {
    CONFORM transform;
    int flags;

    BASIS();  // the identity
    BASIS(const SPIN& rotation, const VECTOR& shift, double scale, int flags);
    BASIS(const CONFORM& transform, int flags);
};

VECTOR_API BASIS operator>>(const BASIS& a, const BASIS& b);
VECTOR_API BASIS operator>>(const SPIN& q, const BASIS& c);
VECTOR_API BASIS operator>>(const VECTOR& v, const BASIS& c);
VECTOR_API BASIS operator>>(const double& k, const BASIS& c);
// Rotations composed (not normalised), shifts added; scale 1.
VECTOR_API BASIS operator+(const BASIS& a, const BASIS& b);
// The rotation to the power k and the shift times k; scale 1.
VECTOR_API BASIS operator*(double k, const BASIS& b);

VECTOR_API const BASIS& getIdentityBasis();
