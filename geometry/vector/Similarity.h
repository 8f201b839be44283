// SIMILARITY: a CONFORM unfolded into a matrix and a shift, for applying it to many points.
#pragma once

#include "Conform.h"

struct VECTOR_API SIMILARITY {
    MATRIX linear;
    VECTOR shift;

    SIMILARITY();  // left unset
    SIMILARITY(const CONFORM& c);

    VECTOR operator()(const VECTOR& p) const;
};
