// The descriptor shared by both image kinds.
#pragma once

#include <qvl/interfaces/IImage.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qvl {

// Pixel memory. Frame-sized buffers get a mapping of their own that starts
// on a huge-page boundary, and the kernel is asked to back it with huge
// pages: a video frame's first use then costs a few page faults instead of
// thousands, and its memory goes back to the system when the image dies.
// Such a buffer comes zeroed.
namespace pixelmemory {
constexpr size_t kMappedFrom = size_t(4) << 20;
void* Map(size_t bytes);
void Unmap(void* data, size_t bytes);
inline bool ComesZeroed(size_t bytes) { return bytes >= kMappedFrom; }
}  // namespace pixelmemory

// Takes frame-sized buffers from their own mappings and leaves new bytes
// uninitialised unless a value is given, so that a buffer about to be
// overwritten by a copy is not cleared first.
template <class T>
struct PixelAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = PixelAllocator<U>;
    };
    using std::allocator<T>::allocator;
    T* allocate(size_t n)
    {
        if (pixelmemory::ComesZeroed(n * sizeof(T)))
            return static_cast<T*>(pixelmemory::Map(n * sizeof(T)));
        return std::allocator<T>::allocate(n);
    }
    void deallocate(T* p, size_t n)
    {
        if (pixelmemory::ComesZeroed(n * sizeof(T)))
            pixelmemory::Unmap(p, n * sizeof(T));
        else
            std::allocator<T>::deallocate(p, n);
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using PixelBuffer = std::vector<uint8_t, PixelAllocator<uint8_t>>;

class ImageBase {
public:
    // Largest buffer an image may have: its size is kept in an int.
    static constexpr int64_t kMaxBufferBytes = INT32_MAX;

    ImageBase() = default;
    ImageBase(int width, int height, int format, int repres, int orientation)
        : m_width(width),
          m_height(height),
          m_format(format),
          m_repres(repres),
          m_orientation(orientation),
          m_pixelSize(GetImageFormatChannelsCount(format) * GetImageRepresentationBytes(repres)),
          m_stride(width * m_pixelSize),
          m_valid(true)
    {
    }
    virtual ~ImageBase() = default;

    // Bytes of the buffer a descriptor needs, or -1 when the descriptor is
    // not one of the tables or its buffer would not fit in an int.
    static int64_t BufferBytes(int width, int height, int format, int repres)
    {
        const int64_t pixel = GetImageFormatChannelsCount(format) * GetImageRepresentationBytes(repres);
        if (pixel == 0 || width < 0 || height < 0)
            return -1;
        const int64_t bytes = int64_t(width) * pixel * height;
        return bytes > kMaxBufferBytes ? -1 : bytes;
    }

    // Takes the descriptor of another image and leaves it invalid.
    void TakeDescriptor(ImageBase& from)
    {
        m_width = from.m_width;
        m_height = from.m_height;
        m_format = from.m_format;
        m_repres = from.m_repres;
        m_orientation = from.m_orientation;
        m_pixelSize = from.m_pixelSize;
        m_stride = from.m_stride;
        m_valid = from.m_valid;
        from.Invalidate();
    }
    void Invalidate()
    {
        m_width = m_height = m_format = m_repres = m_orientation = m_pixelSize = m_stride = -1;
        m_valid = false;
    }

protected:
    int m_width = -1;
    int m_height = -1;
    int m_format = -1;
    int m_repres = -1;
    int m_orientation = -1;
    int m_pixelSize = -1;
    int m_stride = -1;
    bool m_valid = false;
};

// The descriptor getters of an image class deriving from ImageBase.
#define QVL_IMPLEMENT_IMAGE_DESCRIPTOR()                                                                               \
    int GetWidth() override { return m_width; }                                                                        \
    int GetHeight() override { return m_height; }                                                                      \
    int GetFormat() override { return m_format; }                                                                      \
    int GetRepres() override { return m_repres; }                                                                      \
    int GetOrientation() override { return m_orientation; }                                                            \
    int GetPixelSize() override { return m_pixelSize; }                                                                \
    int GetStride() override { return m_stride; }

}  // namespace qvl
