// Scratch storage that a sequence of plane cuts reuses, so that repeated cuts (as in
// clipping by a convex solid) allocate almost nothing after the first one.
#pragma once

#include "FacetMath/Export.h"

namespace vel {

namespace solids {
struct CutScratch;
}

class FACETMATH_API CutBuffer {
public:
    static constexpr unsigned cTag = 100;
    static constexpr unsigned cInitialised = 0x80000000u;

    // Empty storage; flags hold the tag and the initialised bit.
    CutBuffer();
    CutBuffer(const CutBuffer&) = delete;
    CutBuffer& operator=(const CutBuffer&) = delete;
    ~CutBuffer();

    // Empties the storage and sets the initialised bit when it is clear.
    void init();

    // Bits 0..30: the tag 100; bit 31: the storage is initialised. A cut that finds
    // another tag sets the tag, fails, and the next call empties the storage before use.
    unsigned flags;
    solids::CutScratch* scratch;
};

}  // namespace vel
