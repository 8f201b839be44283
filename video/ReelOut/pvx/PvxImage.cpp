#include "PvxImage.h"

#include <algorithm>
#include <cstring>

namespace pvx {

int BytesPerPixel(int format, int sampleType)
{
    int channels = -1;
    switch (format) {
    case kLuminance:
        channels = 1;
        break;
    case kRgb:
    case kBgr:
        channels = 3;
        break;
    case kRgba:
        channels = 4;
        break;
    default:
        break;
    }
    int bytes = -1;
    switch (sampleType) {
    case kUInt8:
        bytes = 1;
        break;
    case kUInt16:
        bytes = 2;
        break;
    case kInt32:
    case kFloat32:
        bytes = 4;
        break;
    case kFloat64:
        bytes = 8;
        break;
    default:
        break;
    }
    return channels * bytes;
}

int PixelArraySize(int width, int height, int format, int sampleType)
{
    return width * BytesPerPixel(format, sampleType) * height;
}

bool Image::Create(int w, int h, int f, int s, int order, double g)
{
    if (valid && w == width && h == height && f == format && s == sampleType && order == rowOrder && g == gamma)
        return true;
    if (valid)
        Free();
    valid = w > 0 && h > 0 && BytesPerPixel(f, s) > 0 && Allocate(w, h, f, s, order, g);
    return valid;
}

void Image::SetGeometry(int w, int h, int f, int s, int order, double g)
{
    width = w;
    height = h;
    format = f;
    sampleType = s;
    rowOrder = order;
    gamma = g;
    BuildRows();
}

void Image::SetRowOrder(int code)
{
    if (code == rowOrder)
        return;
    const int bytes = GetRowBytes();
    for (int i = 0; i < height / 2; ++i)
        std::swap_ranges(rows[i], rows[i] + bytes, rows[height - 1 - i]);
    rowOrder = code;
}

SimpleImage::SimpleImage() { Create(1, 1, kRgb, kUInt8); }

int SimpleImage::GetRowBytes() const { return BytesPerPixel(format, sampleType) * width; }

bool SimpleImage::Allocate(int w, int h, int f, int s, int order, double g)
{
    m_pixels.resize(static_cast<size_t>(PixelArraySize(w, h, f, s)));
    data = m_pixels.data();
    SetGeometry(w, h, f, s, order, g);
    return true;
}

void SimpleImage::Free() { rows.clear(); }

void SimpleImage::BuildRows()
{
    rows.resize(static_cast<size_t>(height));
    for (int i = 0; i < height; ++i)
        rows[i] = data + static_cast<size_t>(i) * GetRowBytes();
}

ExternalImageWrapper::ExternalImageWrapper() = default;

bool ExternalImageWrapper::Attach(void* buffer, int w, int h, int rowBytes, int f, int s, int order, double g)
{
    const int pixelBytes = BytesPerPixel(f, s);
    if (buffer == nullptr || w < 1 || h < 1 || pixelBytes < 1 || rowBytes < w * pixelBytes)
        return false;
    data = static_cast<uint8_t*>(buffer);
    m_width = w;
    m_height = h;
    m_rowBytes = rowBytes;
    m_bytesPerPixel = pixelBytes;
    valid = false;
    return Create(w, h, f, s, order, g);
}

bool ExternalImageWrapper::Allocate(int w, int h, int f, int s, int order, double g)
{
    if (data == nullptr || w != m_width || h != m_height || BytesPerPixel(f, s) != m_bytesPerPixel)
        return false;
    SetGeometry(w, h, f, s, order, g);
    return true;
}

void ExternalImageWrapper::BuildRows()
{
    rows.resize(static_cast<size_t>(height));
    for (int i = 0; i < height; ++i)
        rows[i] = data + static_cast<size_t>(i) * m_rowBytes;
}

bool CopyFrom(Image& destination, const Image& source)
{
    if (&destination == &source)
        return source.valid;
    if (!destination.Create(source.width, source.height, source.format, source.sampleType, source.rowOrder,
                            source.gamma))
        return false;
    const size_t bytes = static_cast<size_t>(BytesPerPixel(destination.format, destination.sampleType)) *
                         static_cast<size_t>(destination.width);
    for (int i = 0; i < destination.height; ++i)
        std::memcpy(destination.rows[i], source.rows[i], bytes);
    destination.valid = source.valid;
    return destination.valid;
}

}  // namespace pvx
