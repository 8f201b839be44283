/*
 * Keeps a zero-filled byte buffer in step with its description: both constructors go through
 * Reset, which empties the object before it sizes the new buffer.
 */
#include "SimpleImage.h"

#include <cstring>

CSimpleImage::CSimpleImage(std::int32_t pixelType, std::uint64_t width, std::uint64_t height, std::uint64_t channels,
                           const void* initial)
{
    Reset(pixelType, width, height, channels, nullptr, nullptr, 0);
    // Only type 0 has one-byte elements and takes initial, which must hold width * height *
    // channels bytes.
    if (initial && pixelType == 0 && !m_pixels.empty())
        std::memcpy(m_pixels.data(), initial, m_pixels.size());
}

CSimpleImage::CSimpleImage(CSimpleImage& other)
{
    // The copy gets its own pixels but the same two user pointers, which this class never frees.
    Reset(other.GetPixelType(), other.GetWidth(), other.GetHeight(), other.GetChannels(), other.m_first, other.m_second,
          other.m_index);
    if (!m_pixels.empty())
        std::memcpy(m_pixels.data(), other.m_pixels.data(), std::min(m_pixels.size(), other.m_pixels.size()));
}

void* CSimpleImage::QueryInterface(const pvxcom::GUID* iid)
{
    if (iid && (*iid == lighttracer::kIID_Image || *iid == pvxcom::kIID_IObjectBase))
        return static_cast<IImageWrapper*>(this);
    return nullptr;
}

void CSimpleImage::GetUserPointers(void** first, void** second)
{
    if (first)
        *first = m_first;
    if (second)
        *second = m_second;
}

void CSimpleImage::Reset(std::int32_t pixelType, std::uint64_t width, std::uint64_t height, std::uint64_t channels,
                         void* first, void* second, std::int32_t index)
{
    // Frees the old pixels before the new buffer is allocated, so the two never coexist.
    ClearPixels();
    m_pixelType = pixelType;
    m_width = width;
    m_height = height;
    m_channels = channels;
    m_first = first;
    m_second = second;
    m_index = index;
    // Type 1 at 640 x 480 x 4 takes 4,915,200 bytes; a negative type takes none.
    m_pixels.assign(ElementSize(pixelType) * width * height * channels, 0);
}

void CSimpleImage::ClearPixels()
{
    m_pixels.clear();
    // clear() alone would keep the capacity.
    m_pixels.shrink_to_fit();
    m_pixelType = -1;
    m_channels = m_width = m_height = 0;
}
