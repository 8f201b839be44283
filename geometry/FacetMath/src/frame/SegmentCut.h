// Splitting a segment by the part of it that a cut kept, in the plane and in space.
#pragma once

#include "FacetMath/Def.h"

namespace vel {

// A cut keeps one piece of the segment, so the piece it took lies before or after the
// kept one. False, with removed and kept untouched, when the cut kept nothing or took
// nothing.
template <class Seg>
bool splitByKeptPart(const Seg& segment, const Def<Seg>& k, Seg& removed, Seg& kept)
{
    if (k.status != DefOk)
        return false;
    if (k.value.a != segment.a) {
        removed = Seg(segment.a, k.value.a);
        kept = k.value;
        return true;
    }
    if (k.value.b == segment.b)
        return false;
    removed = Seg(k.value.b, segment.b);
    kept = k.value;
    return true;
}

}  // namespace vel
