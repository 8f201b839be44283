// Index of the median of a fixed small number of values (the element of rank
// (N - 1) / 2 in ascending order), found by a fixed tree of comparisons: the values
// are neither copied nor moved. With equal values any index of a median value may
// be returned.
#pragma once

#include "FacetMath/Export.h"

namespace vel {

FACETMATH_API unsigned median5a(const double* p);
FACETMATH_API unsigned median5b(const double* p);
FACETMATH_API unsigned median7(const double* p);
FACETMATH_API unsigned median9a(const double* p);
FACETMATH_API unsigned median9b(const double* p);
FACETMATH_API unsigned median11(const double* p);
FACETMATH_API unsigned median13(const double* p);

}  // namespace vel
