// Views over a typed buffer: the base of the library's internal containers.
// CArrRef reads, ArrRef writes, DynArrRef can change its size through resize.
#pragma once

#include "FacetMath/Library.h"

#include <new>
#include <type_traits>
#include <utility>

namespace detail_containers {

// Allocates n elements from the library heap; class types are default-constructed
// (vectors 1e300, edges all missing), index and pointer types are left as they are.
template <class T>
T* allocateItems(unsigned n)
{
    if (n == 0)
        return nullptr;
    T* p = vel::velAllocateArray<T>(n);
    if constexpr (!std::is_trivially_default_constructible_v<T>) {
        unsigned i = 0;
        try {
            for (; i < n; ++i)
                new (p + i) T;
        } catch (...) {
            while (i)
                p[--i].~T();
            vel::velDeallocate(p);
            throw;
        }
    }
    return p;
}

template <class T>
void freeItems(T* p, unsigned n)
{
    if (!p)
        return;
    if constexpr (!std::is_trivially_destructible_v<T>)
        for (unsigned i = 0; i < n; ++i)
            p[i].~T();
    vel::velDeallocate(p);
}

template <class T>
void moveItems(T* from, unsigned n, T* to)
{
    for (unsigned i = 0; i < n; ++i)
        to[i] = std::move(from[i]);
}

}  // namespace detail_containers

template <class T>
class CArrRef {
public:
    CArrRef() = default;
    CArrRef(const T* p, unsigned n) : items(const_cast<T*>(p)), count(n) {}

    unsigned size() const { return count; }
    const T* data() const { return items; }
    const T& operator[](unsigned i) const { return items[i]; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

    T* items = nullptr;
    unsigned count = 0;
};

template <class T>
class ArrRef : public CArrRef<T> {
public:
    ArrRef() = default;
    ArrRef(T* p, unsigned n) : CArrRef<T>(p, n) {}

    T* data() { return this->items; }
    const T* data() const { return this->items; }
    T& operator[](unsigned i) { return this->items[i]; }
    const T& operator[](unsigned i) const { return this->items[i]; }
    T* begin() { return this->items; }
    T* end() { return this->items + this->count; }
    const T* begin() const { return this->items; }
    const T* end() const { return this->items + this->count; }
};

template <class T>
class DynArrRef : public ArrRef<T> {
public:
    virtual ~DynArrRef() = default;
    virtual DynArrRef& resize(unsigned n) = 0;

protected:
    DynArrRef() = default;
    DynArrRef(const DynArrRef&) = default;
    DynArrRef& operator=(const DynArrRef&) = default;
};
