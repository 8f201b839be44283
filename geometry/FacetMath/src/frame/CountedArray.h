// Arrays of constructed objects whose element number is recorded ahead of the
// elements, so that their destruction can visit every element.
#pragma once

#include "FacetMath/Library.h"

#include <cstddef>
#include <new>
#include <type_traits>

namespace vel::detail {

constexpr std::size_t cCountedHeader = 16;  // keeps the elements 16-byte aligned

template <class T>
T* newCountedArray(unsigned n)
{
    if (n == 0)
        return nullptr;
    char* block = static_cast<char*>(velAllocate(1, cCountedHeader + std::uint64_t(n) * sizeof(T)));
    *reinterpret_cast<unsigned*>(block) = n;
    T* items = reinterpret_cast<T*>(block + cCountedHeader);
    unsigned i = 0;
    try {
        for (; i < n; ++i)
            new (items + i) T();
    } catch (...) {
        while (i)
            items[--i].~T();
        velDeallocate(block);
        throw;
    }
    return items;
}

template <class T>
unsigned countedArraySize(const T* items)
{
    return items ? *reinterpret_cast<const unsigned*>(reinterpret_cast<const char*>(items) - cCountedHeader) : 0;
}

template <class T>
void deleteCountedArray(T* items)
{
    if (!items)
        return;
    unsigned n = countedArraySize(items);
    for (unsigned i = n; i > 0; --i)
        items[i - 1].~T();
    velDeallocate(reinterpret_cast<char*>(items) - cCountedHeader);
}

// Growth of the owning arrays of polygons and polyhedra: n elements (8 for 0);
// with keep the first min(n, count) exchange their contents with the new ones, so
// no buffer is copied and each keeps exactly one owner.
template <class Array>
void reserveCounted(Array& a, unsigned n, bool keep)
{
    using T = std::remove_reference_t<decltype(*a.items)>;
    if (n == 0)
        n = 8;
    T* fresh = newCountedArray<T>(n);
    if (keep) {
        unsigned kept = a.count < n ? a.count : n;
        for (unsigned i = 0; i < kept; ++i)
            swap(fresh[i], a.items[i]);
    }
    deleteCountedArray(a.items);
    a.items = fresh;
    a.capacity = n;
}

}  // namespace vel::detail
