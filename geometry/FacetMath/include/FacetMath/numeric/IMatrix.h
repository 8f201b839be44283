// Dense matrices as a table of row pointers: IMatrix is a view that owns nothing,
// HMatrix (internal) owns its row table and one contiguous row-major block on the
// library heap.
#pragma once

#include "FacetMath/Library.h"

namespace vel {

template <class T>
class IMatrix {
 public:
  IMatrix() = default;
  IMatrix(T* const* rows, unsigned nRows, unsigned nCols)
      : rowTable(const_cast<T**>(rows)), m(nRows), n(nCols) {}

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

template <class T>
class HMatrix : public vel::IMatrix<T> {
 public:
  HMatrix(unsigned nRows, unsigned nCols) { allocate(nRows, nCols); }
  explicit HMatrix(const vel::IMatrix<T>& a) {
    allocate(a.nRow(), a.nCol());
    for (unsigned r = 0; r < this->m; ++r)
      for (unsigned c = 0; c < this->n; ++c) this->rowTable[r][c] = a[r][c];
  }
  HMatrix(const HMatrix& a) : HMatrix(static_cast<const vel::IMatrix<T>&>(a)) {}
  HMatrix& operator=(const HMatrix&) = delete;
  ~HMatrix() {
    if (owned) {
      vel::velDeallocate(owned[0]);
      vel::velDeallocate(owned);
    }
  }

 private:
  void allocate(unsigned nRows, unsigned nCols) {
    this->m = nRows;
    this->n = nCols;
    if (nRows == 0) return;
    owned = vel::velAllocateArray<T*>(nRows);
    T* block;
    try {
      block = vel::velAllocateArray<T>(std::uint64_t(nRows) * nCols);
    } catch (...) {
      vel::velDeallocate(owned);
      throw;
    }
    for (unsigned r = 0; r < nRows; ++r) owned[r] = block + std::uint64_t(r) * nCols;
    this->rowTable = owned;
  }

  T** owned = nullptr;
};
