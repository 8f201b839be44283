// Fixed-size array with an inline buffer of N elements, so that the common small
// cases of the algorithms need no heap memory.
#pragma once

#include "FacetMath/ArrRef.h"

template <class T, unsigned N>
class CmbArray : public DynArrRef<T> {
public:
    CmbArray() { this->items = inlineBuf; }
    explicit CmbArray(unsigned n) : CmbArray() { resize(n); }
    CmbArray(const CmbArray& o) : CmbArray() { *this = o; }
    CmbArray& operator=(const CmbArray& o)
    {
        if (this != &o) {
            resize(o.count);
            for (unsigned i = 0; i < o.count; ++i)
                this->items[i] = o.items[i];
        }
        return *this;
    }
    ~CmbArray() override { release(); }

    // Nothing for the same size; sizes up to N use the inline buffer as it is, larger
    // sizes a fresh heap buffer.
    CmbArray& resize(unsigned n) override
    {
        if (n == this->count)
            return *this;
        T* fresh = n > N ? detail_containers::allocateItems<T>(n) : inlineBuf;
        release();
        this->items = fresh;
        this->count = n;
        return *this;
    }

    bool isInline() const { return this->items == inlineBuf; }

private:
    void release()
    {
        if (this->items != inlineBuf)
            detail_containers::freeItems(this->items, this->count);
        this->items = inlineBuf;
    }

    T inlineBuf[N];
};
