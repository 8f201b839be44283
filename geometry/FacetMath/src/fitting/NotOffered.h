// Result of a fit asked for a norm or a measure that it does not offer.
#pragma once

#include "FacetMath/Def.h"

namespace vel {

// The value stays unset, as after a failed fit; only the status tells the two apart.
template <class T>
Def<T> notOffered()
{
    Def<T> r;
    r.status = DefNotOffered;
    return r;
}

}  // namespace vel
