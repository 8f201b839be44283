// TRIANGLE2: a triangle as the intersection of three half-planes normal . p + c <= 0.
#pragma once

#include "Line2.h"

struct TRIANGLE2 {
    LINE2 edge[3];
};
