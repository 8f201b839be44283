// Owning dense matrix: its row table and one contiguous row-major block of elements,
// both on the library heap. Elements are not initialised.
#pragma once

#include "FacetMath/numeric/IMatrix.h"

#include <cstdint>

// Constructors obtain their storage through allocate, which hands the row table to the base view
// so that IMatrix code can index it; the destructor frees that storage through owned.
template <class T>
class HMatrix : public vel::IMatrix<T> {
public:
    HMatrix(unsigned nRows, unsigned nCols) { allocate(nRows, nCols); }
    explicit HMatrix(const vel::IMatrix<T>& a)
    {
        allocate(a.nRow(), a.nCol());
        for (unsigned r = 0; r < this->m; ++r)
            for (unsigned c = 0; c < this->n; ++c)
                this->rowTable[r][c] = a[r][c];
    }
    // The implicit copy would share the pointers, and both destructors would free the same block.
    HMatrix(const HMatrix& a) : HMatrix(static_cast<const vel::IMatrix<T>&>(a)) {}
    HMatrix& operator=(const HMatrix&) = delete;
    ~HMatrix()
    {
        if (owned) {
            // Row 0 starts the block, so this frees all elements and must precede freeing the
            // table.
            vel::velDeallocate(owned[0]);
            vel::velDeallocate(owned);
        }
    }

private:
    void allocate(unsigned nRows, unsigned nCols)
    {
        this->m = nRows;
        this->n = nCols;
        // With no rows owned stays null, and the destructor frees nothing.
        if (nRows == 0)
            return;
        owned = vel::velAllocateArray<T*>(nRows);
        T* block;
        try {
            // Widened first: 70000 x 70000 = 4.9e9 would wrap in 32 bits.
            block = vel::velAllocateArray<T>(std::uint64_t(nRows) * nCols);
        } catch (...) {
            // No destructor runs when a constructor throws, so the table is released here.
            vel::velDeallocate(owned);
            throw;
        }
        for (unsigned r = 0; r < nRows; ++r)
            owned[r] = block + std::uint64_t(r) * nCols;
        this->rowTable = owned;
    }

    T** owned = nullptr;
};
