// Point buffers of the owning polygons: allocated on the library heap with every
// point unset, so that a polygon never exposes garbage coordinates.
#pragma once

#include "FacetMath/Library.h"

#include <new>

namespace vel::detail {

template <class P>
P* newPointBuffer(unsigned n)
{
    if (n == 0)
        return nullptr;
    P* p = velAllocateArray<P>(n);
    for (unsigned i = 0; i < n; ++i)
        new (p + i) P();
    return p;
}

// The owning polygons share one shape: a point pointer and a count.
template <class Poly, class P>
void replaceBuffer(Poly& poly, unsigned n, bool keep)
{
    P* fresh = newPointBuffer<P>(n);
    if (keep) {
        unsigned kept = poly.count < n ? poly.count : n;
        for (unsigned i = 0; i < kept; ++i)
            fresh[i] = poly.points[i];
    }
    velDeallocate(const_cast<P*>(poly.points));
    poly.points = fresh;
    poly.count = n;
}

}  // namespace vel::detail
