// Version and heap of the library.
#include "FacetMath/Library.h"

#include <cstdlib>
#include <limits>
#include <new>

extern "C" FACETMATH_API void GetFacetMathLibraryVersion(int* major, int* minor)
{
    if (major)
        *major = 1;
    if (minor)
        *minor = 0;
}

namespace vel {

void* velAllocate(std::uint64_t count, std::uint64_t size)
{
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size)
        throw std::bad_alloc();
    std::size_t bytes = static_cast<std::size_t>(count * size);
    // malloc(0) may return null; every successful call must give a block.
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void velDeallocate(void* p) { std::free(p); }

}  // namespace vel
