// Growable wide-character string on the library heap.
#include "FacetMath/VelString.h"

#include "FacetMath/Library.h"

#include <cwchar>

namespace vel {

// Smallest capacity that grow asks for, counted in characters with the terminator included.
const unsigned VelString::cBufLen = 128;

VelString::VelString(const wchar_t* s) { *this += s; }

VelString::VelString(const VelString& o) { *this = o; }

VelString::~VelString() { velDeallocate(text); }

VelString& VelString::operator=(const VelString& o)
{
    if (this == &o)
        return *this;
    // An empty source may have no text to copy from; clearing keeps this string's buffer for later
    // use.
    if (o.length == 0)
        return clear();
    if (capacity < o.length + 1)
        grow(o.length + 1);
    wmemcpy(text, o.text, o.length + 1);
    length = o.length;
    return *this;
}

VelString& VelString::operator+=(const wchar_t* s)
{
    if (!s || !*s)
        return *this;
    unsigned add = static_cast<unsigned>(std::wcslen(s));
    if (capacity < length + add + 1) {
        if (text && s >= text && s < text + capacity) {
            // s is this string's own text, which growing frees: append a copy.
            VelString copy(s);
            return *this += copy.c_str();
        }
        grow(length + add + 1);
    }
    wmemcpy(text + length, s, add + 1);
    length += add;
    return *this;
}

VelString& VelString::reserve(unsigned n)
{
    // Capacity never shrinks. Past this test n is at least 1, so writing the terminator to
    // fresh[0] is within bounds.
    if (capacity >= n)
        return *this;
    wchar_t* fresh = velAllocateArray<wchar_t>(n);
    fresh[0] = 0;
    // length leaves out the terminator, hence the + 1 to carry it over.
    if (text)
        wmemcpy(fresh, text, length + 1);
    velDeallocate(text);
    text = fresh;
    capacity = n;
    return *this;
}

VelString& VelString::clear()
{
    if (text)
        text[0] = 0;
    length = 0;
    return *this;
}

void VelString::grow(unsigned needed)
{
    // Doubling keeps the number of reallocations low over many appends: with capacity 128 and 300
    // needed, cap goes from 256 to 512.
    unsigned cap = capacity < cBufLen ? cBufLen : capacity * 2;
    while (cap < needed)
        cap *= 2;
    reserve(cap);
}

}  // namespace vel
