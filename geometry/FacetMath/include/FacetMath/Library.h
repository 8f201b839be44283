// Version, heap and library-wide constants of FacetMath.
//
// Every buffer a library object holds comes from velAllocate; a caller that takes
// such a buffer over must give it back with velDeallocate, never with its own allocator.
#pragma once

#include "FacetMath/Export.h"

#include <cstdint>

extern "C" FACETMATH_API void GetFacetMathLibraryVersion(int* major, int* minor);

namespace vel {

// Marks a double that holds no value (bit pattern 0x7E37E43C8800759C).
constexpr double cUnset = 1e300;
// Marks a missing vertex, edge or face index.
constexpr unsigned cNoIndex = 0xFFFFFFFFu;

// The first power of two x, halving from 1, with 1 + x == 1.
constexpr double cMachineEpsilon = 1.1102230246251565e-16;
// Golden-section ratio (sqrt(5) - 1) / 2 and its complement.
constexpr double cGoldenRatio = 0.6180339887498949;
constexpr double cGoldenComplement = 1.0 - cGoldenRatio;

constexpr double cPi = 3.141592653589793;
constexpr double c2Pi = 6.283185307179586;

// count * size bytes from the library heap; throws std::bad_alloc on failure or
// when the byte size overflows. A count of 0 gives a valid zero-byte block.
FACETMATH_API void* velAllocate(std::uint64_t count, std::uint64_t size);
// Frees a block of velAllocate; null is allowed.
FACETMATH_API void velDeallocate(void* p);

template <class T>
inline T* velAllocateArray(std::uint64_t count)
{
    return static_cast<T*>(velAllocate(count, sizeof(T)));
}

}  // namespace vel
