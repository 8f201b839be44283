// Result wrapper of every operation that can fail to produce a value.
#pragma once

#include "FacetMath/Library.h"

#include <cstdint>
#include <type_traits>

namespace vel {

// Status codes of Def. Callers test the status for 0 only.
enum DefStatus : std::int32_t {
    DefOk = 0,
    DefEmpty = -1,      // nothing remains (e.g. a segment cut away entirely)
    DefUndefined = -2,  // too few or degenerate input, index out of range, singular system
    DefNotOffered = -3  // norm, mode or measure not offered by the operation
};

namespace detail {
template <class T>
inline T unsetValue()
{
    if constexpr (std::is_floating_point_v<T>)
        return T(cUnset);
    else if constexpr (std::is_same_v<T, unsigned>)
        return cNoIndex;
    else
        return T();
}
}  // namespace detail

template <class T>
struct Def {
    T value;
    std::int32_t status;

    Def() : value(detail::unsetValue<T>()), status(DefUndefined) {}
    Def(const T& v, std::int32_t s = DefOk) : value(v), status(s) {}

    bool isDefined() const { return status == DefOk; }
    explicit operator bool() const { return status == DefOk; }
};

// Norm selector for norms, normalisations, fits and nearest points.
enum NormType : int { NormInf = 0, Norm1 = 1, Norm2 = 2, NormFrobenius = -2 };

}  // namespace vel
