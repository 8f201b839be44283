// The pixel buffer in which FLM frames travel from the FLM reader to the
// conversion into a framework image: unsigned 8-bit pixels, one channel
// (gray) or three (blue, green, red), rows from the top.
#pragma once

#include <cstddef>
#include <vector>

template <typename T>
class TIppImage {
public:
    TIppImage(int width, int height, bool oneChannel)
        : m_width(width > 0 ? width : 0),
          m_height(height > 0 ? height : 0),
          m_oneChannel(oneChannel),
          m_stride(m_width * (oneChannel ? 1 : 3)),
          m_pixels(static_cast<size_t>(m_stride) * m_height)
    {
    }
    // Over pixels the caller keeps alive, rows stride bytes apart.
    TIppImage(T* data, int width, int height, int stride, bool oneChannel)
        : m_width(width), m_height(height), m_oneChannel(oneChannel), m_stride(stride), m_data(data)
    {
    }

    T* Data() { return m_data != nullptr ? m_data : m_pixels.data(); }
    const T* Data() const { return m_data != nullptr ? m_data : m_pixels.data(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_stride; }
    bool IsOneChannel() const { return m_oneChannel; }
    size_t SizeBytes() const { return static_cast<size_t>(m_stride) * m_height; }

private:
    int m_width;
    int m_height;
    bool m_oneChannel;
    int m_stride;
    T* m_data = nullptr;
    std::vector<T> m_pixels;
};
