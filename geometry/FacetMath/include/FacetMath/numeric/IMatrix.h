// Dense matrix view: a table of row pointers with the two dimensions. It owns
// nothing; HMatrix is the owning form.
#pragma once

#include "FacetMath/Library.h"

namespace vel {

template <class T>
class IMatrix {
public:
    IMatrix() = default;
    IMatrix(T* const* rows, unsigned nRows, unsigned nCols) : rowTable(const_cast<T**>(rows)), m(nRows), n(nCols) {}

    unsigned nRow() const { return m; }
    unsigned nCol() const { return n; }
    T* operator[](unsigned r) const { return rowTable[r]; }
    T* const* rows() const { return rowTable; }
    // The first element's address, by which the operations recognise shared storage.
    const T* firstElement() const { return m ? rowTable[0] : nullptr; }

protected:
    T** rowTable = nullptr;
    unsigned m = 0;
    unsigned n = 0;
};

}  // namespace vel
