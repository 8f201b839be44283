// Growable sequences: SuiteRef is the interface, Suite the heap-backed kind.
// Capacity doubles on growth; the elements are kept.
#pragma once

#include "FacetMath/ArrRef.h"

#include <algorithm>

template <class T>
class SuiteRef : public DynArrRef<T> {
public:
    // reserve(n) when the capacity is below n; then the count becomes n.
    SuiteRef& resize(unsigned n) override
    {
        if (capacity < n)
            reserve(n);
        this->count = n;
        return *this;
    }
    virtual SuiteRef& reserve(unsigned n) = 0;
    // Appends one element and returns it; doubles the capacity when full.
    virtual T& inc()
    {
        if (this->count == capacity)
            reserve(this->count * 2);
        return this->items[this->count++];
    }
    // Appends every element of a; the capacity doubles until the sum fits.
    virtual SuiteRef& append(const CArrRef<T>& a)
    {
        unsigned need = this->count + a.count;
        if (need > capacity) {
            unsigned cap = capacity;
            if (cap == 0)
                cap = need;
            else
                while (cap < need)
                    cap = cap > 0x7FFFFFFFu ? need : cap * 2;
            reserve(cap);
        }
        for (unsigned i = 0; i < a.count; ++i)
            this->items[this->count + i] = a.items[i];
        this->count = need;
        return *this;
    }

    SuiteRef& push(const T& v)
    {
        T copy = v;  // v may live in this suite's own buffer
        inc() = std::move(copy);
        return *this;
    }
    T& last() { return this->items[this->count - 1]; }
    const T& last() const { return this->items[this->count - 1]; }

    unsigned capacity = 0;

protected:
    SuiteRef() = default;
    SuiteRef(const SuiteRef&) = default;
    SuiteRef& operator=(const SuiteRef&) = default;
};

template <class T>
class Suite : public SuiteRef<T> {
public:
    Suite() = default;
    explicit Suite(unsigned reserved) { reserve(reserved); }
    Suite(const Suite& o) { *this = o; }
    Suite(Suite&& o) noexcept { swap(o); }
    Suite& operator=(const Suite& o)
    {
        if (this != &o) {
            this->count = 0;
            this->append(o);
        }
        return *this;
    }
    Suite& operator=(Suite&& o) noexcept
    {
        if (this != &o)
            swap(o);
        return *this;
    }
    ~Suite() override { detail_containers::freeItems(this->items, this->capacity); }

    void swap(Suite& o) noexcept
    {
        std::swap(this->items, o.items);
        std::swap(this->count, o.count);
        std::swap(this->capacity, o.capacity);
    }

    // Exactly n elements (8 for 0), all default-constructed, the count kept.
    Suite& reserve(unsigned n) override
    {
        if (n == 0)
            n = 8;
        if (n < this->count)
            n = this->count;
        T* fresh = detail_containers::allocateItems<T>(n);
        detail_containers::moveItems(this->items, this->count, fresh);
        detail_containers::freeItems(this->items, this->capacity);
        this->items = fresh;
        this->capacity = n;
        return *this;
    }
};
