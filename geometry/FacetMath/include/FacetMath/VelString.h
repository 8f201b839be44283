// Small owning wide-character string in which the polyhedron checks collect their
// messages. The text lives on the library heap.
#pragma once

#include "FacetMath/Export.h"

#include <cwchar>

namespace vel {

class FACETMATH_API VelString {
public:
    // The smallest capacity a string takes when it grows.
    static const unsigned cBufLen;

    VelString() = default;
    VelString(const wchar_t* s);
    VelString(const VelString& o);
    ~VelString();

    VelString& operator=(const VelString& o);
    VelString& operator+=(const wchar_t* s);
    // Room for n characters, terminator included.
    VelString& reserve(unsigned n);
    // Empties the text, keeping the buffer.
    VelString& clear();

    const wchar_t* c_str() const { return text; }
    unsigned size() const { return length; }

    wchar_t* text = nullptr;
    unsigned length = 0;
    unsigned capacity = 0;

private:
    void grow(unsigned needed);
};

}  // namespace vel
