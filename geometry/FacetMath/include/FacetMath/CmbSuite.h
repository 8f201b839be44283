// Growable sequence with an inline buffer of N elements; it moves to the heap only
// when it grows past N.
#pragma once

#include "FacetMath/Suite.h"

template <class T, unsigned N>
class CmbSuite : public SuiteRef<T> {
public:
    CmbSuite()
    {
        this->items = inlineBuf;
        this->capacity = N;
    }
    CmbSuite(const CmbSuite& o) : CmbSuite() { *this = o; }
    CmbSuite& operator=(const CmbSuite& o)
    {
        if (this != &o) {
            this->count = 0;
            this->append(o);
        }
        return *this;
    }
    ~CmbSuite() override
    {
        if (this->items != inlineBuf)
            detail_containers::freeItems(this->items, this->capacity);
    }

    // Exactly n elements (no minimum), the count kept; only heap storage is freed.
    CmbSuite& reserve(unsigned n) override
    {
        if (n < this->count)
            n = this->count;
        if (n == 0)
            n = 1;  // an empty heap buffer could never grow again
        T* fresh = detail_containers::allocateItems<T>(n);
        detail_containers::moveItems(this->items, this->count, fresh);
        if (this->items != inlineBuf)
            detail_containers::freeItems(this->items, this->capacity);
        this->items = fresh;
        this->capacity = n;
        return *this;
    }

    bool isInline() const { return this->items == inlineBuf; }

private:
    T inlineBuf[N];
};
