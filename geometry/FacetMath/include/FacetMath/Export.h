// Symbol visibility of FacetMath: the library is built with hidden visibility,
// so everything callers may use carries FACETMATH_API.
#pragma once

#define FACETMATH_API __attribute__((visibility("default")))
