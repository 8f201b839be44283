// Fixed-size heap array: resize discards the contents.
#pragma once

#include "FacetMath/ArrRef.h"

template <class T>
class DynArray : public DynArrRef<T> {
public:
    DynArray() = default;
    explicit DynArray(unsigned n) { resize(n); }
    DynArray(const DynArray& o) { *this = o; }
    DynArray& operator=(const DynArray& o)
    {
        if (this != &o) {
            resize(o.count);
            for (unsigned i = 0; i < o.count; ++i)
                this->items[i] = o.items[i];
        }
        return *this;
    }
    ~DynArray() override { freeItems(); }

    // Frees the buffer and allocates n elements (none for 0); contents are not kept.
    DynArray& resize(unsigned n) override
    {
        freeItems();
        this->items = detail_containers::allocateItems<T>(n);
        this->count = n;
        return *this;
    }

    // Releases the element buffer; the count is left for the caller.
    void freeItems()
    {
        detail_containers::freeItems(this->items, this->count);
        this->items = nullptr;
    }
};
