// Owning counted array carrying variable-length results (edge lists, index lists,
// triangle lists, planes). Its buffer lives on the library heap: whoever takes it
// over frees it with velDeallocate.
#pragma once

#include "FacetMath/Library.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <utility>

namespace vel {

template <class T>
struct VelArray {
    T* items = nullptr;
    unsigned count = 0;
    unsigned capacity = 0;

    VelArray() = default;
    explicit VelArray(unsigned n) { resize(n); }
    VelArray(const VelArray& o) { *this = o; }
    VelArray(VelArray&& o) noexcept { swap(o); }
    ~VelArray() { release(); }

    VelArray& operator=(const VelArray& o)
    {
        if (this != &o) {
            count = 0;
            if (capacity < o.count)
                reserve(o.count, false);
            std::copy(o.items, o.items + o.count, items);
            count = o.count;
        }
        return *this;
    }
    VelArray& operator=(VelArray&& o) noexcept
    {
        if (this != &o) {
            release();
            swap(o);
        }
        return *this;
    }

    void swap(VelArray& o) noexcept
    {
        std::swap(items, o.items);
        std::swap(count, o.count);
        std::swap(capacity, o.capacity);
    }

    // Grows to n elements. New elements of simple types are not initialised; records
    // (vectors, planes) get their unset default. Never shrinks the buffer.
    VelArray& resize(unsigned n)
    {
        if (capacity < n) {
            unsigned grown = capacity == 0 ? 8u : (capacity > 0x7FFFFFFFu ? 0xFFFFFFFFu : capacity * 2);
            reallocate(std::max(n, grown), true);
        }
        if constexpr (!std::is_trivially_default_constructible_v<T>)
            for (unsigned i = count; i < n; ++i)
                new (items + i) T();
        count = n;
        return *this;
    }

    // Reallocates to exactly n when the capacity is below n, or shrinks to fit when n
    // equals the count and is below the capacity; keep decides whether elements are copied.
    VelArray& reserve(unsigned n, bool keep)
    {
        if (capacity < n || (n == count && n < capacity))
            reallocate(n, keep);
        return *this;
    }

    // Appends one element, doubling the capacity when full (8 for an empty array).
    T& inc()
    {
        if (count == capacity)
            reallocate(capacity == 0 ? 8u : capacity * 2, true);
        return items[count++];
    }
    VelArray& append(const T& v)
    {
        T copy = v;  // v may live in this array's own buffer
        inc() = copy;
        return *this;
    }

    void clear() { count = 0; }
    void release()
    {
        velDeallocate(items);
        items = nullptr;
        count = capacity = 0;
    }

    T& operator[](unsigned i) { return items[i]; }
    const T& operator[](unsigned i) const { return items[i]; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

private:
    void reallocate(unsigned n, bool keep)
    {
        T* fresh = n ? velAllocateArray<T>(n) : nullptr;
        unsigned kept = keep ? std::min(count, n) : 0;
        if (kept)
            std::copy(items, items + kept, fresh);
        velDeallocate(items);
        items = fresh;
        capacity = n;
        if (count > n)
            count = n;
    }
};

}  // namespace vel
