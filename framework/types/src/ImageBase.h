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
// thousands. A buffer given back is kept a while for the next one of the
// same size (within a bound: see PixelMemory.cpp), so that a movie making a
// new frame image per frame reuses the pages of the frames it let go. Such
// a buffer comes zeroed when asked to, else with whatever it holds.
namespace pixelmemory {
constexpr size_t kMappedFrom = size_t(4) << 20;
void* Map(size_t bytes, bool zeroed);
void Unmap(void* data, size_t bytes);
inline bool ComesZeroed(size_t bytes) { return bytes >= kMappedFrom; }
// Bytes of buffers given back and kept for reuse.
size_t KeptBytes();
}  // namespace pixelmemory

// Takes frame-sized buffers from their own mappings and leaves new bytes
// uninitialised unless a value is given, so that a buffer about to be
// overwritten by a copy is not cleared first. An allocator made to clear
// hands out frame-sized buffers cleared (the vector is then resized, not
// assigned); copies of it all free one another's buffers.
template <class T>
struct PixelAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = PixelAllocator<U>;
    };
    PixelAllocator() = default;
    explicit PixelAllocator(bool zeroed) : m_zeroed(zeroed) {}
    template <class U>
    PixelAllocator(const PixelAllocator<U>& other) : m_zeroed(other.Zeroed())
    {
    }
    bool Zeroed() const { return m_zeroed; }
    T* allocate(size_t n)
    {
        if (pixelmemory::ComesZeroed(n * sizeof(T)))
            return static_cast<T*>(pixelmemory::Map(n * sizeof(T), m_zeroed));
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

private:
    bool m_zeroed = false;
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
