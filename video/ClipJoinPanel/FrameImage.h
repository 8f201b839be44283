// The merge's picture record: one block of samples with packed rows, three
// samples per pixel (format 0) or one (any other format). Allocate keeps the
// block while the size and format stay the same, so a picture allocated
// again for every frame costs no allocation after the first.
#pragma once

#include <climits>
#include <cstdlib>
#include <new>

// Width and height as one record, width first.
struct FrameSize {
    int width;
    int height;
};

template <class T>
class TIppImageRGB {
public:
    TIppImageRGB() = default;
    ~TIppImageRGB() { Release(); }
    TIppImageRGB(const TIppImageRGB&) = delete;
    TIppImageRGB& operator=(const TIppImageRGB&) = delete;

    // An uninitialised block of the size and format; false for a size below
    // 1, which leaves the image as it was, and for a block that cannot be
    // had, which leaves the image empty.
    bool Allocate(int newWidth, int newHeight, int newFormat)
    {
        if (newWidth <= 0 || newHeight <= 0)
            return false;
        if (data != nullptr) {
            if (newWidth == width && newHeight == height && newFormat == format && allocation == kArray)
                return true;
            Release();
        }
        const long long newStep = static_cast<long long>(newWidth) * (newFormat == 0 ? 3 : 1) * sizeof(T);
        T* block = nullptr;
        // Step and size are 32-bit signed values: a larger block counts as
        // one that cannot be had.
        if (newStep <= INT_MAX && newStep * newHeight <= INT_MAX)
            block = new (std::nothrow) T[static_cast<size_t>(newStep * newHeight / sizeof(T))];
        if (block == nullptr) {
            Empty();
            return false;
        }
        data = block;
        width = newWidth;
        height = newHeight;
        step = static_cast<int>(newStep);
        format = newFormat;
        allocation = kArray;
        foreign = false;
        return true;
    }
    bool Allocate(int newWidth, int newHeight) { return Allocate(newWidth, newHeight, defaultFormat); }

    // Every pixel of a three-sample image set to the three samples in order.
    void Fill(const T& first, const T& second, const T& third)
    {
        if (data == nullptr)
            return;
        for (int y = 0; y < height; ++y) {
            T* pixel = Row(y);
            for (int x = 0; x < width; ++x, pixel += 3) {
                pixel[0] = first;
                pixel[1] = second;
                pixel[2] = third;
            }
        }
    }
    void Fill(const T (&samples)[3]) { Fill(samples[0], samples[1], samples[2]); }

    T* GetData() const { return data; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetStep() const { return step; }
    FrameSize GetSize() const { return {width, height}; }
    bool IsValid() const { return data != nullptr; }

    // Where the block came from: the imaging library's allocator, array new
    // in Allocate, or nowhere yet.
    enum { kLibrary = 0, kArray = 1, kNone = 2 };

    T* data = nullptr;
    int width = 0;
    int height = 0;
    int step = 0;
    int format = 0;
    int allocation = kNone;
    bool foreign = false;
    int defaultFormat = 0;

private:
    T* Row(int y) const
    {
        return reinterpret_cast<T*>(reinterpret_cast<char*>(data) + static_cast<long long>(y) * step);
    }

    // A foreign block is never given back; the others to where they came from.
    void Release()
    {
        if (data == nullptr || foreign)
            return;
        if (allocation == kLibrary)
            std::free(data);
        else
            delete[] data;
        Empty();
    }
    void Empty()
    {
        data = nullptr;
        width = 0;
        height = 0;
        step = 0;
    }
};
