// The exporter's small image library: images held in plain memory with a
// table of row pointers, either owning their pixels (SimpleImage) or
// presenting a caller's buffer without copying it (ExternalImageWrapper),
// so that a frame can be converted in place and resized into a kept image.
#pragma once

#include <cstdint>
#include <vector>

namespace pvx {

enum Format { kLuminance = 1, kRgb = 2, kRgba = 4, kBgr = 8 };
enum SampleType { kUInt8 = 1, kUInt16 = 2, kInt32 = 4, kFloat32 = 8, kFloat64 = 16 };

// Channels x sample bytes; negative for a code outside the tables.
int BytesPerPixel(int format, int sampleType);
int PixelArraySize(int width, int height, int format, int sampleType);

class Image {
public:
    virtual ~Image() = default;
    // Keeps the pixels when the geometry is unchanged.
    bool Create(int width, int height, int format, int sampleType, int rowOrder = 1, double gamma = 2.2);
    virtual int GetRowBytes() const = 0;
    // Reverses the stored rows when the code differs.
    void SetRowOrder(int code);

    int width = 0;
    int height = 0;
    bool valid = false;
    int format = kRgb;
    int sampleType = kUInt8;
    int rowOrder = 1;
    double gamma = 2.2;
    std::vector<uint8_t*> rows;

protected:
    virtual bool Allocate(int width, int height, int format, int sampleType, int rowOrder, double gamma) = 0;
    virtual void Free() = 0;
    void SetGeometry(int width, int height, int format, int sampleType, int rowOrder, double gamma);
    virtual void BuildRows() = 0;
    uint8_t* data = nullptr;

    friend bool CopyFrom(Image& destination, const Image& source);
};

class SimpleImage : public Image {
public:
    SimpleImage();
    int GetRowBytes() const override;
    int GetDataSize() const { return PixelArraySize(width, height, format, sampleType); }
    uint8_t* Data() { return data; }
    const uint8_t* Data() const { return data; }

protected:
    bool Allocate(int width, int height, int format, int sampleType, int rowOrder, double gamma) override;
    void Free() override;
    void BuildRows() override;

private:
    std::vector<uint8_t> m_pixels;
};

class ExternalImageWrapper : public Image {
public:
    ExternalImageWrapper();
    // The caller keeps the buffer alive while the wrapper is used.
    bool Attach(void* buffer, int width, int height, int rowBytes, int format, int sampleType, int rowOrder = 1,
                double gamma = 2.2);
    int GetRowBytes() const override { return m_rowBytes; }

protected:
    // Only the attached size with the same bytes per pixel: RGB can become
    // BGR in place, nothing can change the pixel size.
    bool Allocate(int width, int height, int format, int sampleType, int rowOrder, double gamma) override;
    void Free() override { rows.clear(); }
    void BuildRows() override;

private:
    int m_width = 0;
    int m_height = 0;
    int m_rowBytes = 0;
    int m_bytesPerPixel = 0;
};

// An exact copy of the source; re-allocates only when the geometry differs.
bool CopyFrom(Image& destination, const Image& source);

}  // namespace pvx
