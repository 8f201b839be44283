// The exporter's small image library: images held in plain memory with a
// table of row pointers, either owning their pixels (SimpleImage) or
// presenting a caller's buffer without copying it (ExternalImageWrapper),
// so that a frame can be converted in place and resized into a kept image.
#pragma once

#include <cstdint>
#include <utility>

namespace pvx {

enum Format { kLuminance = 1, kRgb = 2, kRgba = 4, kBgr = 8 };
enum SampleType { kUInt8 = 1, kUInt16 = 2, kInt32 = 4, kFloat32 = 8, kFloat64 = 16 };

// Channels x sample bytes; negative for a code outside the tables.
int BytesPerPixel(int format, int sampleType);
int PixelArraySize(int width, int height, int format, int sampleType);

// The root of every object of the library. The count is a plain integer:
// an object and its holders stay in one thread. Objects on the stack or
// embedded in another object are never counted.
class SmartObject {
public:
    virtual ~SmartObject() = default;
    int refCount = 0;
};

// A counted holder: keeping an object raises its count, dropping the last
// holder deletes it.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* object) : m_object(object) { AddRef(); }
    Ref(const Ref& other) : m_object(other.m_object) { AddRef(); }
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~Ref() { Release(); }
    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    void AddRef()
    {
        if (m_object != nullptr)
            ++m_object->refCount;
    }
    void Release()
    {
        if (m_object != nullptr && --m_object->refCount == 0)
            delete m_object;
        m_object = nullptr;
    }
    T* m_object = nullptr;
};

// Something that travels with an image's pixels; a copied image receives a
// clone of it.
class Attachment : public SmartObject {
public:
    virtual Attachment* Clone() const = 0;
};

class Image : public SmartObject {
public:
    ~Image() override = default;
    // Keeps the pixels when the geometry is unchanged.
    virtual bool Create(int width, int height, int format, int sampleType, int rowOrder = 1, double gamma = 2.2);
    // Memory held for pixels.
    virtual int GetMemorySize() const = 0;
    // Distance in bytes between the starts of two consecutive rows.
    virtual int GetRowBytes() const = 0;
    // The flags are accepted and ignored; the count is informational.
    virtual void Lock(bool forReading, bool forWriting);
    virtual void Unlock();
    virtual int GetReserved() const { return 0; }
    // Reverses the stored rows when the code differs.
    virtual void SetRowOrder(int code);

    int width = 0;
    int height = 0;
    bool valid = false;
    int format = 0;
    int sampleType = 0;
    int rowOrder = 0;
    double gamma = 0.0;
    uint8_t** rows = nullptr;
    int lockCount = 0;
    Ref<Attachment> attachment;

protected:
    virtual bool Allocate(int width, int height, int format, int sampleType, int rowOrder, double gamma) = 0;
    virtual void Free() = 0;
    virtual void BuildRows() = 0;
    void SetGeometry(int width, int height, int format, int sampleType, int rowOrder, double gamma);
    void FreeRows();

    friend bool CopyFrom(Image& destination, const Image& source);
};

class ArrayDataImage : public Image {
public:
    uint8_t* data = nullptr;
};

class SimpleImage : public ArrayDataImage {
public:
    // A valid 1x1 RGB 8-bit image.
    SimpleImage();
    ~SimpleImage() override;
    SimpleImage(const SimpleImage&) = delete;
    SimpleImage& operator=(const SimpleImage&) = delete;

    int GetMemorySize() const override;
    int GetRowBytes() const override;
    int GetDataSize() const { return PixelArraySize(width, height, format, sampleType); }
    // Forgets the array without releasing it.
    void ResetData();
    uint8_t* Data() { return data; }
    const uint8_t* Data() const { return data; }

    bool ownsData = true;

protected:
    bool Allocate(int width, int height, int format, int sampleType, int rowOrder, double gamma) override;
    void Free() override;
    void BuildRows() override;
};

class ExternalImageWrapper : public ArrayDataImage {
public:
    // A valid 1x1 placeholder until a buffer is attached.
    ExternalImageWrapper();
    ~ExternalImageWrapper() override;
    ExternalImageWrapper(const ExternalImageWrapper&) = delete;
    ExternalImageWrapper& operator=(const ExternalImageWrapper&) = delete;

    // The caller keeps the buffer alive while the wrapper is used; rows may
    // be padded beyond the pixels.
    bool Attach(void* buffer, int width, int height, int rowBytes, int format, int sampleType, int rowOrder = 1,
                double gamma = 2.2);
    // Forgets the buffer; the image fields stay as they are.
    void Reset();
    int GetMemorySize() const override { return -1; }
    int GetRowBytes() const override { return extRowBytes; }

    int extHeight = 0;
    int extWidth = 0;
    int extRowBytes = 0;
    int extFormat = kRgb;
    int extSampleType = kUInt8;
    int extRowOrder = 1;
    double extGamma = 2.2;
    bool constructing = false;

protected:
    // Only the attached size with the same bytes per pixel: RGB can become
    // BGR in place, nothing can change the pixel size.
    bool Allocate(int width, int height, int format, int sampleType, int rowOrder, double gamma) override;
    void Free() override { FreeRows(); }
    void BuildRows() override;
};

// An exact copy of the source; re-allocates only when the geometry differs.
// A failed allocation leaves the destination not valid.
bool CopyFrom(Image& destination, const Image& source);
// CopyFrom when the source is another, valid image; otherwise nothing.
void Assign(Image& destination, const Image& source);

}  // namespace pvx
