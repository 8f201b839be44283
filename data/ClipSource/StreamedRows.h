// Row copies for frame-sized images: a frame is written once and read much
// later, so its rows are stored past the caches instead of pulling every
// target line in first (on a large frame a third of the memory traffic of
// the copy).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace clipsource {

inline void CopyRow(uint8_t* to, const uint8_t* from, size_t bytes)
{
#ifdef __SSE2__
    // Up to the first 16-byte boundary of the target as usual, the rest streamed.
    const size_t head = std::min(bytes, size_t((16u - (reinterpret_cast<uintptr_t>(to) & 15u)) & 15u));
    std::memcpy(to, from, head);
    size_t i = head;
    for (; i + 64 <= bytes; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), d);
    }
    std::memcpy(to + i, from + i, bytes - i);
#else
    std::memcpy(to, from, bytes);
#endif
}

// Streamed rows are visible to other threads only after a fence.
inline void FinishRows()
{
#ifdef __SSE2__
    _mm_sfence();
#endif
}

}  // namespace clipsource
